#pragma once

#include "Pal/Time/DateTime.h"
#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/BitRateValue.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // Wide texts of the model (paths, share names) and QML's texts, converted through UTF-8.
    QString WideToQString(const std::wstring& text);
    std::wstring QStringToWide(const QString& text);

    // The text of an upload or download limit: empty when not shown, the number with " Mbits/s" or
    // " Gbits/s" when the value holds a limit, else "Unlimited" in the installed language.
    QString FormatBandwidthLimitText(bool show, const TolvanrixModel::BitRateValue& value);

    // Whole bytes of a rate or amount, held within the range a byte count can take (0 for none, for a
    // negative value and for NaN).
    std::int64_t WholeBytes(double bytes);

    // The number with at least two digits, zero-padded ("07").
    QString TwoDigits(std::int64_t value);

    // A time as the tables show it; throws for a time beyond what can be shown.
    QString DateTimeText(const Pal::DateTime& time);

    // Dates as the date pickers hand them over: a QDateTime, of which only the calendar date counts.
    // Year 1 is the pickers' "no date". Never throw: a value that cannot be converted is absent.
    std::optional<Pal::LocalDateTime> VariantToLocalDate(const QVariant& value);
    // Midnight of the value's date as a local QDateTime; invalid for no value or 1970-01-01 00:00:00.
    QVariant LocalDateToVariant(const std::optional<Pal::LocalDateTime>& value);

    // As VariantToLocalDate, with the current local offset.
    std::optional<Pal::DateTime> VariantToDateTime(const QVariant& value);
    // Midnight of the value's wall-clock date as a local QDateTime (the offset is not applied); invalid
    // for no value or the default 1970-01-01 00:00:00 with offset 0.
    QVariant DateTimeToVariant(const std::optional<Pal::DateTime>& value);
}
