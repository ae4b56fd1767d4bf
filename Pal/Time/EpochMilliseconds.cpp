/*
 * Holds a millisecond count that is never negative; Now truncates the system clock's time since
 * epoch to whole milliseconds and passes it through the same check.
 */
#include "Pal/Time/EpochMilliseconds.h"

#include "Pal/RuntimeException.h"

#include <chrono>

namespace Pal
{
    EpochMilliseconds::EpochMilliseconds(std::int64_t count) : count_(count)
    {
        if (count < 0)
            Throw("Values since the epoch must by definition be non-negative.");
    }

    EpochMilliseconds EpochMilliseconds::Now()
    {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        return EpochMilliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
    }
}
