#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/FileList.h"
#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::FileManager
{
    using Core::Types::IO::MountPointData;
    using Core::Types::IO::RelativeFileInformation;

    // Told of the changes of one file browser (the file browser view model), on the thread that made
    // the change, and only when the value really changed.
    class IFileManagerChanged
    {
    public:
        virtual ~IFileManagerChanged() = default;
        virtual void NotifyDiskSpaceChanged(const std::optional<std::int64_t>& totalBytes,
                                            const std::optional<std::int64_t>& freeBytes) = 0;
        virtual void NotifyMountPointsChanged(const std::vector<MountPointData>& mountPoints) = 0;
        virtual void NotifySelectedMountPointChanged(const std::optional<MountPointData>& mountPoint,
                                                     const std::optional<std::int32_t>& index) = 0;
        virtual void NotifyCurrentDirectoryChanged(const std::wstring& rootName, const RelativeFileInformation& directory) = 0;
        virtual void NotifyFileAndFolderListingChanged(const FileList& list) = 0;
        // The selected row indexes, ascending.
        virtual void NotifySelectedFilesOrFoldersChanged(const std::vector<int>& selectedRows) = 0;
        virtual void NotifyContextMenuIsEnabledChanged(bool value) = 0;
        virtual void NotifyHasFolderSelectedChanged(bool value) = 0;
        virtual void NotifyCurrentFileOrDirectorySizeInBytesMessageChanged(const std::string& value) = 0;
        virtual void NotifyCurrentFileOrDirectoryMessageChanged(const std::string& value) = 0;
        virtual void NotifyCurrentlySelectedFileExtensionMessageChanged(const std::string& value) = 0;
        virtual void NotifyCurrentlySelectedItemTypeChanged(bool isDirectory) = 0;
        virtual void NotifySelectedMountPointNameChanged(const std::wstring& value) = 0;
        virtual void NotifySelectedMountPointFullPathChanged(const std::wstring& value) = 0;
        virtual void NotifySelectedEffectiveFileOrFolderPathChanged(const std::wstring& value) = 0;
        virtual void NotifyCanNavigateUpOneFolderChanged(bool value) = 0;
    };

    // What a session's main file browser reports to the session.
    class IFileManagerParentCallbacks
    {
    public:
        virtual ~IFileManagerParentCallbacks() = default;
        // At the end of every change of the selection or of the folder shown.
        virtual void NotifySelectedFilesAndFoldersChanged(const std::wstring& fullPath,
                                                          const std::wstring& rootRelativePath) = 0;
    };

    // One file browser over one engine client: its mount points, the folder shown with its rows and
    // their selection, and the disk space. The operations ending in Async, and those that navigate,
    // post background actions on the root model's worker.
    //
    // Thread safety: any thread may call it (the GUI thread selects while the worker lists). Every
    // getter returns a copy, never a reference into the model, since the worker may rewrite the value
    // at any moment; the listener is called without the model's lock.
    class IFileManagerModel
    {
    public:
        virtual ~IFileManagerModel() = default;

        // Null detaches the listener.
        virtual void SetFileManagerChanged(IFileManagerChanged* listener) = 0;
        // Takes a session's first view; true when the disk space changed.
        virtual bool InitializeFromTabData(const std::vector<MountPointData>& mountPoints,
                                           const std::optional<std::int32_t>& selectedMountPointIndex,
                                           const std::wstring& relativeDirectory,
                                           const std::vector<RelativeFileInformation>& rows,
                                           const std::optional<std::int64_t>& totalBytes,
                                           const std::optional<std::int64_t>& freeBytes, bool actualFileSystem) = 0;
        virtual void SelectRelativeDirectory(const std::wstring& path) = 0;
        virtual void OpenFolder(std::int32_t rowIndex) = 0;
        virtual void NavigateUpOneFolder() = 0;
        virtual void SelectMountPoint(std::int32_t index) = 0;
        virtual void SelectDirectoryAsync(std::int32_t mountPointIndex, const RelativeFileInformation& directory) = 0;
        // The name of the first selected row; empty without a selection.
        virtual std::wstring GetFirstSelectedName() = 0;
        virtual std::wstring GetFileOrFolderThatWillBeRenamed() = 0;
        // Exactly one row is selected and it is a folder.
        virtual bool IsSingleFolderSelected() = 0;
        virtual void RenameFileOrFolderAsync(const std::wstring& newName) = 0;
        virtual void DeleteFilesOrFoldersAsync(const std::wstring& mountPoint, std::vector<std::wstring> relativePaths) = 0;
        virtual void CreateFolderAsync(const std::wstring& newName) = 0;
        virtual bool AnyFilesOrFoldersCurrentlySelected() = 0;
        virtual bool HasSelectedMountPoint() = 0;
        virtual bool SetSelectedMountPointIndex(const std::optional<std::int32_t>& index) = 0;
        virtual void DeleteSelectedFilesOrFolders() = 0;
        virtual bool UpdateFilesFoldersSelection(const std::vector<int>& selectedRows) = 0;
        virtual void InitializeWhenOnlyBrowsingFoldersAsync(bool actualFileSystem) = 0;
        // Reads the disk space again and lists the folder shown again.
        virtual void Reload() = 0;
        // The selected mount point, the folder shown (relative to it) and the selected rows in
        // selection order; throws "No selected mount point." without a mount point.
        virtual void GetCurrentLocation(MountPointData& mountPoint, RelativeFileInformation& directory,
                                        std::vector<RelativeFileInformation>& selectedRows) = 0;
        virtual std::int64_t GetFreeBytes() = 0;
        virtual std::int64_t GetTotalBytes() = 0;
        virtual std::optional<std::int32_t> GetSelectedMountPointIndex() = 0;
        virtual bool GetShouldDisplayContextMenu() = 0;
        virtual void SetShouldDisplayContextMenu(bool value) = 0;
        virtual bool GetHasFolderSelected() = 0;
        virtual bool GetCanNavigateUpOneFolder() = 0;
        virtual void SetHasFolderSelected(bool value) = 0;
        virtual std::string GetCurrentFileOrDirectorySizeInBytesMessage() = 0;
        virtual std::string GetCurrentFileOrDirectoryMessage() = 0;
        virtual std::string GetCurrentlySelectedFileExtensionMessage() = 0;
        // True: a folder.
        virtual bool GetCurrentlySelectedItemType() = 0;
        virtual double GetPercentDiskUsed() = 0;
        virtual std::wstring GetSelectedMountPointName() = 0;
        virtual std::wstring GetSelectedMountPointFullPath() = 0;
        virtual RelativeFileInformation GetSelectedMountPointRelativeDirectory() = 0;
        virtual std::wstring GetSelectedEffectiveFileOrFolderPath() = 0;
        virtual void Sort(std::int32_t column, bool descending) = 0;
    };
}
