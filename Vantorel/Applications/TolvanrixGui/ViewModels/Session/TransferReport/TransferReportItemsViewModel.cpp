#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportItemsViewModel.h"

#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"

#include <QObject>

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    using Core::Types::Logging::ClientOperation;

    namespace
    {
        QString TwoDigits(std::int64_t value)
        {
            return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
        }

        // The action names as literals so that the translation tools find them in context "QObject".
        QString ActionText(ClientOperation operation)
        {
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
        }

        QString DisplayTime(const Pal::DateTime& time)
        {
            return QString::fromStdString(TolvanrixModel::FormatDateTimeForDisplay(time));
        }
    }

    TransferReportItemsViewModel::TransferReportItemsViewModel(QObject* parent) : QAbstractListModel(parent)
    {
    }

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
            return TwoDigits(seconds / 60) + QLatin1Char(':') + TwoDigits(seconds % 60);
        }
        if (seconds < 86400)
        {
            return TwoDigits(seconds / 3600) + QLatin1Char(':') + TwoDigits((seconds % 3600) / 60) +
                   QLatin1Char(':') + TwoDigits(seconds % 60);
        }
        return QString::number(seconds / 86400) + QLatin1Char(' ') + tr("day(s)");
    }

    int TransferReportItemsViewModel::rowCount(const QModelIndex& parent) const
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant TransferReportItemsViewModel::data(const QModelIndex& index, int role) const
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
            case StartRole:
                return DisplayTime(row.operationDateTime);
            case ActionRole:
                return ActionText(row.clientOperation);
            case UserRole:
                return QString::fromStdString(row.clientUser);
            case HostRole:
                return QString::fromStdString(row.clientHost);
            case TransferStartedRole:
                return row.startTime ? QVariant(DisplayTime(*row.startTime)) : QVariant();
            case DurationRole:
                return row.duration ? QVariant(FormatDuration(*row.duration)) : QVariant();
            case SizeRole:
                return row.totalBytes ? QVariant(QString::number(*row.totalBytes)) : QVariant();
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

    QHash<int, QByteArray> TransferReportItemsViewModel::roleNames() const
    {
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
