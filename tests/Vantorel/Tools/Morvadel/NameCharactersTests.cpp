/*
 * Checks the name rules. ContainsDisguisingCharacter should flag a wide-string name holding a
 * control, direction, invisible, tag or variation character. The exception is a zero-width joiner
 * or non-joiner that stands between two letters of a script written with them.
 * IsJoinerWithinAJoiningScript is probed at single positions to show that it looks at both
 * neighbours and at the string's bounds.
 */
#include "Vantorel/Tools/Morvadel/NameCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // The zero-width joiners belong to the writing of some scripts (Persian "می‌خواهم", Indic half
    // forms); everywhere else they, and every other invisible character, only hide what a name is.
    TEST(NameCharactersTests, JoinersPassOnlyBetweenLettersOfAScriptWrittenWithThem)
    {
        // Each case carries its own label in what, so a failed expectation names the case that
        // broke. disguising holds the answer expected for name.
        const struct
        {
            const char* what;
            std::wstring name;
            bool disguising;
        } cases[] = {
            {"plain", L"Staff/B\xF6" L"b \x65E5\x672C", false},
            {"Persian word with a non-joiner", L"\x0645\x06CC\x200C\x062E\x0648\x0627\x0647\x0645", false},
            {"Arabic vowel sign before a non-joiner", L"\x0628\x064E\x200C\x0627", false},
            {"Devanagari half form", L"\x0915\x094D\x200D\x0937", false},
            {"Devanagari explicit virama", L"\x0915\x094D\x200C\x0937", false},
            {"Bengali ya-phala", L"\x09B0\x09CD\x200D\x09AF", false},
            {"Malayalam old-style chillu, at the word's end", L"\x0D28\x0D4D\x200D", true},
            {"Syriac", L"\x0710\x200D\x0712", false},
            {"Latin", L"Bo\x200D" L"b", true},
            {"Latin non-joiner", L"Bo\x200C" L"b", true},
            {"at the start", L"\x200C\x0645\x06CC", true},
            {"at the end", L"\x0645\x06CC\x200C", true},
            {"between scripts", L"\x0645\x200C\x0915", true},
            {"Arabic letter and Latin", L"\x0645\x200C" L"b", true},
            {"two in a row", L"\x0645\x200C\x200C\x062E", true},
            {"before a digit", L"\x0645\x200C\x0661", true},
            {"beside a slash", L"\x0645\x200C/\x062E", true},
            {"emoji sequence", L"\x1F468\x200D\x1F469", true},
            {"zero-width space between Arabic letters", L"\x0645\x200B\x062E", true},
            {"tag character", L"Bo\xE0062" L"b", true},
            {"Hangul filler", L"\x3164" L"Bob", true},
            {"variation selector", L"Bob\xFE0F", true},
            {"Mongolian free variation selector", L"\x1820\x180B\x1821", true},
            {"direction override", L"Staff\x202E" L"b", true},
            {"control", L"Bo\x1B" L"b", true},
        };
        // The label is streamed into the failure message only.
        for (const auto& c : cases)
            EXPECT_EQ(c.disguising, Morvadel::ContainsDisguisingCharacter(c.name)) << c.what;
    }

    TEST(NameCharactersTests, JoinerContextLooksAtBothNeighbours)
    {
        // Index 2 is the non-joiner, with Arabic-script letters on both sides, so it has a letter
        // before and after it.
        const std::wstring persian = L"\x0645\x06CC\x200C\x062E";
        EXPECT_TRUE(Morvadel::IsJoinerWithinAJoiningScript(persian, 2));
        EXPECT_FALSE(Morvadel::IsJoinerWithinAJoiningScript(persian, 1)); // not a joiner
        EXPECT_FALSE(Morvadel::IsJoinerWithinAJoiningScript(persian, 4)); // past the end
        // A lone joiner has no neighbour on either side and is refused.
        EXPECT_FALSE(Morvadel::IsJoinerWithinAJoiningScript(L"\x200C", 0));
    }
}
