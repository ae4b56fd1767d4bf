/*
 * Tests that GetUserErrorMessage maps codes 1 through 42 to fixed English sentences and gives
 * "Unknown error" for the codes tried outside that range. It also tests that UserException carries
 * both its code and its sentence. One test probes the ends of the table and values beyond them,
 * two check every sentence, and the last stores and rethrows an exception to show its type
 * survives and is not a Pal::RuntimeException.
 */
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

using namespace Vantorel::Core::Types::Exceptions;

TEST(UserErrors, SentencesAtTheEdgesOfTheTable)
{
    // Codes 1 and 42 are the ends of the table. 0 and 43 sit just outside it, and -1 and 1000 lie
    // farther out, so both bounds are checked near and far.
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
    // Each code must have a real sentence ending in a period that differs from the one before it,
    // which catches a shifted or repeated entry in the table.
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

TEST(UserErrors, EveryCodeHasItsExactSentence)
{
    // The exact text of every code, checked against both the lookup and the exception so the two
    // cannot drift apart.
    const std::pair<int, std::string> table[] = {
        {1, "Must specify at least one file or directory to transfer."},
        {2, "The source file list should not be empty."},
        {3, "At least one item in the list is not a relative path."},
        {4, "Cannot locate mount point for transfer."},
        {5, "The requested mount point is not available on the remote server."},
        {6, "The Vantorel Server is out of date, please update it."},
        {7, "Cannot get status, not currently connected to a Vantorel server."},
        {8, "Cannot create directory, the relative path must be specified."},
        {9, "Cannot remove files, the relative path must be specified."},
        {10, "From date must be specified."},
        {11, "To date must be specified."},
        {12, "Start date must be before the end date."},
        {13, "Maximum UDP segment size must be in the range [1024, 9000]."},
        {14, "The server does not support UDP transfers, please update the server software."},
        {15, "Server-To-Server transfers are not currently implemented."},
        {16, "Not expecting the local file system to be on the right (destination) side of the user interface."},
        {17, "Unable to transfer files."},
        {18, "Must specify the remote server host address."},
        {19, "Username must be specified."},
        {20, "Password must be specified."},
        {21, "The Vantorel server is running an old version of software that is no longer compatible."},
        {22, "Cannot save the updated list of shares to the remote server."},
        {23, "Cannot save the updated list of users to the remote server."},
        {24, "Cannot establish a new bandwidth limit."},
        {25, "Cannot determine the current bandwidth limit."},
        {26, "Cannot add initial tab for the local computer."},
        {27, "Cannot transfer items."},
        {28, "Unable to remove or cancel transfer."},
        {29, "Cannot activate tab."},
        {30, "Error closing tab."},
        {31, "Cannot reset password."},
        {32, "Cannot add share."},
        {33, "Cannot select directory."},
        {34, "Unable to rename item."},
        {35, "Unable to delete item."},
        {36, "Unable to create new folder."},
        {37, "Unable to refresh file listing."},
        {38, "Cannot connect to remote server."},
        {39, "Cannot save configuration to remote server."},
        {40, "Cannot get configuration from remote server."},
        {41, "Cannot get the transfer report from the remote server."},
        {42, "Cannot request new watch folder data."},
    };
    for (const auto& [code, text] : table)
    {
        EXPECT_EQ(GetUserErrorMessage(code), text) << code;
        // Constructing UserException directly must make what() return the same sentence as the
        // lookup.
        EXPECT_EQ(UserException(code).what(), text) << code;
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
        // Storing the exception in a std::exception_ptr and rethrowing it later checks that the
        // dynamic type survives the trip.
        stored = std::current_exception();
    }
    try
    {
        // The Pal::RuntimeException handler comes first, so a user error that derived from it
        // would be caught there and fail the test.
        std::rethrow_exception(stored);
    }
    catch (const Pal::RuntimeException&)
    {
        FAIL() << "a user error is not a platform failure";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "Cannot get status, not currently connected to a Vantorel server.");
        // The dynamic_cast succeeds only if the rethrown object is really a UserException, which
        // gives access to its code.
        const auto* user = dynamic_cast<const UserException*>(&e);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(static_cast<int>(user->GetCode()), 7);
    }

    // An out-of-range code is still accepted: the exception keeps -1 as its code and uses the
    // fallback sentence.
    const UserException unknown(-1);
    EXPECT_STREQ(unknown.what(), "Unknown error");
    EXPECT_EQ(static_cast<int>(unknown.GetCode()), -1);
}
