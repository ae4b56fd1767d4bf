#pragma once

#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Server/SessionLimits.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Core/Types/IO/ShareListRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The server's own settings as "vantorel.config" keeps them:
//
//   <vantorelConfiguration version="1">
//     <interfaces><interface address="192.168.1.5"/></interfaces>     (none: every adapter)
//     <ports control="0" tcpData="0" udpData="0"/>                      (0: 30303, 30304, 5001)
//     <bandwidth upload="1000000" download="1000000"/>                  (bits per second; absent: no limit)
//     <transferReport enabled="false"/>
//     <connection preferredChannelType="tcp"/>                          ("tcp", "udt" or absent)
//     <sessions perUser="16" total="128"/>                              (each optional; absent: these defaults)
//     <requests memory="1073741824"/>                                   (bytes that requests in flight may cost;
//                                                                        absent: 1 GiB or a quarter of the memory)
//     <shares><share name="Public" path="/srv/public" buffered="false"/></shares>
//   </vantorelConfiguration>
namespace Vantorel::Host
{
    struct ServerSettings
    {
        std::vector<std::string> interfaces; // dotted IPv4 addresses
        std::int32_t controlPort = 0;
        std::int32_t tcpDataPort = 0;
        std::int32_t udpDataPort = 0;
        std::optional<std::int64_t> uploadLimit;
        std::optional<std::int64_t> downloadLimit;
        bool transferReportEnabled = false;
        std::optional<Core::Common::Channel::ChannelType> preferredChannelType;
        Core::Server::SessionLimits sessionLimits;
        std::optional<std::uint64_t> requestMemoryBudget;
        std::vector<Core::Types::IO::MountPointInformation> shares;
    };

    constexpr std::int32_t DefaultControlPort = 30303;
    constexpr std::int32_t DefaultTcpDataPort = 30304;
    constexpr std::int32_t DefaultUdpDataPort = 5001;
    // The least memory that requests in flight may be given: one request of a few thousand files.
    constexpr std::uint64_t MinimumRequestMemoryBudget = 64 * 1024 * 1024;

    // The port the server uses for a configured one (0 stands for the default).
    std::int32_t EffectivePort(std::int32_t configured, std::int32_t defaultPort);

    // Reads the file. Anything it cannot use throws one line that names the file, the line and what
    // is wrong ("<path>:<line>: <reason>"); the file is left as it is.
    ServerSettings LoadServerSettings(const std::wstring& path);

    // Replaces the file in one step, readable by everyone (it holds no secret). Session limits are
    // written only where they differ from the defaults, so that a file with the defaults stays
    // readable by a server that does not know them.
    void SaveServerSettings(const ServerSettings& settings, const std::wstring& path);

    // A share list that can be stored (the rule clients check with too).
    using Core::Types::IO::CheckShares;
}
