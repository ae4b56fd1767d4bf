#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

#include <optional>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers
{
    // The rows of a session's transfer queue for the transfers table; row 0 is the running transfer.
    class TransfersItemViewModel : public QAbstractListModel
    {
        Q_OBJECT

    public:
        enum Roles
        {
            StatusRole = Qt::UserRole + 1,
            JobNameRole,
            ScheduledRole,
            SourceRole,
            DestinationRole,
            AddedRole,
        };

        explicit TransfersItemViewModel(QObject* parent = nullptr);

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        QHash<int, QByteArray> roleNames() const override;

        // Takes the rows unless they carry the change counter of the rows already held; true when the
        // list was reset.
        bool Update(const std::vector<TolvanrixModel::Session::Transfers::TransfersItem>& rows, int changeCount);

    private:
        std::vector<TolvanrixModel::Session::Transfers::TransfersItem> rows_;
        std::optional<int> changeCount_;
    };
}
