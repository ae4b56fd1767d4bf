#include "Vantorel/Applications/TolvanrixGui/ViewModels/Scheduled/ScheduledItemViewModel.h"

#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Scheduled
{
    namespace
    {
        using Applications::Scheduled::ScheduledItem;

        QVariant RoleValue(const ScheduledItem& item, int role)
        {
            switch (role)
            {
            case ScheduledItemViewModel::StatusRole:
                return QString::number(item.GetStatus());
            case ScheduledItemViewModel::JobNameRole:
                return QString::fromStdString(item.GetJobName());
            case ScheduledItemViewModel::ScheduledRole:
                return QString::fromStdString(TolvanrixModel::FormatDateTimeForDisplay(item.GetScheduled()));
            case ScheduledItemViewModel::SourceRole:
                return QString::fromStdString(item.GetSource());
            case ScheduledItemViewModel::DestinationRole:
                return QString::fromStdString(item.GetDestination());
            case ScheduledItemViewModel::AddedRole:
                return QString::fromStdString(TolvanrixModel::FormatDateTimeForDisplay(item.GetAdded()));
            default:
                return QVariant();
            }
        }
    }

    ScheduledItemViewModel::ScheduledItemViewModel(QObject* parent) : QAbstractListModel(parent)
    {
    }

    int ScheduledItemViewModel::rowCount(const QModelIndex& parent) const
    {
        return parent.isValid() ? 0 : static_cast<int>(items_.size());
    }

    QVariant ScheduledItemViewModel::data(const QModelIndex& index, int role) const
    {
        const int row = index.row();
        if (row < 0 || static_cast<std::size_t>(row) >= items_.size())
        {
            return QVariant();
        }
        try
        {
            return RoleValue(items_[static_cast<std::size_t>(row)], role);
        }
        catch (const std::exception&)
        {
            // A time outside the displayable range: an empty cell.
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
        if (changeCount_ && *changeCount_ == changeCount)
        {
            return false;
        }
        beginResetModel();
        items_ = items;
        endResetModel();
        changeCount_ = changeCount;
        return true;
    }
}
