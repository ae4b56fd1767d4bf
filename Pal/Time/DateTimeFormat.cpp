#include "Pal/Time/DateTimeFormat.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"

#include <ctime>
#include <cwchar>

namespace Pal
{
    namespace
    {
        std::tm ToCalendarFields(std::int64_t seconds)
        {
            // gmtime_r covers every date of the range, so unlike a C run time that stops at the year 3000
            // no count needs to be clamped (which would print, and store, a wrong date).
            std::tm fields{};
            const std::time_t time = static_cast<std::time_t>(seconds);
            if (seconds < 0 || gmtime_r(&time, &fields) == nullptr)
                Throw("Unable to convert value to an equivalent struct tm representation.");
            return fields;
        }
    }

    std::string FormatSecondsSinceEpoch(std::int64_t seconds, const std::string& pattern)
    {
        const std::tm fields = ToCalendarFields(seconds);
        // "%-d" is glibc's day of month without padding.
        const std::string expanded =
            ReplaceAll(ReplaceAll(pattern, std::string("%e"), std::string("%-d")), std::string("%T"),
                         std::string("%H:%M:%S"));
        char buffer[64];
        const std::size_t length = std::strftime(buffer, sizeof buffer, expanded.c_str(), &fields);
        return std::string(buffer, length);
    }

    std::wstring FormatSecondsSinceEpochWide(std::int64_t seconds, const std::wstring& pattern)
    {
        const std::tm fields = ToCalendarFields(seconds);
        const std::wstring expanded =
            ReplaceAll(ReplaceAll(pattern, std::wstring(L"%e"), std::wstring(L"%-d")), std::wstring(L"%T"),
                         std::wstring(L"%H:%M:%S"));
        wchar_t buffer[64];
        const std::size_t length = std::wcsftime(buffer, sizeof buffer / sizeof buffer[0], expanded.c_str(), &fields);
        return std::wstring(buffer, length);
    }

    std::string FormatDateTime(const boost::posix_time::ptime& value, const std::string& pattern)
    {
        if (value.is_special())
            Throw("Unable to convert value to an equivalent struct tm representation.");
        const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
        const std::int64_t microseconds = (value - epoch).total_microseconds();
        // Rounded down, so a time a fraction before 1970 is a negative count, not 0.
        std::int64_t seconds = microseconds / 1000000;
        if (microseconds % 1000000 < 0)
            --seconds;
        return FormatSecondsSinceEpoch(seconds, pattern);
    }

    std::string FormatIsoDateTime(const boost::posix_time::ptime& value)
    {
        static const std::string pattern = "%Y-%m-%dT%H:%M:%S";
        return FormatDateTime(value, pattern);
    }
}
