#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/History/HistoryItemViewModel.h"

#include "Pal/Text/Format.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"

#include <QString>

#include <exception>
#include <limits>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::History
{
    namespace HistoryStatus = TolvanrixModel::Session::History::HistoryStatus;

    namespace
    {
        QString StatusText(std::int32_t status)
        {
            switch (status)
            {
            case HistoryStatus::Completed:
                return QStringLiteral("Completed");
            case HistoryStatus::Canceled:
                return QStringLiteral("Canceled");
            case HistoryStatus::Failed:
                return QStringLiteral("Failed");
            default:
                return QString();
            }
        }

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
    }

    HistoryItemViewModel::HistoryItemViewModel(QObject* parent) : QAbstractListModel(parent)
    {
    }

    int HistoryItemViewModel::rowCount(const QModelIndex& parent) const
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant HistoryItemViewModel::data(const QModelIndex& index, int role) const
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
                return StatusText(row.status);
            case JobNameRole:
                return QString::fromStdString(row.jobName);
            case SourceRole:
                return QString::fromStdString(row.source);
            case DestinationRole:
                return QString::fromStdString(row.destination);
            case SizeRole:
                return QString::fromStdString(Pal::FormatByteCount(row.totalBytes));
            case StartedRole:
                return QString::fromStdString(TolvanrixModel::FormatDateTimeForDisplay(row.started));
            case FinishedRole:
                return QString::fromStdString(TolvanrixModel::FormatDateTimeForDisplay(row.GetFinished()));
            case AverageSpeedRole:
                return QString::fromStdString(Pal::FormatByteCount(WholeBytes(row.averageSpeed)));
            default:
                return QVariant();
            }
        }
        catch (const std::exception&)
        {
            // A time beyond what can be shown: no value rather than a failing table.
            return QVariant();
        }
    }

    QHash<int, QByteArray> HistoryItemViewModel::roleNames() const
    {
        return {
            {StatusRole, "status"},           {JobNameRole, "jobName"},   {SourceRole, "source"},
            {DestinationRole, "destination"}, {SizeRole, "size"},         {StartedRole, "started"},
            {FinishedRole, "finished"},       {AverageSpeedRole, "averageSpeed"},
        };
    }

    bool HistoryItemViewModel::Update(const std::vector<TolvanrixModel::Session::History::HistoryItem>& rows,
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
