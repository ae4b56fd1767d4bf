/*
 * Checks IsValidUserName against sample names, accepting those made only of ASCII letters, digits,
 * underscore and hyphen and refusing the rest.
 */
#include "Vantorel/Core/Types/UserNameRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Vantorel::Core::Types::IsValidUserName;

TEST(UserNameRuleTests, UserNamesKeepToLettersDigitsUnderscoreAndHyphen)
{
    // Names of only underscores or one hyphen pass too.
    for (const std::string name : {"a", "Bob", "bob_smith-2", "___", "-", "0123456789"})
        EXPECT_TRUE(IsValidUserName(name)) << name;
    // The embedded NUL needs the explicit length 3 to survive; non-ASCII bytes are refused.
    const std::vector<std::string> refused = {
        "", "bob smith", "bob/evil", "bob\\evil", "bob.smith", "..", "<b>x</b>", "it's", "\"q\"", "x\ty",
        std::string("a\0b", 3), "M\xC3\xBCller", "\xEF\xBB\xBF" "bob", "a,b", "a:b", "bo\xE2\x80\x8B" "b"};
    for (const std::string& name : refused)
        EXPECT_FALSE(IsValidUserName(name)) << name;
}
