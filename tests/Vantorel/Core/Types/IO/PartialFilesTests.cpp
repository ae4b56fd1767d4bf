/*
 * Checks the partial-file suffix helpers. The suffix is recognised only at the very end and only
 * in its exact case. ToPartialFilePath adds it once, never twice, and FromPartialFilePath removes
 * one copy. Both the copying and the moving overloads give the same result.
 */
#include "Vantorel/Core/Types/IO/PartialFiles.h"

#include <gtest/gtest.h>

#include <utility>

namespace Vantorel::Core::Types::IO
{
    TEST(PartialFilesTests, SuffixIsAddedAndRemovedOnce)
    {
        EXPECT_EQ(GetPartialFileSuffix(), L".vantorel_part");

        // Each case gives a path, whether it is partial, its partial form and its final form. An
        // uppercase suffix or one in the middle of a name counts as an ordinary path.
        const struct
        {
            std::wstring path;
            bool isPartial;
            std::wstring partial;
            std::wstring final;
        } cases[] = {
            {L"/d/a.txt", false, L"/d/a.txt.vantorel_part", L"/d/a.txt"},
            {L"/d/a.txt.vantorel_part", true, L"/d/a.txt.vantorel_part", L"/d/a.txt"},
            {L".vantorel_part", true, L".vantorel_part", L""},
            {L"/d/a.txt.VANTOREL_PART", false, L"/d/a.txt.VANTOREL_PART.vantorel_part", L"/d/a.txt.VANTOREL_PART"},
            {L"/d/a.vantorel_part.txt", false, L"/d/a.vantorel_part.txt.vantorel_part", L"/d/a.vantorel_part.txt"},
            {L"", false, L".vantorel_part", L""},
        };
        for (const auto& c : cases)
        {
            // The path's length is streamed rather than the wide path itself to label a failing
            // case.
            EXPECT_EQ(IsPartialFilePath(c.path), c.isPartial) << c.path.size();
            EXPECT_EQ(ToPartialFilePath(c.path), c.partial);
            EXPECT_EQ(ToPartialFilePath(std::wstring(c.path)), c.partial);
            EXPECT_EQ(FromPartialFilePath(c.path), c.final);
            EXPECT_EQ(FromPartialFilePath(std::wstring(c.path)), c.final);
            // Turning any final path into its partial form and back must return it unchanged, the
            // empty path included.
            EXPECT_EQ(FromPartialFilePath(ToPartialFilePath(c.final)), c.final);
        }
    }
}
