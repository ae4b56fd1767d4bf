#include "Vantorel/Applications/TolvanrixGui/ViewModels/Activity/ActivityItemViewModel.h"

#include "Pal/Text/Format.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include <QString>

#include <algorithm>
#include <exception>
#include <limits>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Activity
{
    using Core::Types::Transfer::DataTransferDirection;
    using Core::Types::Transfer::TransferPhase;
    using TolvanrixModel::Activity::ActivityItem;

    namespace
    {
        std::int64_t WholeBytes(double bytes)
        {
            if (!(bytes > 0))
            {
                return 0;
            }
            if (bytes >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
            {
                return std::numeric_limits<std::int64_t>::max();
            }
            return static_cast<std::int64_t>(bytes);
        }

        QString DisplayTime(const Pal::DateTime& time)
        {
            return QString::fromStdString(TolvanrixModel::FormatDateTimeForDisplay(time));
        }

        // The progress bar's value: a transfer that has not started or was stopped shows nothing done,
        // a completed one everything.
        int ProgressValue(const ActivityItem& item)
        {
            const std::optional<int> phase = item.GetStatus();
            const auto phaseValue = phase ? static_cast<TransferPhase>(*phase) : TransferPhase::AbortedOrCancelled;
            if (phaseValue == TransferPhase::Completed)
            {
                return 100;
            }
            const std::optional<int> progress = item.GetProgress();
            if (!progress || phaseValue == TransferPhase::Preparing || phaseValue == TransferPhase::AbortedOrCancelled)
            {
                return 0;
            }
            return *progress;
        }
    }

    ActivityItemViewModel::ActivityItemViewModel(QObject* parent) : QAbstractListModel(parent)
    {
    }

    int ActivityItemViewModel::rowCount(const QModelIndex& parent) const
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant ActivityItemViewModel::data(const QModelIndex& index, int role) const
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        {
            return QVariant();
        }
        const ActivityItem& row = rows_[static_cast<std::size_t>(index.row())];
        try
        {
            switch (role)
            {
            case UserRole:
                return QString::fromStdString(row.GetUser());
            case ConnectedRole:
                return DisplayTime(row.GetConnected());
            case SourceRole:
                return QString::fromStdString(Pal::ToUtf8(row.GetSource()));
            case DestinationRole:
                return QString::fromStdString(Pal::ToUtf8(row.GetDestination()));
            case JobNameRole:
                return QString::fromStdString(row.GetJobName());
            case DirectionRole:
            {
                const auto direction = row.GetDirection();
                return direction ? QVariant(QString::fromStdString(Core::Types::Transfer::GetDataTransferDirectionText(
                                       static_cast<DataTransferDirection>(*direction))))
                                 : QVariant();
            }
            case StartedRole:
            {
                const auto started = row.GetStarted();
                return started ? QVariant(DisplayTime(*started)) : QVariant();
            }
            case StatusRole:
            {
                const auto phase = row.GetStatus();
                return phase ? QVariant(QString::fromStdString(
                                   Core::Types::Transfer::GetTransferPhaseText(static_cast<TransferPhase>(*phase))))
                             : QVariant();
            }
            case SpeedRole:
            {
                const auto speed = row.GetSpeed();
                return speed ? QVariant(QString::fromStdString(Pal::FormatByteCount(WholeBytes(*speed)) + "/sec"))
                             : QVariant();
            }
            case TransferredRole:
            {
                const auto transferred = row.GetTransferred();
                return transferred ? QVariant(QString::fromStdString(Pal::FormatByteCount(*transferred))) : QVariant();
            }
            case ProgressRole:
                return ProgressValue(row);
            default:
                return QVariant();
            }
        }
        catch (const std::exception&)
        {
            // A server time beyond what can be shown: no value rather than a failing table.
            return QVariant();
        }
    }

    QHash<int, QByteArray> ActivityItemViewModel::roleNames() const
    {
        return {
            {UserRole, "user"},
            {ConnectedRole, "connected"},
            {SourceRole, "source"},
            {DestinationRole, "destination"},
            {JobNameRole, "jobName"},
            {DirectionRole, "direction"},
            {StartedRole, "started"},
            {StatusRole, "status"},
            {SpeedRole, "speed"},
            {TransferredRole, "transferred"},
            {ProgressRole, "progress"},
        };
    }

    std::int64_t ActivityItemViewModel::Key(const ActivityItem& item)
    {
        return item.GetConnected().ToUtcSeconds();
    }

    std::size_t ActivityItemViewModel::LowerBound(std::int64_t key) const
    {
        const auto found = std::lower_bound(rows_.begin(), rows_.end(), key,
                                            [](const ActivityItem& row, std::int64_t k) { return Key(row) < k; });
        return static_cast<std::size_t>(found - rows_.begin());
    }

    bool ActivityItemViewModel::Update(const std::vector<ActivityItem>& entries, int changeCount)
    {
        if (changeCount_ && *changeCount_ == changeCount)
        {
            return false;
        }

        std::vector<ActivityItem> sorted = entries;
        // Stable, so that sessions sharing a second keep the server's order and do not trade rows.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ActivityItem& a, const ActivityItem& b) { return Key(a) < Key(b); });
        std::vector<std::int64_t> newKeys;
        newKeys.reserve(sorted.size());
        for (const auto& entry : sorted)
        {
            newKeys.push_back(Key(entry));
        }

        bool moved = false;

        // Rows whose keys the new entries hold fewer times than the rows do.
        std::vector<std::int64_t> currentKeys;
        currentKeys.reserve(rows_.size());
        for (const auto& row : rows_)
        {
            currentKeys.push_back(Key(row));
        }
        std::vector<std::int64_t> keysToRemove;
        std::set_difference(currentKeys.begin(), currentKeys.end(), newKeys.begin(), newKeys.end(),
                            std::back_inserter(keysToRemove));
        for (const std::int64_t key : keysToRemove)
        {
            const std::size_t row = LowerBound(key);
            beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
            endRemoveRows();
            moved = true;
        }

        // Entries whose keys the remaining rows hold fewer times than the entries do.
        std::vector<std::size_t> entriesToInsert;
        {
            std::size_t r = 0;
            std::size_t e = 0;
            while (e < sorted.size())
            {
                if (r < rows_.size() && Key(rows_[r]) < newKeys[e])
                {
                    ++r;
                }
                else if (r < rows_.size() && Key(rows_[r]) == newKeys[e])
                {
                    ++r;
                    ++e;
                }
                else
                {
                    entriesToInsert.push_back(e);
                    ++e;
                }
            }
        }
        for (const std::size_t entry : entriesToInsert)
        {
            const std::size_t row = LowerBound(newKeys[entry]);
            beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), sorted[entry]);
            endInsertRows();
            moved = true;
        }

        // Now key for key the same as the entries: replace the rows whose session changed.
        for (std::size_t i = 0; i < rows_.size() && i < sorted.size(); ++i)
        {
            if (rows_[i] != sorted[i])
            {
                rows_[i] = sorted[i];
                const QModelIndex changed = index(static_cast<int>(i));
                emit dataChanged(changed, changed);
            }
        }

        changeCount_ = changeCount;
        return moved;
    }
}
