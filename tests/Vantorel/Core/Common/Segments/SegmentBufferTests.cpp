#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

using TestSupport::MessageOf;
using Vantorel::Core::Common::Segments::SegmentBuffer;

namespace
{
    bool IsPageAligned(const void* pointer)
    {
        return reinterpret_cast<std::uintptr_t>(pointer) % static_cast<std::uintptr_t>(Pal::GetPageSize()) == 0;
    }
}

TEST(SegmentBuffer, CapacityIsTheRequestInWholePagesAndPayloadTheRequestItself)
{
    const std::int32_t page = Pal::GetPageSize();
    struct Case
    {
        std::int32_t requested;
        std::int32_t capacity;
    };
    const Case cases[] = {{1, page},
                          {page, page},
                          {page + 1, 2 * page},
                          {5000, static_cast<std::int32_t>(Pal::RoundUpToPageSize(5000))}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        auto buffer = std::make_shared<SegmentBuffer>(c.requested);
        EXPECT_EQ(c.capacity, buffer->GetCapacity());
        EXPECT_EQ(c.requested, buffer->GetPayloadSize());
        EXPECT_EQ(0, buffer->GetSequenceNumber());
        EXPECT_EQ(0, buffer->GetValidBytes());
        ASSERT_NE(nullptr, buffer->GetData());
        EXPECT_TRUE(IsPageAligned(buffer->GetData()));
        // All of the capacity is usable memory.
        buffer->GetData()[buffer->GetCapacity() - 1] = 0x5a;
        EXPECT_EQ(0x5a, buffer->GetData()[buffer->GetCapacity() - 1]);
    }
}

TEST(SegmentBuffer, DataChannelSegmentSizeIsKeptAsIs)
{
    // Committed lazily by the system: only the pages touched are backed.
    SegmentBuffer buffer(0x2000000);
    EXPECT_EQ(0x2000000, buffer.GetCapacity());
    EXPECT_EQ(0x2000000, buffer.GetPayloadSize());
    EXPECT_TRUE(IsPageAligned(buffer.GetData()));
}

TEST(SegmentBuffer, SizesBelowOneAreRefused)
{
    EXPECT_EQ("Size value too small", MessageOf([] { SegmentBuffer buffer(0); }));
    EXPECT_EQ("Size value too small", MessageOf([] { SegmentBuffer buffer(-4096); }));
}

TEST(SegmentBuffer, PayloadSizeMayGrowUpToTheCapacityOnly)
{
    SegmentBuffer buffer(5000);
    const std::int32_t capacity = buffer.GetCapacity();

    buffer.SetPayloadSize(capacity);
    EXPECT_EQ(capacity, buffer.GetPayloadSize());
    buffer.SetPayloadSize(1);
    EXPECT_EQ(1, buffer.GetPayloadSize());

    EXPECT_EQ("Payload size " + std::to_string(capacity + 1) + " exceeds Segment capacity " + std::to_string(capacity),
              MessageOf([&] { buffer.SetPayloadSize(capacity + 1); }));
    EXPECT_EQ(1, buffer.GetPayloadSize());
}

TEST(SegmentBuffer, SequenceNumberAndValidBytesAreKept)
{
    SegmentBuffer buffer(4096);
    buffer.SetSequenceNumber(7);
    buffer.SetValidBytes(0x2000000LL + 3);
    EXPECT_EQ(7, buffer.GetSequenceNumber());
    EXPECT_EQ(0x2000000LL + 3, buffer.GetValidBytes());
}

TEST(SegmentBuffer, MoveHandsTheBlockOverAndLeavesTheSourceWithoutMemory)
{
    SegmentBuffer source(5000);
    source.SetSequenceNumber(3);
    source.SetValidBytes(100);
    source.GetData()[0] = 0x42;
    const std::uint8_t* block = source.GetData();
    const std::int32_t capacity = source.GetCapacity();

    SegmentBuffer moved(std::move(source));
    EXPECT_EQ(block, moved.GetData());
    EXPECT_EQ(capacity, moved.GetCapacity());
    EXPECT_EQ(5000, moved.GetPayloadSize());
    EXPECT_EQ(3, moved.GetSequenceNumber());
    EXPECT_EQ(100, moved.GetValidBytes());
    EXPECT_EQ(0x42, moved.GetData()[0]);
    EXPECT_EQ(nullptr, source.GetData());
    EXPECT_EQ(0, source.GetCapacity());
    EXPECT_EQ(0, source.GetPayloadSize());

    SegmentBuffer target(4096);
    target = std::move(moved);
    EXPECT_EQ(block, target.GetData());
    EXPECT_EQ(nullptr, moved.GetData());
    // A payload size is still checked against what the buffer now holds.
    EXPECT_NE("<nothing thrown>", MessageOf([&] { moved.SetPayloadSize(1); }));
}
