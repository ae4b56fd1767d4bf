#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

#include <optional>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::History
{
    // The rows of one history table: the completed or the failed transfers of a session.
    class HistoryItemViewModel : public QAbstractListModel
    {
        Q_OBJECT

    public:
        enum Roles
        {
            StatusRole = Qt::UserRole + 1,
            JobNameRole,
            SourceRole,
            DestinationRole,
            SizeRole,
            StartedRole,
            FinishedRole,
            AverageSpeedRole,
        };

        explicit HistoryItemViewModel(QObject* parent = nullptr);

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        QHash<int, QByteArray> roleNames() const override;

        // Takes the rows unless they carry the change counter of the rows already held; true when the
        // list was reset.
        bool Update(const std::vector<TolvanrixModel::Session::History::HistoryItem>& rows, int changeCount);

    private:
        std::vector<TolvanrixModel::Session::History::HistoryItem> rows_;
        std::optional<int> changeCount_;
    };
}
