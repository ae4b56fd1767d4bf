#include "Vantorel/Core/Types/IO/ShareListRules.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"

namespace Vantorel::Core::Types::IO
{
    void CheckShares(const std::vector<MountPointInformation>& shares)
    {
        for (std::size_t index = 0; index < shares.size(); ++index)
        {
            const MountPointInformation& share = shares[index];
            const std::string name = Pal::ToUtf8(share.displayName);
            if (Pal::Trim(share.displayName).empty())
                Pal::Throw("a share needs a name");
            if (share.displayName.find_first_of(L"/\\") != std::wstring::npos || share.displayName == L"." ||
                share.displayName == L"..")
                Pal::Throw("the share name \"", name, "\" may not hold \"/\" or \"\\\" or be \".\" or \"..\"");
            if (share.physicalRootPath.empty() || share.physicalRootPath.front() != L'/')
                Pal::Throw("the folder of share \"", name, "\" must be an absolute path");
            if (share.physicalRootPath.find(L'\0') != std::wstring::npos)
                Pal::Throw("the folder of share \"", name, "\" holds a NUL character");
            for (std::size_t other = 0; other < index; ++other)
            {
                if (Pal::EqualsNoCase(shares[other].displayName, share.displayName))
                    Pal::Throw("the share name \"", name, "\" is used twice");
            }
        }
    }
}
