/*
 * Checks a share list in order and reports the first share that fails. ProblemOf tests one share's
 * name, then its folder, then whether an earlier share already uses the name. FindShareProblem
 * stops at the first share whose problem is not None. CheckShares turns that result into an
 * exception whose text names the share, so a caller gets either no exception or exactly one
 * message.
 */
#include "Vantorel/Core/Types/IO/ShareListRules.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        ShareProblem ProblemOf(const std::vector<MountPointInformation>& shares, std::size_t index)
        {
            const MountPointInformation& share = shares[index];
            // The name is trimmed only for this test, so "  " counts as missing, while " a "
            // passes and is kept as it is.
            if (Pal::Trim(share.displayName).empty())
                return ShareProblem::NameMissing;
            if (share.displayName.find_first_of(L"/\\") != std::wstring::npos || share.displayName == L"." ||
                share.displayName == L"..")
                return ShareProblem::NameNotAllowed;
            // Tested before the NUL check, so an empty folder reports FolderNotAbsolute.
            if (share.physicalRootPath.empty() || share.physicalRootPath.front() != L'/')
                return ShareProblem::FolderNotAbsolute;
            if (share.physicalRootPath.find(L'\0') != std::wstring::npos)
                return ShareProblem::FolderHoldsNul;
            // Only earlier shares are compared, so with "Music" at 0 and "music" at 2 the problem
            // is reported at index 2, the second use.
            for (std::size_t other = 0; other < index; ++other)
            {
                if (Pal::EqualsNoCase(shares[other].displayName, share.displayName))
                    return ShareProblem::NameUsedTwice;
            }
            return ShareProblem::None;
        }
    }

    ShareListProblem FindShareProblem(const std::vector<MountPointInformation>& shares)
    {
        for (std::size_t index = 0; index < shares.size(); ++index)
        {
            const ShareProblem problem = ProblemOf(shares, index);
            if (problem != ShareProblem::None)
                return {problem, index};
        }
        // A default ShareListProblem, so None at index 0, which also covers an empty list.
        return {};
    }

    void CheckShares(const std::vector<MountPointInformation>& shares)
    {
        const ShareListProblem found = FindShareProblem(shares);
        if (found.problem == ShareProblem::None)
            return;
        // Converted once before the switch; the NameMissing message does not use it.
        const std::string name = Pal::ToUtf8(shares[found.index].displayName);
        switch (found.problem)
        {
        case ShareProblem::NameMissing:
            Pal::Throw("a share needs a name");
        case ShareProblem::NameNotAllowed:
            Pal::Throw("the share name \"", name, "\" may not hold \"/\" or \"\\\" or be \".\" or \"..\"");
        case ShareProblem::FolderNotAbsolute:
            Pal::Throw("the folder of share \"", name, "\" must be an absolute path");
        case ShareProblem::FolderHoldsNul:
            Pal::Throw("the folder of share \"", name, "\" holds a NUL character");
        case ShareProblem::NameUsedTwice:
            Pal::Throw("the share name \"", name, "\" is used twice");
        case ShareProblem::None:
            break;
        }
    }
}
