/*
 * Supplies the cells of a history table. For each row and role that QML asks for, Cell turns one
 * HistoryItem field into display text, and roleNames gives those roles the names QML delegates
 * use. Update passes a new set of rows to RowListModel's ReplaceRows.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/History/HistoryItemViewModel.h"

#include "Pal/Text/Format.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"

#include <QString>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::History
{
    namespace HistoryStatus = TolvanrixModel::Session::History::HistoryStatus;

    namespace
    {
        // Unrecognized status values give an empty string, so those rows show a blank status.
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
    }

    HistoryItemViewModel::HistoryItemViewModel(QObject* parent) : RowListModel(parent)
    {
    }

    // rowNumber is unused, because every cell depends only on the row's own fields.
    QVariant HistoryItemViewModel::Cell(const TolvanrixModel::Session::History::HistoryItem& row, int /*rowNumber*/,
                                        int role) const
    {
        // A time beyond what can be shown throws: the cell stays empty rather than failing the table.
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
            return DateTimeText(row.started);
        case FinishedRole:
            // Finished is read through GetFinished(), unlike started, which is a plain field.
            return DateTimeText(row.GetFinished());
        case AverageSpeedRole:
            // The speed passes through WholeBytes before it gets the same byte-count formatting as
            // the size.
            return QString::fromStdString(Pal::FormatByteCount(WholeBytes(row.averageSpeed)));
        default:
            // Unknown roles return an invalid QVariant, which QML sees as undefined.
            return QVariant();
        }
    }

    QHash<int, QByteArray> HistoryItemViewModel::roleNames() const
    {
        // Each name must match what the QML delegate reads; a role missing from this list cannot
        // be reached from QML.
        return {
            {StatusRole, "status"},           {JobNameRole, "jobName"},   {SourceRole, "source"},
            {DestinationRole, "destination"}, {SizeRole, "size"},         {StartedRole, "started"},
            {FinishedRole, "finished"},       {AverageSpeedRole, "averageSpeed"},
        };
    }

    bool HistoryItemViewModel::Update(const std::vector<TolvanrixModel::Session::History::HistoryItem>& rows,
                                      int changeCount)
    {
        return ReplaceRows(rows, changeCount);
    }
}
