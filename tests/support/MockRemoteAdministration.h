#pragma once

#include "Vantorel/Engine/IRemoteAdministration.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace TestSupport
{
    // A server's administration as the model sees it, scripted by the test.
    class MockRemoteAdministration : public Vantorel::Engine::IRemoteAdministration
    {
    public:
        using ChannelType = Vantorel::Core::Common::Channel::ChannelType;
        using MountPointInformation = Vantorel::Core::Types::IO::MountPointInformation;
        using OverallStatus = Vantorel::Core::Common::Channel::OverallStatus;
        using OwnedAdvancedInformation = Vantorel::Core::Types::Network::OwnedAdvancedInformation;
        using UserAccountData = Vantorel::Core::Common::User::UserAccountData;
        using UserReportLogInformation = Vantorel::Core::Types::Logging::UserReportLogInformation;

        // A call with no action set returns a value-initialised result, so an unscripted flag
        // query gives std::nullopt rather than false, and the vector getters give empty vectors.
        MOCK_METHOD(std::optional<bool>, IsAdministrator, (), (override));
        MOCK_METHOD(std::optional<bool>, IsReadOnly, (), (override));
        MOCK_METHOD(std::optional<bool>, IsLockedToRootMountPoint, (), (override));
        MOCK_METHOD(std::optional<bool>, GetServerTransferCapability, (), (override));
        MOCK_METHOD(std::optional<bool>, GetServerVersionCapability, (), (override));
        MOCK_METHOD(std::vector<OverallStatus>, GetOverallStatusOfAllSessions, (), (override));
        // The setters return nothing, so a test checks them through EXPECT_CALL with matchers on
        // the arguments passed.
        MOCK_METHOD(void, SetMountPointInformation, (const std::vector<MountPointInformation>&), (override));
        MOCK_METHOD(std::vector<MountPointInformation>, GetMountPointInformation, (), (override));
        MOCK_METHOD(OwnedAdvancedInformation, GetAdvancedInformation, (), (override));
        MOCK_METHOD(void, SetAdvancedInformation, (const std::optional<ChannelType>&), (override));
        MOCK_METHOD(void, SetUserAccountData, (const std::vector<UserAccountData>&, bool), (override));
        MOCK_METHOD(std::vector<UserAccountData>, GetUserAccountData, (), (override));
        MOCK_METHOD(std::vector<UserReportLogInformation>, GetUserReportLogInformation,
                    (const Pal::LocalDateTime&, const Pal::LocalDateTime&), (override));
        MOCK_METHOD(std::string, GetServerLogInformation, (), (override));
    };
}
