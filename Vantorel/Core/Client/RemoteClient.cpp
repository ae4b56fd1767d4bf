/*
 * Forwards the remote client's operations to a shared Impl that holds the control channel, the
 * data channel client, the session record and the transfer queue. Connect and
 * ConnectWithConnectionId first disconnect and then share ConnectAndAuthenticate. It opens the
 * control channel, fills the session from the server's answer and marks it connected only once
 * every later step has passed; Disconnect closes both channels and clears the session. Most
 * getters take a Snapshot of the session and answer empty, or throw, unless it is authenticated.
 * The transfer queue is guarded separately, by impl's mutex.
 */
#include "Vantorel/Core/Client/RemoteClient.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Client/RemoteClientImpl.h"
#include "Vantorel/Core/Types/Job/FindJobByID.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Vantorel::Core::Client
{
    RemoteClient::RemoteClient(const Pal::Guid& applicationId, bool simulated,
                               Common::Channel::ChannelType defaultChannelType,
                               const std::optional<std::int32_t>& socketBufferSize,
                               const std::optional<std::int32_t>& maximumUdpSegmentSize,
                               const std::optional<std::int64_t>& sessionNumericValue, std::int32_t controlPort,
                               std::int32_t tcpDataPort, std::chrono::milliseconds receiveIdleLimit)
        : impl_(std::make_shared<Impl>(applicationId, simulated, defaultChannelType, socketBufferSize,
                                       maximumUdpSegmentSize, sessionNumericValue, controlPort, tcpDataPort,
                                       receiveIdleLimit))
    {
    }

    // Disconnect returns at once for a client that is not connected, so destroying an unconnected
    // client closes nothing; an escaping exception would end the program, since destructors do not
    // throw.
    RemoteClient::~RemoteClient()
    {
        try
        {
            Disconnect();
        }
        catch (const std::exception&)
        {
            // Nothing more can be done for a connection that is going anyway.
        }
    }

    void RemoteClient::RequireServerCertificateOf(const std::wstring& certificateFile)
    {
        impl_->controlChannel->RequireCertificateOf(certificateFile);
    }

    Types::Identifiers::SessionID RemoteClient::Connect(const std::string& host, const std::string& userName,
                                                        const std::string& password,
                                                        const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                                                        Types::Network::ClientType clientType)
    {
        // Any earlier session is closed and cleared first, so a connect that then fails leaves the
        // client disconnected rather than still on the old session.
        Disconnect();
        return ConnectAndAuthenticate(host, userName, password, std::nullopt, preferredChannelType, clientType);
    }

    Types::Identifiers::SessionID RemoteClient::ConnectWithConnectionId(const std::string& host,
                                                                        const std::string& userName,
                                                                        const Pal::Guid& connectionId,
                                                                        const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                                                                        Types::Network::ClientType clientType)
    {
        Disconnect();
        // The password is passed empty and the connection identifier takes the place of the
        // nullopt that Connect passes.
        return ConnectAndAuthenticate(host, userName, std::string(), connectionId, preferredChannelType, clientType);
    }

    Types::Identifiers::SessionID RemoteClient::ConnectAndAuthenticate(const std::string& host,
                                                                       const std::string& userName,
                                                                       const std::string& password,
                                                                       const std::optional<Pal::Guid>& connectionId,
                                                                       const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                                                                       Types::Network::ClientType clientType)
    {
        // An empty host throws before any channel is touched.
        Pal::CheckNotEmpty(host, "host");
        Impl& impl = *impl_;
        // A throw from OpenOnControlPort passes straight to the caller, before the try block
        // below.
        ControlChannel::AuthenticationAnswer answer =
            impl.controlChannel->OpenOnControlPort(host, userName, password, connectionId, clientType);
        try
        {
            // Read before anything is stored: a version text that cannot be read leaves no half session.
            const Types::SoftwareVersion serverVersion = Types::SoftwareVersion::Parse(answer->serverSoftwareVersionText);
            // Locked to root means a non-administrator whose only mount point is "/": the names
            // {"/"} give true, while {"/", "data"}, or an administrator with {"/"}, give false.
            const bool lockedToRoot = !answer->isAdministrator && answer->mountPointNames.size() == 1 &&
                                      answer->mountPointNames.front() == L"/";
            const std::optional<Common::Channel::ChannelType> serverPreferred = answer->preferredChannelType;
            // connected is not set here; it is set by the second Modify below, only once the data
            // channel settings and the channel check have passed.
            impl.Modify([&](Impl::Session& session) {
                session.serverId = answer->vantorelID;
                session.serverVersion = serverVersion;
                session.downloadsRequireConfirmation = answer->downloadsRequireConfirmation;
                session.capabilities = ServerCapabilities::FromVersion(serverVersion);
                session.operatingSystemType = answer->operatingSystemType;
                session.serverPreferredChannelType = serverPreferred;
                // The TCP data port comes from impl, not from the server's answer; a server that
                // reports no UDP port gets DefaultUdpDataPort.
                session.tcpDataPort = impl.serverTcpDataPort;
                session.udpDataPort = answer->udpPort.value_or(DefaultUdpDataPort);
                session.sessionState.limits = answer->upLoadDownloadLimits;
                session.sessionState.lockedToRootMountPoint = lockedToRoot;
                // A dynamic bandwidth limit left from an earlier session is dropped.
                session.sessionState.dynamicBandwidthLimit.reset();
                session.sessionState.mountPoints = std::move(answer->mountPointNames);
                session.sessionState.userName = userName;
            });

            // The caller's preferred channel type wins; without one the server's preference is
            // used, which may itself be empty.
            impl.dataChannelClient->SetConnectionSettings(host, userName,
                                                          preferredChannelType ? preferredChannelType : serverPreferred);
            // A control channel that closed during these steps throws here, so the catch below
            // closes it and connected is never set.
            impl.controlChannel->ThrowIfClosed();
        }
        catch (...)
        {
            // The client is not connected, so no later Disconnect would close the channel.
            impl.controlChannel->Close();
            throw;
        }
        // From here on Disconnect no longer returns early and will close both channels.
        impl.Modify([](Impl::Session& session) { session.connected = true; });
        // The caller gets the session identifier from the server's answer.
        return Types::Identifiers::SessionID(answer->sessionID);
    }

    void RemoteClient::Disconnect()
    {
        Impl& impl = *impl_;
        // Without a connected session there is nothing to close, so a second Disconnect, or one on
        // a new client, does nothing.
        if (!impl.Snapshot().connected)
            return;
        // The channels close without the lock: a closing data channel ends with its completion,
        // which reads the session.
        impl.dataChannelClient->CloseDataChannel();
        impl.controlChannel->Close();

        // Clears the user, mount points, limits, ports, operating system, version and server
        // identity; connected turns false in the same Modify call.
        impl.Modify([](Impl::Session& session) {
            Impl::ServerState& state = session.sessionState;
            state.userName.clear();
            state.lockedToRootMountPoint.reset();
            state.mountPoints.clear();
            state.dynamicBandwidthLimit.reset();
            state.limits = Types::Network::UploadDownloadLimits();

            session.downloadsRequireConfirmation = false;
            session.udpDataPort.reset();
            session.tcpDataPort.reset();
            session.operatingSystemType.reset();
            session.serverVersion = Types::SoftwareVersion();
            session.serverId = Pal::Guid();
            session.connected = false;
        });
    }

    void RemoteClient::ReconnectControlChannel()
    {
        impl_->controlChannel->Reconnect();
    }

    void RemoteClient::MarkControlChannelLost()
    {
        // Besides marking the channel lost, the data channel's transfer statistics start again
        // from nothing.
        impl_->controlChannel->MarkLost();
        impl_->dataChannelClient->ResetTransferStatistics();
    }

    void RemoteClient::CancelRequestInProgress()
    {
        // Cancels the control channel's exchange in progress; the session record is left as it is.
        impl_->controlChannel->CancelExchange();
    }

    bool RemoteClient::IsControlChannelLost() const
    {
        return impl_->controlChannel->IsLost();
    }

    bool RemoteClient::IsDisconnected() const
    {
        return impl_->controlChannel->IsClosed();
    }

    const Pal::Guid& RemoteClient::GetClientId() const
    {
        return impl_->clientId;
    }

    std::optional<Pal::Guid> RemoteClient::GetVantorelId() const
    {
        // The identity getters answer empty unless the snapshot is authenticated, and otherwise
        // ask the control channel rather than the snapshot.
        if (!impl_->Snapshot().IsAuthenticated())
            return std::nullopt;
        return impl_->controlChannel->GetVantorelId();
    }

    std::optional<Pal::Guid> RemoteClient::GetConnectionId() const
    {
        if (!impl_->Snapshot().IsAuthenticated())
            return std::nullopt;
        return impl_->controlChannel->GetConnectionId();
    }

    std::optional<Pal::Guid> RemoteClient::GetSessionId() const
    {
        if (!impl_->Snapshot().IsAuthenticated())
            return std::nullopt;
        return impl_->controlChannel->GetSessionId();
    }

    std::optional<Common::Channel::ChannelType> RemoteClient::GetChannelType() const
    {
        if (!impl_->Snapshot().IsAuthenticated())
            return std::nullopt;
        return impl_->dataChannelClient->GetChannelType();
    }

    // Unlike the getters that answer empty, the bandwidth limits and the operating system type
    // throw when the session is not authenticated.
    Types::Network::OptionalBandwidth RemoteClient::GetUploadBandwidthLimit() const
    {
        const Impl::Session session = impl_->Snapshot();
        if (!session.IsAuthenticated())
            Pal::Throw("Cannot determine the upload bandwidth limit for this user/server combination.");
        // The limit comes from the limits the server sent at connect; Disconnect resets them to a
        // default UploadDownloadLimits.
        return session.sessionState.limits.UploadMaximum();
    }

    Types::Network::OptionalBandwidth RemoteClient::GetDownloadBandwidthLimit() const
    {
        const Impl::Session session = impl_->Snapshot();
        if (!session.IsAuthenticated())
            Pal::Throw("Cannot determine the download bandwidth limit for this user/server combination.");
        return session.sessionState.limits.DownloadMaximum();
    }

    std::string RemoteClient::GetHost() const
    {
        if (!impl_->Snapshot().IsAuthenticated())
            return std::string();
        return impl_->controlChannel->GetHost();
    }

    std::string RemoteClient::GetUsername() const
    {
        if (!impl_->Snapshot().IsAuthenticated())
            return std::string();
        return impl_->controlChannel->GetUserName();
    }

    Types::Network::OperatingSystemType RemoteClient::GetRemoteOperatingSystemType() const
    {
        const Impl::Session session = impl_->Snapshot();
        if (!session.IsAuthenticated())
            Pal::Throw("Cannot determine remote operating system type.");
        return *session.operatingSystemType;
    }

    std::optional<Types::SoftwareVersion> RemoteClient::GetServerSoftwareVersion() const
    {
        const Impl::Session session = impl_->Snapshot();
        if (!session.IsAuthenticated())
            return std::nullopt;
        return session.serverVersion;
    }

    std::optional<std::int64_t> RemoteClient::GetSessionNumericValue() const
    {
        // Answers whatever the control channel holds, with no authentication check.
        return impl_->controlChannel->GetSessionNumericValue();
    }

    std::optional<std::int32_t> RemoteClient::GetTcpDataPort() const
    {
        // The data ports are read without an authentication check; Disconnect resets both, so they
        // are empty afterwards.
        return impl_->Snapshot().tcpDataPort;
    }

    std::optional<std::int32_t> RemoteClient::GetUdpDataPort() const
    {
        return impl_->Snapshot().udpDataPort;
    }

    std::optional<bool> RemoteClient::IsAdministrator() const
    {
        if (!impl_->Snapshot().IsAuthenticated())
            return std::nullopt;
        return impl_->controlChannel->IsAdministrator();
    }

    std::optional<bool> RemoteClient::IsReadOnly() const
    {
        if (!impl_->Snapshot().IsAuthenticated())
            return std::nullopt;
        return impl_->controlChannel->IsReadOnly();
    }

    std::optional<bool> RemoteClient::IsLockedToRootMountPoint() const
    {
        const Impl::Session session = impl_->Snapshot();
        if (!session.IsAuthenticated())
            return std::nullopt;
        // The answer comes from the snapshot's HasOnlyRootMountPoint, not from the stored
        // lockedToRootMountPoint flag.
        return session.HasOnlyRootMountPoint();
    }

    std::optional<bool> RemoteClient::GetServerTransferCapability() const
    {
        const Impl::Session session = impl_->Snapshot();
        if (!session.IsAuthenticated())
            return std::nullopt;
        // True only for a server the capabilities mark above 5.6 whose session is not locked to
        // root; an unknown lock state counts as not locked.
        return session.capabilities.serverAbove5_6 && !session.sessionState.lockedToRootMountPoint.value_or(false);
    }

    std::optional<bool> RemoteClient::GetServerVersionCapability() const
    {
        const Impl::Session session = impl_->Snapshot();
        if (!session.IsAuthenticated())
            return std::nullopt;
        return session.capabilities.serverAbove6_5;
    }

    std::optional<bool> RemoteClient::IsSimulated() const
    {
        if (!impl_->Snapshot().IsAuthenticated())
            return std::nullopt;
        return impl_->dataChannelClient->IsSimulated();
    }

    // This client has no local paths: any mount point and relative path give an empty string.
    std::wstring RemoteClient::GetAbsolutePath(const std::wstring&, const std::wstring&) const
    {
        return std::wstring();
    }

    void RemoteClient::RequireAdministrator() const
    {
        // An empty answer from an unauthenticated session counts as not an administrator, because
        // only true passes.
        if (IsAdministrator() != true)
            Pal::Throw("The current session does not have administrative privileges.");
    }

    void RemoteClient::AddTransfer(std::unique_ptr<Types::Job::IUploadDownload> transfer)
    {
        // Every reader of the queue relies on its jobs being there.
        Pal::CheckNotNull(transfer, "transfer");
        const std::lock_guard<std::mutex> lock(impl_->mutex);
        // From here on the queue owns the job; new jobs go to the back, so the front is the
        // earliest still queued.
        impl_->transferQueue.push_back(std::move(transfer));
    }

    void RemoteClient::RemoveTransfer(Types::Job::IUploadDownload*& transfer)
    {
        std::unique_ptr<Types::Job::IUploadDownload> removed;
        {
            const std::lock_guard<std::mutex> lock(impl_->mutex);
            auto& queue = impl_->transferQueue;
            // Jobs are matched by pointer identity, not by transfer identifier; an unknown pointer
            // returns without touching the caller's pointer.
            const auto found = std::find_if(queue.begin(), queue.end(),
                                            [transfer](const auto& queued) { return queued.get() == transfer; });
            if (found == queue.end())
                return;
            removed = std::move(*found);
            queue.erase(found);
        }
        // Only a job that was found nulls the caller's pointer, so the caller cannot go on using
        // the job that is about to be destroyed.
        transfer = nullptr;
        // The job goes without the lock: it may hold the last reference to whatever owns this client.
        removed.reset();
    }

    bool RemoteClient::TryGetFirstTransfer(Types::Job::IUploadDownload** transfer) const
    {
        Pal::CheckNotNull(transfer, "transfer");
        const std::lock_guard<std::mutex> lock(impl_->mutex);
        // An empty queue writes null and answers false; otherwise the earliest queued job is
        // written, and the queue still owns it.
        const auto& queue = impl_->transferQueue;
        *transfer = queue.empty() ? nullptr : queue.front().get();
        return *transfer != nullptr;
    }

    bool RemoteClient::TryGetTransfer(const Pal::Guid& transferId, Types::Job::IUploadDownload** ret) const
    {
        // *ret is cleared before the search, so a miss leaves null behind; a null ret throws
        // before the lock is taken.
        Pal::CheckNotNull(ret, "ret");
        *ret = nullptr;
        const std::lock_guard<std::mutex> lock(impl_->mutex);
        const auto& queue = impl_->transferQueue;
        // The search is by transfer identifier; the pointer written stays owned by the queue and
        // is valid only until that job is removed.
        const auto found = Types::Job::FindJobByID(queue, transferId);
        if (found == queue.end())
            return false;
        *ret = found->get();
        return true;
    }

    std::size_t RemoteClient::GetTransferCount() const
    {
        const std::lock_guard<std::mutex> lock(impl_->mutex);
        // The count is read under the lock, but it can change as soon as the lock is released.
        return impl_->transferQueue.size();
    }
}
