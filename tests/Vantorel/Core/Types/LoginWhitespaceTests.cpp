/*
 * Runs ContainsLoginWhitespace and CheckNoLoginWhitespace over one table of strings. It checks
 * that both agree on which strings are refused, and that each refusal carries the same fixed
 * message.
 */
#include "Vantorel/Core/Types/LoginWhitespace.h"

#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <string>

using Vantorel::Core::Types::CheckNoLoginWhitespace;
using Vantorel::Core::Types::ContainsLoginWhitespace;

// The six ASCII blanks count wherever they stand; no byte of a multi-byte UTF-8 character does, the
// no-break space and the ideographic space among them.
TEST(LoginWhitespaceTests, OnlyTheSixAsciiBlanksCount)
{
    // The NUL case is built with an explicit length of 3 because a plain literal would end at the
    // NUL. The empty string is accepted.
    const struct
    {
        std::string text;
        bool refused;
    } cases[] = {
        {"secret", false},          {"", false},
        {" secret", true},          {"sec ret", true},
        {"secret\t", true},         {"sec\nret", true},
        {"sec\vret", true},         {"sec\fret", true},
        {"sec\rret", true},         {"sec\xC2\xA0ret", false},
        {"\xE3\x80\x80", false},    {"Gr\xC3\xB6\xC3\x9F" "e", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.refused, ContainsLoginWhitespace(c.text)) << c.text;
        if (c.refused)
        {
            try
            {
                CheckNoLoginWhitespace(c.text);
                // Reached only if CheckNoLoginWhitespace returned without throwing, which fails
                // the case.
                ADD_FAILURE() << "not refused: " << c.text;
            }
            catch (const Pal::RuntimeException& e)
            {
                // Refusal must carry exactly this message.
                EXPECT_STREQ("Supplied string cannot contain whitespace", e.what());
            }
        }
        else
        {
            EXPECT_NO_THROW(CheckNoLoginWhitespace(c.text)) << c.text;
        }
    }
}
