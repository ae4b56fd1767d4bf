/*
 * Checks the page-size helpers against the system page size and against the rounding each caller
 * relies on. GetPageSize must give a multiple of 4096. RoundDownToPageSize and RoundUpToPageSize
 * must round to whole pages across the full 64-bit range, and rounding up past INT64_MAX must
 * throw.
 */
#include "Pal/PageSize.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>

TEST(PageSize, IsTheSystemPageSizeAndAtLeast4096)
{
    const std::int32_t size = Pal::GetPageSize();
    EXPECT_GE(size, 4096);
    EXPECT_EQ(size % 4096, 0);
    // A reported size below 4096 cannot satisfy the checks above, so the exact match is only
    // required when the system gives 4096 or more.
    if (sysconf(_SC_PAGESIZE) >= 4096)
    {
        EXPECT_EQ(size, sysconf(_SC_PAGESIZE));
    }
}

TEST(PageSize, RoundsToMultiples)
{
    const std::int64_t page = Pal::GetPageSize();
    struct Case
    {
        std::int64_t value;
        std::int64_t down;
        std::int64_t up;
    };
    // Each row is {input, rounded down, rounded up}; with 4096-byte pages, 4097 gives 4096 and
    // 8192, and exact multiples stay unchanged.
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, page},
        {page - 1, 0, page},
        {page, page, page},
        {page + 1, page, 2 * page},
        {2 * page - 1, page, 2 * page},
        // Files above 4 GiB round like any other size.
        {(std::int64_t{1} << 33) + 5, std::int64_t{1} << 33, (std::int64_t{1} << 33) + page},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Pal::RoundDownToPageSize(c.value), c.down);
        EXPECT_EQ(Pal::RoundUpToPageSize(c.value), c.up);
    }
}

TEST(PageSize, WithPagesOf4096RoundsTheDocumentedValues)
{
    if (Pal::GetPageSize() != 4096)
        GTEST_SKIP() << "page size is " << Pal::GetPageSize();
    EXPECT_EQ(Pal::RoundUpToPageSize(0), 0);
    EXPECT_EQ(Pal::RoundUpToPageSize(1), 4096);
    EXPECT_EQ(Pal::RoundUpToPageSize(4096), 4096);
    EXPECT_EQ(Pal::RoundUpToPageSize(4097), 8192);
    EXPECT_EQ(Pal::RoundDownToPageSize(8191), 4096);
}

TEST(PageSize, RoundingUpPastTheLargestValueThrows)
{
    // The next page boundary above INT64_MAX does not fit in int64, so rounding up must throw;
    // rounding down subtracts the remainder, 4095 with 4096-byte pages.
    EXPECT_THROW(Pal::RoundUpToPageSize(INT64_MAX), std::runtime_error);
    EXPECT_EQ(Pal::RoundDownToPageSize(INT64_MAX), INT64_MAX - INT64_MAX % Pal::GetPageSize());
}
