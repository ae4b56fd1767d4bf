/*
 * Keeps the state of one file pane under a recursive mutex: its mount points and the selected one,
 * the current directory, the rows and their selection, disk space and status texts. The server
 * client is only ever asked without that lock. Each changing entry point opens a Change, which
 * takes the lock and counts nesting; the helpers and Tell queue notifications to the listener and
 * the parent, and the outermost Change releases the lock and then sends them in order. Navigation
 * posts SelectDirectory to the background runner. SelectDirectory lists the directory without the
 * lock, then sets the mount point, the directory and the rows, in that order, inside one Change.
 * Rename, delete and create folder run the same way and end in Reload, which refreshes the disk
 * space and lists the current place again.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/FileManagerModel.h"

#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Format.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/IO/FileInformationOrderings.h"
#include "Vantorel/Engine/IClient.h"

#include <algorithm>

namespace Vantorel::Applications::TolvanrixModel::Session::FileManager
{
    namespace
    {
        using Core::Types::IO::FileFolderTypes;
        // Passed to the client's listing calls: tab data lists files and folders, and the folder
        // browser lists folders only.
        constexpr auto FilesAndFolders = static_cast<std::int32_t>(FileFolderTypes::FilesAndDirectories);
        constexpr auto FoldersOnly = static_cast<std::int32_t>(FileFolderTypes::Directories);

        RelativeFileInformation DirectoryEntry(const std::wstring& path)
        {
            return RelativeFileInformation(path, true);
        }

        // A new name must name an entry of the current folder itself: "../x" or "a/b" would reach
        // another folder, and "." or ".." the folder itself or its parent.
        void CheckSingleName(const std::wstring& name)
        {
            // Rejects "", ".", "..", any name with either slash, and any name holding a NUL
            // character. For example, "a.txt" passes, while "sub/a.txt" throws.
            if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"\\/") != std::wstring::npos ||
                name.find(L'\0') != std::wstring::npos)
                Pal::Throw("Not a name of an entry in the current folder: ", Pal::ToUtf8(name));
        }

        // The path up to its last separator; the root when there is none.
        std::wstring ParentPath(const std::wstring& path)
        {
            // Both separators count. For example, "a\\b/c" gives "a\\b", and "a" gives the empty
            // path, the top of the mount point.
            const auto separator = path.find_last_of(L"\\/");
            return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
        }
    }

    // One operation's hold on the model: the lock while it changes the state, then, when the outermost
    // change ends, what it has to tell, sent in order without the lock.
    class FileManagerModel::Change
    {
    public:
        // The mutex is recursive, so a Change opened inside another on the same thread only raises
        // the depth.
        explicit Change(FileManagerModel& model) : model_(model), lock_(model.mutex_) { ++model_.changeDepth_; }

        ~Change()
        {
            // Inner Changes return here while the outer one still holds the lock; only the
            // outermost sends anything.
            if (--model_.changeDepth_ > 0)
                return;
            std::vector<std::function<void()>> notifications;
            // The queue is taken while the lock is still held, so a Change that another thread
            // starts after the unlock begins with an empty queue.
            notifications.swap(model_.pendingNotifications_);
            // Handlers run after the unlock, so other threads can use the model meanwhile. A
            // handler that calls back into the model opens a fresh Change of its own.
            lock_.unlock();
            for (const auto& notify : notifications)
            {
                // A failing handler is logged or ignored, and the rest still run; no exception
                // leaves the destructor.
                try
                {
                    notify();
                }
                catch (const std::exception& e)
                {
                    PAL_LOG(Pal::Logging::Info, "File manager notification failure: " << e.what());
                }
                catch (...)
                {
                }
            }
        }

        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        FileManagerModel& model_;
        std::unique_lock<std::recursive_mutex> lock_;
    };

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
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        parent_ = std::move(parent);
    }

    void FileManagerModel::SetFileManagerChanged(IFileManagerChanged* listener)
    {
        listener_ = listener;
    }

    void FileManagerModel::Tell(std::function<void(IFileManagerChanged&)> notification)
    {
        // Nothing to copy for nobody; a listener set meanwhile hears of the next change.
        if (listener_.load() == nullptr)
            return;
        // The listener is read again when the notification is sent, so a listener cleared in
        // between is not called.
        pendingNotifications_.push_back([this, notification = std::move(notification)] {
            if (IFileManagerChanged* listener = listener_.load())
                notification(*listener);
        });
    }

    void FileManagerModel::TellParent(const std::wstring& fullPath, const std::wstring& rootRelativePath)
    {
        // The parent is captured as a weak pointer when queued and locked only when sent, so a
        // parent gone by then is skipped.
        pendingNotifications_.push_back([parent = parent_, fullPath, rootRelativePath] {
            if (const auto owner = parent.lock())
                owner->NotifySelectedFilesAndFoldersChanged(fullPath, rootRelativePath);
        });
    }

    void FileManagerModel::TellListing()
    {
        // The rows' order decides the selected row numbers, so the selection follows every listing.
        Tell([list = fileList_](IFileManagerChanged& listener) { listener.NotifyFileAndFolderListingChanged(list); });
        Tell([selection = fileList_.GetSelectedRowNumbers()](IFileManagerChanged& listener) {
            listener.NotifySelectedFilesOrFoldersChanged(selection);
        });
    }

    void FileManagerModel::Post(std::function<void(FileManagerModel&)> body, const char* name, int errorCode)
    {
        PostToModel(runner_, weak_from_this(), std::move(body), name, errorCode);
    }

    const MountPointData* FileManagerModel::SelectedMountPointOrNull() const
    {
        // With no index the answer is null; an index into an empty list, or one out of range,
        // throws instead.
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
        Change change(*this);
        return SetSelectedMountPointIndexLocked(index);
    }

    bool FileManagerModel::SetSelectedMountPointIndexLocked(const std::optional<std::int32_t>& index)
    {
        // A requested index inside the list is kept. An empty list clears the index, and any other
        // request, nullopt included, selects 0. For example, with three mount points, a request
        // for 5 gives 0.
        const auto old = selectedMountPointIndex_;
        if (mountPoints_.empty())
            selectedMountPointIndex_.reset();
        else if (index && *index >= 0 && static_cast<std::size_t>(*index) < mountPoints_.size())
        {
            const auto& wanted = mountPoints_[static_cast<std::size_t>(*index)];
            // find returns the first equal mount point. If entries 0 and 2 are equal, a request
            // for 2 is stored as 0.
            selectedMountPointIndex_ =
                static_cast<std::int32_t>(std::find(mountPoints_.begin(), mountPoints_.end(), wanted) - mountPoints_.begin());
        }
        else
            selectedMountPointIndex_ = 0;

        if (old == selectedMountPointIndex_)
            return false;

        // The texts are updated first, so their notifications are queued ahead of the
        // selected-mount-point notification.
        UpdateSelectedMountPointTexts();
        const MountPointData* selected = SelectedMountPointOrNull();
        // The mount point is copied so that the queued notification does not point into
        // mountPoints_, which may be replaced before it is sent.
        const std::optional<MountPointData> mountPoint = selected ? std::optional<MountPointData>(*selected) : std::nullopt;
        const std::optional<std::int32_t> selectedIndex = selectedMountPointIndex_;
        Tell([mountPoint, selectedIndex](IFileManagerChanged& listener) {
            listener.NotifySelectedMountPointChanged(mountPoint, selectedIndex);
        });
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
            Tell([name](IFileManagerChanged& listener) { listener.NotifySelectedMountPointNameChanged(name); });
        }
        if (fullPath != selectedMountPointFullPath_)
        {
            selectedMountPointFullPath_ = fullPath;
            Tell([fullPath](IFileManagerChanged& listener) { listener.NotifySelectedMountPointFullPathChanged(fullPath); });
        }
    }

    void FileManagerModel::SetMountPoints(std::vector<MountPointData> mountPoints)
    {
        Change change(*this);
        // An identical list changes nothing and tells nothing.
        if (mountPoints == mountPoints_)
            return;
        mountPoints_ = std::move(mountPoints);
        Tell([list = mountPoints_](IFileManagerChanged& listener) { listener.NotifyMountPointsChanged(list); });
        // The same index may now name another share: its texts follow even when the index stays.
        if (!SetSelectedMountPointIndexLocked(selectedMountPointIndex_))
            UpdateSelectedMountPointTexts();
    }

    bool FileManagerModel::SetDiskSpace(const std::optional<std::int64_t>& total, const std::optional<std::int64_t>& free)
    {
        // Unknown values compare equal to unknown values, so clearing twice notifies only once.
        if (total == totalBytes_ && free == freeBytes_)
            return false;
        totalBytes_ = total;
        freeBytes_ = free;
        Tell([total, free](IFileManagerChanged& listener) { listener.NotifyDiskSpaceChanged(total, free); });
        return true;
    }

    void FileManagerModel::RefreshDiskSpace()
    {
        std::wstring name;
        bool actualFileSystem = false;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            // SelectedMountPoint throws when no mount point is selected, and so does this method.
            name = SelectedMountPoint().displayName;
            actualFileSystem = actualFileSystem_;
        }
        // The client is asked without the lock: the GUI thread must not wait for the server.
        const Pal::IO::BytesTotalAndFree capacity =
            actualFileSystem ? client_->GetActualCapacity(name) : client_->GetCapacity(name);
        // The answer is applied in a new Change once the call has returned.
        Change change(*this);
        SetDiskSpace(capacity.GetBytesTotal(), capacity.GetBytesFree());
    }

    bool FileManagerModel::ReplaceRows(std::vector<RelativeFileInformation> rows)
    {
        // Only a real change of the rows is told; fileList_ sorts them by the current column
        // before comparing.
        if (!fileList_.ReplaceRows(std::move(rows)))
            return false;
        TellListing();
        return true;
    }

    void FileManagerModel::ClearSelection()
    {
        // An empty request changes the selection only when something was selected.
        UpdateSelectionLocked({});
    }

    void FileManagerModel::Reset()
    {
        // The list is cleared first, so the next call resets the index whatever it is passed.
        mountPoints_.clear();
        SetSelectedMountPointIndexLocked(std::nullopt);
        ClearSelection();
        ReplaceRows({});
        // With no mount point selected, this also clears the root name and the mount point path.
        SetCurrentDirectory(DirectoryEntry(L""));
        SetDiskSpace(std::nullopt, std::nullopt);
    }

    void FileManagerModel::Initialize(std::vector<MountPointData> mountPoints, const std::optional<std::int32_t>& index,
                                      const std::wstring& relativeDirectory, std::vector<RelativeFileInformation> rows,
                                      bool actualFileSystem, std::int32_t fileFolderTypes)
    {
        // Reset comes first, so each setter below compares against the cleared state and announces
        // every value that is not empty.
        Reset();
        // The flags are set before the directory and the rows, which read actualFileSystem_ when
        // they compute the effective path.
        actualFileSystem_ = actualFileSystem;
        fileFolderTypes_ = fileFolderTypes;
        SetMountPoints(std::move(mountPoints));
        // SetMountPoints may already have chosen an index; this applies the one asked for.
        SetSelectedMountPointIndexLocked(index);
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
        Change change(*this);
        // Tab data always lists both files and folders.
        Initialize(mountPoints, selectedMountPointIndex, relativeDirectory, rows, actualFileSystem, FilesAndFolders);
        // The return value says only whether the disk space changed.
        return SetDiskSpace(totalBytes, freeBytes);
    }

    bool FileManagerModel::SetCurrentDirectory(const RelativeFileInformation& directory)
    {
        const MountPointData* selected = SelectedMountPointOrNull();
        const std::wstring rootName = selected ? selected->rootName : std::wstring();
        // Nothing changes only when both the folder and the mount point's root are the same; the
        // same relative path on another mount point goes on.
        if (directory == currentDirectory_ && rootName == directoryRootName_)
            return false;

        if (directory != currentDirectory_)
        {
            currentDirectory_ = directory;
            // Navigating up is possible anywhere except the top of a mount point, where the
            // relative path is empty.
            const bool canNavigateUp = !currentDirectory_.GetRelativePath().empty();
            Tell([canNavigateUp](IFileManagerChanged& listener) {
                listener.NotifyCanNavigateUpOneFolderChanged(canNavigateUp);
            });
        }
        directoryRootName_ = rootName;
        directoryMountPointPath_ = selected ? selected->fullPath : std::wstring();

        // With no mount point selected, the folder is stored, but neither the has-folder flag nor
        // the address bar is updated.
        if (!rootName.empty())
        {
            SetHasFolderSelectedLocked(true);
            // The address bar shows the place too: a first place, or another place at the same relative
            // folder (its top), is a change as much as another folder is.
            if (currentDirectory_ != notifiedDirectory_ || rootName != notifiedRootName_)
            {
                notifiedDirectory_ = currentDirectory_;
                notifiedRootName_ = rootName;
                Tell([rootName, shown = notifiedDirectory_](IFileManagerChanged& listener) {
                    listener.NotifyCurrentDirectoryChanged(rootName, shown);
                });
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
        // With exactly one row selected, its name is added to both forms. With none or several,
        // both name the folder itself.
        if (fileList_.GetSelectedCount() == 1)
        {
            const std::wstring& name = fileList_.GetFirstSelectedRow()->GetRelativePath();
            full = Pal::IO::Combine(full, name);
            rootRelative = Pal::IO::JoinPaths(rootRelative, name);
        }
        // actualFileSystem_ decides which form the listener sees; the parent always gets both.
        const std::wstring& effective = actualFileSystem_ ? full : rootRelative;
        if (effective != effectivePath_)
        {
            effectivePath_ = effective;
            Tell([effective = effectivePath_](IFileManagerChanged& listener) {
                listener.NotifySelectedEffectiveFileOrFolderPathChanged(effective);
            });
        }
        // The parent is told even when the path is unchanged.
        TellParent(full, rootRelative);
    }

    void FileManagerModel::SetMessages(const std::string& size, const std::string& name, const std::string& extension)
    {
        if (size != sizeMessage_)
        {
            sizeMessage_ = size;
            Tell([size](IFileManagerChanged& listener) {
                listener.NotifyCurrentFileOrDirectorySizeInBytesMessageChanged(size);
            });
        }
        if (name != nameMessage_)
        {
            nameMessage_ = name;
            Tell([name](IFileManagerChanged& listener) { listener.NotifyCurrentFileOrDirectoryMessageChanged(name); });
        }
        if (extension != extensionMessage_)
        {
            extensionMessage_ = extension;
            Tell([extension](IFileManagerChanged& listener) {
                listener.NotifyCurrentlySelectedFileExtensionMessageChanged(extension);
            });
        }
    }

    bool FileManagerModel::UpdateFilesFoldersSelection(const std::vector<int>& selectedRows)
    {
        Change change(*this);
        return UpdateSelectionLocked(selectedRows);
    }

    bool FileManagerModel::UpdateSelectionLocked(const std::vector<int>& selectedRows)
    {
        const auto rowCount = fileList_.GetRows().size();
        for (int row : selectedRows)
        {
            // Every number is checked before anything changes, so one bad number throws and leaves
            // the selection as it was.
            if (row < 0 || static_cast<std::size_t>(row) >= rowCount)
                Pal::Throw("New file selection contains at least one value out of range.");
        }
        if (!fileList_.SetSelectedRows(selectedRows))
            return false;

        const auto first = fileList_.GetFirstSelectedRow();
        bool isDirectory = true;
        // No selection, several rows, or the parent link all clear the three texts and count as a
        // directory.
        if (fileList_.GetSelectedCount() != 1 || !first || first->IsParentDirectory())
            SetMessages({}, {}, {});
        else
        {
            const std::wstring& name = first->GetRelativePath();
            // A size of -1 is taken as unknown. For example, a folder, or a file of size -1, gets
            // no size and no extension text.
            const bool describesFile = !first->IsDirectory() && first->GetSize() != -1;
            std::string extension;
            if (describesFile)
            {
                const std::wstring withDot = Pal::IO::GetExtension(name);
                // The leading dot is dropped, so ".txt" becomes "txt"; an empty extension stays
                // empty.
                extension = Pal::ToUtf8(withDot.empty() ? withDot : withDot.substr(1));
            }
            SetMessages(describesFile ? Pal::FormatByteCount(first->GetSize()) : std::string(), Pal::ToUtf8(name),
                        extension);
            isDirectory = first->IsDirectory();
        }
        if (isDirectory != selectedItemIsDirectory_)
        {
            selectedItemIsDirectory_ = isDirectory;
            Tell([isDirectory](IFileManagerChanged& listener) {
                listener.NotifyCurrentlySelectedItemTypeChanged(isDirectory);
            });
        }
        Tell([selection = fileList_.GetSelectedRowNumbers()](IFileManagerChanged& listener) {
            listener.NotifySelectedFilesOrFoldersChanged(selection);
        });
        // The effective path is updated last, because it reads the new selection.
        UpdateEffectivePath();
        return true;
    }

    void FileManagerModel::SelectRelativeDirectory(const std::wstring& path)
    {
        std::optional<std::int32_t> index;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            // Only the index is read under the lock; the listing runs later on the worker.
            index = selectedMountPointIndex_;
        }
        if (index)
            SelectDirectoryAsync(*index, DirectoryEntry(path));
    }

    void FileManagerModel::OpenFolder(std::int32_t rowIndex)
    {
        RelativeFileInformation entry;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            // GetRowAt throws for a bad row, before anything is posted.
            entry = fileList_.GetRowAt(rowIndex);
        }
        OpenEntry(entry);
    }

    void FileManagerModel::NavigateUpOneFolder()
    {
        OpenEntry(DirectoryEntry(L".."));
    }

    void FileManagerModel::OpenEntry(const RelativeFileInformation& entry)
    {
        std::int32_t index = 0;
        std::wstring path;
        {
            Change change(*this);
            if (!selectedMountPointIndex_)
                return;
            // The sort goes back to name ascending before the directory check, so opening a file
            // also resets the sort.
            SortLocked(FileList::NameColumn, false);
            if (!entry.IsDirectory())
                return;
            const std::wstring& current = currentDirectory_.GetRelativePath();
            // For example, ".." from "a/b" gives "a", ".." from "a" gives "", and entry "c" in
            // "a/b" gives "a/b" joined with "c".
            path = entry.IsParentDirectory() ? ParentPath(current) : Pal::IO::JoinPaths(current, entry.GetRelativePath());
            index = *selectedMountPointIndex_;
        }
        // The post happens after the Change has ended and its notifications have been sent.
        SelectDirectoryAsync(index, DirectoryEntry(path));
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
        MountPointData mountPoint;
        bool actualFileSystem = false;
        std::int32_t fileFolderTypes = 0;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            // An index outside the list is silently ignored.
            if (index < 0 || static_cast<std::size_t>(index) >= mountPoints_.size())
                return;
            // The mount point and the flags are copied so the listing can run without the lock.
            mountPoint = mountPoints_[static_cast<std::size_t>(index)];
            actualFileSystem = actualFileSystem_;
            fileFolderTypes = fileFolderTypes_;
        }
        const std::wstring& path = directory.GetRelativePath();
        auto rows = actualFileSystem ? client_->ListActualFileOrDirectory(mountPoint.displayName, path, fileFolderTypes)
                                     : client_->ListFileOrDirectory(mountPoint.displayName, path, fileFolderTypes);
        // Sorted by name here, then again by the current column inside fileList_.
        std::sort(rows.begin(), rows.end(), Core::Types::IO::SortByNameAscending);

        bool mountPointChanged = false;
        bool directoryChanged = false;
        bool rowsChanged = false;
        {
            Change change(*this);
            mountPointChanged = SetSelectedMountPointIndexLocked(index);
            if (mountPointChanged)
            {
                // For a new mount point, the selection and the disk space are cleared before the
                // directory and the rows are set.
                ClearSelection();
                SetDiskSpace(std::nullopt, std::nullopt);
            }

            directoryChanged = SetCurrentDirectory(directory);
            rowsChanged = ReplaceRows(std::move(rows));
            // Names selected in the old directory mean nothing in the new one.
            if (directoryChanged)
                ClearSelection();
        }

        // Reload runs after the Change, so disk space is fetched for the new mount point and the
        // current place is listed again.
        if (mountPointChanged)
            Reload();
        // A client without an id reports a default Guid.
        if ((mountPointChanged || directoryChanged || rowsChanged) && lastLocationCallback_)
            lastLocationCallback_(client_->GetVantorelId().value_or(Pal::Guid()), mountPoint.displayName, path);
    }

    std::wstring FileManagerModel::GetFirstSelectedName()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        const auto first = fileList_.GetFirstSelectedRow();
        return first ? first->GetRelativePath() : std::wstring();
    }

    std::wstring FileManagerModel::GetFileOrFolderThatWillBeRenamed()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        // The recursive mutex lets GetFirstSelectedName lock again on this thread.
        return fileList_.GetSelectedCount() == 1 ? GetFirstSelectedName() : std::wstring();
    }

    bool FileManagerModel::IsSingleFolderSelected()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return fileList_.IsSingleFolderSelected();
    }

    void FileManagerModel::RenameFileOrFolderAsync(const std::wstring& newName)
    {
        std::wstring mountPoint;
        std::wstring path;
        std::wstring oldName;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            // This throws on the calling thread. With several rows selected, only the first name
            // in name order is renamed.
            if (fileList_.GetSelectedCount() == 0)
                Pal::Throw("No file or folder selected for rename.");
            mountPoint = SelectedMountPoint().displayName;
            path = currentDirectory_.GetRelativePath();
            oldName = GetFirstSelectedName();
        }
        Post(
            [mountPoint, path, oldName, newName](FileManagerModel& self) {
                // The new name is checked in the posted task, so a bad name fails on the worker
                // and not in this call.
                CheckSingleName(newName);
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
                // A false answer from the client becomes an exception inside the task, and Reload
                // is then skipped.
                if (!self.client_->RemoveFilesOrDirectories(mountPoint, relativePaths))
                    Pal::Throw("Unable to delete files/folders.");
                self.Reload();
            },
            "DeleteFilesOrFoldersAsync", 35);
    }

    void FileManagerModel::CreateFolderAsync(const std::wstring& newName)
    {
        std::wstring mountPoint;
        std::wstring path;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            mountPoint = SelectedMountPoint().displayName;
            path = Pal::IO::JoinPaths(currentDirectory_.GetRelativePath(), newName);
        }
        Post(
            [mountPoint, path, newName](FileManagerModel& self) {
                CheckSingleName(newName);
                if (!self.client_->CreateDirectory(mountPoint, path))
                    Pal::Throw("Unable to create new folder.");
                self.Reload();
            },
            "CreateFolderAsync", 36);
    }

    bool FileManagerModel::AnyFilesOrFoldersCurrentlySelected()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return fileList_.GetSelectedCount() > 0;
    }

    bool FileManagerModel::HasSelectedMountPoint()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return selectedMountPointIndex_.has_value();
    }

    void FileManagerModel::DeleteSelectedFilesOrFolders()
    {
        std::wstring mountPoint;
        std::vector<std::wstring> paths;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            // An empty selection does nothing here, while a rename without a selection throws.
            if (fileList_.GetSelectedCount() == 0)
                return;
            mountPoint = SelectedMountPoint().displayName;
            // The paths are the folder's relative path joined with each selected name, in name
            // order.
            paths = fileList_.GetSelectedPaths(currentDirectory_.GetRelativePath());
        }
        DeleteFilesOrFoldersAsync(mountPoint, std::move(paths));
    }

    void FileManagerModel::InitializeWhenOnlyBrowsingFoldersAsync(bool actualFileSystem)
    {
        Post([actualFileSystem](FileManagerModel& self) { self.InitializeFolderBrowser(actualFileSystem); },
             "InitializeWhenOnlyBrowsingFoldersAsync", 37);
    }

    void FileManagerModel::InitializeFolderBrowser(bool actualFileSystem)
    {
        std::optional<std::int32_t> index;
        std::wstring path;
        {
            Change change(*this);
            // The index and the path are read before Reset erases them.
            index = selectedMountPointIndex_;
            path = currentDirectory_.GetRelativePath();
            Reset();
        }
        auto mountPoints = actualFileSystem ? client_->GetActualMountPoints() : client_->GetMountPoints();
        std::optional<std::int32_t> selected;
        RelativeFileInformation current;
        {
            Change change(*this);
            // Nothing is listed yet; the listing is posted further down.
            Initialize(std::move(mountPoints), index, path, {}, actualFileSystem, FoldersOnly);
            SetDiskSpace(std::nullopt, std::nullopt);
            selected = selectedMountPointIndex_;
            current = currentDirectory_;
        }
        // When no mount point ends up selected, nothing is listed.
        if (selected)
        {
            if (!current.GetRelativePath().empty())
                SelectDirectoryAsync(*selected, current);
            else
                SelectMountPoint(*selected);
        }
        // The has-folder flag is set even when no mount point was selected.
        SetHasFolderSelected(true);
    }

    void FileManagerModel::Reload()
    {
        // RefreshDiskSpace throws when no mount point is selected.
        RefreshDiskSpace();
        std::optional<std::int32_t> index;
        RelativeFileInformation current;
        {
            const std::lock_guard<std::recursive_mutex> lock(mutex_);
            index = selectedMountPointIndex_;
            current = currentDirectory_;
        }
        if (!index)
            return;
        // The top of a mount point is listed through SelectMountPoint; any deeper folder is listed
        // again as itself.
        if (current.GetRelativePath().empty())
            SelectMountPoint(*index);
        else
            SelectDirectoryAsync(*index, current);
    }

    void FileManagerModel::GetCurrentLocation(MountPointData& mountPoint, RelativeFileInformation& directory,
                                              std::vector<RelativeFileInformation>& selectedRows)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Throws before any output is written when no mount point is selected.
        mountPoint = SelectedMountPoint();
        directory = currentDirectory_;
        selectedRows = fileList_.GetSelectedRows();
    }

    std::int64_t FileManagerModel::GetFreeBytes()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Unknown sizes read as 0.
        return freeBytes_.value_or(0);
    }

    std::int64_t FileManagerModel::GetTotalBytes()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return totalBytes_.value_or(0);
    }

    std::optional<std::int32_t> FileManagerModel::GetSelectedMountPointIndex()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return selectedMountPointIndex_;
    }

    bool FileManagerModel::GetShouldDisplayContextMenu()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return shouldDisplayContextMenu_;
    }

    void FileManagerModel::SetShouldDisplayContextMenu(bool value)
    {
        Change change(*this);
        if (value == shouldDisplayContextMenu_)
            return;
        shouldDisplayContextMenu_ = value;
        Tell([value](IFileManagerChanged& listener) { listener.NotifyContextMenuIsEnabledChanged(value); });
    }

    bool FileManagerModel::GetHasFolderSelected()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return hasFolderSelected_;
    }

    bool FileManagerModel::GetCanNavigateUpOneFolder()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return !currentDirectory_.GetRelativePath().empty();
    }

    void FileManagerModel::SetHasFolderSelected(bool value)
    {
        Change change(*this);
        SetHasFolderSelectedLocked(value);
    }

    void FileManagerModel::SetHasFolderSelectedLocked(bool value)
    {
        if (value == hasFolderSelected_)
            return;
        hasFolderSelected_ = value;
        Tell([value](IFileManagerChanged& listener) { listener.NotifyHasFolderSelectedChanged(value); });
    }

    // The texts below are read on the GUI thread while the worker may rewrite them: each is copied
    // under the lock.

    std::string FileManagerModel::GetCurrentFileOrDirectorySizeInBytesMessage()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return sizeMessage_;
    }

    std::string FileManagerModel::GetCurrentFileOrDirectoryMessage()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return nameMessage_;
    }

    std::string FileManagerModel::GetCurrentlySelectedFileExtensionMessage()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return extensionMessage_;
    }

    bool FileManagerModel::GetCurrentlySelectedItemType()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return selectedItemIsDirectory_;
    }

    double FileManagerModel::GetPercentDiskUsed()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        const std::int64_t total = totalBytes_.value_or(0);
        // A total of 0, or an unknown total, gives 0. For example, a total of 200 with 50 free
        // gives 75.0; an unknown free amount counts as 0, giving 100.
        if (total == 0)
            return 0.0;
        return static_cast<double>(total - freeBytes_.value_or(0)) * 100.0 / static_cast<double>(total);
    }

    std::wstring FileManagerModel::GetSelectedMountPointName()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return selectedMountPointName_;
    }

    std::wstring FileManagerModel::GetSelectedMountPointFullPath()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return selectedMountPointFullPath_;
    }

    RelativeFileInformation FileManagerModel::GetSelectedMountPointRelativeDirectory()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        // This is the folder last shown in the address bar, which can differ from
        // currentDirectory_ while no mount point is selected.
        return notifiedDirectory_;
    }

    std::wstring FileManagerModel::GetSelectedEffectiveFileOrFolderPath()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return effectivePath_;
    }

    void FileManagerModel::Sort(std::int32_t column, bool descending)
    {
        Change change(*this);
        SortLocked(column, descending);
    }

    void FileManagerModel::SortLocked(std::int32_t column, bool descending)
    {
        fileList_.SetSort(column, descending);
        // The listing is queued again even when SetSort had nothing to change.
        TellListing();
    }
}
