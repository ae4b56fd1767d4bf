/*
 * Tests HostCallbacks, which holds the host's callback interfaces. The tests cover the vtable
 * layout of the configuration callback, the guarded accessors that throw while a callback is
 * unset, and the bandwidth limits and transfer-report switch taken from the configuration
 * callback. Setting a configuration callback queries it at once, and the values it gave survive
 * its removal.
 */
#include "Vantorel/Core/Server/HostCallbacks.h"

#include "ServerTestSupport.h"
#include "support/VirtualSlot.h"

#include "Pal/RuntimeException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        using ::testing::NiceMock;
        using ::testing::Return;
        using TestSupport::VirtualSlotOf;
        using Types::Network::UploadDownloadLimits;

        // A host built against the slots every host implements keeps working: those come first, in their
        // order, right after the destructor's two slots; the server's own additions follow them.
        TEST(HostCallbacksTests, TheConfigurationCallbacksOwnAdditionsComeAfterTheSlotsEveryHostImplements)
        {
            using C = IConfigurationCallback;
            // Slot indexes as VirtualSlotOf reports them, listed in the order the host expects.
            const std::ptrdiff_t slots[] = {
                VirtualSlotOf(&C::QueryConfiguration),
                VirtualSlotOf(&C::GetTcpDataPort),
                VirtualSlotOf(&C::GetUdpDataPort),
                VirtualSlotOf(&C::GetControlPort),
                VirtualSlotOf(&C::GetPreferredChannelType),
                VirtualSlotOf(&C::GetBandwidthLimits),
                VirtualSlotOf(&C::IsTransferReportEnabled),
                VirtualSlotOf(&C::GetInterfaces),
                VirtualSlotOf(&C::GetAdvancedConnectionConfiguration),
                VirtualSlotOf(&C::SetAdvancedConnectionConfiguration),
                VirtualSlotOf(&C::GetSessionLimits),
                VirtualSlotOf(&C::GetRequestMemoryBudget),
            };
            // Member i must sit at slot i + 2: QueryConfiguration at slot 2,
            // GetRequestMemoryBudget at slot 13.
            for (std::size_t i = 0; i < std::size(slots); ++i)
                EXPECT_EQ(slots[i], static_cast<std::ptrdiff_t>(i) + 2) << "member " << i;
        }

        TEST(HostCallbacksTests, EachGuardRefusesItsMissingCallbackAndHandsOutASetOne)
        {
            // A fresh holder has no callback set, so each guarded accessor throws its own text.
            HostCallbacks callbacks;
            EXPECT_EQ(FailureText([&]() { callbacks.Configuration(); }), "The configuration callback has not been set");
            EXPECT_EQ(FailureText([&]() { callbacks.UserManagement(); }), "The user management callback has not been set");
            EXPECT_EQ(FailureText([&]() { callbacks.DiskOperations(); }), "The disk operations callback has not been set");
            EXPECT_EQ(FailureText([&]() { callbacks.UserReport(); }), "The user report callback has not been set");
            EXPECT_EQ(FailureText([&]() { callbacks.TransferReport(); }), "The transfer report callback has not been set");
            // Answers without throwing, unlike the accessor.
            EXPECT_FALSE(callbacks.HasUserReportCallback());

            // NiceMock, because setting it queries the limits and the report switch, calls this
            // test does not expect.
            NiceMock<MockConfigurationCallback> configuration;
            MockUserManagementCallback userManagement;
            MockDiskOperationsCallback diskOperations;
            MockUserReportCallback userReport;
            MockTransferReportCallback transferReport;
            callbacks.SetConfigurationCallback(&configuration);
            callbacks.SetUserManagementCallback(&userManagement);
            callbacks.SetDiskOperationsCallback(&diskOperations);
            callbacks.SetUserReportCallback(&userReport);
            callbacks.SetTransferReportCallback(&transferReport);
            // The accessors hand back the same objects that were set.
            EXPECT_EQ(&callbacks.Configuration(), &configuration);
            EXPECT_EQ(&callbacks.UserManagement(), &userManagement);
            EXPECT_EQ(&callbacks.DiskOperations(), &diskOperations);
            EXPECT_EQ(&callbacks.UserReport(), &userReport);
            EXPECT_EQ(&callbacks.TransferReport(), &transferReport);
            EXPECT_TRUE(callbacks.HasUserReportCallback());

            // Clearing one callback brings back its guard's refusal.
            callbacks.SetDiskOperationsCallback(nullptr);
            EXPECT_EQ(FailureText([&]() { callbacks.DiskOperations(); }), "The disk operations callback has not been set");
        }

        TEST(HostCallbacksTests, TheConfigurationSetsTheLimitsAndTheSwitchEachTimeItIsSet)
        {
            HostCallbacks callbacks;
            // Before any configuration is set, the limits are the default ones and reporting is
            // off.
            EXPECT_EQ(callbacks.GetServerLimits(), UploadDownloadLimits());
            EXPECT_FALSE(callbacks.IsTransferReportEnabled());

            MockConfigurationCallback first;
            // Each is queried exactly once, when the callback is set; the getters below read the
            // stored values.
            EXPECT_CALL(first, GetBandwidthLimits()).WillOnce(Return(UploadDownloadLimits(Bits(8000), Bits(9000))));
            EXPECT_CALL(first, IsTransferReportEnabled()).WillOnce(Return(true));
            callbacks.SetConfigurationCallback(&first);
            EXPECT_EQ(callbacks.GetServerLimits(), UploadDownloadLimits(Bits(8000), Bits(9000)));
            EXPECT_TRUE(callbacks.IsTransferReportEnabled());

            // An absent limit clears the one stored; a present one replaces it.
            MockConfigurationCallback second;
            EXPECT_CALL(second, GetBandwidthLimits()).WillOnce(Return(UploadDownloadLimits(std::nullopt, Bits(100))));
            EXPECT_CALL(second, IsTransferReportEnabled()).WillOnce(Return(false));
            callbacks.SetConfigurationCallback(&second);
            EXPECT_EQ(callbacks.GetServerLimits(), UploadDownloadLimits(std::nullopt, Bits(100)));
            EXPECT_FALSE(callbacks.IsTransferReportEnabled());
            EXPECT_EQ(&callbacks.Configuration(), &second);

            // Removing the callback keeps what the last one said.
            callbacks.SetConfigurationCallback(nullptr);
            // The values from the second callback remain, even though the accessor now refuses.
            EXPECT_EQ(callbacks.GetServerLimits(), UploadDownloadLimits(std::nullopt, Bits(100)));
            EXPECT_EQ(FailureText([&]() { callbacks.Configuration(); }), "The configuration callback has not been set");
        }
    }
}
