/*
 * Checks SegmentBufferRecycler, which takes back a SegmentBuffer once its last shared owner lets
 * go and hands the same memory out again from Take. It keeps a buffer only if it was marked used,
 * and keeps at most the count given at construction, the most recently returned first. It matches
 * buffers by capacity. A buffer taken again comes back with its state reset, its bytes zeroed and
 * no resident place held. A SegmentPool built on a shared recycler starts from the buffers an
 * earlier pool used.
 */
#include "Vantorel/Core/Common/Channel/SegmentBufferRecycler.h"
#include "Vantorel/Core/Common/Channel/SegmentPool.h"

#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include "Pal/AlignedBuffer.h"
#include "Vantorel/Core/Common/Segments/ResidentBufferSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Channel::SegmentBufferRecycler;
    using Vantorel::Core::Common::Channel::SegmentPool;
    using Vantorel::Core::Common::Segments::SegmentBuffer;

    TEST(SegmentBufferRecyclerTests, AUsedBufferComesBackAsNewOnlyWhenTheLastHolderLetsGo)
    {
        // At most two returned buffers are kept.
        SegmentBufferRecycler recycler(2);
        // A payload of 5000 bytes gets a buffer whose capacity is raised to 8192.
        auto buffer = recycler.Take(5000);
        const std::uint8_t* memory = buffer->GetData();
        buffer->MarkUsed();
        buffer->SetSequenceNumber(7);
        buffer->SetValidBytes(4096);
        buffer->SetPayloadSize(100);

        // A pending step still holds it: it stays out of reach.
        auto pendingStep = buffer;
        buffer.reset();
        // pendingStep still owns it, so it has not come back yet.
        EXPECT_EQ(0u, recycler.GetKeptCount());
        pendingStep.reset();
        ASSERT_EQ(1u, recycler.GetKeptCount());

        auto again = recycler.Take(5000);
        EXPECT_EQ(memory, again->GetData()) << "the same memory";
        EXPECT_EQ(8192, again->GetCapacity());
        // The payload size is the one asked for by this Take; sequence number, valid bytes and the
        // used mark are cleared.
        EXPECT_EQ(5000, again->GetPayloadSize());
        EXPECT_EQ(0, again->GetSequenceNumber());
        EXPECT_EQ(0, again->GetValidBytes());
        EXPECT_FALSE(again->WasUsed());
        EXPECT_EQ(0u, recycler.GetKeptCount());

        // Another capacity never gets it.
        again->MarkUsed();
        again.reset();
        // 16384 needs another capacity, so fresh memory is used and the 8192 buffer stays kept.
        auto larger = recycler.Take(16384);
        EXPECT_NE(memory, larger->GetData());
        EXPECT_EQ(1u, recycler.GetKeptCount());
    }

    TEST(SegmentBufferRecyclerTests, KeepsOnlyUsedBuffersMostRecentFirstUpToTheLimit)
    {
        SegmentBufferRecycler recycler(2);
        std::vector<SegmentBufferRecycler::BufferPointer> buffers;
        std::vector<const std::uint8_t*> memory;
        for (int index = 0; index < 4; ++index)
        {
            buffers.push_back(recycler.Take(4096));
            memory.push_back(buffers.back()->GetData());
        }
        // buffers[3] stays unused, so it is not kept when it comes back.
        buffers[0]->MarkUsed();
        buffers[1]->MarkUsed();
        buffers[2]->MarkUsed();
        // Returned in order 0, 1, 2, 3: the unused one is freed, the oldest used one falls off.
        buffers.clear();
        // Of the three used buffers, only the last two returned remain.
        EXPECT_EQ(2u, recycler.GetKeptCount());
        // Each taken buffer is a temporary released at the end of its statement. It was not marked
        // used since this Take, so it is not kept again, and the next Take reaches memory[1].
        EXPECT_EQ(memory[2], recycler.Take(4096)->GetData());
        EXPECT_EQ(memory[1], recycler.Take(4096)->GetData());
    }

    TEST(SegmentBufferRecyclerTests, APoolOfANewTransferStartsWithTheBuffersTheLastOneTouched)
    {
        const auto recycler = std::make_shared<SegmentBufferRecycler>(2);
        std::vector<const std::uint8_t*> touched;
        {
            SegmentPool first(recycler);
            // Capacity 8192 with an 8192-byte payload; the second pool below shows such a call
            // yields eight buffers.
            first.AllocateBuffers(8192, 8192);
            // Leaving this scope destroys the pool and the queue, so the two used buffers go back
            // to the recycler and the unused ones are dropped.
            const auto queue = first.ToQueue();
            // The pipeline worked with the first two.
            for (int index = 0; index < 2; ++index)
            {
                queue[index]->MarkUsed();
                touched.push_back(queue[index]->GetData());
            }
        }
        EXPECT_EQ(2u, recycler->GetKeptCount());

        SegmentPool second(recycler);
        second.AllocateBuffers(8192, 6000);
        ASSERT_EQ(8u, second.GetBuffers().size());
        // The kept buffers fill the first places, most recent first, and take the new payload size
        // of 6000; the rest are new memory.
        EXPECT_EQ(touched[1], second.GetBuffers()[0]->GetData());
        EXPECT_EQ(touched[0], second.GetBuffers()[1]->GetData());
        EXPECT_EQ(6000, second.GetBuffers()[0]->GetPayloadSize());
        EXPECT_EQ(0u, recycler->GetKeptCount());
    }

    // Every byte of the buffer is zero.
    bool HoldsNothing(const SegmentBuffer& buffer)
    {
        // Checks the whole capacity, not just the payload, so stale bytes anywhere in the buffer
        // would show.
        const std::uint8_t* data = buffer.GetData();
        return std::all_of(data, data + buffer.GetCapacity(), [](std::uint8_t byte) { return byte == 0; });
    }

    TEST(SegmentBufferRecyclerTests, ABufferTakenAgainHoldsNothingOfItsLastTransferWhateverStateItWasLeftIn)
    {
        struct Case
        {
            const char* name;
            // The window of its last segment (0: it never streamed), whether it may stay resident,
            // and how far that segment was drained.
            std::int64_t window;
            bool mayStayResident;
            std::int64_t drained;
        };
        // Two huge pages, the size the resident cases work with.
        const std::int64_t capacity = SegmentTests::TwoHugePages;
        const std::vector<Case> cases = {
            {"never streamed", 0, false, 0},
            {"small files, half drained", SegmentBuffer::WidestSmallFileWindow, false, capacity / 2},
            {"large file, not resident, undrained", SegmentTests::WideWindow, false, 0},
            {"large file, resident, drained", SegmentTests::WideWindow, true, capacity},
            {"large file, resident, undrained", SegmentTests::WideWindow, true, 0},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            SegmentBufferRecycler recycler(2);
            auto buffer = recycler.Take(static_cast<std::int32_t>(capacity));
            const std::uint8_t* memory = buffer->GetData();
            buffer->MarkUsed();
            // A window of 0 skips BeginStreaming and leaves the buffer as one that never streamed.
            if (c.window > 0)
                buffer->BeginStreaming(c.window, c.mayStayResident);
            // Another user's bytes, all of the buffer.
            std::memset(buffer->GetData(), 'A', static_cast<std::size_t>(buffer->GetCapacity()));
            // Marks the whole buffer filled, then drains it only as far as the case says, so some
            // cases drop it with data still pending.
            buffer->AddFilled(capacity);
            buffer->AddDrained(c.drained);
            buffer.reset();

            auto again = recycler.Take(static_cast<std::int32_t>(capacity));
            ASSERT_EQ(memory, again->GetData()) << "the same memory";
            // Whatever streaming, residency or drain state the buffer was dropped in, the memory
            // it comes back with is all zero.
            EXPECT_TRUE(HoldsNothing(*again));
            EXPECT_TRUE(SegmentTests::EveryResidentPlaceIsFree());
        }
    }

    TEST(SegmentBufferRecyclerTests, AKeptBufferHoldsNeitherItsResidentPagesNorItsPlace)
    {
        // Without huge pages the test's premise does not hold, so it is skipped.
        if (!Pal::HugePagesAvailable())
            GTEST_SKIP() << "Without huge pages every wide window keeps its pages.";
        SegmentBufferRecycler recycler(2);
        auto buffer = recycler.Take(SegmentTests::TwoHugePages);
        buffer->MarkUsed();
        // Streams a wide segment with the buffer allowed to stay resident, and expects it to keep
        // its pages while it is held.
        ASSERT_TRUE(SegmentTests::KeepsItsPagesThroughAWideSegment(*buffer, true))
            << "resident while its transfer works with it";
        buffer.reset();

        auto again = recycler.Take(SegmentTests::TwoHugePages);
        EXPECT_EQ(0, again->GetData()[0]) << "its pages went back while it was kept";
        // Neither the kept buffer nor the one taken again leaves a resident place taken.
        EXPECT_TRUE(SegmentTests::EveryResidentPlaceIsFree());
    }
}
