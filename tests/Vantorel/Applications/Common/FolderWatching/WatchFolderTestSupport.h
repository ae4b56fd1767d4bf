/*
 * Test support shared by the folder-watching file tests. The fixture redirects the data folders
 * into a temporary folder for each test, so the per-user and machine-wide list paths from
 * Vantorel::Core::Paths point at files only that test touches. Two builders make a sample item and
 * a hand-written list file with one destination.
 */
#pragma once

#include "Vantorel/Applications/Common/FolderWatching/FolderwatcherStateItem.h"
#include "Vantorel/Core/Paths.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace WatchFolderTests
{
    using Vantorel::Applications::Common::FolderWatching::FolderwatcherStateItem;
    using Vantorel::Core::Common::Channel::ChannelType;

    // The data folders point into a temporary folder, so the list files are the test's own.
    class WatchFolderFilesTest : public ::testing::Test
    {
    protected:
        // Resolved on each call, so both paths follow the override held in dataFolders.
        std::wstring UserPath() const { return Vantorel::Core::Paths::GetUserFolderWatchersFilePath(); }
        std::wstring CommonPath() const { return Vantorel::Core::Paths::GetCommonFolderWatchersFilePath(); }

        // Creates missing parent folders first; binary mode writes the bytes unchanged, and empty
        // content still leaves an empty file behind.
        static void Write(const std::wstring& path, const std::string& content)
        {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(std::filesystem::path(path), std::ios::binary) << content;
        }

        // Returns the whole file as raw bytes, for checking the exact text that was written.
        static std::string Read(const std::wstring& path)
        {
            std::ifstream file{std::filesystem::path(path), std::ios::binary};
            std::ostringstream content;
            content << file.rdbuf();
            return content.str();
        }

        // Declared before dataFolders, which is built from it, so the folder exists first and is
        // removed only after the override is undone.
        TestSupport::TemporaryFolder root;
        TestSupport::DataFolderOverride dataFolders{root};
    };

    // Every field but name, server, user and connection is fixed; the source is /home/alice/ plus
    // the name widened byte by byte, which keeps ASCII names as they are.
    inline FolderwatcherStateItem MakeItem(const std::string& name, const Pal::Guid& server,
                                           const std::string& user = "alice",
                                           const Pal::Guid& connection = Pal::Guid("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"))
    {
        return FolderwatcherStateItem(name, "server.example", server, user, connection,
                                      L"/home/alice/" + std::wstring(name.begin(), name.end()), L"", std::nullopt,
                                      false, L"Data", L"in", Pal::DateTime::FromComponents(2024, 1, 2, 3, 4, 5, 0),
                                      ChannelType::Udt);
    }

    // A list file with one destination and the given watchfolder elements.
    inline std::string OneDestination(const std::string& watchFolders,
                                      const std::string& server = "11111111-2222-3333-4444-555555555555")
    {
        // Host, user and connection are fixed; only the server id and the inner watchfolder
        // elements vary, so a test can feed in a bad id or a single damaged element.
        return "<watchfoldersMap version=\"1.0\"><destinations><destination host=\"h\" vantorelID=\"" + server +
               "\" user=\"u\" connectionID=\"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee\"><watchfolders>" + watchFolders +
               "</watchfolders></destination></destinations></watchfoldersMap>";
    }
}
