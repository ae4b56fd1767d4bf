#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/FileManagerModel.h"

#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Format.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Engine/IClient.h"

#include <algorithm>

namespace Vantorel::Applications::TolvanrixModel::Session::FileManager
{
    namespace
    {
        constexpr std::int32_t FilesAndFolders = 3;
        constexpr std::int32_t FoldersOnly = 2;

        RelativeFileInformation DirectoryEntry(const std::wstring& path)
        {
            return RelativeFileInformation(path, true);
        }

        // The path up to its last separator; the root when there is none.
        std::wstring ParentPath(const std::wstring& path)
        {
            const auto separator = path.find_last_of(L"\\/");
            return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
        }

        std::vector<RelativeFileInformation> SortByNameAscending(std::vector<RelativeFileInformation> rows)
        {
            std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
                return a.GetRelativePath() < b.GetRelativePath();
            });
            return rows;
        }
    }

    std::shared_ptr<FileManagerModel> FileManagerModel::Create(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                                               std::shared_ptr<Engine::IClient> client,
                                                               LastLocationCallback lastLocationCallback)
    {
        return std::make_shared<FileManagerModel>(std::move(runner), std::move(client), std::move(lastLocationCallback));
    }

    FileManagerModel::FileManagerModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                       std::shared_ptr<Engine::IClient> client, LastLocationCallback lastLocationCallback)
        : runner_(std::move(runner)), client_(std::move(client)), lastLocationCallback_(std::move(lastLocationCallback))
    {
    }

    void FileManagerModel::SetParent(std::weak_ptr<IFileManagerParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void FileManagerModel::SetFileManagerChanged(IFileManagerChanged* listener)
    {
        listener_ = listener;
    }

    void FileManagerModel::Post(std::function<void(FileManagerModel&)> body, const char* name, int errorCode)
    {
        auto runner = runner_.lock();
        if (!runner)
            return;
        std::weak_ptr<FileManagerModel> weakSelf = weak_from_this();
        runner->RunTaskOnBackgroundThread(
            [weakSelf, body = std::move(body)] {
                if (auto self = weakSelf.lock())
                    body(*self);
            },
            name, errorCode);
    }

    const MountPointData* FileManagerModel::SelectedMountPointOrNull() const
    {
        if (!selectedMountPointIndex_)
            return nullptr;
        if (mountPoints_.empty())
            Pal::Throw("There is a selected mount point, however the mountpoints collection is empty.");
        const auto index = *selectedMountPointIndex_;
        if (index < 0 || static_cast<std::size_t>(index) >= mountPoints_.size())
            Pal::Throw("No selected mount point.");
        return &mountPoints_[static_cast<std::size_t>(index)];
    }

    const MountPointData& FileManagerModel::SelectedMountPoint() const
    {
        const MountPointData* mountPoint = SelectedMountPointOrNull();
        if (!mountPoint)
            Pal::Throw("No selected mount point.");
        return *mountPoint;
    }

    bool FileManagerModel::SetSelectedMountPointIndex(const std::optional<std::int32_t>& index)
    {
        const auto old = selectedMountPointIndex_;
        if (mountPoints_.empty())
            selectedMountPointIndex_.reset();
        else if (index && *index >= 0 && static_cast<std::size_t>(*index) < mountPoints_.size())
        {
            const auto& wanted = mountPoints_[static_cast<std::size_t>(*index)];
            selectedMountPointIndex_ =
                static_cast<std::int32_t>(std::find(mountPoints_.begin(), mountPoints_.end(), wanted) - mountPoints_.begin());
        }
        else
            selectedMountPointIndex_ = 0;

        if (old == selectedMountPointIndex_)
            return false;

        UpdateSelectedMountPointTexts();
        if (listener_)
        {
            const MountPointData* selected = SelectedMountPointOrNull();
            listener_->NotifySelectedMountPointChanged(selected ? std::optional<MountPointData>(*selected) : std::nullopt,
                                                       selectedMountPointIndex_);
        }
        return true;
    }

    void FileManagerModel::UpdateSelectedMountPointTexts()
    {
        const MountPointData* selected = SelectedMountPointOrNull();
        const std::wstring name = selected ? selected->displayName : std::wstring();
        const std::wstring fullPath = selected ? selected->fullPath : std::wstring();
        if (name != selectedMountPointName_)
        {
            selectedMountPointName_ = name;
            if (listener_)
                listener_->NotifySelectedMountPointNameChanged(selectedMountPointName_);
        }
        if (fullPath != selectedMountPointFullPath_)
        {
            selectedMountPointFullPath_ = fullPath;
            if (listener_)
                listener_->NotifySelectedMountPointFullPathChanged(selectedMountPointFullPath_);
        }
    }

    void FileManagerModel::SetMountPoints(std::vector<MountPointData> mountPoints)
    {
        if (mountPoints == mountPoints_)
            return;
        mountPoints_ = std::move(mountPoints);
        if (listener_)
            listener_->NotifyMountPointsChanged(mountPoints_);
        // The same index may now name another share: its texts follow even when the index stays.
        if (!SetSelectedMountPointIndex(selectedMountPointIndex_))
            UpdateSelectedMountPointTexts();
    }

    bool FileManagerModel::SetDiskSpace(const std::optional<std::int64_t>& total, const std::optional<std::int64_t>& free)
    {
        if (total == totalBytes_ && free == freeBytes_)
            return false;
        totalBytes_ = total;
        freeBytes_ = free;
        if (listener_)
            listener_->NotifyDiskSpaceChanged(totalBytes_, freeBytes_);
        return true;
    }

    void FileManagerModel::RefreshDiskSpace()
    {
        const std::wstring name = SelectedMountPoint().displayName;
        const Pal::IO::BytesTotalAndFree capacity =
            actualFileSystem_ ? client_->GetActualCapacity(name) : client_->GetCapacity(name);
        SetDiskSpace(capacity.GetBytesTotal(), capacity.GetBytesFree());
    }

    bool FileManagerModel::ReplaceRows(std::vector<RelativeFileInformation> rows)
    {
        if (!fileList_.ReplaceRows(std::move(rows)))
            return false;
        if (listener_)
        {
            listener_->NotifyFileAndFolderListingChanged(fileList_);
            listener_->NotifySelectedFilesOrFoldersChanged(fileList_.GetSelectedRowNumbers());
        }
        return true;
    }

    void FileManagerModel::ClearSelection()
    {
        UpdateFilesFoldersSelection({});
    }

    void FileManagerModel::Reset()
    {
        mountPoints_.clear();
        SetSelectedMountPointIndex(std::nullopt);
        ClearSelection();
        ReplaceRows({});
        SetCurrentDirectory(DirectoryEntry(L""));
        SetDiskSpace(std::nullopt, std::nullopt);
    }

    void FileManagerModel::Initialize(std::vector<MountPointData> mountPoints, const std::optional<std::int32_t>& index,
                                      const std::wstring& relativeDirectory, std::vector<RelativeFileInformation> rows,
                                      bool actualFileSystem, std::int32_t fileFolderTypes)
    {
        Reset();
        actualFileSystem_ = actualFileSystem;
        fileFolderTypes_ = fileFolderTypes;
        SetMountPoints(std::move(mountPoints));
        SetSelectedMountPointIndex(index);
        SetCurrentDirectory(DirectoryEntry(relativeDirectory));
        ReplaceRows(std::move(rows));
    }

    bool FileManagerModel::InitializeFromTabData(const std::vector<MountPointData>& mountPoints,
                                                 const std::optional<std::int32_t>& selectedMountPointIndex,
                                                 const std::wstring& relativeDirectory,
                                                 const std::vector<RelativeFileInformation>& rows,
                                                 const std::optional<std::int64_t>& totalBytes,
                                                 const std::optional<std::int64_t>& freeBytes, bool actualFileSystem)
    {
        Initialize(mountPoints, selectedMountPointIndex, relativeDirectory, rows, actualFileSystem, FilesAndFolders);
        return SetDiskSpace(totalBytes, freeBytes);
    }

    bool FileManagerModel::SetCurrentDirectory(const RelativeFileInformation& directory)
    {
        const MountPointData* selected = SelectedMountPointOrNull();
        const std::wstring rootName = selected ? selected->rootName : std::wstring();
        if (directory == currentDirectory_ && rootName == directoryRootName_)
            return false;

        if (directory != currentDirectory_)
        {
            currentDirectory_ = directory;
            if (listener_)
                listener_->NotifyCanNavigateUpOneFolderChanged(!currentDirectory_.GetRelativePath().empty());
        }
        directoryRootName_ = rootName;
        directoryMountPointPath_ = selected ? selected->fullPath : std::wstring();

        if (!rootName.empty())
        {
            SetHasFolderSelected(true);
            if (currentDirectory_ != notifiedDirectory_)
            {
                notifiedDirectory_ = currentDirectory_;
                if (listener_)
                    listener_->NotifyCurrentDirectoryChanged(directoryRootName_, notifiedDirectory_);
            }
        }
        UpdateEffectivePath();
        return true;
    }

    void FileManagerModel::UpdateEffectivePath()
    {
        const std::wstring& path = currentDirectory_.GetRelativePath();
        std::wstring full = Pal::IO::Combine(directoryMountPointPath_, path);
        std::wstring rootRelative = Pal::IO::JoinPaths(directoryRootName_, path);
        if (fileList_.GetSelectedCount() == 1)
        {
            const std::wstring& name = fileList_.GetFirstSelectedRow()->GetRelativePath();
            full = Pal::IO::Combine(full, name);
            rootRelative = Pal::IO::JoinPaths(rootRelative, name);
        }
        const std::wstring& effective = actualFileSystem_ ? full : rootRelative;
        if (effective != effectivePath_)
        {
            effectivePath_ = effective;
            if (listener_)
                listener_->NotifySelectedEffectiveFileOrFolderPathChanged(effectivePath_);
        }
        if (auto parent = parent_.lock())
            parent->NotifySelectedFilesAndFoldersChanged(full, rootRelative);
    }

    void FileManagerModel::SetMessages(const std::string& size, const std::string& name, const std::string& extension)
    {
        if (size != sizeMessage_)
        {
            sizeMessage_ = size;
            if (listener_)
                listener_->NotifyCurrentFileOrDirectorySizeInBytesMessageChanged(sizeMessage_);
        }
        if (name != nameMessage_)
        {
            nameMessage_ = name;
            if (listener_)
                listener_->NotifyCurrentFileOrDirectoryMessageChanged(nameMessage_);
        }
        if (extension != extensionMessage_)
        {
            extensionMessage_ = extension;
            if (listener_)
                listener_->NotifyCurrentlySelectedFileExtensionMessageChanged(extensionMessage_);
        }
    }

    bool FileManagerModel::UpdateFilesFoldersSelection(const std::vector<int>& selectedRows)
    {
        const auto rowCount = fileList_.GetRows().size();
        for (int row : selectedRows)
        {
            if (row < 0 || static_cast<std::size_t>(row) >= rowCount)
                Pal::Throw("New file selection contains at least one value out of range.");
        }
        if (!fileList_.SetSelectedRows(selectedRows))
            return false;

        const auto first = fileList_.GetFirstSelectedRow();
        bool isDirectory = true;
        if (fileList_.GetSelectedCount() != 1 || !first || first->IsParentDirectory())
            SetMessages({}, {}, {});
        else
        {
            const std::wstring& name = first->GetRelativePath();
            const bool describesFile = !first->IsDirectory() && first->GetSize() != -1;
            std::string extension;
            if (describesFile)
            {
                const std::wstring withDot = Pal::IO::GetExtension(name);
                extension = Pal::ToUtf8(withDot.empty() ? withDot : withDot.substr(1));
            }
            SetMessages(describesFile ? Pal::FormatByteCount(first->GetSize()) : std::string(), Pal::ToUtf8(name),
                        extension);
            isDirectory = first->IsDirectory();
        }
        if (isDirectory != selectedItemIsDirectory_)
        {
            selectedItemIsDirectory_ = isDirectory;
            if (listener_)
                listener_->NotifyCurrentlySelectedItemTypeChanged(selectedItemIsDirectory_);
        }
        if (listener_)
            listener_->NotifySelectedFilesOrFoldersChanged(fileList_.GetSelectedRowNumbers());
        UpdateEffectivePath();
        return true;
    }

    void FileManagerModel::SelectRelativeDirectory(const std::wstring& path)
    {
        if (selectedMountPointIndex_)
            SelectDirectoryAsync(*selectedMountPointIndex_, DirectoryEntry(path));
    }

    void FileManagerModel::OpenFolder(std::int32_t rowIndex)
    {
        OpenEntry(fileList_.GetRowAt(rowIndex));
    }

    void FileManagerModel::NavigateUpOneFolder()
    {
        OpenEntry(DirectoryEntry(L".."));
    }

    void FileManagerModel::OpenEntry(const RelativeFileInformation& entry)
    {
        if (!selectedMountPointIndex_)
            return;
        // Copied first: the sort below may move the row the entry refers to.
        const RelativeFileInformation opened = entry;
        Sort(FileList::NameColumn, false);
        if (!opened.IsDirectory())
            return;
        const std::wstring& current = currentDirectory_.GetRelativePath();
        const std::wstring path =
            opened.IsParentDirectory() ? ParentPath(current) : Pal::IO::JoinPaths(current, opened.GetRelativePath());
        SelectDirectoryAsync(*selectedMountPointIndex_, DirectoryEntry(path));
    }

    void FileManagerModel::SelectMountPoint(std::int32_t index)
    {
        SelectDirectoryAsync(index, DirectoryEntry(L""));
    }

    void FileManagerModel::SelectDirectoryAsync(std::int32_t mountPointIndex, const RelativeFileInformation& directory)
    {
        Post([mountPointIndex, directory](FileManagerModel& self) { self.SelectDirectory(mountPointIndex, directory); },
             "SelectDirectoryAsync", 33);
    }

    void FileManagerModel::SelectDirectory(std::int32_t index, const RelativeFileInformation& directory)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= mountPoints_.size())
            return;
        const MountPointData mountPoint = mountPoints_[static_cast<std::size_t>(index)];
        const std::wstring& path = directory.GetRelativePath();
        auto rows = actualFileSystem_ ? client_->ListActualFileOrDirectory(mountPoint.displayName, path, fileFolderTypes_)
                                      : client_->ListFileOrDirectory(mountPoint.displayName, path, fileFolderTypes_);
        rows = SortByNameAscending(std::move(rows));

        const bool mountPointChanged = SetSelectedMountPointIndex(index);
        if (mountPointChanged)
        {
            ClearSelection();
            SetDiskSpace(std::nullopt, std::nullopt);
        }

        const bool directoryChanged = SetCurrentDirectory(directory);
        const bool rowsChanged = ReplaceRows(std::move(rows));
        // Names selected in the old directory mean nothing in the new one.
        if (directoryChanged)
            ClearSelection();

        if (mountPointChanged)
            Reload();
        if ((mountPointChanged || directoryChanged || rowsChanged) && lastLocationCallback_)
            lastLocationCallback_(client_->GetVantorelId().value_or(Pal::Guid()), mountPoint.displayName, path);
    }

    std::wstring FileManagerModel::GetFirstSelectedName()
    {
        const auto first = fileList_.GetFirstSelectedRow();
        return first ? first->GetRelativePath() : std::wstring();
    }

    std::wstring FileManagerModel::GetFileOrFolderThatWillBeRenamed()
    {
        return fileList_.GetSelectedCount() == 1 ? GetFirstSelectedName() : std::wstring();
    }

    bool FileManagerModel::IsSingleFolderSelected()
    {
        return fileList_.IsSingleFolderSelected();
    }

    void FileManagerModel::RenameFileOrFolderAsync(const std::wstring& newName)
    {
        if (fileList_.GetSelectedCount() == 0)
            Pal::Throw("No file or folder selected for rename.");
        const std::wstring mountPoint = SelectedMountPoint().displayName;
        const std::wstring path = currentDirectory_.GetRelativePath();
        const std::wstring oldName = GetFirstSelectedName();
        Post(
            [mountPoint, path, oldName, newName](FileManagerModel& self) {
                self.client_->RenameFileOrDirectory(mountPoint, Pal::IO::JoinPaths(path, oldName),
                                                    Pal::IO::JoinPaths(path, newName));
                self.Reload();
            },
            "RenameFileOrFolderAsync", 34);
    }

    void FileManagerModel::DeleteFilesOrFoldersAsync(const std::wstring& mountPoint, std::vector<std::wstring> relativePaths)
    {
        Post(
            [mountPoint, relativePaths = std::move(relativePaths)](FileManagerModel& self) {
                if (!self.client_->RemoveFilesOrDirectories(mountPoint, relativePaths))
                    Pal::Throw("Unable to delete files/folders.");
                self.Reload();
            },
            "DeleteFilesOrFoldersAsync", 35);
    }

    void FileManagerModel::CreateFolderAsync(const std::wstring& newName)
    {
        const std::wstring mountPoint = SelectedMountPoint().displayName;
        const std::wstring path = Pal::IO::JoinPaths(currentDirectory_.GetRelativePath(), newName);
        Post(
            [mountPoint, path](FileManagerModel& self) {
                if (!self.client_->CreateDirectory(mountPoint, path))
                    Pal::Throw("Unable to create new folder.");
                self.Reload();
            },
            "CreateFolderAsync", 36);
    }

    bool FileManagerModel::AnyFilesOrFoldersCurrentlySelected()
    {
        return fileList_.GetSelectedCount() > 0;
    }

    bool FileManagerModel::HasSelectedMountPoint()
    {
        return selectedMountPointIndex_.has_value();
    }

    void FileManagerModel::DeleteSelectedFilesOrFolders()
    {
        if (fileList_.GetSelectedCount() == 0)
            return;
        const std::wstring mountPoint = SelectedMountPoint().displayName;
        DeleteFilesOrFoldersAsync(mountPoint, fileList_.GetSelectedPaths(currentDirectory_.GetRelativePath()));
    }

    void FileManagerModel::InitializeWhenOnlyBrowsingFoldersAsync(bool actualFileSystem)
    {
        Post([actualFileSystem](FileManagerModel& self) { self.InitializeFolderBrowser(actualFileSystem); },
             "InitializeWhenOnlyBrowsingFoldersAsync", 37);
    }

    void FileManagerModel::InitializeFolderBrowser(bool actualFileSystem)
    {
        const auto index = selectedMountPointIndex_;
        const std::wstring path = currentDirectory_.GetRelativePath();
        Reset();
        auto mountPoints = actualFileSystem ? client_->GetActualMountPoints() : client_->GetMountPoints();
        Initialize(std::move(mountPoints), index, path, {}, actualFileSystem, FoldersOnly);
        SetDiskSpace(std::nullopt, std::nullopt);
        if (selectedMountPointIndex_)
        {
            if (!currentDirectory_.GetRelativePath().empty())
                SelectDirectoryAsync(*selectedMountPointIndex_, currentDirectory_);
            else
                SelectMountPoint(*selectedMountPointIndex_);
        }
        SetHasFolderSelected(true);
    }

    void FileManagerModel::Reload()
    {
        RefreshDiskSpace();
        if (!selectedMountPointIndex_)
            return;
        if (currentDirectory_.GetRelativePath().empty())
            SelectMountPoint(*selectedMountPointIndex_);
        else
            SelectDirectoryAsync(*selectedMountPointIndex_, currentDirectory_);
    }

    void FileManagerModel::GetCurrentLocation(MountPointData& mountPoint, RelativeFileInformation& directory,
                                              std::vector<RelativeFileInformation>& selectedRows)
    {
        mountPoint = SelectedMountPoint();
        directory = currentDirectory_;
        selectedRows = fileList_.GetSelectedRows();
    }

    std::int64_t FileManagerModel::GetFreeBytes() { return freeBytes_.value_or(0); }

    std::int64_t FileManagerModel::GetTotalBytes() { return totalBytes_.value_or(0); }

    std::optional<std::int32_t> FileManagerModel::GetSelectedMountPointIndex() { return selectedMountPointIndex_; }

    bool FileManagerModel::GetShouldDisplayContextMenu() { return shouldDisplayContextMenu_; }

    void FileManagerModel::SetShouldDisplayContextMenu(bool value)
    {
        if (value == shouldDisplayContextMenu_)
            return;
        shouldDisplayContextMenu_ = value;
        if (listener_)
            listener_->NotifyContextMenuIsEnabledChanged(value);
    }

    bool FileManagerModel::GetHasFolderSelected() { return hasFolderSelected_; }

    bool FileManagerModel::GetCanNavigateUpOneFolder() { return !currentDirectory_.GetRelativePath().empty(); }

    void FileManagerModel::SetHasFolderSelected(bool value)
    {
        if (value == hasFolderSelected_)
            return;
        hasFolderSelected_ = value;
        if (listener_)
            listener_->NotifyHasFolderSelectedChanged(value);
    }

    const std::string& FileManagerModel::GetCurrentFileOrDirectorySizeInBytesMessage() { return sizeMessage_; }

    const std::string& FileManagerModel::GetCurrentFileOrDirectoryMessage() { return nameMessage_; }

    const std::string& FileManagerModel::GetCurrentlySelectedFileExtensionMessage() { return extensionMessage_; }

    bool FileManagerModel::GetCurrentlySelectedItemType() { return selectedItemIsDirectory_; }

    double FileManagerModel::GetPercentDiskUsed()
    {
        const std::int64_t total = totalBytes_.value_or(0);
        if (total == 0)
            return 0.0;
        return static_cast<double>(total - freeBytes_.value_or(0)) * 100.0 / static_cast<double>(total);
    }

    const std::wstring& FileManagerModel::GetSelectedMountPointName() { return selectedMountPointName_; }

    const std::wstring& FileManagerModel::GetSelectedMountPointFullPath() { return selectedMountPointFullPath_; }

    const RelativeFileInformation& FileManagerModel::GetSelectedMountPointRelativeDirectory() { return notifiedDirectory_; }

    const std::wstring& FileManagerModel::GetSelectedEffectiveFileOrFolderPath() { return effectivePath_; }

    void FileManagerModel::Sort(std::int32_t column, bool descending)
    {
        fileList_.SetSort(column, descending);
        if (listener_)
        {
            listener_->NotifyFileAndFolderListingChanged(fileList_);
            listener_->NotifySelectedFilesOrFoldersChanged(fileList_.GetSelectedRowNumbers());
        }
    }
}
