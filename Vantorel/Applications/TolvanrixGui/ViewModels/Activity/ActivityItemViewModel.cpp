/*
 * Presents the model's activity items as QML table rows, kept sorted by connection second. Update
 * compares the incoming entries with the held rows by that key. It first removes rows whose key
 * occurs fewer times in the entries, then inserts entries whose key occurs fewer times in the
 * rows. Finally it overwrites, in place, rows whose contents differ. Each step goes through Qt's
 * model signals, so views move only the rows that changed. Cell formats each role on demand from
 * the stored item.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Activity/ActivityItemViewModel.h"

#include "Pal/Text/Format.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include <QString>

#include <algorithm>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Activity
{
    using Core::Types::Transfer::DataTransferDirection;
    using Core::Types::Transfer::TransferPhase;
    using TolvanrixModel::Activity::ActivityItem;

    namespace
    {
        // The progress bar's value: a transfer that has not started or was stopped shows nothing done,
        // a completed one everything.
        int ProgressValue(const ActivityItem& item)
        {
            // A missing status counts as stopped, so such a row shows 0.
            const std::optional<int> phase = item.GetStatus();
            const auto phaseValue = phase ? static_cast<TransferPhase>(*phase) : TransferPhase::AbortedOrCancelled;
            if (phaseValue == TransferPhase::Completed)
            {
                return 100;
            }
            const std::optional<int> progress = item.GetProgress();
            // Progress counts only while a transfer is past preparing and not stopped. For
            // example, a Preparing transfer reporting 40 shows 0, while the same 40 in another
            // unfinished phase shows 40.
            if (!progress || phaseValue == TransferPhase::Preparing || phaseValue == TransferPhase::AbortedOrCancelled)
            {
                return 0;
            }
            return *progress;
        }
    }

    ActivityItemViewModel::ActivityItemViewModel(QObject* parent) : RowListModel(parent)
    {
    }

    QVariant ActivityItemViewModel::Cell(const ActivityItem& row, int /*rowNumber*/, int role) const
    {
        // A server time beyond what can be shown throws: no value rather than a failing table.
        switch (role)
        {
        case UserRole:
            return QString::fromStdString(row.GetUser());
        case ConnectedRole:
            return DateTimeText(row.GetConnected());
        case SourceRole:
            // Source and destination are converted with Pal::ToUtf8 first, because
            // QString::fromStdString reads UTF-8.
            return QString::fromStdString(Pal::ToUtf8(row.GetSource()));
        case DestinationRole:
            return QString::fromStdString(Pal::ToUtf8(row.GetDestination()));
        case JobNameRole:
            return QString::fromStdString(row.GetJobName());
        case DirectionRole:
        {
            const auto direction = row.GetDirection();
            // Direction and status are stored as integers and cast to their enums to look up a
            // display text. An absent value gives an empty QVariant, which leaves the cell blank.
            return direction ? QVariant(QString::fromStdString(Core::Types::Transfer::GetDataTransferDirectionText(
                                   static_cast<DataTransferDirection>(*direction))))
                             : QVariant();
        }
        case StartedRole:
        {
            const auto started = row.GetStarted();
            return started ? QVariant(DateTimeText(*started)) : QVariant();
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
            // WholeBytes turns the speed into the whole byte count that FormatByteCount takes. The
            // unit "/sec" is then appended.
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

    QHash<int, QByteArray> ActivityItemViewModel::roleNames() const
    {
        // These role names are what the QML delegates bind to. Renaming one breaks the matching
        // binding in the views.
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
        // Two sessions connected in the same second share a key. Update matches such duplicates by
        // how many there are, not by who they are.
        return item.GetConnected().ToUtcSeconds();
    }

    std::size_t ActivityItemViewModel::LowerBound(std::int64_t key) const
    {
        // Binary search. It is valid only while Rows() stays sorted by Key, which Update keeps
        // true after each single removal or insertion.
        const auto found = std::lower_bound(Rows().begin(), Rows().end(), key,
                                            [](const ActivityItem& row, std::int64_t k) { return Key(row) < k; });
        return static_cast<std::size_t>(found - Rows().begin());
    }

    bool ActivityItemViewModel::Update(const std::vector<ActivityItem>& entries, int changeCount)
    {
        // A repeated change counter means these entries are already shown, so nothing is diffed
        // and nothing is reported as moved.
        if (HoldsChange(changeCount))
        {
            return false;
        }
        std::vector<ActivityItem>& rows = Rows();

        // Copied because entries is const and must be sorted the same way as the rows.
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
        currentKeys.reserve(rows.size());
        for (const auto& row : rows)
        {
            currentKeys.push_back(Key(row));
        }
        std::vector<std::int64_t> keysToRemove;
        // Both key lists are sorted, so set_difference works like a multiset difference. Row keys
        // {10,10,20} minus entry keys {10,30} give {10,20}: one of the 10-rows and the 20-row go.
        std::set_difference(currentKeys.begin(), currentKeys.end(), newKeys.begin(), newKeys.end(),
                            std::back_inserter(keysToRemove));
        for (const std::int64_t key : keysToRemove)
        {
            // The key is still present among the rows, and LowerBound finds the first row with it.
            // Each erase is reported as its own one-row removal.
            const std::size_t row = LowerBound(key);
            beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
            endRemoveRows();
            moved = true;
        }

        // Entries whose keys the remaining rows hold fewer times than the entries do.
        std::vector<std::size_t> entriesToInsert;
        {
            // Merge walk over the two sorted key lists. Equal keys pair one row with one entry. An
            // entry whose key is below the current row's, or which comes after the last row, has
            // no partner and is queued. Continuing the example, the remaining row {10} against
            // entries {10,30} pairs the 10s and queues 30.
            std::size_t r = 0;
            std::size_t e = 0;
            while (e < sorted.size())
            {
                if (r < rows.size() && Key(rows[r]) < newKeys[e])
                {
                    ++r;
                }
                else if (r < rows.size() && Key(rows[r]) == newKeys[e])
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
            // Inserting at the lower bound keeps the rows sorted. Which of several equal-keyed
            // rows holds which session is settled by the replacement pass below.
            const std::size_t row = LowerBound(newKeys[entry]);
            beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(row), sorted[entry]);
            endInsertRows();
            moved = true;
        }

        // Now key for key the same as the entries: replace the rows whose session changed.
        for (std::size_t i = 0; i < rows.size() && i < sorted.size(); ++i)
        {
            // Rows and entries now have the same keys in the same order, so index i pairs them.
            // Only rows whose contents differ are replaced and announced, such as a transfer whose
            // progress moved.
            if (rows[i] != sorted[i])
            {
                rows[i] = sorted[i];
                const QModelIndex changed = index(static_cast<int>(i));
                emit dataChanged(changed, changed);
            }
        }

        // Recorded last, so a later call carrying this counter is skipped.
        SetChangeCount(changeCount);
        // Only removals and insertions count here. Replaced rows were already reported through
        // dataChanged.
        return moved;
    }
}
