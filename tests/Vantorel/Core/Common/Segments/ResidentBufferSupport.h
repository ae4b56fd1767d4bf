#pragma once

#include "Pal/AlignedBuffer.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// What the tests of the buffers that stay resident share.
namespace SegmentTests
{
    using Vantorel::Core::Common::Segments::SegmentBuffer;

    inline constexpr std::int64_t WideWindow = 6 * SegmentBuffer::WidestSmallFileWindow;
    inline constexpr auto TwoHugePages = static_cast<std::int32_t>(2 * Pal::HugePageSize);

    // Streams one large file's segment through the buffer, every byte 0xab; whether the bytes are
    // still there once it is drained.
    inline bool KeepsItsPagesThroughAWideSegment(SegmentBuffer& buffer, bool mayStayResident)
    {
        const auto capacity = static_cast<std::size_t>(buffer.GetCapacity());
        std::memset(buffer.GetData(), 0xab, capacity);
        buffer.BeginStreaming(WideWindow, mayStayResident);
        buffer.AddFilled(buffer.GetCapacity());
        buffer.AddDrained(buffer.GetCapacity());
        return buffer.GetData()[0] == 0xab && buffer.GetData()[capacity - 1] == 0xab;
    }

    // Whether as many new buffers as there are places all keep their pages: no other buffer holds
    // a place.
    inline bool EveryResidentPlaceIsFree()
    {
        std::vector<std::unique_ptr<SegmentBuffer>> buffers;
        bool allKept = true;
        for (int index = 0; index < SegmentBuffer::ResidentWideBuffers; ++index)
        {
            buffers.push_back(std::make_unique<SegmentBuffer>(TwoHugePages));
            allKept = KeepsItsPagesThroughAWideSegment(*buffers.back(), true) && allKept;
        }
        return allKept;
    }
}
