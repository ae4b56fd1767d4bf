#include "Vantorel/Tools/Morvadel/HomeShareResolver.h"

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/PathFailure.h"
#include "Pal/Text/PathText.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"
#include "Vantorel/Tools/Morvadel/CsvUserList.h"
#include "Vantorel/Tools/Morvadel/MessageText.h"
#include "Vantorel/Tools/Morvadel/NameCharacters.h"

#include <exception>
#include <optional>
#include <system_error>

namespace Morvadel
{
    using Vantorel::Core::Types::IO::MountPointInformation;

    namespace
    {
        // The tool has no log: the reason goes into the message, after the usual text.
        [[noreturn]] void ThrowHomeFolderNotMade(const std::wstring& folder, const std::string& reason)
        {
            Pal::Throw(Escaped(Pal::IO::MakeDirectoryFailedText(folder) + " Reason: " + reason));
        }

        std::string ReasonOf(const std::error_code& error)
        {
            // The confined creation reports a link leading out of the share as EXDEV, whose system text
            // ("Invalid cross-device link") would only puzzle.
            if (error == std::errc::cross_device_link)
                return "a symbolic link on the way leads outside the share";
            return error.message();
        }

        void RemoveLeadingSlashes(std::wstring& text)
        {
            text.erase(0, text.find_first_not_of(L'/'));
        }

        void RemoveTrailingSlashes(std::wstring& text)
        {
            const auto last = text.find_last_not_of(L'/');
            text.erase(last == std::wstring::npos ? 0 : last + 1);
        }

        // The home folder is made and shared on this machine, so every component must name a folder
        // below its parent share: no ".", no "..". Empty components ("a//b") are dropped, as the file
        // system would.
        bool NormaliseFolderPart(std::wstring& relativePath)
        {
            std::vector<std::wstring> kept;
            for (const auto& component : Pal::SplitWide(relativePath, L"/"))
            {
                if (component.empty())
                    continue;
                if (component == L"." || component == L"..")
                    return false;
                kept.push_back(component);
            }
            relativePath = Pal::Join(kept, L"/");
            return true;
        }
    }

    HomeShareResolver::HomeShareResolver(const std::string& userName_, const std::wstring& homeDirectory_,
                                         std::int32_t lineNumber_)
        : userName(userName_)
        , homeDirectory(Pal::IO::ToForwardSlashes(homeDirectory_))
        , lineNumber(lineNumber_)
    {
        Pal::IO::SplitMountPointPath(homeDirectory, mountPointName, relativePath);
        Pal::TrimWide(relativePath);
        RemoveLeadingSlashes(mountPointName);
        RemoveLeadingSlashes(relativePath);
        RemoveTrailingSlashes(relativePath);

        if (mountPointName.empty())
            Pal::Throw("Error line: ", lineNumber, ".  Could not determine (existing) mount point.");
        // The folder part becomes a folder on disk and the name of a share that every client lists: a
        // control, a direction mark or an invisible character in it could hide or disguise what it is
        // wherever it is shown. The share part names a share the server has already; the tool only
        // looks it up, so its name is the server's business.
        if (ContainsDisguisingCharacter(relativePath))
            Pal::Throw("Line ", lineNumber,
                       " contains a home directory with a control, text-direction or invisible character: '",
                       Escaped(Pal::ToUtf8(homeDirectory)), "'");
        if (!NormaliseFolderPart(relativePath))
            Pal::Throw("Line ", lineNumber, " contains a home directory outside its share: '",
                       Escaped(Pal::ToUtf8(homeDirectory)), "'");

        DeriveShareName();
    }

    void HomeShareResolver::DeriveShareName()
    {
        shareName = relativePath.empty() ? mountPointName : mountPointName + L"_" + Pal::FromUtf8(userName);
        // The server reads no longer share name: the list with it would be refused as a whole.
        if (Pal::UrlEncodeWide(shareName).size() > Vantorel::Core::Common::Rpc::NameAttributeLimit)
            Pal::Throw("Line ", lineNumber, " would make a home share whose name is longer than the server accepts: '",
                       Escaped(Pal::ToUtf8(shareName.substr(0, 64))), "...'");
    }

    bool HomeShareResolver::EnsureHomeShare(std::vector<MountPointInformation>& shares) const
    {
        // An existing home share stays as it is, wherever its folder lies.
        if (FindShareByName(shares, shareName) != nullptr)
            return false;

        const MountPointInformation* parent = FindShareByName(shares, mountPointName);
        if (parent == nullptr)
            Pal::Throw("Cannot locate parent share for: '", Escaped(Pal::ToUtf8(homeDirectory)), "', line ", lineNumber);

        const std::wstring folder = Pal::IO::Combine(parent->physicalRootPath, relativePath);
        // Made beneath the parent share by descriptor: a link inside the share can never lead the new
        // folder (and the share made for it) outside.
        std::optional<Pal::IO::ConfinedRoot> parentRoot;
        try
        {
            parentRoot.emplace(parent->physicalRootPath);
        }
        catch (const std::exception& e)
        {
            ThrowHomeFolderNotMade(folder, e.what());
        }
        if (const std::error_code error = parentRoot->CreateDirectories(relativePath))
            ThrowHomeFolderNotMade(folder, ReasonOf(error));
        // Copy the parent's settings before the append, which may move the parent.
        MountPointInformation share(shareName, folder, parent->isBuffered, parent->type);
        shares.push_back(std::move(share));
        return true;
    }

    const MountPointInformation* FindShareByName(const std::vector<MountPointInformation>& shares,
                                                 const std::wstring& name)
    {
        for (const auto& share : shares)
        {
            if (Pal::EqualsNoCase(share.displayName, name))
                return &share;
        }
        return nullptr;
    }

    bool ResolveHomeShareName(const ExternalUserRecord& record, std::vector<MountPointInformation>& shares,
                              std::wstring& homeShareName)
    {
        HomeShareResolver resolver(record.userName, record.homeDirectory, record.lineNumber);
        const bool added = resolver.EnsureHomeShare(shares);
        homeShareName = resolver.shareName;
        return added;
    }
}
