#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/RowListModel.h"
#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityItem.h"

#include <QHash>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Activity
{
    // The sessions connected to a server, sorted by connection time. Unlike the other lists it is
    // updated row by row (removals, insertions, changed rows), so that the table keeps its place while
    // sessions come, go and progress.
    class ActivityItemViewModel : public RowListModel<TolvanrixModel::Activity::ActivityItem>
    {
        Q_OBJECT

    public:
        enum Roles
        {
            UserRole = Qt::UserRole + 1,
            ConnectedRole,
            SourceRole,
            DestinationRole,
            JobNameRole,
            DirectionRole,
            StartedRole,
            StatusRole,
            SpeedRole,
            TransferredRole,
            ProgressRole,
        };

        explicit ActivityItemViewModel(QObject* parent = nullptr);

        QHash<int, QByteArray> roleNames() const override;

        // Brings the rows into line with the entries unless they carry the change counter of the rows
        // already held. True when rows were removed or inserted; rows that only changed are reported
        // through dataChanged alone.
        bool Update(const std::vector<TolvanrixModel::Activity::ActivityItem>& entries, int changeCount);

    protected:
        QVariant Cell(const TolvanrixModel::Activity::ActivityItem& row, int rowNumber, int role) const override;

    private:
        // A session's identity in the list: its connection time in whole seconds since 1970 (UTC).
        static std::int64_t Key(const TolvanrixModel::Activity::ActivityItem& item);
        // The first row whose key is not smaller than the key.
        std::size_t LowerBound(std::int64_t key) const;
    };
}
