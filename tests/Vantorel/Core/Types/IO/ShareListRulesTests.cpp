/*
 * Tests the share-list checks: FindShareProblem returns the first problem of a
 * MountPointInformation list together with the index of the share at fault, and CheckShares
 * refuses the same lists with a Pal::RuntimeException.
 */
#include "Vantorel/Core/Types/IO/ShareListRules.h"

#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vantorel::Core::Types::IO;

// The first problem of a list, where it stands, and the text the host refuses it with.
TEST(ShareListRulesTests, TheFirstProblemIsFoundAndRefusedWithItsText)
{
    const struct
    {
        const char* name;
        std::vector<MountPointInformation> shares;
        ShareProblem problem;
        // Position of the first share at fault; 0 when there is none.
        std::size_t index;
        // A null text leaves the message unchecked. The rows show these rules: a whitespace-only
        // name counts as missing; a name holding / or \, or equal to .., is refused; a folder must
        // begin with / (C:/data fails). The NUL survives only because that wstring is built with
        // length 6. Names clash ignoring case, and a share's name is checked before its folder.
        const char* text;
    } cases[] = {
        {"a sound list", {{L"Data", L"/srv/data", false}, {L"Home", L"/home", false}}, ShareProblem::None, 0, nullptr},
        {"an empty list", {}, ShareProblem::None, 0, nullptr},
        {"a blank name", {{L"Data", L"/srv/data", false}, {L" \t", L"/srv/x", false}}, ShareProblem::NameMissing, 1,
         "a share needs a name"},
        {"a name with a slash", {{L"a/b", L"/srv/ab", false}}, ShareProblem::NameNotAllowed, 0,
         "the share name \"a/b\" may not hold \"/\" or \"\\\" or be \".\" or \"..\""},
        {"a name with a backslash", {{L"a\\b", L"/srv/ab", false}}, ShareProblem::NameNotAllowed, 0, nullptr},
        {"a dot dot name", {{L"..", L"/srv", false}}, ShareProblem::NameNotAllowed, 0, nullptr},
        {"a drive-letter folder", {{L"Data", L"C:/data", false}}, ShareProblem::FolderNotAbsolute, 0,
         "the folder of share \"Data\" must be an absolute path"},
        {"a relative folder", {{L"Data", L"srv/data", false}}, ShareProblem::FolderNotAbsolute, 0, nullptr},
        {"a folder with a NUL", {{L"Data", std::wstring(L"/srv\0x", 6), false}}, ShareProblem::FolderHoldsNul, 0,
         "the folder of share \"Data\" holds a NUL character"},
        {"a name twice in other case", {{L"Data", L"/a", false}, {L"DATA", L"/b", false}}, ShareProblem::NameUsedTwice,
         1, "the share name \"DATA\" is used twice"},
        {"the name before the folder", {{L"a/b", L"relative", false}}, ShareProblem::NameNotAllowed, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ShareListProblem found = FindShareProblem(c.shares);
        EXPECT_EQ(c.problem, found.problem);
        EXPECT_EQ(c.index, found.index);
        if (c.problem == ShareProblem::None)
        {
            EXPECT_NO_THROW(CheckShares(c.shares));
            continue;
        }
        try
        {
            CheckShares(c.shares);
            // ADD_FAILURE is non-fatal, so the remaining cases still run.
            ADD_FAILURE() << "not refused";
        }
        catch (const Pal::RuntimeException& e)
        {
            if (c.text)
            {
                EXPECT_STREQ(c.text, e.what());
            }
        }
    }
}
