/*
 * Checks how TransferState::FromStatus combines a transfer status with its job, and the two
 * display helpers WholePercent and DialPosition. The status supplies byte counts, speed, elapsed
 * time and direction; the job supplies the transfer ID, labels, item count and bandwidth limit.
 * Table cases pin edge values such as zero or negative totals, bytes past the total, no items, and
 * NaN or non-positive speeds.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransferState.h"

#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TestUploadDownload.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vantorel::Applications::TolvanrixModel::Session::Transfers;
using Vantorel::Core::Types::Identifiers::TransferID;
using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
using Vantorel::Core::Types::Network::OptionalBandwidth;
using Vantorel::Core::Types::Transfer::TransferStatus;
using TestSupport::TestUploadDownload;

namespace
{
    // Only the byte counts are set; the other status fields keep their defaults.
    TransferStatus Status(std::int64_t bytesTransferred, std::int64_t totalBytes)
    {
        TransferStatus status;
        status.bytesTransferred = bytesTransferred;
        status.totalBytes = totalBytes;
        return status;
    }

    TEST(TransferStateTest, TheStateCarriesTheJobsLabelsAndLimitAndTheStatusFigures)
    {
        TestUploadDownload job;
        job.transferId = Pal::Guid::NewGuid();
        job.sourceLabel = L"/home/ann";
        job.destinationLabel = L"Share:/ann";
        job.numberOfItems = 4;
        job.dynamicLimit = BandwidthBitsPerSecond(5000000);
        TransferStatus status = Status(250, 1000);
        status.receiveBandwidthInBytesPerSecond = 1234.5;
        // Milliseconds: 61999 becomes 61 elapsed seconds, truncated rather than rounded.
        status.elapsedTime = 61999;
        status.networkDirection = 1;

        const TransferState state = TransferState::FromStatus(status, job);

        EXPECT_EQ(TransferID(*job.transferId), state.transferID);
        EXPECT_EQ(L"/home/ann", state.source);
        EXPECT_EQ(L"Share:/ann", state.destination);
        EXPECT_EQ(4, state.totalTransferItems);
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(5000000)), state.bandwidthLimit);
        EXPECT_DOUBLE_EQ(25.0, state.percentDone);
        EXPECT_DOUBLE_EQ(1234.5, state.speed);
        EXPECT_EQ(61, state.elapsedSeconds);
        EXPECT_EQ(250, state.bytesTransferred);
        EXPECT_EQ(1000, state.totalBytes);
        EXPECT_EQ(1, state.networkDirection);
        // 250 of 1000 bytes is 25 percent, and a quarter of 4 items puts the transfer in item 2.
        EXPECT_EQ(2, state.currentTransferItemOneBased);
    }

    TEST(TransferStateTest, PercentAndCurrentItemFollowTheBytes)
    {
        struct Case
        {
            std::int64_t bytesTransferred;
            std::int64_t totalBytes;
            std::int32_t items;
            double percentDone;
            std::int32_t currentItem;
        };
        // The current item is the whole part of the item fraction done plus one, at least 1 and
        // capped at the item count: 350 of 1000 with 10 items gives 3 + 1 = 4, while 1000 of 1000
        // would give 11 and is cut to 10; with 0 items it is 0. Percent is not limited: 2000 of
        // 1000 gives 200 and -100 gives -10, and a zero total gives 0.
        const Case cases[] = {
            {0, 1000, 10, 0.0, 1},
            {350, 1000, 10, 35.0, 4},
            {1000, 1000, 10, 100.0, 10},
            {999, 1000, 10, 99.9, 10},
            {0, 0, 5, 0.0, 1},
            {7, 0, 5, 0.0, 1},
            {500, 1000, 0, 50.0, 0},
            {2000, 1000, 3, 200.0, 3},
            {-100, 1000, 3, -10.0, 1},
        };
        for (const Case& c : cases)
        {
            TestUploadDownload job;
            job.numberOfItems = c.items;
            const TransferState state = TransferState::FromStatus(Status(c.bytesTransferred, c.totalBytes), job);
            EXPECT_DOUBLE_EQ(c.percentDone, state.percentDone) << c.bytesTransferred << " of " << c.totalBytes;
            EXPECT_EQ(c.currentItem, state.currentTransferItemOneBased)
                << c.bytesTransferred << " of " << c.totalBytes << ", " << c.items << " items";
        }
    }

    TEST(TransferStateTest, AJobNotYetStartedGivesTheEmptyTransferId)
    {
        // A default job has no transferId, so the state carries an empty ID.
        const TransferState state = TransferState::FromStatus(Status(0, 0), TestUploadDownload());
        EXPECT_TRUE(state.transferID.IsEmpty());
    }

    TEST(TransferStateTest, WholePercentIsCutToTheRangeAndTruncated)
    {
        // Values are clamped to 0 through 100 and then truncated, so 99.9 shows 99 and not 100;
        // NaN gives 0.
        const std::pair<double, int> cases[] = {
            {-5.0, 0}, {0.0, 0}, {0.99, 0}, {35.7, 35}, {99.9, 99}, {100.0, 100}, {150.0, 100},
            {std::numeric_limits<double>::quiet_NaN(), 0},
        };
        for (const auto& [percent, whole] : cases)
            EXPECT_EQ(whole, WholePercent(percent)) << percent;
    }

    TEST(TransferStateTest, TheDialReadsTheSquareOfTheDecimalOrderOfTheBitRate)
    {
        // Speed is in bytes per second: 125000 times 8 is 1e6 bit/s, log10 is 6, squared 36. The
        // square is truncated (1.2 Gbit/s gives 9.079 squared, about 82.4, so 82) and capped at
        // 100 (2e9 bytes/s is 1.6e10 bit/s, about 104).
        const std::pair<double, double> cases[] = {
            {125000, 36},           // 1 Mbit/s
            {150000, 36},           // 1.2 Mbit/s
            {1250000, 49},          // 10 Mbit/s
            {12500000, 64},         // 100 Mbit/s
            {125000000, 81},        // 1 Gbit/s
            {150000000, 82},        // 1.2 Gbit/s
            {1250000000, 100},      // 10 Gbit/s
            {2000000000, 100},
            {1, 0},                 // 8 bit/s: log 0.9, square below 1
            {0, 0},
            {-10, 0},
            {0.0001, 0},            // below one bit per second the square would climb again
            {std::numeric_limits<double>::quiet_NaN(), 0},
        };
        for (const auto& [speed, position] : cases)
            EXPECT_EQ(position, DialPosition(speed)) << speed;
    }
}
