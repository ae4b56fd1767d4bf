#include "Vantorel/Tools/Morvadel/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // What a terminal would act on (move the cursor, start a control sequence, reverse the text that
    // follows) is written out; the characters around it and every other character stay as they are.
    TEST(MessageTextTests, DisplayControlsAreWrittenOutAndEverythingElseStays)
    {
        const struct
        {
            std::string text;
            std::string escaped;
        } cases[] = {
            {"plain /Data/Bob", "plain /Data/Bob"},
            {"Zo\xC3\xAB \xE6\x97\xA5 \xF0\x9F\x93\x81", "Zo\xC3\xAB \xE6\x97\xA5 \xF0\x9F\x93\x81"},
            // C0 controls and DEL, as bytes.
            {"a\x1B[2Jb\x7F\tc\rd", "a\\x1B[2Jb\\x7F\\x09c\\x0Dd"},
            // C1 controls: the 8-bit CSI, NEL and both ends of the range; U+00A0 is text.
            {"a\xC2\x9B" "31mb", "a\\u009B31mb"},
            {"\xC2\x80\xC2\x85\xC2\x9F\xC2\xA0", "\\u0080\\u0085\\u009F\xC2\xA0"},
            // Direction marks, embeddings, overrides and isolates, and the two separators; their
            // neighbours U+2027, U+202F, U+205F and U+2070 are text.
            {"Bo\xE2\x80\xAE" "fdp.exe", "Bo\\u202Efdp.exe"},
            {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},
            {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u202A\\u202B\\u202C\\u202D"},
            {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\\u2066\\u2067\\u2068\\u2069"},
            {"\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},
            {"\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\x9F\xE2\x81\xB0", "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\x9F\xE2\x81\xB0"},
            // Characters that show as nothing, so that "Bob" beside them reads as another "Bob": the
            // soft hyphen, the zero-width space and joiners, the word joiner and invisible operators, and
            // the zero-width no-break space; their neighbours U+00AC, U+200A and U+FEFE are text.
            {"Bo\xE2\x80\x8B" "b", "Bo\\u200Bb"},
            {"\xC2\xAD\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0\xE2\x81\xA4\xEF\xBB\xBF",
             "\\u00AD\\u200C\\u200D\\u2060\\u2064\\uFEFF"},
            {"\xC2\xAC\xE2\x80\x8A\xEF\xBB\xBE", "\xC2\xAC\xE2\x80\x8A\xEF\xBB\xBE"},
            // Beyond the first plane: a tag character, which shows as nothing; a folder emoji is text.
            {"Bo\xF3\xA0\x81\xA2" "b \xF0\x9F\x93\x81", "Bo\\U000E0062b \xF0\x9F\x93\x81"},
            // A longer form than a character needs is shown as its bytes, so an override cannot
            // pass in disguise.
            {"a\xF0\x82\x80\xAE" "b", "a\\xF0\\x82\\x80\\xAEb"},
            {"\xC0\xAF", "\\xC0\\xAF"},
            // A surrogate, alone or paired, as CESU-8 writes it is no UTF-8 either.
            {"a\xED\xA0\x80" "b", "a\\xED\\xA0\\x80b"},
            {"\xED\xA0\xBD\xED\xB8\x80", "\\xED\\xA0\\xBD\\xED\\xB8\\x80"},
            // Not UTF-8: every byte outside ASCII as well.
            {"p\xE4ss \xC2\x9B", "p\\xE4ss \\xC2\\x9B"},
            {"\x9B" "2J", "\\x9B2J"},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.escaped, Morvadel::Escaped(c.text)) << c.escaped;
            // A message keeps its own line breaks and nothing else.
            std::string withBreak = c.text + "\n";
            EXPECT_EQ(c.escaped + "\n", Morvadel::EscapedMessage(withBreak)) << c.escaped;
        }
        EXPECT_EQ("one\\x0Atwo", Morvadel::Escaped("one\ntwo"));
        EXPECT_EQ("one\ntwo\\x0D\\x1B", Morvadel::EscapedMessage("one\ntwo\r\x1B"));
    }

    TEST(MessageTextTests, DisplayControlRuleForNames)
    {
        // Controls, separators, and every invisible or format character: direction marks, zero-width
        // characters, the combining grapheme joiner, Hangul fillers, variation selectors (Mongolian ones
        // too), deprecated format controls, the unassigned U+2065, tag characters and the musical
        // symbol's invisible beams.
        for (const char32_t c : {U'\x00', U'\x1F', U'\x7F', U'\x80', U'\x9B', U'\x9F', U'\xAD', U'\x034F', U'\x0600',
                                 U'\x061C', U'\x115F', U'\x1160', U'\x180B', U'\x180E', U'\x200B', U'\x200C',
                                 U'\x200D', U'\x200E', U'\x200F', U'\x2028', U'\x2029', U'\x202A', U'\x202E',
                                 U'\x2060', U'\x2064', U'\x2065', U'\x2066', U'\x2069', U'\x206A', U'\x206F',
                                 U'\x3164', U'\xFE00', U'\xFE0F', U'\xFEFF', U'\xFFA0', U'\xFFF9', U'\x1D173',
                                 U'\xE0001', U'\xE0062', U'\xE0100', U'\xE0FFF'})
            EXPECT_TRUE(Morvadel::IsDisplayControl(c)) << std::hex << static_cast<unsigned>(c);
        for (const char32_t c : {U' ', U'~', U'\xA0', U'\xAC', U'\xE9', U'\x034E', U'\x0606', U'\x061B', U'\x1161',
                                 U'\x180A', U'\x200A', U'\x2027', U'\x202F', U'\x205F', U'\x2070', U'\x3165',
                                 U'\xFE10', U'\xFEFE', U'\xFFA1', U'\x1D172', U'\x1F4C1', U'\xDFFFF', U'\xE1000'})
            EXPECT_FALSE(Morvadel::IsDisplayControl(c)) << std::hex << static_cast<unsigned>(c);
    }
}
