#pragma once

#include "Vantorel/Core/Types/IO/ResumeData.h"

#include <cstdint>

namespace Vantorel::Core::Common::Channel
{
    // The largest segment of a transfer, and the payload size of a data channel's buffers (32 MiB).
    constexpr std::int32_t SegmentSize = 0x2000000;

    // The page that the segment layout and the byte count of each segment on the wire are rounded
    // to. Both ends must agree on it, so it is fixed rather than the local page size.
    constexpr std::int64_t SegmentPageSize = Types::IO::ResumePageSize;

    static_assert(SegmentSize % SegmentPageSize == 0, "a segment is a whole number of pages");

    // n raised to the next multiple of SegmentPageSize; an exact multiple stays. n must not be negative.
    constexpr std::int64_t RoundUpToSegmentPage(std::int64_t n)
    {
        return (n + SegmentPageSize - 1) / SegmentPageSize * SegmentPageSize;
    }

    constexpr std::int64_t RoundDownToSegmentPage(std::int64_t n)
    {
        return n / SegmentPageSize * SegmentPageSize;
    }
}
