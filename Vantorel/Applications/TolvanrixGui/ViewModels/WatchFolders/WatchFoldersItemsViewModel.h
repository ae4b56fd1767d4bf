#pragma once

#include "Vantorel/Applications/TolvanrixModel/WatchFolders/IWatchFoldersModel.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::WatchFolders
{
    // The watch folders as a table for QML, one row per entry of the model's list. It keeps no copy:
    // every call reads the model's list afresh, so a reset is all it needs after a change.
    class WatchFoldersItemsViewModel : public QAbstractListModel
    {
        Q_OBJECT

    public:
        enum Roles
        {
            NameRole = Qt::UserRole + 1,
            SourceRole,
            DestinationRole,
            AddedRole,
            RecursiveRole,
            ConnectionRole
        };

        using IWatchFoldersModel = TolvanrixModel::WatchFolders::IWatchFoldersModel;

        WatchFoldersItemsViewModel(const std::shared_ptr<IWatchFoldersModel>& model, QObject* parent);

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        QHash<int, QByteArray> roleNames() const override;

        // The list was changed in the model: views read every row again.
        void Reset();

    private:
        std::weak_ptr<IWatchFoldersModel> model_;
    };
}
