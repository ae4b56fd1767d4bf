#pragma once

#include "Pal/Guid.h"

#include <string>

// Where the product keeps its files: the per-user data folder ($XDG_CONFIG_HOME/Pemvara/Vantorel),
// the machine-wide data folder (first of $XDG_CONFIG_DIRS + /Pemvara/Vantorel) and every data
// file in them. Folders come without a trailing separator; file paths use slashes.
namespace Vantorel::Core::Paths
{
    constexpr const char* MakerFolderName = "Pemvara";
    constexpr const char* ProductFolderName = "Vantorel";

    // Made (readable by the user only) whenever missing.
    std::wstring GetUserDataFolder();
    // Made only when create is true.
    std::wstring GetCommonDataFolder(bool create);
    // The machine-wide data folder; never made.
    std::wstring GetProductDataFolder();
    // The machine-wide data folder + "/Logs"; both made when create is true.
    std::wstring GetLogsFolder(bool create);

    // In the per-user data folder (which they make).
    std::wstring GetLogFilePath();                // "vantorel.log"; the logging adds ".txt"
    std::wstring GetSettingsFilePath();           // "vantorel.settings"
    std::wstring GetFileBrowserStateFilePath();   // "vantorel.filebrowserstate"
    std::wstring GetWelcomeCompletedFilePath();   // "vantorel.welcomeCompleted"
    std::wstring GetUserFolderWatchersFilePath(); // "vantorel.folderwatchers"

    // In the machine-wide data folder, which these do not make.
    std::wstring GetCommonFolderWatchersFilePath(); // "vantorel.folderwatchers"
    std::wstring GetConfigFilePath();               // "vantorel.config"
    // In the machine-wide data folder, which these make.
    std::wstring GetDemoConfigFilePath(); // "demo.config"
    std::wstring GetSessionsFilePath();   // "vantorel.sessions"
    std::wstring GetPasswordFilePath();   // "vantorel.passwd"

    // In the machine-wide data folder, which these do not make ("vantorel.key", "vantorel.crt"). Never
    // the working directory: a folder a user can write to must not supply the server's identity.
    std::wstring GetServerKeyFilePath();
    std::wstring GetServerCertificateFilePath();

    // The identity of applicationName kept in the per-user data folder (made there when missing).
    Pal::Guid GetApplicationID(const std::string& applicationName);
    // The identity "vantorel" kept in the machine-wide data folder (made there when missing).
    Pal::Guid GetProductApplicationID();
    // The desktop program's identity "tolvanrix": the machine-wide one when present (never written
    // there), else the one kept in the per-user data folder.
    Pal::Guid GetClientApplicationID();
}
