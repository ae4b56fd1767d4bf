#pragma once

#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Morvadel
{
    struct ExternalUserRecord;

    // Where the home of a user who is not an administrator lies: "/Share" is the share itself,
    // "/Share/Some/Folder" a folder below it, which gets a share of its own named "Share_user".
    struct HomeShareResolver
    {
        // Splits and checks the home: "Full path is not absolute: ", "Invalid path root: ", "Error line: "
        // N ".  Could not determine (existing) mount point.", for a folder part holding a display control
        // or an invisible character (ContainsDisguisingCharacter) "Line " N " contains a home directory
        // with a control, text-direction or invisible character: '" home "'", and for a folder part with
        // a "." or ".." component (one that could name anything but a folder below its share) "Line " N " contains a home directory
        // outside its share: '" home "'". The home in these texts is escaped.
        HomeShareResolver(const std::string& userName, const std::wstring& homeDirectory, std::int32_t lineNumber);

        // Sets shareName from mountPointName, relativePath and userName.
        void DeriveShareName();

        // Appends a share for the home folder, creating that folder below its parent share, unless a
        // share named shareName exists already (names compare ignoring letter case). True when it
        // appended one. Throws "Cannot locate parent share for: '" home "', line " N without a parent,
        // and "Make directory '" folder "' failed. Reason: " and why, when the folder cannot be made
        // (the parent share's own folder gone included).
        bool EnsureHomeShare(std::vector<Vantorel::Core::Types::IO::MountPointInformation>& shares) const;

        std::string userName;
        std::wstring homeDirectory;  // with forward slashes
        std::wstring mountPointName; // the share the home lies in
        std::wstring relativePath;   // the folder below it; empty when the home is the share itself
        std::wstring shareName;      // the user's home share
        std::int32_t lineNumber = 0;
    };

    // The share whose display name equals the name ignoring letter case; null when none does.
    const Vantorel::Core::Types::IO::MountPointInformation*
    FindShareByName(const std::vector<Vantorel::Core::Types::IO::MountPointInformation>& shares,
                    const std::wstring& name);

    // Resolves the record's home, making its share when needed; hands back the home share name and
    // whether a share was appended.
    bool ResolveHomeShareName(const ExternalUserRecord& record,
                              std::vector<Vantorel::Core::Types::IO::MountPointInformation>& shares,
                              std::wstring& homeShareName);
}
