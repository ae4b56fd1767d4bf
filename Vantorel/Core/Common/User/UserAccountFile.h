#pragma once

#include "Vantorel/Core/Common/User/UserAccountData.h"

#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    // The optional user file: a "data" document (version "1.1") holding the "userAccountDatas" list in
    // its file form ("homeDirectoryRaw"). Nothing loads or saves it by itself; a server's host may keep
    // its accounts there (Vantorel::Core::Paths::GetPasswordFilePath offers "vantorel.passwd").
    class UserAccountFile
    {
    public:
        // Replaces the file as a whole, keeping the permissions of the file it replaces.
        static void Save(const std::vector<UserAccountData>& accounts, const std::wstring& path);

        // Throws the XML loader's texts, "Data XML node not found" without a top-level "data", and
        // "Invalid XML configuration version, only supporting version 1." for a version whose major
        // number is not 1 (a "data" without version is accepted).
        static std::vector<UserAccountData> Load(const std::wstring& path);
    };
}
