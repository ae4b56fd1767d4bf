/*
 * Connects a file pane in QML to a file manager model held by weak pointer. Getters go through
 * ReadModel, which returns a neutral fallback when the model is gone or throws. Invokables go
 * through CallModel, which logs an exception and, when given a user message, shows it translated.
 * The model reports changes through the Notify methods, each of which hands a work item to the
 * threading helper via Deliver; most of them drop the values passed and only emit the matching
 * NOTIFY signals, so QML re-reads the getters. The listing is kept in fileList_, which the hotkey
 * search reads, and the mount-point names in a string list model.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/FileBrowser/FileBrowserViewModel.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Format.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser
{
    namespace
    {
        using TolvanrixModel::Session::FileManager::IFileManagerModel;

        // Reads one value from the model: the fallback when the model is gone or the read fails, and
        // a failure is logged after its prefix.
        template <typename T, typename Read>
        T ReadModel(const std::weak_ptr<IFileManagerModel>& weakModel, const char* logPrefix, T fallback, Read read)
        {
            // The error handler receives only the exception, so the log line is the prefix
            // followed by e.what().
            return ReadFromModel(weakModel, std::move(fallback), read, [logPrefix](const std::exception& e) {
                PAL_LOG(Pal::Logging::Info, logPrefix << e.what());
            });
        }

        // Lower-cases A to Z and keeps other ASCII codes. Codes from 128 up become '\0', which no
        // key in the searched range 48 to 126 folds to, so names starting with a non-ASCII
        // character never match. Example: 'G' (71) gives 'g'.
        char FoldAsciiCase(std::uint32_t character)
        {
            if (character >= 'A' && character <= 'Z')
            {
                return static_cast<char>(character - 'A' + 'a');
            }
            return character < 128 ? static_cast<char>(character) : '\0';
        }
    }

    FileBrowserViewModel::FileBrowserViewModel(std::string name, const std::shared_ptr<IFileManagerModel>& model,
                                               IMainViewModelDisplayTextChanged* messageSink,
                                               int fileFolderCombination, QObject* parent)
        : QObject(parent),
          threadingHelper_(parent),
          name_(std::move(name)),
          fileFolderCombination_(fileFolderCombination),
          model_(model),
          messageSink_(messageSink),
          fileList_(parent)
    {
        // The combination must be 1, 2 or 3. The check runs before AttachListener, so a rejected
        // object never becomes the model's listener.
        if (fileFolderCombination_ < 1 || fileFolderCombination_ > 3)
        {
            Pal::Throw("Invalid file/folder combination");
        }
        AttachListener(model, &IFileManagerModel::SetFileManagerChanged, this);
    }

    FileBrowserViewModel::~FileBrowserViewModel()
    {
        DetachListener(model_, &IFileManagerModel::SetFileManagerChanged);
    }

    void FileBrowserViewModel::InitializeFromTabData(const std::vector<MountPointData>& mountPoints,
                                                     const std::optional<std::int32_t>& selectedMountPointIndex,
                                                     const std::wstring& relativeDirectory,
                                                     const std::vector<RelativeFileInformation>& rows,
                                                     const std::optional<std::int64_t>& totalBytes,
                                                     const std::optional<std::int64_t>& freeBytes)
    {
        // Nothing happens when the model is gone. This call is not wrapped in CallModel, so an
        // exception from the model reaches the caller.
        if (const auto model = model_.lock())
        {
            model->InitializeFromTabData(mountPoints, selectedMountPointIndex, relativeDirectory, rows, totalBytes,
                                         freeBytes, false);
        }
    }

    void FileBrowserViewModel::SetShouldDisplayContextMenu(bool value)
    {
        // The user message is null, so a failure is only logged.
        CallModel("Cannot set context menu enable: ", nullptr,
                  [value](IFileManagerModel& model) { model.SetShouldDisplayContextMenu(value); });
    }

    bool FileBrowserViewModel::GetShouldDisplayContextMenu() const
    {
        return ReadModel(model_, "Cannot determine if the context menu should be displayed: ", false,
                         [](IFileManagerModel& model) { return model.GetShouldDisplayContextMenu(); });
    }

    bool FileBrowserViewModel::GetHasFolderSelected() const
    {
        return ReadModel(model_, "Cannot determine if a folder is selected: ", false,
                         [](IFileManagerModel& model) { return model.GetHasFolderSelected(); });
    }

    bool FileBrowserViewModel::GetCanNavigateUpOneFolder() const
    {
        return ReadModel(model_, "Cannot determine if the navigate up one folder button should be enabled: ", false,
                         [](IFileManagerModel& model) { return model.GetCanNavigateUpOneFolder(); });
    }

    int FileBrowserViewModel::GetSelectedMountPointIndex() const
    {
        return ReadModel(model_, "Cannot get the selected mountpoint index: ", -1, [](IFileManagerModel& model) {
            const auto index = model.GetSelectedMountPointIndex();
            // An empty optional becomes -1, the same value as the fallback, so QML sees -1 both
            // for no selection and for a model it cannot read.
            return index ? static_cast<int>(*index) : -1;
        });
    }

    QString FileBrowserViewModel::GetSelectedMountPointName() const
    {
        return ReadModel(model_, "Cannot get the selected mountpoint name: ", QString(), [](IFileManagerModel& model) {
            return QString::fromStdWString(model.GetSelectedMountPointName());
        });
    }

    QString FileBrowserViewModel::GetSelectedMountPointFullPath() const
    {
        return ReadModel(model_, "Cannot get the selected mountpoint full path: ", QString(),
                         [](IFileManagerModel& model) {
                             return QString::fromStdWString(model.GetSelectedMountPointFullPath());
                         });
    }

    QString FileBrowserViewModel::GetSelectedMountPointRelativeDirectory() const
    {
        return ReadModel(model_, "Cannot get the selected mountpoint relative directory string: ", QString(),
                         [](IFileManagerModel& model) {
                             // The model returns a relative file entry, and only its path is
                             // shown.
                             return QString::fromStdWString(
                                 model.GetSelectedMountPointRelativeDirectory().GetRelativePath());
                         });
    }

    QString FileBrowserViewModel::GetSelectedEffectiveFileOrFolderPath() const
    {
        return ReadModel(model_, "Cannot get the selected effective file or folder path: ", QString(),
                         [](IFileManagerModel& model) {
                             return QString::fromStdWString(model.GetSelectedEffectiveFileOrFolderPath());
                         });
    }

    qint64 FileBrowserViewModel::GetFreeBytes() const
    {
        // Both byte counts fall back to 0, so a missing model gives an empty usage message below.
        return ReadModel(model_, "Get free bytes failure: ", qint64(0),
                         [](IFileManagerModel& model) { return static_cast<qint64>(model.GetFreeBytes()); });
    }

    qint64 FileBrowserViewModel::GetTotalBytes() const
    {
        return ReadModel(model_, "Get total bytes failure: ", qint64(0),
                         [](IFileManagerModel& model) { return static_cast<qint64>(model.GetTotalBytes()); });
    }

    QString FileBrowserViewModel::GetFreeTotalBytesMessage() const
    {
        const qint64 total = GetTotalBytes();
        const qint64 free = GetFreeBytes();
        // Used space is total minus free. For example, a total of 1000 and free space of 250 give
        // the formatted 750, " of ", and the formatted 1000. Zero or negative used space,
        // including both reads failing to 0, gives an empty string.
        if (total - free <= 0)
        {
            return QString();
        }
        return QString::fromStdString(Pal::FormatByteCount(total - free)) + tr(" of ") +
               QString::fromStdString(Pal::FormatByteCount(total));
    }

    double FileBrowserViewModel::GetPercentDiskUsed() const
    {
        return ReadModel(model_, "Get current percent disk used error: ", 0.0,
                         [](IFileManagerModel& model) { return model.GetPercentDiskUsed(); });
    }

    // A true answer from the model maps to 2 and a false one to 1; 0 comes back only as the
    // fallback when the model is gone or the read fails.
    int FileBrowserViewModel::GetCurrentlySelectedItemType() const
    {
        // FileInformationType: None 0, File 1, Directory 2.
        return ReadModel(model_, "Get currently selected item type failure: ", 0,
                         [](IFileManagerModel& model) { return model.GetCurrentlySelectedItemType() ? 2 : 1; });
    }

    QString FileBrowserViewModel::GetCurrentlySelectedFileExtensionMessage() const
    {
        return ReadModel(model_, "Cannot get currently selected file extension message: ", QString(),
                         [](IFileManagerModel& model) {
                             return QString::fromStdString(model.GetCurrentlySelectedFileExtensionMessage());
                         });
    }

    QString FileBrowserViewModel::GetCurrentFileOrDirectoryMessage() const
    {
        return ReadModel(model_, "Get current file or directory message error: ", QString(),
                         [](IFileManagerModel& model) {
                             return QString::fromStdString(model.GetCurrentFileOrDirectoryMessage());
                         });
    }

    QString FileBrowserViewModel::GetCurrentFileOrDirectorySizeInBytesMessage() const
    {
        return ReadModel(model_, "Get current file or directory size in byte message error: ", QString(),
                         [](IFileManagerModel& model) {
                             return QString::fromStdString(model.GetCurrentFileOrDirectorySizeInBytesMessage());
                         });
    }

    // Returns false in two cases: the model is gone, which is neither logged nor shown, or the
    // call throws. The invokables here ignore the result and read any output through captured
    // variables.
    bool FileBrowserViewModel::CallModel(const char* logPrefix, const char* userMessage,
                                         const std::function<void(IFileManagerModel&)>& call)
    {
        const auto model = model_.lock();
        if (!model)
        {
            return false;
        }
        try
        {
            call(*model);
            return true;
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, logPrefix << e.what());
            // userMessage is the untranslated text marked with QT_TR_NOOP at the call site; tr
            // looks it up in this class's translation context only when it is shown.
            if (userMessage && messageSink_)
            {
                messageSink_->ShowMessageToUser(tr(userMessage));
            }
            return false;
        }
    }

    void FileBrowserViewModel::doTheInitialLoadCalledFromJavaScriptWhenAFolderBrowser(bool actualFileSystem)
    {
        // Any failure is only logged; QML gets no sign of it.
        CallModel("Folder browser initialization failure: ", nullptr, [actualFileSystem](IFileManagerModel& model) {
            model.InitializeWhenOnlyBrowsingFoldersAsync(actualFileSystem);
        });
    }

    void FileBrowserViewModel::updateFilesFoldersSelection(const QVariantList& selectedRows)
    {
        CallModel("Update files/folders selection failure: ", nullptr, [&selectedRows](IFileManagerModel& model) {
            // Every element is checked before the model hears of any, so a bad list changes nothing.
            std::vector<int> rows;
            rows.reserve(static_cast<std::size_t>(selectedRows.size()));
            for (const QVariant& element : selectedRows)
            {
                bool isNumber = false;
                // toInt also accepts values that convert to a number, such as a numeric string.
                // Anything else throws, and CallModel logs the throw with no message to the user.
                const int row = element.toInt(&isNumber);
                if (!isNumber)
                {
                    Pal::Throw("Non-numerical value in supplied items.");
                }
                rows.push_back(row);
            }
            model.UpdateFilesFoldersSelection(rows);
        });
    }

    void FileBrowserViewModel::handleSingleClickOnMountPoint(int index)
    {
        // Of the mount-point calls, only this one tells the user about a failure, through the
        // message sink.
        CallModel("Handle single click on mount point failure: ", QT_TR_NOOP("Cannot display files for mount point."),
                  [index](IFileManagerModel& model) { model.SelectMountPoint(index); });
    }

    void FileBrowserViewModel::handleDoubleClickOnFolder(int rowIndex)
    {
        CallModel("Handle double click on folder failure: ", nullptr,
                  [rowIndex](IFileManagerModel& model) { model.OpenFolder(rowIndex); });
    }

    void FileBrowserViewModel::sort(int column, Qt::SortOrder order)
    {
        // The model takes a descending flag: Qt::DescendingOrder gives true and Qt::AscendingOrder
        // false.
        CallModel("Column sort failure: ", nullptr,
                  [column, order](IFileManagerModel& model) { model.Sort(column, order != Qt::AscendingOrder); });
    }

    int FileBrowserViewModel::handleFileOrFolderSelectedByHotkeys(int current, int key, int)
    {
        // -1 is also the result when the model is gone or the lambda throws, because CallModel
        // then leaves answer as it was.
        int answer = -1;
        CallModel("Handle file/folder selected by hotkeys failure: ", nullptr,
                  [this, current, key, &answer](IFileManagerModel& model) {
                      // Backspace and Return/Enter act on the model and answer -1, leaving the new
                      // selection to the model's notifications.
                      if (key == Qt::Key_Backspace)
                      {
                          model.NavigateUpOneFolder();
                          answer = -1;
                          return;
                      }
                      if (key == Qt::Key_Return || key == Qt::Key_Enter)
                      {
                          model.OpenFolder(current);
                          answer = -1;
                          return;
                      }
                      // The count comes from the rows on display, so Home, End and letter keys
                      // move within what the table shows.
                      const int rowCount = fileList_.rowCount();
                      // An empty table keeps current, and this guard also keeps
                      // FindRowByFirstCharacter from taking a remainder by zero.
                      if (rowCount == 0)
                      {
                          answer = current;
                      }
                      else if (key == Qt::Key_Home)
                      {
                          answer = 0;
                      }
                      else if (key == Qt::Key_End)
                      {
                          answer = rowCount - 1;
                      }
                      else if (key >= 48 && key <= 126)
                      {
                          // Keys 48 to 126 are the ASCII codes from '0' to '~'; letter keys arrive
                          // by their upper-case code, which FindRowByFirstCharacter folds.
                          answer = FindRowByFirstCharacter(current, key);
                      }
                      else
                      {
                          answer = current;
                      }
                  });
        return answer;
    }

    // Example: rows "alpha", "Beta", "bravo" with current 1 and key 'B' (66). wanted is 'b', the
    // search starts at row 2, and "bravo" matches. Pressing 'B' again from 2 wraps past "alpha" to
    // "Beta" at 1.
    int FileBrowserViewModel::FindRowByFirstCharacter(int current, int key) const
    {
        const auto& rows = fileList_.GetItems();
        const int rowCount = static_cast<int>(rows.size());
        const char wanted = FoldAsciiCase(static_cast<std::uint32_t>(key));
        // The start is clamped into the list, so current 9 with 4 rows starts from row 3. The
        // search then visits every other row once, wrapping at the end.
        const int start = current < 0 ? 0 : (current >= rowCount ? rowCount - 1 : current);
        // The start row itself never matches, so the same key again moves on to the next match.
        for (int row = (start + 1) % rowCount; row != start; row = (row + 1) % rowCount)
        {
            const std::wstring& name = rows[static_cast<std::size_t>(row)].GetRelativePath();
            if (!name.empty() && FoldAsciiCase(static_cast<std::uint32_t>(name.front())) == wanted)
            {
                return row;
            }
        }
        // With no other row starting with that character, or with a single row, the selection
        // stays where it was.
        return current;
    }

    void FileBrowserViewModel::navigateUpOneFolder()
    {
        CallModel("navigateUpOneFolder failure: ", nullptr,
                  [](IFileManagerModel& model) { model.NavigateUpOneFolder(); });
    }

    void FileBrowserViewModel::selectRelativeDirectory(const QString& relativePath)
    {
        CallModel("Select relative directory failure: ", QT_TR_NOOP("Cannot select directory."),
                  [&relativePath](IFileManagerModel& model) {
                      // The QString goes through UTF-8 to the wide string the model takes.
                      model.SelectRelativeDirectory(Pal::ToUtf16(relativePath.toStdString()));
                  });
    }

    QString FileBrowserViewModel::getFileOrFolderThatWillBeRenamed()
    {
        QString name;
        CallModel("Get file or folder that will ne renamed failure: ", nullptr, [&name](IFileManagerModel& model) {
            // name stays empty when the model is gone or the call throws.
            name = QString::fromStdWString(model.GetFileOrFolderThatWillBeRenamed());
        });
        return name;
    }

    void FileBrowserViewModel::renameFirstSelectedFileOrFolder(const QString& newName)
    {
        CallModel("Rename file/folder failure: ", QT_TR_NOOP("Cannot rename file or folder."),
                  [&newName](IFileManagerModel& model) {
                      // An empty name throws before the model is called, so the user sees the
                      // rename failure message and nothing is renamed.
                      if (newName.isEmpty())
                      {
                          Pal::Throw("Must specify a new name.");
                      }
                      model.RenameFileOrFolderAsync(Pal::ToUtf16(newName.toStdString()));
                  });
    }

    void FileBrowserViewModel::createNewFolder(const QString& newName)
    {
        CallModel("Create new folder failure: ", QT_TR_NOOP("Cannot create new folder."),
                  [&newName](IFileManagerModel& model) {
                      // The name is passed on as given; any rejection of it comes from the model
                      // as an exception, which shows the user the message above.
                      model.CreateFolderAsync(Pal::ToUtf16(newName.toStdString()));
                  });
    }

    bool FileBrowserViewModel::anyFilesOrFoldersCurrentlySelected()
    {
        bool any = false;
        // any stays false when the model cannot be asked.
        CallModel("Cannot determine if any files or folders are currently selected: ", nullptr,
                  [&any](IFileManagerModel& model) { any = model.AnyFilesOrFoldersCurrentlySelected(); });
        return any;
    }

    void FileBrowserViewModel::deleteSelectedFilesOrFolders()
    {
        CallModel("Delete selected files/folders failure: ", QT_TR_NOOP("Cannot delete selected file/folders."),
                  [](IFileManagerModel& model) { model.DeleteSelectedFilesOrFolders(); });
    }

    // Example: mount point "Data" and relative path "\docs\reports\" become "/docs/reports/".
    // Splitting gives "", "docs", "reports" and "", and the empty pieces are dropped, so the
    // result is "Data", "docs", "reports".
    QStringList FileBrowserViewModel::DirectoryButtonNames(const std::wstring& mountPointName,
                                                           const std::wstring& relativePath)
    {
        QStringList names;
        names.append(QString::fromStdWString(mountPointName));
        // Backslashes are turned into forward slashes first, so either separator, or a mix of
        // both, splits the same way.
        const std::wstring forward = Pal::ReplaceAllWide(relativePath, L"\\", L"/");
        for (const std::wstring& piece : Pal::SplitWide(forward, L"/"))
        {
            if (!piece.empty())
            {
                names.append(QString::fromStdWString(piece));
            }
        }
        return names;
    }

    void FileBrowserViewModel::Deliver(const char* notificationName, const std::function<void()>& workItem)
    {
        // Each work item goes to the threading helper with a label made of the class and
        // notification name, for example "FileBrowserViewModel::NotifyDiskSpaceChanged".
        threadingHelper_.InvokeNoThrowConst(workItem, std::string("FileBrowserViewModel::") + notificationName);
    }

    void FileBrowserViewModel::NotifyDiskSpaceChanged(const std::optional<std::int64_t>&,
                                                      const std::optional<std::int64_t>&)
    {
        // The new values are dropped; all four signals make QML re-read totals, free space, the
        // message and the percentage through the getters.
        Deliver("NotifyDiskSpaceChanged", [this] {
            emit TotalBytesSignal();
            emit FreeBytesSignal();
            emit FreeTotalBytesMessageSignal();
            emit PercentDiskUsedSignal();
        });
    }

    void FileBrowserViewModel::NotifyMountPointsChanged(const std::vector<MountPointData>& mountPoints)
    {
        // The work item may run later on the GUI thread while the model's list changes again: it
        // works on its own copy.
        Deliver("NotifyMountPointsChanged", [this, mountPoints] {
            QStringList names;
            for (const auto& mountPoint : mountPoints)
            {
                names.append(QString::fromStdWString(mountPoint.displayName));
            }
            // The whole string list is replaced at once. Both signals follow so QML re-reads the
            // names and the current mount point.
            mountPoints_.setStringList(names);
            emit MountPointsSignal();
            emit currentMountPointChangedSignal();
        });
    }

    void FileBrowserViewModel::NotifySelectedMountPointChanged(const std::optional<MountPointData>&,
                                                               const std::optional<std::int32_t>&)
    {
        // The arguments are dropped; QML re-reads the index through GetSelectedMountPointIndex.
        Deliver("NotifySelectedMountPointChanged", [this] {
            emit SelectedMountPointIndexSignal();
            emit currentMountPointChangedSignal();
        });
    }

    void FileBrowserViewModel::NotifyCurrentDirectoryChanged(const std::wstring& rootName,
                                                             const RelativeFileInformation& directory)
    {
        // rootName and directory are captured by value, so the work item keeps its own copies
        // whenever it runs.
        Deliver("NotifyCurrentDirectoryChanged", [this, rootName, directory] {
            // A non-directory throws inside the work item, before either signal is emitted.
            if (!directory.IsDirectory())
            {
                Pal::Throw("Should only ever pass this a directory");
            }
            // The signal carries the path as button names, the mount point first and then one name
            // per folder level.
            emit currentVisibleDirectoryHasChangedSignal(DirectoryButtonNames(rootName, directory.GetRelativePath()));
            emit SelectedMountPointRelativeDirectorySignal();
        });
    }

    void FileBrowserViewModel::NotifyFileAndFolderListingChanged(const TolvanrixModel::Session::FileManager::FileList& list)
    {
        // The rows are copied out of the model's list before Deliver, and the work item captures
        // that copy, so later changes to the model's list do not reach it.
        std::vector<RelativeFileInformation> rows = list.GetRows();
        Deliver("NotifyFileAndFolderListingChanged", [this, rows] { fileList_.ResetItems(rows); });
    }

    void FileBrowserViewModel::NotifySelectedFilesOrFoldersChanged(const std::vector<int>& selectedRows)
    {
        // The row numbers are captured by value and turned into a QVariantList, which QML can take
        // as an array.
        Deliver("NotifySelectedFilesOrFoldersChanged", [this, selectedRows] {
            QVariantList rows;
            for (const int row : selectedRows)
            {
                rows.append(row);
            }
            emit setSelectedFilesAndFoldersSignal(rows);
        });
    }

    // The value is dropped here; the signal makes QML read it again through
    // GetShouldDisplayContextMenu.
    void FileBrowserViewModel::NotifyContextMenuIsEnabledChanged(bool)
    {
        Deliver("NotifyContextMenuIsEnabledChanged", [this] { emit ShouldDisplayContextMenuSignal(); });
    }

    void FileBrowserViewModel::NotifyHasFolderSelectedChanged(bool)
    {
        Deliver("NotifyContextMenuIsEnabledChanged", [this] { emit HasFolderSelectedSignal(); });
    }

    // Like the other message notifications, only the signal is emitted; the text itself is read
    // again through the getter.
    void FileBrowserViewModel::NotifyCurrentFileOrDirectorySizeInBytesMessageChanged(const std::string&)
    {
        Deliver("NotifyCurrentFileOrDirectorySizeInBytesMessageChanged",
                [this] { emit CurrentFileOrDirectorySizeInBytesMessageSignal(); });
    }

    void FileBrowserViewModel::NotifyCurrentFileOrDirectoryMessageChanged(const std::string&)
    {
        Deliver("NotifyCurrentFileOrDirectoryMessageChanged", [this] { emit CurrentFileOrDirectoryMessageSignal(); });
    }

    void FileBrowserViewModel::NotifyCurrentlySelectedFileExtensionMessageChanged(const std::string&)
    {
        Deliver("NotifyCurrentlySelectedFileExtensionMessageChanged",
                [this] { emit CurrentlySelectedFileExtensionMessageSignal(); });
    }

    // The flag is dropped; GetCurrentlySelectedItemType turns the model's answer into 1 or 2 when
    // QML reads it again.
    void FileBrowserViewModel::NotifyCurrentlySelectedItemTypeChanged(bool)
    {
        Deliver("NotifyCurrentlySelectedItemTypeChanged", [this] { emit CurrentlySelectedItemTypeSignal(); });
    }

    void FileBrowserViewModel::NotifySelectedMountPointNameChanged(const std::wstring&)
    {
        Deliver("NotifySelectedMountPointNameChanged", [this] { emit SelectedMountPointNameSignal(); });
    }

    void FileBrowserViewModel::NotifySelectedMountPointFullPathChanged(const std::wstring&)
    {
        Deliver("NotifySelectedMountPointFullPathChanged", [this] { emit SelectedMountPointFullPathSignal(); });
    }

    void FileBrowserViewModel::NotifySelectedEffectiveFileOrFolderPathChanged(const std::wstring&)
    {
        Deliver("NotifySelectedEffectiveFileOrFolderPathChanged",
                [this] { emit SelectedEffectiveFileOrFolderPathSignal(); });
    }

    // The flag is dropped; QML reads it back through GetCanNavigateUpOneFolder, which gives false
    // when the model is gone.
    void FileBrowserViewModel::NotifyCanNavigateUpOneFolderChanged(bool)
    {
        Deliver("NotifyCanNavigateUpOneFolderChanged", [this] { emit CanNavigateUpOneFolderSignal(); });
    }
}
