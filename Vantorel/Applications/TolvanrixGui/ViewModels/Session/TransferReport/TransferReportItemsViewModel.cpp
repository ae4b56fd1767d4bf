/*
 * Turns transfer report rows into table cells for QML. RowListModel holds the rows, Cell maps each
 * role to text, and Update hands new rows to ReplaceRows, which decides whether the table is
 * reset.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportItemsViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"

#include <QObject>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    using Core::Types::Logging::ClientOperation;

    namespace
    {
        // The action names as literals so that the translation tools find them in context "QObject".
        QString ActionText(ClientOperation operation)
        {
            // Every enumerator has its own case and there is no default; a value outside them
            // falls through to the empty string below.
            switch (operation)
            {
            case ClientOperation::Unknown:
                return QObject::tr("Unknown");
            case ClientOperation::Login:
                return QObject::tr("Login");
            case ClientOperation::LoginError:
                return QObject::tr("Login error");
            case ClientOperation::Logout:
                return QObject::tr("Logout");
            case ClientOperation::Upload:
                return QObject::tr("Upload");
            case ClientOperation::Download:
                return QObject::tr("Download");
            case ClientOperation::Create:
                return QObject::tr("Create");
            case ClientOperation::Rename:
                return QObject::tr("Rename");
            case ClientOperation::Delete:
                return QObject::tr("Delete");
            }
            return QString();
        }    }

    TransferReportItemsViewModel::TransferReportItemsViewModel(QObject* parent) : RowListModel(parent)
    {
    }

    // Worked cases: 0 or a negative value gives "-"; 42 gives 42 seconds; 125 gives 2 minutes and
    // 5 seconds; 3725 gives 1 hour, 2 minutes and 5 seconds; 90000 gives 1 day, with its 3600
    // leftover seconds dropped.
    QString TransferReportItemsViewModel::FormatDuration(std::int64_t seconds)
    {
        if (seconds <= 0)
        {
            return QStringLiteral("-");
        }
        if (seconds < 60)
        {
            return QString::number(seconds) + QStringLiteral("s");
        }
        if (seconds < 3600)
        {
            // Each bound is exclusive, so 60 already takes the minutes branch and 3600 the hours
            // branch. Minutes stay below 60 and hours below 24, so each part fits two digits.
            return TwoDigits(seconds / 60) + QLatin1Char(':') + TwoDigits(seconds % 60);
        }
        if (seconds < 86400)
        {
            return TwoDigits(seconds / 3600) + QLatin1Char(':') + TwoDigits((seconds % 3600) / 60) +
                   QLatin1Char(':') + TwoDigits(seconds % 60);
        }
        // Here tr uses this class's translation context, not the "QObject" context of the action
        // names.
        return QString::number(seconds / 86400) + QLatin1Char(' ') + tr("day(s)");
    }

    QVariant TransferReportItemsViewModel::Cell(const TolvanrixModel::Session::TransferReport::TransferReportItem& row,
                                                int /*rowNumber*/, int role) const
    {
        // A server time beyond what can be shown throws: no value rather than a failing table.
        switch (role)
        {
        // The operation time is always present. The optional fields below give an invalid QVariant
        // when absent, which QML sees as undefined.
        case StartRole:
            return DateTimeText(row.operationDateTime);
        case ActionRole:
            return ActionText(row.clientOperation);
        case UserRole:
            return QString::fromStdString(row.clientUser);
        case HostRole:
            return QString::fromStdString(row.clientHost);
        case TransferStartedRole:
            return row.startTime ? QVariant(DateTimeText(*row.startTime)) : QVariant();
        case DurationRole:
            return row.duration ? QVariant(FormatDuration(*row.duration)) : QVariant();
        case SizeRole:
            // The size is the plain byte count, with no unit conversion.
            return row.totalBytes ? QVariant(QString::number(*row.totalBytes)) : QVariant();
        default:
            return QVariant();
        }
    }

    QHash<int, QByteArray> TransferReportItemsViewModel::roleNames() const
    {
        // These are the names QML delegates use for the roles, one per enumerator.
        return {
            {StartRole, "start"},
            {ActionRole, "action"},
            {UserRole, "user"},
            {HostRole, "host"},
            {TransferStartedRole, "transferStarted"},
            {DurationRole, "duration"},
            {SizeRole, "size"},
        };
    }

    bool TransferReportItemsViewModel::Update(
        const std::vector<TolvanrixModel::Session::TransferReport::TransferReportItem>& rows, int changeCount)
    {
        return ReplaceRows(rows, changeCount);
    }
}
