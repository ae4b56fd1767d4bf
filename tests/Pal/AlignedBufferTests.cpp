/*
 * Exercises Pal::AlignedBuffer, a page-aligned, zero-filled block whose capacity is the requested
 * size rounded up to whole pages, and the free functions that check, allocate and free such
 * blocks. The tests fix when a resize keeps the block (any size up to the capacity) and when it
 * takes a fresh zeroed one. They also cover how refused sizes and failed allocations leave the
 * buffer, how moves hand the block over, and that huge-page placement follows what the system
 * reports.
 */
#include "Pal/AlignedBuffer.h"
#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>

using TestSupport::MessageOf;

namespace
{
    // True when the address is a whole multiple of the page size; with 4096-byte pages an address
    // ending in 0x3000 passes and one ending in 0x3010 fails.
    bool IsPageAligned(const void* pointer)
    {
        return reinterpret_cast<std::uintptr_t>(pointer) % static_cast<std::uintptr_t>(Pal::GetPageSize()) == 0;
    }

    // Checks the whole capacity, not only the requested size, so the rounding tail past the size
    // must be zero as well.
    bool IsZeroFilled(const Pal::AlignedBuffer& buffer)
    {
        const std::uint8_t* data = buffer.GetData();
        return std::all_of(data, data + buffer.GetCapacity(), [](std::uint8_t b) { return b == 0; });
    }
}

TEST(AlignedBuffer, NewBlocksArePageAlignedZeroFilledAndWholePages)
{
    const std::int32_t page = Pal::GetPageSize();
    // Sizes on both sides of a page boundary: with 4096-byte pages, 1, 4095 and 4096 round to
    // 4096, 4097 to 8192, and 3*4096+17 to 16384.
    for (const std::int32_t size : {1, page - 1, page, page + 1, 3 * page + 17})
    {
        SCOPED_TRACE(size);
        Pal::AlignedBuffer buffer(size);
        ASSERT_NE(buffer.GetData(), nullptr);
        EXPECT_TRUE(IsPageAligned(buffer.GetData()));
        EXPECT_EQ(buffer.GetSize(), size);
        EXPECT_EQ(buffer.GetCapacity(), Pal::RoundUpToPageSize(size));
        EXPECT_TRUE(IsZeroFilled(buffer));
    }
}

TEST(AlignedBuffer, ShrinkingKeepsTheBlockAndItsContents)
{
    const std::int32_t page = Pal::GetPageSize();
    Pal::AlignedBuffer buffer(2 * page);
    // Fills the whole capacity so that the byte at 2*page-1, past the later size of 10, can show
    // whether the shrink kept the old contents.
    std::memset(buffer.GetData(), 0xAB, static_cast<std::size_t>(buffer.GetCapacity()));
    const std::uint8_t* block = buffer.GetData();

    buffer.Resize(10);
    EXPECT_EQ(buffer.GetData(), block);
    EXPECT_EQ(buffer.GetSize(), 10);
    EXPECT_EQ(buffer.GetCapacity(), 2 * page);
    // The last byte of the capacity still holds the fill, so shrinking neither gives back nor
    // clears the tail beyond the new size.
    EXPECT_EQ(buffer.GetData()[2 * page - 1], 0xAB);

    // Growing back within the capacity keeps the block too.
    buffer.Resize(2 * page);
    EXPECT_EQ(buffer.GetData(), block);
}

TEST(AlignedBuffer, GrowingBeyondTheCapacityGivesAFreshZeroFilledBlock)
{
    const std::int32_t page = Pal::GetPageSize();
    Pal::AlignedBuffer buffer(page);
    std::memset(buffer.GetData(), 0xCD, static_cast<std::size_t>(page));

    // One byte over a single page exceeds the capacity, so the buffer takes a new two-page block
    // and the 0xCD fill is not carried over.
    buffer.Resize(page + 1);
    EXPECT_EQ(buffer.GetSize(), page + 1);
    EXPECT_EQ(buffer.GetCapacity(), 2 * page);
    EXPECT_TRUE(IsPageAligned(buffer.GetData()));
    EXPECT_TRUE(IsZeroFilled(buffer));
}

TEST(AlignedBuffer, SizesBelowOneAreRefused)
{
    Pal::AlignedBuffer buffer(100);
    // Zero, minus one and the most negative int32 must each be refused with the same message by
    // Resize, CheckAlignedSize and the constructor alike.
    for (const std::int32_t size : {0, -1, std::numeric_limits<std::int32_t>::min()})
    {
        SCOPED_TRACE(size);
        EXPECT_EQ(MessageOf([&] { buffer.Resize(size); }), "Size value too small");
        EXPECT_EQ(MessageOf([&] { Pal::CheckAlignedSize(size); }), "Size value too small");
        EXPECT_EQ(MessageOf([&] { Pal::AlignedBuffer other(size); }), "Size value too small");
    }
    // A refused size leaves the buffer as it was.
    EXPECT_EQ(buffer.GetSize(), 100);
    EXPECT_NE(buffer.GetData(), nullptr);
}

TEST(AlignedBuffer, FailedAllocationLeavesTheBufferEmptyAndUsable)
{
    Pal::AlignedBuffer buffer(100);
    // The largest int32 size is expected to fail to allocate, and the message must carry that size
    // in decimal.
    const std::int32_t tooLarge = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(MessageOf([&] { buffer.Resize(tooLarge); }),
              "Could not allocate page aligned memory for size: " + std::to_string(tooLarge));
    // After the failure the buffer is empty on all three counts, not left holding its earlier
    // 100-byte block.
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0);
    EXPECT_EQ(buffer.GetCapacity(), 0);

    // The next resize must hand out a real block, not a capacity without memory.
    buffer.Resize(50);
    ASSERT_NE(buffer.GetData(), nullptr);
    // Writing byte 49, the last of the requested 50, shows the block is real memory; its capacity
    // is one whole page.
    buffer.GetData()[49] = 1;
    EXPECT_EQ(buffer.GetCapacity(), Pal::GetPageSize());
}

TEST(AlignedBuffer, MovingHandsTheBlockOver)
{
    Pal::AlignedBuffer source(100);
    std::uint8_t* block = source.GetData();

    Pal::AlignedBuffer constructed(std::move(source));
    EXPECT_EQ(constructed.GetData(), block);
    EXPECT_EQ(constructed.GetSize(), 100);
    // The moved-from source is left with no block, size zero and capacity zero.
    EXPECT_EQ(source.GetData(), nullptr);
    EXPECT_EQ(source.GetSize(), 0);
    EXPECT_EQ(source.GetCapacity(), 0);

    // The target starts with its own block of 5000 bytes; after the move assignment it holds the
    // source's one-page block instead.
    Pal::AlignedBuffer assigned(5000);
    assigned = std::move(constructed);
    EXPECT_EQ(assigned.GetData(), block);
    EXPECT_EQ(assigned.GetCapacity(), Pal::GetPageSize());
    EXPECT_EQ(constructed.GetData(), nullptr);

    Pal::AlignedBuffer& alias = assigned;
    // Moving a buffer into itself through an alias must leave the block and the size unchanged.
    assigned = std::move(alias);
    EXPECT_EQ(assigned.GetData(), block);
    EXPECT_EQ(assigned.GetSize(), 100);
}

TEST(AlignedBuffer, FreeAndClearLeaveNoBlock)
{
    Pal::AlignedBuffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 0);

    // AllocateAlignedMemory sets the capacity to whole pages of the given size, so 10 bytes give
    // one page.
    Pal::AllocateAlignedMemory(buffer, 10);
    ASSERT_NE(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), Pal::GetPageSize());
    // Allocating again replaces the block rather than leaking it.
    Pal::AllocateAlignedMemory(buffer, Pal::GetPageSize() + 1);
    EXPECT_EQ(buffer.GetCapacity(), 2 * Pal::GetPageSize());

    // Freeing takes a pointer to the buffer and leaves it empty; the second call on the empty
    // buffer must not fail.
    Pal::FreeAlignedMemory(&buffer);
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 0);
    Pal::FreeAlignedMemory(&buffer);

    buffer.Resize(1);
    buffer.Clear();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0);
    EXPECT_EQ(buffer.GetCapacity(), 0);

    // Only a null buffer pointer is refused, with a message of its own.
    EXPECT_EQ(MessageOf([] { Pal::FreeAlignedMemory(nullptr); }),
              "Bad reference to pointer passed to FreeAlignedMemory.");
}

TEST(AlignedBuffer, LargeBlocksStartOnAHugePageWhereTheSystemHasThemAndTakeHugePagesOnlyWhenAsked)
{
    // One page short of a huge page, this block is not placed on a huge-page boundary, and
    // advising huge pages for it returns false.
    Pal::AlignedBuffer small(static_cast<std::int32_t>(Pal::HugePageSize - Pal::GetPageSize()));
    EXPECT_FALSE(small.IsHugePageAligned());
    EXPECT_FALSE(small.AdviseHugePages(true));

    Pal::AlignedBuffer large(static_cast<std::int32_t>(3 * Pal::HugePageSize + 100));
    // Three huge pages and a bit start on a huge-page boundary exactly when the system reports
    // huge pages available.
    EXPECT_EQ(Pal::HugePagesAvailable(), large.IsHugePageAligned());
    EXPECT_TRUE(IsPageAligned(large.GetData()));
    if (large.IsHugePageAligned())
    {
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(large.GetData()) % static_cast<std::uintptr_t>(Pal::HugePageSize));
    }
    // AdviseHugePages(true) succeeds only for a block that is huge-page aligned; with false it
    // returns false either way.
    EXPECT_EQ(large.IsHugePageAligned(), large.AdviseHugePages(true));
    EXPECT_FALSE(large.AdviseHugePages(false));
    // What was mapped around the block to place it is gone; the block itself is whole and usable.
    EXPECT_TRUE(IsZeroFilled(large));
    std::memset(large.GetData(), 0x5a, static_cast<std::size_t>(large.GetCapacity()));
    EXPECT_EQ(0x5a, large.GetData()[large.GetCapacity() - 1]);

    const bool aligned = large.IsHugePageAligned();
    // The alignment flag moves with the block and the source loses it; Clear drops it as well.
    Pal::AlignedBuffer moved(std::move(large));
    EXPECT_EQ(aligned, moved.IsHugePageAligned());
    EXPECT_FALSE(large.IsHugePageAligned());
    moved.Clear();
    EXPECT_FALSE(moved.IsHugePageAligned());
}
