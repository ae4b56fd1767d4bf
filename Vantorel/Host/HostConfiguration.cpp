/*
 * Keeps the server's settings in memory behind one mutex and answers each configuration query by
 * copying the current value out under that lock. The two setters copy settings_, change the copy,
 * save it with SaveServerSettings and only then replace settings_. A save that does not return
 * therefore leaves memory as it was. Share changes also advance a counter that GetSharesVersion
 * reports.
 */
#include "Vantorel/Host/HostConfiguration.h"

#include "Pal/Text/Utf8.h"

namespace Vantorel::Host
{
    HostConfiguration::HostConfiguration(ServerSettings settings, std::wstring path)
        : path_(std::move(path)), settings_(std::move(settings))
    {
    }

    ServerSettings HostConfiguration::GetSettings() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return settings_;
    }

    std::int32_t HostConfiguration::SetShares(const std::vector<Core::Types::IO::MountPointInformation>& shares)
    {
        // Checked before the lock is taken, so checking a long list does not hold up the getters.
        CheckShares(shares);
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy, so settings_ keeps its old value until the file holds the new one.
        ServerSettings changed = settings_;
        changed.shares = shares;
        // The file first: a change that could not be kept is not answered as made.
        SaveServerSettings(changed, path_);
        settings_ = std::move(changed);
        // The counter starts at 1, so the first stored change returns 2. It does not move when the
        // save does not return.
        return ++sharesVersion_;
    }

    std::int32_t HostConfiguration::GetSharesVersion() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sharesVersion_;
    }

    void HostConfiguration::QueryConfiguration(std::string& configuration)
    {
        // The answer is the settings file's path in UTF-8, not its contents.
        configuration = Pal::ToUtf8(path_);
    }

    // The adapter is ignored: every adapter gets the same port, as it does in GetControlPort.
    std::int32_t HostConfiguration::GetTcpDataPort(const Pal::Network::NetworkAdapter&)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return settings_.tcpDataPort;
    }

    std::int32_t HostConfiguration::GetUdpDataPort()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return settings_.udpDataPort;
    }

    std::int32_t HostConfiguration::GetControlPort(const Pal::Network::NetworkAdapter&)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return settings_.controlPort;
    }

    std::optional<Core::Common::Channel::ChannelType> HostConfiguration::GetPreferredChannelType()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return settings_.preferredChannelType;
    }

    Core::Types::Network::UploadDownloadLimits HostConfiguration::GetBandwidthLimits()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        using Core::Types::Network::BandwidthBitsPerSecond;
        using Core::Types::Network::OptionalBandwidth;
        // An unset limit becomes an empty OptionalBandwidth; an uploadLimit of 8000000 becomes
        // BandwidthBitsPerSecond(8000000).
        const auto bandwidth = [](const std::optional<std::int64_t>& limit) {
            return limit ? OptionalBandwidth(BandwidthBitsPerSecond(*limit)) : OptionalBandwidth();
        };
        return Core::Types::Network::UploadDownloadLimits(bandwidth(settings_.uploadLimit),
                                                          bandwidth(settings_.downloadLimit));
    }

    bool HostConfiguration::IsTransferReportEnabled()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return settings_.transferReportEnabled;
    }

    Core::Server::SessionLimits HostConfiguration::GetSessionLimits()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return settings_.sessionLimits;
    }

    std::optional<std::uint64_t> HostConfiguration::GetRequestMemoryBudget()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return settings_.requestMemoryBudget;
    }

    void HostConfiguration::GetInterfaces(std::vector<std::string>& interfaces)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        interfaces = settings_.interfaces;
    }

    std::optional<Core::Common::Channel::ChannelType> HostConfiguration::GetAdvancedConnectionConfiguration()
    {
        // GetPreferredChannelType takes mutex_ itself, so this must not run while mutex_ is held,
        // since std::mutex is not recursive.
        return GetPreferredChannelType();
    }

    void HostConfiguration::SetAdvancedConnectionConfiguration(
        const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ServerSettings changed = settings_;
        changed.preferredChannelType = preferredChannelType;
        // Same order as SetShares, but no version number changes.
        SaveServerSettings(changed, path_);
        settings_ = std::move(changed);
    }
}
