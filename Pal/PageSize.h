#pragma once

#include <cstdint>

namespace Pal
{
    // The memory page size every aligned buffer and unbuffered file access of the process uses:
    // the system's page size, never less than 4096. Read once and kept.
    void InitializePageSize();
    std::int32_t GetPageSize();

    // n lowered (raised) to a multiple of the page size; an exact multiple is unchanged.
    std::int64_t RoundDownToPageSize(std::int64_t n);
    // Throws when the next multiple does not fit in 64 bits.
    std::int64_t RoundUpToPageSize(std::int64_t n);
}
