#pragma once

#include "Vantorel/Core/Server/IConfigurationCallback.h"
#include "Vantorel/Host/ServerSettings.h"

#include <mutex>
#include <string>

namespace Vantorel::Host
{
    // The server's settings as the host keeps them in "vantorel.config": answers the server's
    // configuration questions and stores what administrators change (the preferred channel type and
    // the shares). Every change is written to the file before it is answered.
    class HostConfiguration : public Core::Server::IConfigurationCallback
    {
    public:
        HostConfiguration(ServerSettings settings, std::wstring path);

        ServerSettings GetSettings() const;
        // Checks the shares, stores them and returns the new data version.
        std::int32_t SetShares(const std::vector<Core::Types::IO::MountPointInformation>& shares);
        std::int32_t GetSharesVersion() const;

        // IConfigurationCallback
        void QueryConfiguration(std::string& configuration) override;
        std::int32_t GetTcpDataPort(const Pal::Network::NetworkAdapter& networkInterface) override;
        std::int32_t GetUdpDataPort() override;
        std::int32_t GetControlPort(const Pal::Network::NetworkAdapter& networkInterface) override;
        std::optional<Core::Common::Channel::ChannelType> GetPreferredChannelType() override;
        Core::Types::Network::UploadDownloadLimits GetBandwidthLimits() override;
        bool IsTransferReportEnabled() override;
        Core::Server::SessionLimits GetSessionLimits() override;
        std::optional<std::uint64_t> GetRequestMemoryBudget() override;
        void GetInterfaces(std::vector<std::string>& interfaces) override;
        std::optional<Core::Common::Channel::ChannelType> GetAdvancedConnectionConfiguration() override;
        void SetAdvancedConnectionConfiguration(
            const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType) override;

    private:
        const std::wstring path_;
        mutable std::mutex mutex_; // settings_ and sharesVersion_
        ServerSettings settings_;
        std::int32_t sharesVersion_ = 1;
    };
}
