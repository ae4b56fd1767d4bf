#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/RowListModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryItem.h"

#include <QHash>
#include <QVariant>

#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::History
{
    // The rows of one history table: the completed or the failed transfers of a session.
    class HistoryItemViewModel : public RowListModel<TolvanrixModel::Session::History::HistoryItem>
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

        QHash<int, QByteArray> roleNames() const override;

        // Takes the rows unless they carry the change counter of the rows already held; true when the
        // list was reset.
        bool Update(const std::vector<TolvanrixModel::Session::History::HistoryItem>& rows, int changeCount);

    protected:
        QVariant Cell(const TolvanrixModel::Session::History::HistoryItem& row, int rowNumber,
                      int role) const override;
    };
}
