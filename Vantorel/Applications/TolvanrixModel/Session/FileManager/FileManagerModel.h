#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/IFileManagerModel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Vantorel::Engine
{
    class IClient;
}

namespace Vantorel::Applications::TolvanrixModel::Session::FileManager
{
    using LastLocationCallback =
        std::function<void(const Pal::Guid& serverId, const std::wstring& mountPoint, const std::wstring& relativePath)>;

    // One file browser over one engine client. Everything that talks to the client runs as a named
    // action on the root model's worker; the actions hold the model weakly and do nothing once it is
    // gone.
    //
    // The GUI thread selects and sorts while the worker lists, so one lock guards the state. It is
    // never held while the client, the listener or the parent is called: the listener's side waits for
    // the GUI thread, which may itself be waiting for the lock. The notifications of one operation are
    // therefore collected, with copies of what they carry, and sent in their order once the operation's
    // changes are complete and the lock is released.
    class FileManagerModel : public std::enable_shared_from_this<FileManagerModel>, public IFileManagerModel
    {
    public:
        static std::shared_ptr<FileManagerModel> Create(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                                        std::shared_ptr<Engine::IClient> client,
                                                        LastLocationCallback lastLocationCallback);

        FileManagerModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner, std::shared_ptr<Engine::IClient> client,
                         LastLocationCallback lastLocationCallback);

        void SetParent(std::weak_ptr<IFileManagerParentCallbacks> parent);
        // Replaces the mount points when the list differs and keeps the selected index when it still fits.
        void SetMountPoints(std::vector<MountPointData> mountPoints);

        void SetFileManagerChanged(IFileManagerChanged* listener) override;
        bool InitializeFromTabData(const std::vector<MountPointData>& mountPoints,
                                   const std::optional<std::int32_t>& selectedMountPointIndex,
                                   const std::wstring& relativeDirectory, const std::vector<RelativeFileInformation>& rows,
                                   const std::optional<std::int64_t>& totalBytes,
                                   const std::optional<std::int64_t>& freeBytes, bool actualFileSystem) override;
        void SelectRelativeDirectory(const std::wstring& path) override;
        void OpenFolder(std::int32_t rowIndex) override;
        void NavigateUpOneFolder() override;
        void SelectMountPoint(std::int32_t index) override;
        void SelectDirectoryAsync(std::int32_t mountPointIndex, const RelativeFileInformation& directory) override;
        std::wstring GetFirstSelectedName() override;
        std::wstring GetFileOrFolderThatWillBeRenamed() override;
        bool IsSingleFolderSelected() override;
        void RenameFileOrFolderAsync(const std::wstring& newName) override;
        void DeleteFilesOrFoldersAsync(const std::wstring& mountPoint, std::vector<std::wstring> relativePaths) override;
        void CreateFolderAsync(const std::wstring& newName) override;
        bool AnyFilesOrFoldersCurrentlySelected() override;
        bool HasSelectedMountPoint() override;
        bool SetSelectedMountPointIndex(const std::optional<std::int32_t>& index) override;
        void DeleteSelectedFilesOrFolders() override;
        bool UpdateFilesFoldersSelection(const std::vector<int>& selectedRows) override;
        void InitializeWhenOnlyBrowsingFoldersAsync(bool actualFileSystem) override;
        void Reload() override;
        void GetCurrentLocation(MountPointData& mountPoint, RelativeFileInformation& directory,
                                std::vector<RelativeFileInformation>& selectedRows) override;
        std::int64_t GetFreeBytes() override;
        std::int64_t GetTotalBytes() override;
        std::optional<std::int32_t> GetSelectedMountPointIndex() override;
        bool GetShouldDisplayContextMenu() override;
        void SetShouldDisplayContextMenu(bool value) override;
        bool GetHasFolderSelected() override;
        bool GetCanNavigateUpOneFolder() override;
        void SetHasFolderSelected(bool value) override;
        std::string GetCurrentFileOrDirectorySizeInBytesMessage() override;
        std::string GetCurrentFileOrDirectoryMessage() override;
        std::string GetCurrentlySelectedFileExtensionMessage() override;
        bool GetCurrentlySelectedItemType() override;
        double GetPercentDiskUsed() override;
        std::wstring GetSelectedMountPointName() override;
        std::wstring GetSelectedMountPointFullPath() override;
        RelativeFileInformation GetSelectedMountPointRelativeDirectory() override;
        std::wstring GetSelectedEffectiveFileOrFolderPath() override;
        void Sort(std::int32_t column, bool descending) override;

    private:
        class Change;

        void Post(std::function<void(FileManagerModel&)> body, const char* name, int errorCode);
        // Queues a notification for the end of the current change.
        void Tell(std::function<void(IFileManagerChanged&)> notification);
        void TellParent(const std::wstring& fullPath, const std::wstring& rootRelativePath);
        // The rows and the selection as row numbers, in that order.
        void TellListing();
        const MountPointData& SelectedMountPoint() const;
        const MountPointData* SelectedMountPointOrNull() const;
        bool SetSelectedMountPointIndexLocked(const std::optional<std::int32_t>& index);
        bool SetDiskSpace(const std::optional<std::int64_t>& total, const std::optional<std::int64_t>& free);
        void RefreshDiskSpace();
        void Reset();
        void Initialize(std::vector<MountPointData> mountPoints, const std::optional<std::int32_t>& index,
                        const std::wstring& relativeDirectory, std::vector<RelativeFileInformation> rows,
                        bool actualFileSystem, std::int32_t fileFolderTypes);
        bool ReplaceRows(std::vector<RelativeFileInformation> rows);
        bool SetCurrentDirectory(const RelativeFileInformation& directory);
        void UpdateEffectivePath();
        bool UpdateSelectionLocked(const std::vector<int>& selectedRows);
        void ClearSelection();
        void OpenEntry(const RelativeFileInformation& entry);
        void SelectDirectory(std::int32_t index, const RelativeFileInformation& directory);
        void InitializeFolderBrowser(bool actualFileSystem);
        void UpdateSelectedMountPointTexts();
        void SetMessages(const std::string& size, const std::string& name, const std::string& extension);
        void SetHasFolderSelectedLocked(bool value);
        void SortLocked(std::int32_t column, bool descending);

        mutable std::recursive_mutex mutex_;
        // Nesting of the changes under way on the thread that holds the lock, and what they will tell.
        int changeDepth_ = 0;
        std::vector<std::function<void()>> pendingNotifications_;

        std::weak_ptr<IFileManagerParentCallbacks> parent_;
        std::atomic<IFileManagerChanged*> listener_{nullptr};
        std::weak_ptr<IRunTaskOnBackgroundThread> runner_;
        std::shared_ptr<Engine::IClient> client_;
        bool actualFileSystem_ = false;
        std::int32_t fileFolderTypes_ = 0;
        std::vector<MountPointData> mountPoints_;
        std::optional<std::int32_t> selectedMountPointIndex_;
        FileList fileList_;
        RelativeFileInformation currentDirectory_{L"", true};
        std::wstring directoryRootName_;
        std::wstring directoryMountPointPath_;
        std::optional<std::int64_t> totalBytes_;
        std::optional<std::int64_t> freeBytes_;
        bool shouldDisplayContextMenu_ = false;
        bool hasFolderSelected_ = false;
        std::string sizeMessage_;
        std::string nameMessage_;
        std::string extensionMessage_;
        bool selectedItemIsDirectory_ = false;
        std::wstring selectedMountPointName_;
        std::wstring selectedMountPointFullPath_;
        RelativeFileInformation notifiedDirectory_{L"", true};
        // The place of the folder last told to the listener; none yet when empty.
        std::wstring notifiedRootName_;
        std::wstring effectivePath_;
        LastLocationCallback lastLocationCallback_;
    };
}
