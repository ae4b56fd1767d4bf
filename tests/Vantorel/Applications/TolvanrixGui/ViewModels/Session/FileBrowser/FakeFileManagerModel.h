/*
 * A test double for IFileManagerModel. Commands append a text entry to calls, sometimes with their
 * argument, and keep their arguments in public fields. Queries return public fields or fixed
 * constants. Every override except SetFileManagerChanged goes through Record or Answer, which
 * throw before doing anything while failing is true. Some fields link setters to getters:
 * lastSelection feeds AnyFilesOrFoldersCurrentlySelected, selectedIndex feeds both mount-point
 * queries, and contextMenu is both stored and returned.
 */
#pragma once

#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/IFileManagerModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace FileBrowserTests
{
    using namespace Vantorel::Applications::TolvanrixModel::Session::FileManager;

    // A file manager whose values the test sets and whose calls it records; with failing set, every
    // operation throws.
    class FakeFileManagerModel : public IFileManagerModel
    {
    public:
        // The last value handed to SetFileManagerChanged. listenerSets counts every call, so a
        // test can tell a registration followed by a nullptr detach (count 2) from a single
        // registration.
        IFileManagerChanged* listener = nullptr;
        int listenerSets = 0;
        // Read at call time by Record and Answer, so switching it mid-test affects only later
        // calls.
        bool failing = false;

        // One entry per recorded call, in call order. An entry is appended only after the failing
        // check passes, so a failing call leaves no trace here.
        std::vector<std::string> calls;
        // Replaced by UpdateFilesFoldersSelection. Whether it is empty is the answer of
        // AnyFilesOrFoldersCurrentlySelected.
        std::vector<int> lastSelection;
        // Shared by InitializeFromTabData (the directory), SelectRelativeDirectory,
        // RenameFileOrFolderAsync and CreateFolderAsync, so it holds the argument of whichever of
        // these ran last.
        std::wstring lastName;
        // Written by SetSelectedMountPointIndex and read by HasSelectedMountPoint and
        // GetSelectedMountPointIndex. An empty optional means no mount point is selected.
        std::optional<std::int32_t> selectedIndex;
        std::int64_t freeBytes = 0;
        std::int64_t totalBytes = 0;
        bool contextMenu = true;
        bool isDirectorySelected = false;
        std::wstring renameCandidate;
        RelativeFileInformation relativeDirectory{L"a/b", true};
        std::wstring mountPointName = L"Data";

        // Bypasses Record, so registering and detaching still work while failing is set.
        void SetFileManagerChanged(IFileManagerChanged* value) override
        {
            listener = value;
            ++listenerSets;
        }
        bool InitializeFromTabData(const std::vector<MountPointData>& mountPoints,
                                   const std::optional<std::int32_t>& index, const std::wstring& directory,
                                   const std::vector<RelativeFileInformation>& rows,
                                   const std::optional<std::int64_t>&, const std::optional<std::int64_t>&,
                                   bool actualFileSystem) override
        {
            // Recording comes first, so a failing call throws before any field below changes.
            Record("InitializeFromTabData");
            lastName = directory;
            // Only the counts of mount points and rows are kept, not their contents. The two
            // unnamed optional byte counts are ignored.
            initializedMountPoints = mountPoints.size();
            initializedRows = rows.size();
            initializedIndex = index;
            initializedActualFileSystem = actualFileSystem;
            return false;
        }
        void SelectRelativeDirectory(const std::wstring& path) override
        {
            Record("SelectRelativeDirectory");
            lastName = path;
        }
        // The argument becomes part of the entry, e.g. OpenFolder(4) records "OpenFolder 4".
        void OpenFolder(std::int32_t row) override { Record("OpenFolder " + std::to_string(row)); }
        void NavigateUpOneFolder() override { Record("NavigateUpOneFolder"); }
        void SelectMountPoint(std::int32_t index) override { Record("SelectMountPoint " + std::to_string(index)); }
        void SelectDirectoryAsync(std::int32_t, const RelativeFileInformation&) override { Record("SelectDirectoryAsync"); }
        // Always answers an empty name, whatever the selection state.
        std::wstring GetFirstSelectedName() override { return Answer(std::wstring()); }
        std::wstring GetFileOrFolderThatWillBeRenamed() override { return Answer(renameCandidate); }
        bool IsSingleFolderSelected() override { return Answer(false); }
        void RenameFileOrFolderAsync(const std::wstring& name) override
        {
            Record("RenameFileOrFolderAsync");
            lastName = name;
        }
        void DeleteFilesOrFoldersAsync(const std::wstring&, std::vector<std::wstring>) override
        {
            Record("DeleteFilesOrFoldersAsync");
        }
        void CreateFolderAsync(const std::wstring& name) override
        {
            Record("CreateFolderAsync");
            lastName = name;
        }
        bool AnyFilesOrFoldersCurrentlySelected() override { return Answer(!lastSelection.empty()); }
        bool HasSelectedMountPoint() override { return Answer(selectedIndex.has_value()); }
        // Stores the index and always reports success.
        bool SetSelectedMountPointIndex(const std::optional<std::int32_t>& index) override
        {
            Record("SetSelectedMountPointIndex");
            selectedIndex = index;
            return true;
        }
        void DeleteSelectedFilesOrFolders() override { Record("DeleteSelectedFilesOrFolders"); }
        // Replaces the whole selection and always reports success.
        bool UpdateFilesFoldersSelection(const std::vector<int>& rows) override
        {
            Record("UpdateFilesFoldersSelection");
            lastSelection = rows;
            return true;
        }
        void InitializeWhenOnlyBrowsingFoldersAsync(bool actualFileSystem) override
        {
            // The flag is spelled out, e.g. "InitializeWhenOnlyBrowsingFoldersAsync true".
            Record(std::string("InitializeWhenOnlyBrowsingFoldersAsync ") + (actualFileSystem ? "true" : "false"));
        }
        void Reload() override { Record("Reload"); }
        // Records the call but leaves all three out-parameters as the caller passed them.
        void GetCurrentLocation(MountPointData&, RelativeFileInformation&, std::vector<RelativeFileInformation>&) override
        {
            Record("GetCurrentLocation");
        }
        std::int64_t GetFreeBytes() override { return Answer(freeBytes); }
        std::int64_t GetTotalBytes() override { return Answer(totalBytes); }
        std::optional<std::int32_t> GetSelectedMountPointIndex() override { return Answer(selectedIndex); }
        bool GetShouldDisplayContextMenu() override { return Answer(contextMenu); }
        void SetShouldDisplayContextMenu(bool value) override
        {
            Record("SetShouldDisplayContextMenu");
            contextMenu = value;
        }
        // Fixed answers: a folder is always selected, navigating up is always possible, and the
        // disk is always 42.5 percent used.
        bool GetHasFolderSelected() override { return Answer(true); }
        bool GetCanNavigateUpOneFolder() override { return Answer(true); }
        void SetHasFolderSelected(bool) override { Record("SetHasFolderSelected"); }
        std::string GetCurrentFileOrDirectorySizeInBytesMessage() override { return Answer(sizeMessage); }
        std::string GetCurrentFileOrDirectoryMessage() override { return Answer(message); }
        std::string GetCurrentlySelectedFileExtensionMessage() override { return Answer(extension); }
        // Reports isDirectorySelected, so a test can flip the item type without a listing.
        bool GetCurrentlySelectedItemType() override { return Answer(isDirectorySelected); }
        double GetPercentDiskUsed() override { return Answer(42.5); }
        std::wstring GetSelectedMountPointName() override { return Answer(mountPointName); }
        std::wstring GetSelectedMountPointFullPath() override { return Answer(fullPath); }
        RelativeFileInformation GetSelectedMountPointRelativeDirectory() override
        {
            return Answer(relativeDirectory);
        }
        std::wstring GetSelectedEffectiveFileOrFolderPath() override { return Answer(effectivePath); }
        void Sort(std::int32_t column, bool descending) override
        {
            // Direction is spelled out, e.g. Sort(1, true) records "Sort 1 descending".
            Record("Sort " + std::to_string(column) + (descending ? " descending" : " ascending"));
        }

        // Written by InitializeFromTabData. The flag starts true, so a test can see a false
        // argument arrive.
        std::size_t initializedMountPoints = 0;
        std::size_t initializedRows = 0;
        std::optional<std::int32_t> initializedIndex;
        bool initializedActualFileSystem = true;
        // Canned texts returned by the message and path getters.
        std::string sizeMessage = "1.5 KB";
        std::string message = "report.txt";
        std::string extension = "txt";
        std::wstring fullPath = L"/srv/data";
        std::wstring effectivePath = L"/srv/data/a/b";

    private:
        // The throw comes before push_back, so a failing call is never recorded.
        void Record(const std::string& call)
        {
            if (failing)
            {
                Pal::Throw("model failure");
            }
            calls.push_back(call);
        }

        // Returns a reference to its argument. Each caller returns by value, so the field, or the
        // temporary that lives until the end of the return statement, is copied out.
        template <typename T>
        const T& Answer(const T& value)
        {
            if (failing)
            {
                Pal::Throw("model failure");
            }
            return value;
        }
    };
}
