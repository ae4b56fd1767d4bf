/*
 * Turns each scheduled transfer into the cells of a QML table. Cell picks the text for a role, and
 * roleNames gives QML the names it binds to. Update hands a new list to the base, which resets the
 * views only when the change count differs from the one it holds.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Scheduled/ScheduledItemViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Scheduled
{
    ScheduledItemViewModel::ScheduledItemViewModel(QObject* parent) : RowListModel(parent)
    {
    }

    QVariant ScheduledItemViewModel::Cell(const Applications::Scheduled::ScheduledItem& item, int /*rowNumber*/,
                                          int role) const
    {
        // A time outside the displayable range throws: an empty cell.
        switch (role)
        {
        case StatusRole:
            return QString::number(item.GetStatus());
        case JobNameRole:
            return QString::fromStdString(item.GetJobName());
        case ScheduledRole:
            return DateTimeText(item.GetScheduled());
        case SourceRole:
            return QString::fromStdString(item.GetSource());
        case DestinationRole:
            return QString::fromStdString(item.GetDestination());
        case AddedRole:
            return DateTimeText(item.GetAdded());
        default:
            return QVariant();
        }
    }

    QHash<int, QByteArray> ScheduledItemViewModel::roleNames() const
    {
        return {{StatusRole, "status"},         {JobNameRole, "jobName"},         {ScheduledRole, "scheduled"},
                {SourceRole, "source"},         {DestinationRole, "destination"}, {AddedRole, "added"}};
    }

    bool ScheduledItemViewModel::Update(const std::vector<Applications::Scheduled::ScheduledItem>& items,
                                        std::int32_t changeCount)
    {
        // With a held count of 7, Update(items, 7) keeps the rows and returns false, while
        // Update(items, 8) resets them and returns true. The first list is always taken, as no
        // count is held yet.
        return ReplaceRows(items, changeCount);
    }
}
