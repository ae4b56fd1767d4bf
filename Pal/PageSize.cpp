/*
 * Keeps the page size in an atomic, filled on first use from sysconf and raised to at least 4096,
 * and rounds signed 64-bit values to multiples of it. GetPageSize fills the value itself, so
 * calling InitializePageSize first is optional.
 */
#include "Pal/PageSize.h"

#include "Pal/RuntimeException.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace Pal
{
    namespace
    {
        // Several threads may fill it at once; they all store the same value.
        std::atomic<std::int32_t> pageSize{0};

        constexpr std::int32_t MinimumPageSize = 4096;
    }

    void InitializePageSize()
    {
        // Zero marks the value as not yet read.
        if (pageSize.load(std::memory_order_relaxed) != 0)
            return;
        // sysconf returns -1 on failure; the maximum with 4096 then gives 4096.
        const long systemPageSize = sysconf(_SC_PAGESIZE);
        // Files written with direct I/O need 4096-byte alignment even where the pages are smaller.
        const long size = std::max<long>(systemPageSize, MinimumPageSize);
        pageSize.store(static_cast<std::int32_t>(size), std::memory_order_relaxed);
    }

    std::int32_t GetPageSize()
    {
        InitializePageSize();
        return pageSize.load(std::memory_order_relaxed);
    }

    std::int64_t RoundDownToPageSize(std::int64_t n)
    {
        const std::int64_t size = GetPageSize();
        // The remainder takes the sign of n, so negatives are corrected: -5000 % 4096 is -904,
        // plus 4096 is 3192, and -5000 - 3192 gives -8192, rounding toward negative infinity.
        std::int64_t remainder = n % size;
        if (remainder < 0)
            remainder += size;
        return n - remainder;
    }

    std::int64_t RoundUpToPageSize(std::int64_t n)
    {
        const std::int64_t size = GetPageSize();
        const std::int64_t down = RoundDownToPageSize(n);
        if (down == n)
            return n;
        // Checked before adding, since the sum itself would overflow.
        if (down > std::numeric_limits<std::int64_t>::max() - size)
            Throw("Value too large to round up to the page size: ", n);
        return down + size;
    }
}
