#include "Vantorel/Core/Server/HostCallbacks.h"

#include "ServerTestSupport.h"

#include "Pal/RuntimeException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        using ::testing::NiceMock;
        using ::testing::Return;
        using Types::Network::UploadDownloadLimits;

        TEST(HostCallbacksTests, EachGuardRefusesItsMissingCallbackAndHandsOutASetOne)
        {
            HostCallbacks callbacks;
            EXPECT_EQ(FailureText([&]() { callbacks.Configuration(); }), "The configuration callback has not been set");
            EXPECT_EQ(FailureText([&]() { callbacks.UserManagement(); }), "The user management callback has not been set");
            EXPECT_EQ(FailureText([&]() { callbacks.DiskOperations(); }), "The disk operations callback has not been set");
            EXPECT_EQ(FailureText([&]() { callbacks.UserReport(); }), "The user report callback has not been set");
            EXPECT_EQ(FailureText([&]() { callbacks.TransferReport(); }), "The transfer report callback has not been set");
            EXPECT_FALSE(callbacks.HasUserReportCallback());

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
            EXPECT_EQ(&callbacks.Configuration(), &configuration);
            EXPECT_EQ(&callbacks.UserManagement(), &userManagement);
            EXPECT_EQ(&callbacks.DiskOperations(), &diskOperations);
            EXPECT_EQ(&callbacks.UserReport(), &userReport);
            EXPECT_EQ(&callbacks.TransferReport(), &transferReport);
            EXPECT_TRUE(callbacks.HasUserReportCallback());

            callbacks.SetDiskOperationsCallback(nullptr);
            EXPECT_EQ(FailureText([&]() { callbacks.DiskOperations(); }), "The disk operations callback has not been set");
        }

        TEST(HostCallbacksTests, TheConfigurationSetsTheLimitsAndTheSwitchEachTimeItIsSet)
        {
            HostCallbacks callbacks;
            EXPECT_EQ(callbacks.GetServerLimits(), UploadDownloadLimits());
            EXPECT_FALSE(callbacks.IsTransferReportEnabled());

            MockConfigurationCallback first;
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
            EXPECT_EQ(callbacks.GetServerLimits(), UploadDownloadLimits(std::nullopt, Bits(100)));
            EXPECT_EQ(FailureText([&]() { callbacks.Configuration(); }), "The configuration callback has not been set");
        }
    }
}
