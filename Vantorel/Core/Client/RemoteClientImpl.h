#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Client/ControlChannel.h"
#include "Vantorel/Core/Client/DataChannelClient.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Client/ServerCapabilities.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The state of a remote client, shared by the files that implement its operations. Not for use
// outside Vantorel/Core/Client.
namespace Vantorel::Core::Client
{
    // The locking of a remote client. The engine posts the status, file-system and connection
    // operations to the client's strand, and calls the queue, transfer and administration operations
    // on the caller's thread under its own mutex, so two threads use a client at once: a status poll
    // builds its job snapshots while the model removes a finished job, a disconnect replaces the
    // session while an upload reads it. Hence:
    // - mutex guards the session (everything the server said at authentication and the session's
    //   later changes) and the transfer queue. It is held only to copy or change them: never across
    //   the network, a channel's open or close, a job's execution, or a job's destruction.
    // - The control channel and the data-channel client guard themselves.
    // - An operation copies the session once (Snapshot) and works on its copy, so it sees one whole
    //   session even when a disconnect or a reconnect replaces it meanwhile.
    class RemoteClient::Impl
    {
    public:
        // What the server granted this session.
        struct ServerState
        {
            explicit ServerState(const std::optional<std::int32_t>& maximumUdpSegmentSize)
                : maximumUdpSegmentSize(maximumUdpSegmentSize)
            {
            }

            std::string userName;
            // Not an administrator's session, and its only mount point is "/".
            std::optional<bool> lockedToRootMountPoint;
            // The session's mount point names, in the server's order.
            std::vector<std::wstring> mountPoints;
            Types::Network::OptionalBandwidth dynamicBandwidthLimit;
            // Survives a disconnect.
            std::optional<std::int32_t> maximumUdpSegmentSize;
            Types::Network::UploadDownloadLimits limits;
        };

        // The session as the server described it; copied whole by the operations that read it.
        struct Session
        {
            explicit Session(const std::optional<std::int32_t>& maximumUdpSegmentSize)
                : sessionState(maximumUdpSegmentSize)
            {
            }

            // Connected, and the server named its operating system.
            bool IsAuthenticated() const;

            // The mount point test of the file-system operations and the transfers, against the
            // session's list:
            // - an empty name passes only when the list is exactly one empty name, else user error 4;
            // - with allowRoot, "/" passes unless the list is exactly "/" (then it is looked up, and found);
            // - any other name must be in the list, compared exactly, else user error 5.
            void CheckMountPointName(const std::wstring& mountPoint, bool allowRoot) const;

            // The session's mount point list is exactly the one name "/".
            bool HasOnlyRootMountPoint() const;

            Pal::Guid serverId;
            Types::SoftwareVersion serverVersion;
            // Its presence marks the client as authenticated.
            std::optional<Types::Network::OperatingSystemType> operatingSystemType;
            std::optional<std::int32_t> tcpDataPort;
            std::optional<std::int32_t> udpDataPort;
            std::optional<Common::Channel::ChannelType> serverPreferredChannelType;
            bool downloadsRequireConfirmation = false;
            // Set by every authentication; kept by a disconnect, since only an authenticated client reads them.
            ServerCapabilities capabilities;
            ServerState sessionState;
            bool connected = false;
        };

        Impl(const Pal::Guid& applicationId, bool simulated, Common::Channel::ChannelType defaultChannelType,
             const std::optional<std::int32_t>& socketBufferSize,
             const std::optional<std::int32_t>& maximumUdpSegmentSize,
             const std::optional<std::int64_t>& sessionNumericValue, std::int32_t controlPort,
             std::int32_t tcpDataPort, std::chrono::milliseconds receiveIdleLimit);

        // A copy of the session, taken under the lock.
        Session Snapshot() const
        {
            const std::lock_guard<std::mutex> lock(mutex);
            return session;
        }

        // Runs change on the session under the lock; change must not call out of the client.
        template <typename Change>
        auto Modify(Change change)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            return change(session);
        }

        const Pal::Guid clientId;
        const std::unique_ptr<ControlChannel> controlChannel;
        const std::shared_ptr<Detail::DataChannelClient> dataChannelClient;
        // The server's TCP data port (30304 unless a test names another).
        const std::int32_t serverTcpDataPort;

        mutable std::mutex mutex;
        // Guarded by mutex.
        Session session;
        // Guarded by mutex. The queue owns its jobs.
        std::vector<std::unique_ptr<Types::Job::IUploadDownload>> transferQueue;
    };
}
