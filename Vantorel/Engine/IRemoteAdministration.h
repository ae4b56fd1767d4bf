#pragma once

#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Core/Types/Logging/UserReportLogInformation.h"
#include "Vantorel/Core/Types/Network/ConnectionConfiguration.h"

#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Engine
{
    // Administration of the server a client is connected to. Every operation runs on the caller's
    // thread under the client's mutex, does not re-establish a lost control channel and lets the
    // client's failures through unchanged. The local client has nothing to administer: its flags are
    // false (transfer capability true) and its lists empty.
    class IRemoteAdministration
    {
    public:
        virtual ~IRemoteAdministration() = default;

        // Present while authenticated.
        virtual std::optional<bool> IsAdministrator() = 0;
        virtual std::optional<bool> IsReadOnly() = 0;
        virtual std::optional<bool> IsLockedToRootMountPoint() = 0;
        virtual std::optional<bool> GetServerTransferCapability() = 0;
        virtual std::optional<bool> GetServerVersionCapability() = 0;

        virtual std::vector<Core::Common::Channel::OverallStatus> GetOverallStatusOfAllSessions() = 0;
        // The whole share list.
        virtual void SetMountPointInformation(const std::vector<Core::Types::IO::MountPointInformation>& mountPoints) = 0;
        virtual std::vector<Core::Types::IO::MountPointInformation> GetMountPointInformation() = 0;
        virtual Core::Types::Network::OwnedAdvancedInformation GetAdvancedInformation() = 0;
        virtual void SetAdvancedInformation(const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType) = 0;
        // The whole user list.
        virtual void SetUserAccountData(const std::vector<Core::Common::User::UserAccountData>& accounts,
                                        bool replaceAll) = 0;
        virtual std::vector<Core::Common::User::UserAccountData> GetUserAccountData() = 0;
        virtual std::vector<Core::Types::Logging::UserReportLogInformation> GetUserReportLogInformation(
            const Pal::LocalDateTime& start, const Pal::LocalDateTime& end) = 0;
        virtual std::string GetServerLogInformation() = 0;
    };
}
