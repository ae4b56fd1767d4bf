/*
 * Tests the display texts of TransferPhase and DataTransferDirection, and which phases count as
 * final. Named values give their names, while any other value, below or above the list, is given
 * as its decimal number instead of empty text.
 */
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include <gtest/gtest.h>

namespace Vantorel::Core::Types::Transfer
{
    TEST(TransferPhaseTests, TextsNameTheListAndGiveOtherValuesInDecimal)
    {
        const char* const texts[] = {"Preparing", "Transferring", "Finalizing", "Completed", "AbortedOrCancelled"};
        for (int value = 0; value < 5; ++value)
            EXPECT_EQ(texts[value], GetTransferPhaseText(static_cast<TransferPhase>(value)));
        EXPECT_EQ("5", GetTransferPhaseText(static_cast<TransferPhase>(5)));
        EXPECT_EQ("-1", GetTransferPhaseText(static_cast<TransferPhase>(-1)));
    }

    TEST(TransferPhaseTests, OnlyCompletedAndAbortedAreFinal)
    {
        // Runs from -1 to 6 so values on both sides of the list are covered; only 3 and 4,
        // Completed and AbortedOrCancelled, are final.
        for (int value = -1; value < 7; ++value)
            EXPECT_EQ(value == 3 || value == 4, IsFinalTransferPhase(static_cast<TransferPhase>(value))) << value;
    }

    TEST(DataTransferDirectionTests, TextsNameTheListAndGiveOtherValuesInDecimal)
    {
        EXPECT_EQ("Upload", GetDataTransferDirectionText(DataTransferDirection::Upload));
        EXPECT_EQ("Download", GetDataTransferDirectionText(DataTransferDirection::Download));
        // 2 and -7 lie outside the two named directions and are printed as numbers.
        EXPECT_EQ("2", GetDataTransferDirectionText(static_cast<DataTransferDirection>(2)));
        EXPECT_EQ("-7", GetDataTransferDirectionText(static_cast<DataTransferDirection>(-7)));
    }
}
