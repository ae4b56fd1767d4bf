/*
 * Checks the exception helpers and the argument checks by the exact text of what() each produces.
 * The stream test uses a try/catch, and the others catch the thrown exception through MessageOf.
 * Each failing check must produce a fixed prefix followed by the name it was given. Each passing
 * check must neither throw nor change its argument.
 */
#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

using TestSupport::MessageOf;

namespace
{
    // Stands in for a GUID or typed identifier.
    struct FakeIdentifier
    {
        // Read through IsEmpty, which CheckNotEmptyValue consults: true makes the check throw,
        // false lets it pass.
        bool empty;
        bool IsEmpty() const { return empty; }
    };
}

TEST(RuntimeException, WhatSurvivesTheRaisingStream)
{
    std::string text;
    try
    {
        // The stream lives on the heap under a unique_ptr, so it is freed while the exception
        // propagates; what() must still give the text afterwards.
        auto stream = std::make_unique<std::ostringstream>();
        *stream << "Cannot open " << 42;
        // The stream is destroyed during unwinding; the exception keeps its own copy.
        Pal::ThrowRuntimeException(*stream);
    }
    catch (const std::runtime_error& e)
    {
        // what() is copied into a string inside the handler, before the exception object goes
        // away.
        text = e.what();
    }
    EXPECT_EQ(text, "Cannot open 42");
}

TEST(RuntimeException, ComposedMessagePrintsBooleansAsWords)
{
    // true and false must come out as words, and the integer as digits, all joined with no
    // separators beyond the ones passed.
    EXPECT_EQ(MessageOf([] { Pal::Throw("flag=", true, " other=", false, " n=", 7); }),
              "flag=true other=false n=7");
}

TEST(ArgumentChecks, FailingChecksComposePrefixAndName)
{
    // Each action is paired with its exact expected message. An empty name still leaves the prefix
    // with its trailing space, as in "Null pointer: ". ThrowNullArgument shares the null-pointer
    // prefix. CheckGreaterThanZero rejects both 0 and a negative value.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { Pal::CheckNotNull(static_cast<int*>(nullptr), "result"); }, "Null pointer: result"},
        {[] { Pal::CheckNotNull(static_cast<int*>(nullptr), ""); }, "Null pointer: "},
        {[] { Pal::CheckNotNull(std::shared_ptr<int>(), "Parent XML node."); }, "Null pointer: Parent XML node."},
        {[] { Pal::ThrowNullPointer("host"); }, "Null pointer: host"},
        {[] { Pal::ThrowNullArgument("document"); }, "Null pointer: document"},
        {[] { Pal::CheckNotEmpty(std::string(), "fullpath"); }, "Object is not expected to be empty: fullpath"},
        {[] { Pal::CheckNotEmpty(std::wstring(), "workingDirectory"); },
         "Object is not expected to be empty: workingDirectory"},
        {[] { Pal::CheckNotEmpty(std::vector<int>(), "absoluteSourceFiles"); },
         "Object is not expected to be empty: absoluteSourceFiles"},
        {[] { Pal::CheckNotEmpty(std::list<int>(), "items"); }, "Object is not expected to be empty: items"},
        {[] { Pal::CheckNotEmptyValue(FakeIdentifier{true}, "sessionID"); },
         "Value is not expected to be empty: sessionID"},
        {[] { Pal::CheckGreaterThanZero(0, "port"); },
         "Object is not expected to be less than or equal to zero: port"},
        {[] { Pal::CheckGreaterThanZero(-5LL, "timeout"); },
         "Object is not expected to be less than or equal to zero: timeout"},
        {[] { Pal::CheckNonZeroSize(std::size_t{0}, "versionString"); }, "Zero size not expected: versionString"},
    };
    for (const auto& [action, expected] : cases)
        EXPECT_EQ(MessageOf(action), expected);
}

TEST(ArgumentChecks, PassingChecksDoNothing)
{
    int target = 3;
    // Repeating the passing checks shows that a check leaves nothing behind that would make a
    // later identical call fail.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NO_THROW(Pal::CheckNotNull(&target, "result"));
        EXPECT_NO_THROW(Pal::CheckNotEmpty(std::string("x"), "fullpath"));
        EXPECT_NO_THROW(Pal::CheckNotEmpty(std::vector<int>{1}, "items"));
        EXPECT_NO_THROW(Pal::CheckNotEmptyValue(FakeIdentifier{false}, "transferID"));
        EXPECT_NO_THROW(Pal::CheckGreaterThanZero(1, "port"));
        EXPECT_NO_THROW(Pal::CheckNonZeroSize(1u, "length"));
    }
    // CheckNotNull received a pointer to target; the value staying 3 shows the check only reads
    // through it.
    EXPECT_EQ(target, 3);
}
