/*
 * Declares the Qt view model behind one file browser panel, which exposes a file manager model to
 * QML. QML reads each Q_PROPERTY through its Get method and reads it again when that property's
 * NOTIFY signal fires. User actions arrive through the Q_INVOKABLE methods, and CallModel is the
 * private path into the model that turns failures into log lines and, optionally, user messages.
 * The model reports back through the Notify overrides of its two listener interfaces, and Deliver
 * runs a notification's work on the GUI thread. The model is held only weakly, so any call may
 * find it gone, while the file list and the mount point list are owned members that QML reaches by
 * address.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/IMainViewModelDisplayTextChanged.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/FileBrowser/FileBrowserItemsListModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/IFileManagerModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/IFileBrowserModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser
{
    // One file manager on the screen: the mount points, the folder shown with its rows, the disk space
    // and the details of the selection; its invokables carry the user's navigation, selection, sorting
    // and file operations to the model. Every value is read from the model when asked; the model's
    // notifications reach the GUI thread through the threading helper.
    class FileBrowserViewModel : public QObject,
                                 public TolvanrixModel::Session::FileManager::IFileManagerChanged,
                                 public TolvanrixModel::Settings::FileBrowser::IFileBrowserChanged
    {
        Q_OBJECT

        Q_PROPERTY(bool singleSelectionMode READ GetSingleSelectionMode NOTIFY SingleSelectionModeSignal)
        Q_PROPERTY(bool shouldDisplayContextMenu READ GetShouldDisplayContextMenu NOTIFY ShouldDisplayContextMenuSignal)
        Q_PROPERTY(bool hasFolderSelected READ GetHasFolderSelected NOTIFY HasFolderSelectedSignal)
        Q_PROPERTY(bool canNavigateUpOneFolder READ GetCanNavigateUpOneFolder NOTIFY CanNavigateUpOneFolderSignal)
        Q_PROPERTY(QObject* mountPoints READ GetMountPoints NOTIFY MountPointsSignal)
        Q_PROPERTY(int selectedMountPointIndex READ GetSelectedMountPointIndex NOTIFY SelectedMountPointIndexSignal)
        Q_PROPERTY(QString selectedMountPointName READ GetSelectedMountPointName NOTIFY SelectedMountPointNameSignal)
        Q_PROPERTY(QString selectedMountPointFullPath READ GetSelectedMountPointFullPath
                       NOTIFY SelectedMountPointFullPathSignal)
        Q_PROPERTY(QString selectedMountPointRelativeDirectory READ GetSelectedMountPointRelativeDirectory
                       NOTIFY SelectedMountPointRelativeDirectorySignal)
        Q_PROPERTY(QString selectedEffectiveFileOrFolderPath READ GetSelectedEffectiveFileOrFolderPath
                       NOTIFY SelectedEffectiveFileOrFolderPathSignal)
        Q_PROPERTY(QObject* fileList READ GetFileList NOTIFY FileListSignal)
        Q_PROPERTY(qint64 freeBytes READ GetFreeBytes NOTIFY FreeBytesSignal)
        Q_PROPERTY(qint64 totalBytes READ GetTotalBytes NOTIFY TotalBytesSignal)
        Q_PROPERTY(QString freeTotalBytesMessage READ GetFreeTotalBytesMessage NOTIFY FreeTotalBytesMessageSignal)
        Q_PROPERTY(double percentDiskUsed READ GetPercentDiskUsed NOTIFY PercentDiskUsedSignal)
        Q_PROPERTY(int currentlySelectedItemType READ GetCurrentlySelectedItemType
                       NOTIFY CurrentlySelectedItemTypeSignal)
        Q_PROPERTY(QString currentlySelectedFileExtensionMessage READ GetCurrentlySelectedFileExtensionMessage
                       NOTIFY CurrentlySelectedFileExtensionMessageSignal)
        Q_PROPERTY(QString currentFileOrDirectoryMessage READ GetCurrentFileOrDirectoryMessage
                       NOTIFY CurrentFileOrDirectoryMessageSignal)
        Q_PROPERTY(QString currentFileOrDirectorySizeInBytesMessage READ GetCurrentFileOrDirectorySizeInBytesMessage
                       NOTIFY CurrentFileOrDirectorySizeInBytesMessageSignal)

    public:
        using IFileManagerModel = TolvanrixModel::Session::FileManager::IFileManagerModel;
        using MountPointData = Core::Types::IO::MountPointData;
        using RelativeFileInformation = Core::Types::IO::RelativeFileInformation;

        // The kinds of items a browser offers, as a bit set: files 1, folders 2.
        static constexpr int FilesAndFolders = 3;
        // A folder-only browser passes 2 and a files-and-folders browser passes 3; the value 1,
        // files alone, has no constant here, yet the constructor accepts it.
        static constexpr int FoldersOnly = 2;

        // Throws "Invalid file/folder combination" for a combination outside 1 to 3.
        FileBrowserViewModel(std::string name, const std::shared_ptr<IFileManagerModel>& model,
                             IMainViewModelDisplayTextChanged* messageSink, int fileFolderCombination,
                             QObject* parent = nullptr);
        ~FileBrowserViewModel() override;

        // Copying is removed, as QObject forbids it too; GetMountPoints and GetFileList hand QML
        // pointers into this object's own members, so it must stay one object at one address.
        FileBrowserViewModel(const FileBrowserViewModel&) = delete;
        FileBrowserViewModel& operator=(const FileBrowserViewModel&) = delete;

        // A session's first view, handed to the model unchanged.
        void InitializeFromTabData(const std::vector<MountPointData>& mountPoints,
                                   const std::optional<std::int32_t>& selectedMountPointIndex,
                                   const std::wstring& relativeDirectory,
                                   const std::vector<RelativeFileInformation>& rows,
                                   const std::optional<std::int64_t>& totalBytes,
                                   const std::optional<std::int64_t>& freeBytes);
        void SetShouldDisplayContextMenu(bool value);

        // The same name labels the work items that Deliver runs on the GUI thread.
        const std::string& GetName() const { return name_; }
        // This stays the value given at construction, which the constructor has already checked to
        // be 1 to 3.
        int GetFileFolderCombination() const { return fileFolderCombination_; }
        // It returns a non-const reference, so callers can run their own work through the same
        // helper that the notifications use.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // This always returns false, so QML reads false even if SingleSelectionModeSignal is
        // emitted.
        bool GetSingleSelectionMode() const { return false; }
        bool GetShouldDisplayContextMenu() const;
        bool GetHasFolderSelected() const;
        bool GetCanNavigateUpOneFolder() const;
        // The pointer stays valid only while this view model lives, because the list model is a
        // member; GetFileList works the same way.
        QObject* GetMountPoints() { return &mountPoints_; }
        int GetSelectedMountPointIndex() const;
        QString GetSelectedMountPointName() const;
        QString GetSelectedMountPointFullPath() const;
        QString GetSelectedMountPointRelativeDirectory() const;
        QString GetSelectedEffectiveFileOrFolderPath() const;
        QObject* GetFileList() { return &fileList_; }
        qint64 GetFreeBytes() const;
        qint64 GetTotalBytes() const;
        QString GetFreeTotalBytesMessage() const;
        double GetPercentDiskUsed() const;
        int GetCurrentlySelectedItemType() const;
        QString GetCurrentlySelectedFileExtensionMessage() const;
        QString GetCurrentFileOrDirectoryMessage() const;
        QString GetCurrentFileOrDirectorySizeInBytesMessage() const;

        Q_INVOKABLE void doTheInitialLoadCalledFromJavaScriptWhenAFolderBrowser(bool actualFileSystem);
        Q_INVOKABLE void updateFilesFoldersSelection(const QVariantList& selectedRows);
        Q_INVOKABLE void handleSingleClickOnMountPoint(int index);
        Q_INVOKABLE void handleDoubleClickOnFolder(int rowIndex);
        // When QML passes only a column, the order defaults to Qt::AscendingOrder.
        Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder);
        // The row the table moves to for a key: -1 after opening a folder or going up, else the row
        // found (the current one when none).
        Q_INVOKABLE int handleFileOrFolderSelectedByHotkeys(int current, int key, int modifiers);
        Q_INVOKABLE void navigateUpOneFolder();
        Q_INVOKABLE void selectRelativeDirectory(const QString& relativePath);
        Q_INVOKABLE QString getFileOrFolderThatWillBeRenamed();
        Q_INVOKABLE void renameFirstSelectedFileOrFolder(const QString& newName);
        Q_INVOKABLE void createNewFolder(const QString& newName);
        Q_INVOKABLE bool anyFilesOrFoldersCurrentlySelected();
        Q_INVOKABLE void deleteSelectedFilesOrFolders();

        // IFileManagerChanged
        void NotifyDiskSpaceChanged(const std::optional<std::int64_t>& totalBytes,
                                    const std::optional<std::int64_t>& freeBytes) override;
        // These overrides are the listener side of IFileManagerChanged and IFileBrowserChanged;
        // Deliver names their work items and runs them on the GUI thread rather than on the
        // caller's thread.
        void NotifyMountPointsChanged(const std::vector<MountPointData>& mountPoints) override;
        void NotifySelectedMountPointChanged(const std::optional<MountPointData>& mountPoint,
                                             const std::optional<std::int32_t>& index) override;
        void NotifyCurrentDirectoryChanged(const std::wstring& rootName, const RelativeFileInformation& directory) override;
        void NotifyFileAndFolderListingChanged(const TolvanrixModel::Session::FileManager::FileList& list) override;
        // The rows arrive as std::vector<int>, while the selection signal sent to QML carries a
        // QVariantList.
        void NotifySelectedFilesOrFoldersChanged(const std::vector<int>& selectedRows) override;
        void NotifyContextMenuIsEnabledChanged(bool value) override;
        void NotifyHasFolderSelectedChanged(bool value) override;
        void NotifyCurrentFileOrDirectorySizeInBytesMessageChanged(const std::string& value) override;
        void NotifyCurrentFileOrDirectoryMessageChanged(const std::string& value) override;
        void NotifyCurrentlySelectedFileExtensionMessageChanged(const std::string& value) override;
        // The item type arrives here as a bool, but the currentlySelectedItemType property is an
        // int.
        void NotifyCurrentlySelectedItemTypeChanged(bool isDirectory) override;
        // The model's wide strings feed QString properties, so each must be converted before QML
        // can read it.
        void NotifySelectedMountPointNameChanged(const std::wstring& value) override;
        void NotifySelectedMountPointFullPathChanged(const std::wstring& value) override;
        void NotifySelectedEffectiveFileOrFolderPathChanged(const std::wstring& value) override;
        void NotifyCanNavigateUpOneFolderChanged(bool value) override;

        // The address bar's names for a folder: the mount point, then each folder of the relative path
        // from the top down.
        static QStringList DirectoryButtonNames(const std::wstring& mountPointName, const std::wstring& relativePath);

    signals:
        // Each signal in this block is the NOTIFY signal of the property with the matching name;
        // emitting one makes QML call that property's getter again.
        void SingleSelectionModeSignal();
        void ShouldDisplayContextMenuSignal();
        void HasFolderSelectedSignal();
        void CanNavigateUpOneFolderSignal();
        void MountPointsSignal();
        void SelectedMountPointIndexSignal();
        void SelectedMountPointNameSignal();
        void SelectedMountPointFullPathSignal();
        void SelectedMountPointRelativeDirectorySignal();
        void SelectedEffectiveFileOrFolderPathSignal();
        void FileListSignal();
        void FreeBytesSignal();
        void TotalBytesSignal();
        void FreeTotalBytesMessageSignal();
        void PercentDiskUsedSignal();
        void CurrentlySelectedItemTypeSignal();
        void CurrentlySelectedFileExtensionMessageSignal();
        void CurrentFileOrDirectoryMessageSignal();
        void CurrentFileOrDirectorySizeInBytesMessageSignal();

        // These three are not property notifications; QML handles them as events, and the last two
        // carry their data as arguments.
        void currentMountPointChangedSignal();
        void currentVisibleDirectoryHasChangedSignal(QStringList directoryButtonNames);
        void setSelectedFilesAndFoldersSignal(QVariantList selectedRows);

    private:
        // Runs the notification's work item on the GUI thread under "FileBrowserViewModel::" + name.
        void Deliver(const char* notificationName, const std::function<void()>& workItem);
        // Calls the model when it lives; logs the prefix and the failure's text and, with a message,
        // shows it to the user. Returns whether the call completed.
        bool CallModel(const char* logPrefix, const char* userMessage,
                       const std::function<void(IFileManagerModel&)>& call);
        int FindRowByFirstCharacter(int current, int key) const;

        // Declared first, it is constructed before and destroyed after every other member,
        // including the two list models.
        QObjectThreadingHelper threadingHelper_;
        const std::string name_;
        const int fileFolderCombination_;
        // Held weakly, so the view model never keeps the model alive, and each use must first
        // obtain a shared_ptr through lock(), which can come back empty.
        const std::weak_ptr<IFileManagerModel> model_;
        // The pointer is set once at construction and never reseated.
        IMainViewModelDisplayTextChanged* const messageSink_;
        // It is owned here and exposed to QML by address through the fileList property.
        FileBrowserItemsListModel fileList_;
        QStringListModel mountPoints_;
    };
}
