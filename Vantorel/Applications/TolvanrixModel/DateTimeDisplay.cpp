#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"

#include "Pal/RuntimeException.h"
#include "Pal/Time/DateTimeFormat.h"

#include <cstdint>
#include <ctime>
#include <stdexcept>

namespace Vantorel::Applications::TolvanrixModel
{
    namespace
    {
        // 9999-12-31 00:00:00 in seconds since 1970.
        constexpr std::int64_t LastDisplayableSecond = 253402214400;

        void CheckDisplayable(std::int64_t seconds)
        {
            if (seconds < 0 || seconds > LastDisplayableSecond)
                Pal::Throw("Invalid state.");
        }

        // The local calendar fields of the instant, counted as seconds since 1970 so that they can
        // be formatted without another zone change. 64-bit throughout, so no date wraps in 2038.
        std::int64_t ToLocalSeconds(std::int64_t utcSeconds)
        {
            const std::time_t instant = static_cast<std::time_t>(utcSeconds);
            std::tm local{};
            if (localtime_r(&instant, &local) == nullptr)
                Pal::Throw("Invalid state.");
            return static_cast<std::int64_t>(timegm(&local));
        }
    }

    std::string FormatLocalDateTime(const Pal::UtcDateTime& utc)
    {
        return FormatLocalDateTime(utc.SecondsSinceEpoch());
    }

    std::string FormatLocalDateTime(std::int64_t utcSeconds)
    {
        // The local-time conversion has no dates before the epoch; the callers have always seen it as
        // a range error rather than the state error of a date past the end.
        if (utcSeconds < 0)
            throw std::out_of_range("Cannot convert dates prior to Jan 1, 1970");
        const std::int64_t localSeconds = ToLocalSeconds(utcSeconds);
        CheckDisplayable(localSeconds);
        return Pal::FormatSecondsSinceEpoch(localSeconds, "%x %H:%M");
    }

    std::string FormatDateTimeForDisplay(const Pal::DateTime& dateTime)
    {
        const std::int64_t utcSeconds = dateTime.ToUtcSeconds();
        CheckDisplayable(utcSeconds);
        return FormatLocalDateTime(utcSeconds);
    }
}
