/*
 * Presents the rows of the transfer queue to QML as a list model. The base RowListModel holds the
 * rows and asks Cell for each role of each row. roleNames maps the role numbers to the names QML
 * delegates bind to. Update passes new rows and their change counter to the base's ReplaceRows.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/TransfersItemViewModel.h"

#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"

#include <QString>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers
{
    TransfersItemViewModel::TransfersItemViewModel(QObject* parent) : RowListModel(parent)
    {
    }

    // Status depends only on the row's position in the list, not on its data; the other roles are
    // read from the row's fields, with source and destination converted to UTF-8 by Pal::ToUtf8.
    QVariant TransfersItemViewModel::Cell(const TolvanrixModel::Session::Transfers::TransfersItem& row, int rowNumber,
                                          int role) const
    {
        // A date outside what the formatter can show, or text that cannot be converted, throws: no value.
        switch (role)
        {
        case StatusRole:
            // Only the first row is being copied; the others wait their turn.
            return rowNumber == 0 ? QStringLiteral("Active") : QStringLiteral("Waiting");
        case JobNameRole:
            return QString::fromStdString(row.jobName);
        case ScheduledRole:
            return DateTimeText(row.scheduled);
        case SourceRole:
            return QString::fromStdString(Pal::ToUtf8(row.source));
        case DestinationRole:
            return QString::fromStdString(Pal::ToUtf8(row.destination));
        case AddedRole:
            return DateTimeText(row.added);
        // A role outside the enum, such as Qt::DisplayRole, gives an empty QVariant.
        default:
            return QVariant();
        }
    }

    QHash<int, QByteArray> TransfersItemViewModel::roleNames() const
    {
        // The keys must match the Roles enum; a role missing here cannot be reached from QML by
        // name.
        return {
            {StatusRole, "status"},           {JobNameRole, "jobName"},         {ScheduledRole, "scheduled"},
            {SourceRole, "source"},           {DestinationRole, "destination"}, {AddedRole, "added"},
        };
    }

    bool TransfersItemViewModel::Update(const std::vector<TolvanrixModel::Session::Transfers::TransfersItem>& rows,
                                        int changeCount)
    {
        return ReplaceRows(rows, changeCount);
    }
}
