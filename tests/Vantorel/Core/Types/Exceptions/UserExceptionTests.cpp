#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

using namespace Vantorel::Core::Types::Exceptions;

TEST(UserErrors, SentencesAtTheEdgesOfTheTable)
{
    const std::pair<int, std::string> cases[] = {
        {1, "Must specify at least one file or directory to transfer."},
        {6, "The Vantorel Server is out of date, please update it."},
        {13, "Maximum UDP segment size must be in the range [1024, 9000]."},
        {16, "Not expecting the local file system to be on the right (destination) side of the user interface."},
        {21, "The Vantorel server is running an old version of software that is no longer compatible."},
        {27, "Cannot transfer items."},
        {41, "Cannot get the transfer report from the remote server."},
        {42, "Cannot request new watch folder data."},
        {0, "Unknown error"},
        {-1, "Unknown error"},
        {43, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(GetUserErrorMessage(code), text) << code;
}

TEST(UserErrors, EveryCodeOfTheTableHasItsOwnSentence)
{
    for (int code = 1; code <= 42; ++code)
    {
        const std::string text = GetUserErrorMessage(code);
        EXPECT_NE(text, "Unknown error") << code;
        EXPECT_EQ(text.back(), '.') << code;
        if (code > 1)
        {
            EXPECT_NE(text, GetUserErrorMessage(code - 1)) << code;
        }
    }
}

TEST(UserErrors, ExceptionKeepsCodeAndSentenceThroughRethrow)
{
    std::exception_ptr stored;
    try
    {
        ThrowUserException(7);
    }
    catch (...)
    {
        stored = std::current_exception();
    }
    try
    {
        std::rethrow_exception(stored);
    }
    catch (const Pal::RuntimeException&)
    {
        FAIL() << "a user error is not a platform failure";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "Cannot get status, not currently connected to a Vantorel server.");
        const auto* user = dynamic_cast<const UserException*>(&e);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(static_cast<int>(user->GetCode()), 7);
    }

    const UserException unknown(-1);
    EXPECT_STREQ(unknown.what(), "Unknown error");
    EXPECT_EQ(static_cast<int>(unknown.GetCode()), -1);
}
