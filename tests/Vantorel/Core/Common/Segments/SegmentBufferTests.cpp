/*
 * Tests SegmentBuffer: a page-aligned block whose capacity is the requested size rounded up to
 * whole pages, with fill and drain marks shared by a filling thread and a draining thread.
 * BeginStreaming starts a segment with a window, and AddFilled and AddDrained move the two marks.
 * WaitFilled and WaitForRoom wait on those marks with a timeout, and EndFilling and EndDraining
 * end either side. The tests also check which drained pages go back to the system, by window and
 * huge-page support. They check the limited number of wide buffers allowed to stay resident too.
 */
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include "Pal/AlignedBuffer.h"
#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"
#include "support/ExceptionText.h"
#include "Vantorel/Core/Common/Segments/ResidentBufferSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using TestSupport::MessageOf;
using Vantorel::Core::Common::Segments::SegmentBuffer;

namespace
{
    // True when the address is a multiple of the system page size.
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
    // One byte still takes a whole page and one byte past a page takes two, while 5000 rounds up
    // to the next page boundary. The payload size always stays what was asked.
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
    // The request is already a whole number of pages, so capacity and payload size both equal it.
    EXPECT_EQ(0x2000000, buffer.GetCapacity());
    EXPECT_EQ(0x2000000, buffer.GetPayloadSize());
    EXPECT_TRUE(IsPageAligned(buffer.GetData()));
}

TEST(SegmentBuffer, SizesBelowOneAreRefused)
{
    // Zero and negative sizes are refused with the same message.
    EXPECT_EQ("Size value too small", MessageOf([] { SegmentBuffer buffer(0); }));
    EXPECT_EQ("Size value too small", MessageOf([] { SegmentBuffer buffer(-4096); }));
}

TEST(SegmentBuffer, PayloadSizeMayGrowUpToTheCapacityOnly)
{
    SegmentBuffer buffer(5000);
    const std::int32_t capacity = buffer.GetCapacity();

    // The payload may grow past the 5000 requested up to the page-rounded capacity, and shrink to
    // 1.
    buffer.SetPayloadSize(capacity);
    EXPECT_EQ(capacity, buffer.GetPayloadSize());
    buffer.SetPayloadSize(1);
    EXPECT_EQ(1, buffer.GetPayloadSize());

    // One byte over the capacity throws with both sizes in the message, and the payload size stays
    // at 1.
    EXPECT_EQ("Payload size " + std::to_string(capacity + 1) + " exceeds Segment capacity " + std::to_string(capacity),
              MessageOf([&] { buffer.SetPayloadSize(capacity + 1); }));
    EXPECT_EQ(1, buffer.GetPayloadSize());
}

TEST(SegmentBuffer, SequenceNumberAndValidBytesAreKept)
{
    SegmentBuffer buffer(4096);
    buffer.SetSequenceNumber(7);
    // The valid-byte count may exceed the one-page capacity; it is stored as given.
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

    // Moving hands over the same block pointer and every field, leaving the source with no memory,
    // capacity 0 and payload 0.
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
    // Move assignment hands the block over the same way, replacing the target's own block.
    target = std::move(moved);
    EXPECT_EQ(block, target.GetData());
    EXPECT_EQ(nullptr, moved.GetData());
    // A payload size is still checked against what the buffer now holds.
    EXPECT_NE("<nothing thrown>", MessageOf([&] { moved.SetPayloadSize(1); }));
}

TEST(SegmentBuffer, ABufferThatNeverStreamedCountsAsFilledWholeWithRoomForEverything)
{
    SegmentBuffer buffer(4096);
    // Before any streaming the fill counts as ended and covering the capacity, so nothing waits on
    // a buffer that was never streamed. Room is granted at once even for 1 << 30 bytes with a zero
    // timeout.
    const auto fill = buffer.GetFill();
    EXPECT_TRUE(fill.ended);
    EXPECT_FALSE(fill.failed);
    EXPECT_GE(fill.filled, buffer.GetCapacity());
    EXPECT_TRUE(buffer.WaitForRoom(1 << 30, std::chrono::milliseconds(0)));

    // Reuse makes a streamed buffer look new again.
    buffer.BeginStreaming(4096);
    EXPECT_FALSE(buffer.GetFill().ended);
    buffer.Reuse(4096);
    EXPECT_TRUE(buffer.GetFill().ended);
    // The window is cleared to 0 as well.
    EXPECT_EQ(0, buffer.GetWindow());
}

TEST(SegmentBuffer, TheFillMarkOnlyGrowsUntilTheFillEndsWithItsFinalCount)
{
    SegmentBuffer buffer(16384);
    buffer.BeginStreaming(0);
    // With a zero timeout WaitFilled returns at once with the current fill, here 0 and not ended.
    auto fill = buffer.WaitFilled(100, std::chrono::milliseconds(0));
    EXPECT_EQ(0, fill.filled);
    EXPECT_FALSE(fill.ended);

    buffer.AddFilled(8192);
    // AddFilled moves a mark rather than adding to it: after 8192, a mark of 4096 lies below and
    // is ignored, so the fill stays 8192, not 12288.
    buffer.AddFilled(4096);
    EXPECT_EQ(8192, buffer.WaitFilled(100, std::chrono::milliseconds(0)).filled);

    // A failure keeps only what is worth keeping, and wakes a waiter for more.
    buffer.EndFilling(4096, true);
    // EndFilling(4096, true) sets a final count below the mark of 8192 and marks the fill failed.
    // A waiter asking for 16384 then returns at once despite the hour's timeout, because the fill
    // has ended.
    fill = buffer.WaitFilled(16384, std::chrono::hours(1));
    EXPECT_EQ(4096, fill.filled);
    EXPECT_TRUE(fill.ended);
    EXPECT_TRUE(fill.failed);

    // The next segment starts from nothing.
    buffer.BeginStreaming(0);
    // BeginStreaming clears filled, ended and failed together.
    fill = buffer.GetFill();
    EXPECT_EQ(0, fill.filled);
    EXPECT_FALSE(fill.ended);
    EXPECT_FALSE(fill.failed);
}

TEST(SegmentBuffer, AWaiterWakesWhenAnotherThreadFills)
{
    SegmentBuffer buffer(16384);
    buffer.BeginStreaming(0);
    // The second mark reaches the 12288 the waiter asks for, so it wakes; the fill is not ended,
    // since the filler never calls EndFilling.
    std::thread filler([&] {
        buffer.AddFilled(4096);
        buffer.AddFilled(12288);
    });
    // Bounded: the filler never fails to come.
    const auto fill = buffer.WaitFilled(12288, std::chrono::seconds(30));
    // Joined before the checks so the filler thread never outlives the buffer it writes to.
    filler.join();
    EXPECT_EQ(12288, fill.filled);
    EXPECT_FALSE(fill.ended);
}

TEST(SegmentBuffer, AWindowKeepsTheFillerWithinReachOfTheDrainer)
{
    const std::int64_t page = Pal::GetPageSize();
    SegmentBuffer buffer(static_cast<std::int32_t>(8 * page));
    // With a two-page window, WaitForRoom(n) is granted when the fill mark n is at most the drain
    // mark plus the window.
    buffer.BeginStreaming(2 * page);
    const auto now = std::chrono::milliseconds(0);
    // Nothing is waiting to be drained: any amount may come, so a piece larger than the window moves.
    EXPECT_TRUE(buffer.WaitForRoom(5 * page, now));
    buffer.AddFilled(2 * page);
    // Filled 2 pages and drained 0: a mark of 2 pages is exactly one window ahead and fits, while
    // 3 pages does not.
    EXPECT_TRUE(buffer.WaitForRoom(2 * page, now));
    EXPECT_FALSE(buffer.WaitForRoom(3 * page, now));
    buffer.AddDrained(page);
    // After one page is drained the bound moves to 3 pages, so 3 fits and 4 does not.
    EXPECT_TRUE(buffer.WaitForRoom(3 * page, now));
    EXPECT_FALSE(buffer.WaitForRoom(4 * page, now));
    // A drainer that is over never holds the filler.
    buffer.EndDraining();
    EXPECT_TRUE(buffer.WaitForRoom(8 * page, now));

    // Without a window there is no bound.
    buffer.BeginStreaming(0);
    // A full eight-page fill under window 0 still leaves room for a mark of eight pages.
    buffer.AddFilled(8 * page);
    EXPECT_TRUE(buffer.WaitForRoom(8 * page, now));
}

TEST(SegmentBuffer, WithAWindowTheDrainedWholePagesAreGivenBackAndTheRestIsKept)
{
    const std::int64_t page = Pal::GetPageSize();
    // Window 0 keeps every page; a two-page window gives back the pages the drainer has passed.
    for (const std::int64_t window : {std::int64_t{0}, 2 * page})
    {
        SCOPED_TRACE(window);
        SegmentBuffer buffer(static_cast<std::int32_t>(4 * page));
        std::memset(buffer.GetData(), 0xab, static_cast<std::size_t>(buffer.GetCapacity()));
        buffer.BeginStreaming(window);
        buffer.AddFilled(4 * page);
        // The drain mark is one page and 100 bytes, so only the first page lies wholly behind it.
        buffer.AddDrained(page + 100);

        // A page given back reads as zero afterwards, while a kept one still holds the 0xab fill.
        const std::uint8_t firstPage = window > 0 ? 0 : 0xab;
        EXPECT_EQ(firstPage, buffer.GetData()[0]);
        EXPECT_EQ(firstPage, buffer.GetData()[page - 1]);
        // The page the drainer is still inside stays, and so does everything after it.
        EXPECT_EQ(0xab, buffer.GetData()[page]);
        EXPECT_EQ(0xab, buffer.GetData()[4 * page - 1]);
    }
}

TEST(SegmentBuffer, ASmallWindowGivesBackPagesAndAWideOneWholeHugePagesOrNothingWithoutThem)
{
    // Huge pages are the system's to give: the expectations follow whether it gives them.
    const bool huge = Pal::HugePagesAvailable();
    const std::int64_t page = Pal::GetPageSize();
    const std::int64_t hugePage = Pal::HugePageSize;
    // Three huge pages and one small page, so the buffer's end does not fall on a huge-page
    // boundary.
    const std::int64_t capacity = 3 * hugePage + page;
    struct Case
    {
        const char* name;
        std::int64_t window;
        std::int64_t drained;
        // Where what went back to the system ends.
        std::int64_t releasedEnd;
    };
    const std::int64_t smallWindow = SegmentBuffer::WidestSmallFileWindow;
    const std::int64_t wideWindow = 6 * smallWindow;
    // A small window releases every whole small page behind the drain mark. A wide window releases
    // only whole huge pages, and nothing when huge pages are unavailable. Draining the whole
    // buffer under a wide window releases all of it, the trailing small page included. The last
    // case checks that a small window after a wide one works page by page again.
    const std::vector<Case> cases = {
        {"small window, inside a huge page", smallWindow, hugePage + 3 * page + 100, hugePage + 3 * page},
        {"wide window, inside a huge page", wideWindow, hugePage + 3 * page + 100, huge ? hugePage : 0},
        {"wide window, all of it", wideWindow, capacity, huge ? capacity : 0},
        {"small window after a wide one", smallWindow, 2 * page, 2 * page},
    };
    // One buffer serves every case in turn; each case refills it with 0xab first, so pages
    // released by an earlier case do not show in a later one.
    SegmentBuffer buffer(static_cast<std::int32_t>(capacity));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::memset(buffer.GetData(), 0xab, static_cast<std::size_t>(buffer.GetCapacity()));
        buffer.BeginStreaming(c.window);
        buffer.AddFilled(capacity);
        buffer.AddDrained(c.drained);
        // Probes the start, one small page in, both sides of the first huge-page boundary, the
        // start of the page the drainer is inside, and the last byte.
        for (const std::int64_t at : {std::int64_t{0}, page, hugePage - 1, hugePage, hugePage + 3 * page, capacity - 1})
        {
            SCOPED_TRACE(at);
            // Every byte before releasedEnd must read as zero, and every byte from it on must
            // still read 0xab.
            EXPECT_EQ(at < c.releasedEnd ? 0 : 0xab, buffer.GetData()[at]);
        }
    }
}

TEST(SegmentBuffer, OnlyAFewWideBuffersStayResidentAndAPlaceFreesWhenItsBufferGivesBackOrGoes)
{
    using SegmentTests::KeepsItsPagesThroughAWideSegment;
    // Without huge pages no wide window gives pages back, so a buffer holding a place looks like
    // any other.
    if (!Pal::HugePagesAvailable())
        GTEST_SKIP() << "Without huge pages every wide window keeps its pages.";
    std::vector<std::unique_ptr<SegmentBuffer>> buffers;
    // One buffer more than there are resident places, so the last finds them all taken.
    for (int index = 0; index <= SegmentBuffer::ResidentWideBuffers; ++index)
        buffers.push_back(std::make_unique<SegmentBuffer>(SegmentTests::TwoHugePages));
    SegmentBuffer& last = *buffers.back();

    // Run with mayStayResident false, the last buffer gives its pages back and takes no place,
    // leaving every place for the others.
    EXPECT_FALSE(KeepsItsPagesThroughAWideSegment(last, false)) << "a buffer that may not stay resident takes no place";
    for (int index = 0; index < SegmentBuffer::ResidentWideBuffers; ++index)
        EXPECT_TRUE(KeepsItsPagesThroughAWideSegment(*buffers[index], true)) << index;
    EXPECT_FALSE(KeepsItsPagesThroughAWideSegment(last, true)) << "every place is taken";
    // Another wide segment in a buffer that already holds a place keeps its pages without needing
    // a second place.
    EXPECT_TRUE(KeepsItsPagesThroughAWideSegment(*buffers[0], true)) << "a place stays with its buffer";
    // A small file's segment gives its pages back also in a buffer that holds a place.
    std::memset(buffers[0]->GetData(), 0xab, static_cast<std::size_t>(buffers[0]->GetCapacity()));
    buffers[0]->BeginStreaming(SegmentBuffer::WidestSmallFileWindow, true);
    buffers[0]->AddFilled(buffers[0]->GetCapacity());
    buffers[0]->AddDrained(buffers[0]->GetCapacity());
    // The first byte reads zero, so the pages went back despite the place.
    EXPECT_EQ(0, buffers[0]->GetData()[0]);

    // GiveBackPages frees the place buffers[0] held, so the last buffer takes it and buffers[0]
    // then finds none free.
    buffers[0]->GiveBackPages();
    EXPECT_TRUE(KeepsItsPagesThroughAWideSegment(last, true)) << "a buffer that gave its pages back left its place";
    EXPECT_FALSE(KeepsItsPagesThroughAWideSegment(*buffers[0], true));
    // Destroying buffers[1] frees its place, which buffers[0] then takes.
    buffers[1].reset();
    EXPECT_TRUE(KeepsItsPagesThroughAWideSegment(*buffers[0], true)) << "a buffer that went left its place";
}
