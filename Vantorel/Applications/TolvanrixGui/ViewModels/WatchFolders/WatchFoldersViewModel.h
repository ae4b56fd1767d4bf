#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/WatchFolders/WatchFoldersItemsViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/IWatchFoldersModel.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::WatchFolders
{
    // The watch-folders tab: the list of watch folders as a table, and the removal of one of them.
    class WatchFoldersViewModel : public QObject, public TolvanrixModel::WatchFolders::IWatchFoldersChanged
    {
        Q_OBJECT
        Q_PROPERTY(QObject* watchFoldersList READ GetWatchFoldersList NOTIFY WatchFoldersListSignal)

    public:
        using IWatchFoldersModel = TolvanrixModel::WatchFolders::IWatchFoldersModel;

        // Registers with the model, which answers at once with the current list.
        WatchFoldersViewModel(const std::shared_ptr<IWatchFoldersModel>& model, QObject* parent);
        ~WatchFoldersViewModel() override;

        WatchFoldersViewModel(const WatchFoldersViewModel&) = delete;
        WatchFoldersViewModel& operator=(const WatchFoldersViewModel&) = delete;

        QObject* GetWatchFoldersList() { return &items_; }

        // Removes the entry at the row; a row outside the list changes nothing.
        Q_INVOKABLE void removeWatchFolder(int index);

        // The main view model blocks it when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // IWatchFoldersChanged; the list model reads the rows itself, so the arguments are not used.
        void WatchFoldersChanged(const std::vector<Common::FolderWatching::FolderwatcherStateItem>& items,
                                 std::int32_t changeCount) override;

    signals:
        void WatchFoldersListSignal();

    private:
        QObjectThreadingHelper threadingHelper_;
        WatchFoldersItemsViewModel items_;
        std::weak_ptr<IWatchFoldersModel> model_;
    };
}
