#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/TransfersItemViewModel.h"

#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"

#include <QString>

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers
{
    TransfersItemViewModel::TransfersItemViewModel(QObject* parent) : QAbstractListModel(parent)
    {
    }

    int TransfersItemViewModel::rowCount(const QModelIndex& parent) const
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant TransfersItemViewModel::data(const QModelIndex& index, int role) const
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        {
            return QVariant();
        }
        const auto& row = rows_[static_cast<std::size_t>(index.row())];
        try
        {
            switch (role)
            {
            case StatusRole:
                // Only the first row is being copied; the others wait their turn.
                return index.row() == 0 ? QStringLiteral("Active") : QStringLiteral("Waiting");
            case JobNameRole:
                return QString::fromStdString(row.jobName);
            case ScheduledRole:
                return QString::fromStdString(TolvanrixModel::FormatDateTimeForDisplay(row.scheduled));
            case SourceRole:
                return QString::fromStdString(Pal::ToUtf8(row.source));
            case DestinationRole:
                return QString::fromStdString(Pal::ToUtf8(row.destination));
            case AddedRole:
                return QString::fromStdString(TolvanrixModel::FormatDateTimeForDisplay(row.added));
            default:
                return QVariant();
            }
        }
        catch (const std::exception&)
        {
            // A date outside what the formatter can show, or text that cannot be converted: no value.
            return QVariant();
        }
    }

    QHash<int, QByteArray> TransfersItemViewModel::roleNames() const
    {
        return {
            {StatusRole, "status"},           {JobNameRole, "jobName"},         {ScheduledRole, "scheduled"},
            {SourceRole, "source"},           {DestinationRole, "destination"}, {AddedRole, "added"},
        };
    }

    bool TransfersItemViewModel::Update(const std::vector<TolvanrixModel::Session::Transfers::TransfersItem>& rows,
                                        int changeCount)
    {
        if (changeCount_ && *changeCount_ == changeCount)
        {
            return false;
        }
        beginResetModel();
        rows_ = rows;
        endResetModel();
        changeCount_ = changeCount;
        return true;
    }
}
