#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/RowListModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportItem.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    // The rows of a server's transfer report: one operation the server logged per row.
    class TransferReportItemsViewModel
        : public RowListModel<TolvanrixModel::Session::TransferReport::TransferReportItem>
    {
        Q_OBJECT

    public:
        enum Roles
        {
            StartRole = Qt::UserRole + 1,
            ActionRole,
            UserRole,
            HostRole,
            TransferStartedRole,
            DurationRole,
            SizeRole,
        };

        explicit TransferReportItemsViewModel(QObject* parent = nullptr);

        QHash<int, QByteArray> roleNames() const override;

        // Takes the rows unless they carry the change counter of the rows already held; true when the
        // list was reset.
        bool Update(const std::vector<TolvanrixModel::Session::TransferReport::TransferReportItem>& rows,
                    int changeCount);

        // "-" for nothing, "42s" below a minute, "mm:ss" below an hour, "hh:mm:ss" below a day, then
        // whole days ("2 day(s)").
        static QString FormatDuration(std::int64_t seconds);

    protected:
        QVariant Cell(const TolvanrixModel::Session::TransferReport::TransferReportItem& row, int rowNumber,
                      int role) const override;
    };
}
