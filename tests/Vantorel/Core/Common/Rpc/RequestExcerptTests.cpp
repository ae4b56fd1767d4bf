/*
 * Checks that MakeRequestExcerpt blanks the values of cleartextPassword and passwordHash
 * attributes however they are quoted or spaced, and that it cuts long text to RequestExcerptLength
 * bytes and appends "...". The cut never splits a UTF-8 sequence, and blanking happens before the
 * cut.
 */
#include "Vantorel/Core/Common/Rpc/RequestExcerpt.h"

#include <gtest/gtest.h>

namespace Vantorel::Core::Common::Rpc
{
    TEST(RequestExcerptTests, PasswordValuesAreBlankedWhateverTheirQuoting)
    {
        struct Case
        {
            std::string text;
            std::string expected;
        };
        // The cases cover single and double quotes, spaces around "=", several occurrences, an
        // unterminated value (dropped to the end), a bare value (dropped up to the next space),
        // the word used as a value (left alone), passwordHash, and empty input.
        const Case cases[] = {
            {"<a cleartextPassword=\"pw\" x=\"1\"/>", "<a cleartextPassword=\"\" x=\"1\"/>"},
            {"<a cleartextPassword = 'pw' x='1'/>", "<a cleartextPassword = '' x='1'/>"},
            {"<a cleartextPassword=\"pw1\"/><b cleartextPassword=\"pw2\"/>",
             "<a cleartextPassword=\"\"/><b cleartextPassword=\"\"/>"},
            {"<a cleartextPassword=\"never closed", "<a cleartextPassword=\""},
            {"<a cleartextPassword=bare x=\"1\"/>", "<a cleartextPassword= x=\"1\"/>"},
            {"<a note=\"cleartextPassword\"/>", "<a note=\"cleartextPassword\"/>"},
            {"<u username=\"bob\" passwordHash=\"$S$ABCDEF\" isAdministrator=\"true\"/>",
             "<u username=\"bob\" passwordHash=\"\" isAdministrator=\"true\"/>"},
            {"<a cleartextPassword=\"pw\"/><u passwordHash='$M$0A'/>", "<a cleartextPassword=\"\"/><u passwordHash=''/>"},
            {"", ""},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, MakeRequestExcerpt(c.text)) << c.text;
    }

    TEST(RequestExcerptTests, LongTextsAreCutOutsideUtf8Sequences)
    {
        // Text of exactly RequestExcerptLength bytes is returned unchanged; one byte more is cut
        // and gets "...".
        const std::string exact(RequestExcerptLength, 'a');
        EXPECT_EQ(exact, MakeRequestExcerpt(exact));
        EXPECT_EQ(exact + "...", MakeRequestExcerpt(exact + "b"));

        // A two-byte letter straddling the cut is dropped whole.
        const std::string straddling = std::string(RequestExcerptLength - 1, 'a') + "\xC3\xA9" + "tail";
        // The two-byte é would start at the last kept byte, so both bytes are dropped and only
        // RequestExcerptLength - 1 letters remain.
        EXPECT_EQ(std::string(RequestExcerptLength - 1, 'a') + "...", MakeRequestExcerpt(straddling));

        // The password is blanked before the cut, so no part of it survives at the edge.
        const std::string padded = std::string(RequestExcerptLength - 25, ' ') + "cleartextPassword=\"" + std::string(100, 'p') + "\"";
        // Once blanked, the text is RequestExcerptLength - 25 spaces plus the 20-byte
        // cleartextPassword="" with its closing quote, which is under the limit, so no "..." is
        // added.
        EXPECT_EQ(std::string(RequestExcerptLength - 25, ' ') + "cleartextPassword=\"\"", MakeRequestExcerpt(padded));
    }
}
