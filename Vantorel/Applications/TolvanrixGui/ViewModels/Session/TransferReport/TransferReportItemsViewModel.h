#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    // The rows of a server's transfer report: one operation the server logged per row.
    class TransferReportItemsViewModel : public QAbstractListModel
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

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        QHash<int, QByteArray> roleNames() const override;

        // Takes the rows unless they carry the change counter of the rows already held; true when the
        // list was reset.
        bool Update(const std::vector<TolvanrixModel::Session::TransferReport::TransferReportItem>& rows,
                    int changeCount);

        // "-" for nothing, "42s" below a minute, "mm:ss" below an hour, "hh:mm:ss" below a day, then
        // whole days ("2 day(s)").
        static QString FormatDuration(std::int64_t seconds);

    private:
        std::vector<TolvanrixModel::Session::TransferReport::TransferReportItem> rows_;
        std::optional<int> changeCount_;
    };
}
