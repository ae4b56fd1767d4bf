#pragma once

#include "Pal/Time/DateTime.h"
#include "Pal/Time/DateTimeBase.h"

#include <cstdint>
#include <string>

namespace Vantorel::Applications::TolvanrixModel
{
    // The date formatters of every view model: this computer's local time as the C runtime's locale
    // writes the date ("%x"), a blank, then hours and minutes. Both accept the instants from
    // 1970-01-01 00:00 to 9999-12-31 00:00 and throw "Invalid state." outside them.

    // A UTC time in this computer's local time.
    std::string FormatLocalDateTime(const Pal::UtcDateTime& utc);
    // The same for a UTC time in whole seconds since 1970, which may lie before 1970: that throws
    // std::out_of_range "Cannot convert dates prior to Jan 1, 1970".
    std::string FormatLocalDateTime(std::int64_t utcSeconds);

    // A wall-clock time with its offset (made on any computer), shown in this computer's local time.
    std::string FormatDateTimeForDisplay(const Pal::DateTime& dateTime);
}
