#pragma once

#include "Pal/Time/DateTimeBase.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <string>

namespace Pal
{
    // strftime of the UTC calendar fields of a count of seconds since 1970. "%e" prints the day without
    // leading zero and "%T" is "%H:%M:%S". An output longer than 63 characters gives the empty text. A negative count throws
    // "Unable to convert value to an equivalent struct tm representation.".
    std::string FormatSecondsSinceEpoch(std::int64_t seconds, const std::string& pattern);
    std::wstring FormatSecondsSinceEpochWide(std::int64_t seconds, const std::wstring& pattern);

    // The value's own calendar fields (no zone conversion), formatted as above.
    std::string FormatDateTime(const boost::posix_time::ptime& value, const std::string& pattern);

    template <typename Clock>
    std::string FormatDateTime(const DateTimeBase<Clock>& value, const std::string& pattern)
    {
        return FormatDateTime(value.Value(), pattern);
    }

    // "YYYY-MM-DDThh:mm:ss", without fraction or zone.
    std::string FormatIsoDateTime(const boost::posix_time::ptime& value);

    template <typename Clock>
    std::string FormatIsoDateTime(const DateTimeBase<Clock>& value)
    {
        return FormatIsoDateTime(value.Value());
    }
}
