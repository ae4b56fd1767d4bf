#pragma once

#include "Pal/Guid.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Core::Types::Job
{
    class ITransfer;

    // One queued upload or download: what is needed to start it on its client, and once started the
    // identifiers under which the server runs it.
    class IUploadDownload
    {
    public:
        virtual ~IUploadDownload() = default;

        // Starts the transfer unless it already runs in the client's current session; true when this
        // call started it. A failure of the client passes through and leaves the job as it was.
        virtual bool Execute() = 0;
        // Both the transfer and the session identifier are set.
        virtual bool IsStarted() const = 0;
        virtual const Pal::Guid& GetServerApplicationID() const = 0;
        virtual const Pal::Guid& GetClientID() const = 0;
        virtual std::optional<Pal::Guid> GetTransferID() const = 0;
        virtual std::optional<Pal::Guid> GetSessionID() const = 0;
        virtual std::shared_ptr<ITransfer> GetClient() const = 0;
        // When the job was made, on the local wall clock with its offset.
        virtual const Pal::DateTime& GetStartTime() const = 0;
        virtual const std::string& GetName() const = 0;
        virtual const std::wstring& GetSourceLabel() const = 0;
        virtual const std::wstring& GetDestinationLabel() const = 0;
        virtual const std::wstring& GetSourceMountPoint() const = 0;
        virtual const std::wstring& GetDestinationMountPoint() const = 0;
        virtual std::int32_t GetNumberOfItems() const = 0;
        virtual bool IsRecursive() const = 0;
        virtual Network::OptionalBandwidth GetProposedBandwidthLimit() const = 0;
        virtual bool IsUpload() const = 0;
        // Started, and its session is still the client's current one.
        virtual bool IsInCurrentSession() const = 0;
        // Stores the limit (an empty optional clears it) and passes it to the client at once.
        virtual void SetDynamicBandwidthLimit(const Network::OptionalBandwidth& limit) = 0;
        virtual Network::OptionalBandwidth GetDynamicBandwidthLimit() const = 0;
    };
}
