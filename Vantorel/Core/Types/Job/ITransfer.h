#pragma once

#include "Pal/Guid.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorel::Core::Types::Job
{
    // The transfer identifier the server assigned, then the session identifier of the control channel
    // over which the transfer was started.
    using TransferAndSessionIDs = std::pair<Pal::Guid, Pal::Guid>;

    // What a client offers the transfer jobs: starting a transfer and steering the running one.
    class ITransfer
    {
    public:
        virtual ~ITransfer() = default;

        // Start the transfer and return once the server has registered it and its data channels are
        // being opened; throw otherwise. An upload names only the destination share, a download only
        // the source share.
        virtual TransferAndSessionIDs Upload(const std::string& name, const std::wstring& sourceLabel,
                                             const std::wstring& destinationLabel,
                                             const std::vector<std::wstring>& items,
                                             const std::wstring& destinationMountPoint, const std::wstring& target,
                                             const Network::OptionalBandwidth& proposedBandwidthLimit,
                                             bool isRecursive) = 0;
        // The same for items named relative to a local folder, all of them and all the data sent read
        // beneath that folder by descriptor: nothing reached through a link that leads out of it is
        // sent, also where a link takes an item's place after it was chosen. A client that cannot
        // read beneath a folder refuses, rather than reading the items by name.
        virtual TransferAndSessionIDs UploadBeneath(const std::string& /*name*/, const std::wstring& /*sourceLabel*/,
                                                    const std::wstring& /*destinationLabel*/,
                                                    const std::wstring& /*sourceFolder*/,
                                                    const std::vector<std::wstring>& /*relativeItems*/,
                                                    const std::wstring& /*destinationMountPoint*/,
                                                    const std::wstring& /*target*/,
                                                    const Network::OptionalBandwidth& /*proposedBandwidthLimit*/,
                                                    bool /*isRecursive*/)
        {
            Pal::Throw("This client cannot read an upload beneath a folder.");
        }
        virtual TransferAndSessionIDs Download(const std::string& name, const std::wstring& sourceLabel,
                                               const std::wstring& destinationLabel,
                                               const std::wstring& sourceMountPoint,
                                               const std::vector<std::wstring>& items, const std::wstring& target,
                                               const Network::OptionalBandwidth& proposedBandwidthLimit,
                                               bool isRecursive) = 0;
        // True when the transfer was the running one and has been cancelled.
        virtual bool CancelTransfer(const Pal::Guid& transferId) = 0;
        // True when the client's current control-channel session is set and equals the identifier;
        // answered without network traffic.
        virtual bool MatchesSessionId(const Pal::Guid& sessionId) = 0;
        // An empty optional removes the limit; accepted also when no transfer runs.
        virtual void SetDynamicBandwidth(const Network::OptionalBandwidth& bandwidth) = 0;
        virtual Network::OptionalBandwidth GetDynamicBandwidth() = 0;
        virtual std::optional<std::int32_t> GetMaximumUdpSegmentSize() = 0;
        virtual void SetMaximumUdpSegmentSize(std::int32_t size) = 0;
    };
}
