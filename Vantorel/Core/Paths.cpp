/*
 * Builds every product path from two platform folders, the per-user and the machine-wide data
 * folder under the maker and product names. Folders are created only where each getter promises
 * it. File getters join a fixed name onto one of the two folders through small helpers, so asking
 * for a path can create its folder. The identity getters pass a folder to ApplicationIdentity,
 * which loads or makes the identity there.
 */
#include "Vantorel/Core/Paths.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/SpecialFolders.h"
#include "Vantorel/Core/Types/ApplicationIdentity.h"

#include <mutex>

namespace Vantorel::Core::Paths
{
    namespace
    {
        namespace Identity = Vantorel::Core::Types::ApplicationIdentity;

        std::wstring InUserFolder(const wchar_t* fileName)
        {
            // Going through GetUserDataFolder means every per-user file path creates the folder
            // first.
            return Pal::IO::Combine(GetUserDataFolder(), fileName);
        }

        std::wstring InCommonFolder(const wchar_t* fileName, bool create)
        {
            return Pal::IO::Combine(GetCommonDataFolder(create), fileName);
        }
    }

    std::wstring GetUserDataFolder()
    {
        const std::wstring folder = Pal::IO::GetUserDataFolder(MakerFolderName, ProductFolderName);
        // Runs on every call, not just the first, so a folder removed while the program runs is
        // made again.
        Pal::IO::CreatePrivateDirectories(folder);
        return folder;
    }

    std::wstring GetCommonDataFolder(bool create)
    {
        const std::wstring folder = Pal::IO::GetCommonDataFolder(MakerFolderName, ProductFolderName);
        if (create)
            Pal::IO::CreateDirectories(folder);
        return folder;
    }

    std::wstring GetProductDataFolder()
    {
        // Passes false so that the key and certificate paths never create the folder.
        return GetCommonDataFolder(false);
    }

    std::wstring GetLogsFolder(bool create)
    {
        // The parent is made first through GetCommonDataFolder(create), then "Logs" inside it.
        const std::wstring folder = Pal::IO::Combine(GetCommonDataFolder(create), L"Logs");
        if (create)
            Pal::IO::CreateDirectories(folder);
        return folder;
    }

    std::wstring GetLogFilePath()
    {
        return InUserFolder(L"vantorel.log");
    }

    std::wstring GetSettingsFilePath()
    {
        return InUserFolder(L"vantorel.settings");
    }

    std::wstring GetFileBrowserStateFilePath()
    {
        return InUserFolder(L"vantorel.filebrowserstate");
    }

    std::wstring GetWelcomeCompletedFilePath()
    {
        return InUserFolder(L"vantorel.welcomeCompleted");
    }

    std::wstring GetUserFolderWatchersFilePath()
    {
        return InUserFolder(L"vantorel.folderwatchers");
    }

    std::wstring GetCommonFolderWatchersFilePath()
    {
        return InCommonFolder(L"vantorel.folderwatchers", false);
    }

    std::wstring GetConfigFilePath()
    {
        return InCommonFolder(L"vantorel.config", false);
    }

    std::wstring GetDemoConfigFilePath()
    {
        return InCommonFolder(L"demo.config", true);
    }

    std::wstring GetSessionsFilePath()
    {
        return InCommonFolder(L"vantorel.sessions", true);
    }

    std::wstring GetPasswordFilePath()
    {
        return InCommonFolder(L"vantorel.passwd", true);
    }

    std::wstring GetServerKeyFilePath()
    {
        return Pal::IO::Combine(GetProductDataFolder(), L"vantorel.key");
    }

    std::wstring GetServerCertificateFilePath()
    {
        return Pal::IO::Combine(GetProductDataFolder(), L"vantorel.crt");
    }

    Pal::Guid GetApplicationID(const std::string& applicationName)
    {
        return Identity::GetOrCreateApplicationID(GetUserDataFolder(), applicationName);
    }

    Pal::Guid GetProductApplicationID()
    {
        // True, so the folder exists before an identity can be written into it.
        return Identity::GetOrCreateApplicationID(GetCommonDataFolder(true), "vantorel");
    }

    Pal::Guid GetClientApplicationID()
    {
        const char* const applicationName = "tolvanrix";
        // False: looking for the desktop identity must not create the machine-wide folder.
        const std::wstring machineFolder = GetCommonDataFolder(false);
        {
            // The identity mutex covers only the read of the machine-wide copy and is released
            // before the per-user fallback runs.
            std::lock_guard<std::mutex> lock(Identity::GetIdentityMutex());
            Pal::Guid identity;
            if (Identity::TryLoadApplicationID(machineFolder, applicationName, &identity))
                return identity;
        }
        return Identity::GetOrCreateApplicationID(GetUserDataFolder(), applicationName);
    }
}
