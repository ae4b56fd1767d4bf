#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/RowListModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersItem.h"

#include <QHash>
#include <QVariant>

#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers
{
    // The rows of a session's transfer queue for the transfers table; row 0 is the running transfer.
    class TransfersItemViewModel : public RowListModel<TolvanrixModel::Session::Transfers::TransfersItem>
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

        QHash<int, QByteArray> roleNames() const override;

        // Takes the rows unless they carry the change counter of the rows already held; true when the
        // list was reset.
        bool Update(const std::vector<TolvanrixModel::Session::Transfers::TransfersItem>& rows, int changeCount);

    protected:
        QVariant Cell(const TolvanrixModel::Session::Transfers::TransfersItem& row, int rowNumber,
                      int role) const override;
    };
}
