/*
 * Converts between the model's text, byte, bandwidth and date values and the QString and QVariant
 * values that QML uses. Dates travel as local-midnight QDateTimes. PickedDate reduces a picker's
 * value to its calendar date, and the variant conversions build on it and on LocalMidnight. Every
 * conversion failure becomes an absent value.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"

#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/TransferLimitUnits.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTime>

#include <exception>
#include <limits>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    namespace
    {
        // The calendar date a picker's value stands for; none for no date.
        std::optional<QDate> PickedDate(const QVariant& value)
        {
            // Only a valid QDateTime counts; any other type, or no value at all, is no date.
            if (!value.isValid() || value.userType() != QMetaType::QDateTime)
            {
                return std::nullopt;
            }
            const QDate date = value.toDateTime().date();
            if (!date.isValid() || date.year() == 1)
            {
                return std::nullopt;
            }
            return date;
        }

        QVariant LocalMidnight(int year, int month, int day)
        {
            return QVariant(QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime));
        }
    }

    QString WideToQString(const std::wstring& text)
    {
        return QString::fromStdString(Pal::ToUtf8(text));
    }

    std::wstring QStringToWide(const QString& text)
    {
        return Pal::ToUtf16(text.toStdString());
    }

    QString FormatBandwidthLimitText(bool show, const TolvanrixModel::BitRateValue& value)
    {
        if (!show)
        {
            return QString();
        }
        // A limit of zero also counts as unlimited, and a unit other than the two named here gets
        // no suffix.
        if (value.IsEnabled() && value.GetValue())
        {
            QString text = QString::fromStdString(value.GetBitRateString());
            switch (value.GetSelectedUnit())
            {
            case MegabitsPerSecondUnit:
                text += QStringLiteral(" Mbits/s");
                break;
            case GigabitsPerSecondUnit:
                text += QStringLiteral(" Gbits/s");
                break;
            default:
                break;
            }
            return text;
        }
        return QObject::tr("Unlimited");
    }

    std::int64_t WholeBytes(double bytes)
    {
        // Written as !(bytes > 0) so that NaN, which fails every comparison, returns 0 along with
        // zero and negative values.
        if (!(bytes > 0))
        {
            return 0;
        }
        // The int64 maximum becomes 2^63 as a double, one above it, so >= catches every value the
        // cast below could not hold.
        if (bytes >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        {
            return std::numeric_limits<std::int64_t>::max();
        }
        // Truncates toward zero: 1.9 becomes 1.
        return static_cast<std::int64_t>(bytes);
    }

    QString TwoDigits(std::int64_t value)
    {
        // Width 2 padded with '0': 7 gives "07", and 123 stays "123".
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }

    QString DateTimeText(const Pal::DateTime& time)
    {
        return QString::fromStdString(TolvanrixModel::FormatDateTimeForDisplay(time));
    }

    std::optional<Pal::LocalDateTime> VariantToLocalDate(const QVariant& value)
    {
        const std::optional<QDate> date = PickedDate(value);
        if (!date)
        {
            return std::nullopt;
        }
        try
        {
            // A throw from FromDate becomes no value.
            return Pal::LocalDateTime::FromDate(date->year(), date->month(), date->day());
        }
        catch (const std::exception&)
        {
            return std::nullopt;
        }
    }

    QVariant LocalDateToVariant(const std::optional<Pal::LocalDateTime>& value)
    {
        // The default LocalDateTime is treated as no date, like year 1 from a picker.
        if (!value || *value == Pal::LocalDateTime())
        {
            return QVariant();
        }
        return LocalMidnight(value->Year(), value->Month(), value->Day());
    }

    std::optional<Pal::DateTime> VariantToDateTime(const QVariant& value)
    {
        const std::optional<Pal::LocalDateTime> date = VariantToLocalDate(value);
        if (!date)
        {
            return std::nullopt;
        }
        // The offset is the one in force now, not the one that applies on the picked date.
        try
        {
            // The constructor refuses an offset or a date out of range with "Invalid state.".
            return Pal::DateTime(*date, Pal::DateTime::Now().GetOffsetMinutes());
        }
        catch (const std::exception&)
        {
            return std::nullopt;
        }
    }

    QVariant DateTimeToVariant(const std::optional<Pal::DateTime>& value)
    {
        if (!value || value->IsDefault())
        {
            return QVariant();
        }
        // Only year, month and day are used, so the value's offset plays no part.
        return LocalMidnight(value->Year(), value->Month(), value->Day());
    }
}
