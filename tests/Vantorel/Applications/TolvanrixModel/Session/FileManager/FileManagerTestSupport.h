/*
 * Supplies the file manager tests with the queued runner under a shorter name and a listener that
 * records each notification by name, in arrival order. Alongside the names it keeps the values
 * tests compare: selections, the last selected share index, the last effective path, the last
 * listing's names and what the address bar was told. Tests clear events between steps and use Saw
 * to ask whether a kind of notification happened.
 */
#pragma once

#include "support/QueuedRunner.h"
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/IFileManagerModel.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace FileManagerTests
{
    using QueueRunner = TestSupport::QueuedRunner;

    // Records the notifications by name with the interesting values.
    class RecordingFileManagerListener : public Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerChanged
    {
    public:
        using MountPointData = Vantorel::Core::Types::IO::MountPointData;
        using RelativeFileInformation = Vantorel::Core::Types::IO::RelativeFileInformation;

        // Names in arrival order; tests read the first with front() and clear the list to isolate
        // a single step.
        std::vector<std::string> events;
        std::vector<std::vector<int>> selections;
        std::optional<std::int32_t> lastSelectedIndex;
        std::wstring lastEffectivePath;
        std::vector<std::wstring> lastListing;
        // True when the latest listing had at least one row that is not a directory; reset on
        // every listing.
        bool listedAFile = false;

        // A linear scan that checks only whether a name is present, never how often it occurred.
        bool Saw(const std::string& name) const
        {
            for (const auto& e : events)
                if (e == name)
                    return true;
            return false;
        }

        void NotifyDiskSpaceChanged(const std::optional<std::int64_t>&, const std::optional<std::int64_t>&) override
        {
            events.push_back("DiskSpace");
        }
        void NotifyMountPointsChanged(const std::vector<MountPointData>&) override { events.push_back("MountPoints"); }
        void NotifySelectedMountPointChanged(const std::optional<MountPointData>&,
                                             const std::optional<std::int32_t>& index) override
        {
            events.push_back("SelectedMountPoint");
            // Keeps only the latest index, which may be empty when no share is selected.
            lastSelectedIndex = index;
        }
        void NotifyCurrentDirectoryChanged(const std::wstring& rootName, const RelativeFileInformation& directory) override
        {
            events.push_back("CurrentDirectory");
            // Joined as root:folder, so the top of share root0 is recorded as root0:.
            directories.push_back(rootName + L":" + directory.GetRelativePath());
        }
        // What the address bar was told: place and folder, "root:folder".
        std::vector<std::wstring> directories;
        void NotifyFileAndFolderListingChanged(const Vantorel::Applications::TolvanrixModel::Session::FileManager::FileList& list) override
        {
            events.push_back("Listing");
            // Only the latest listing is kept, so the names and the flag are reset before the rows
            // are copied.
            lastListing.clear();
            listedAFile = false;
            for (const auto& row : list.GetRows())
            {
                lastListing.push_back(row.GetRelativePath());
                // Once a file row is seen, the flag stays true for the rest of the rows.
                listedAFile = listedAFile || !row.IsDirectory();
            }
        }
        void NotifySelectedFilesOrFoldersChanged(const std::vector<int>& rows) override
        {
            events.push_back("Selection");
            selections.push_back(rows);
        }
        void NotifyContextMenuIsEnabledChanged(bool) override { events.push_back("ContextMenu"); }
        void NotifyHasFolderSelectedChanged(bool) override { events.push_back("HasFolderSelected"); }
        void NotifyCurrentFileOrDirectorySizeInBytesMessageChanged(const std::string&) override { events.push_back("SizeMessage"); }
        void NotifyCurrentFileOrDirectoryMessageChanged(const std::string&) override { events.push_back("NameMessage"); }
        void NotifyCurrentlySelectedFileExtensionMessageChanged(const std::string&) override { events.push_back("ExtensionMessage"); }
        void NotifyCurrentlySelectedItemTypeChanged(bool) override { events.push_back("ItemType"); }
        void NotifySelectedMountPointNameChanged(const std::wstring&) override { events.push_back("MountPointName"); }
        void NotifySelectedMountPointFullPathChanged(const std::wstring&) override { events.push_back("MountPointFullPath"); }
        void NotifySelectedEffectiveFileOrFolderPathChanged(const std::wstring& path) override
        {
            events.push_back("EffectivePath");
            lastEffectivePath = path;
        }
        void NotifyCanNavigateUpOneFolderChanged(bool) override { events.push_back("CanNavigateUp"); }
    };
}
