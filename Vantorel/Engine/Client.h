/*
 * Adapts one concrete client, local or remote, to the engine's IClient interface by holding it by
 * value and forwarding each call to it. The wrapped type is fixed at compile time, and IsRemote
 * switches in the remote-only steps: the certificate requirement, request cancellation, and the
 * RunTransferStart and RunRemoteOperation wrappers. Each asynchronous method copies its arguments
 * into a lambda that also holds a shared pointer to this client, posts it through PostOperation or
 * PostClientOperation and returns the future; its synchronous twin waits on that future. Locked
 * methods hold mutex_ for the whole forwarded call, so two of them on one client never interleave.
 */
#pragma once

#include "Pal/RuntimeException.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Client/LocalClient.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Engine/ClientStrand.h"
#include "Vantorel/Engine/IClient.h"
#include "Vantorel/Engine/RemoteOperation.h"

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace Vantorel::Engine
{
    // The engine's client over the local client or a remote client.
    // - Connecting, disconnecting, the overall status and the file-system operations are posted to
    //   the engine's workers through the client's own strand, one at a time per client; a remote
    //   client's status and file-system tasks re-establish a lost control channel first and report a
    //   control channel that fails under them as offline (RunRemoteOperation).
    // - Administration, the transfer queue and the transfer operations run on the caller's thread
    //   under the client's mutex.
    // - The getters run on the caller's thread without a lock.
    // The two sides meet (a status poll on the strand while a finished job leaves the queue under the
    // mutex), so the wrapped client guards its own state: the mutex only keeps the locked operations
    // of one client in order.
    // Always owned through std::shared_ptr: every posted task keeps its client alive. A client must
    // not be used once its engine is being destroyed; posting then throws "Service stopped".
    template <typename Wrapped>
    class Client : public std::enable_shared_from_this<Client<Wrapped>>, public IClient
    {
    public:
        // Every if constexpr below tests this, so the local instantiation compiles none of the
        // remote-only calls in the discarded branches.
        static constexpr bool IsRemote = std::is_same_v<Wrapped, Core::Client::RemoteClient>;

        // The arguments after the service are the wrapped client's.
        template <typename... Arguments>
        explicit Client(const std::shared_ptr<Pal::TaskService>& service, Arguments&&... arguments)
            : client_(std::forward<Arguments>(arguments)...), strand_(service)
        {
        }

        // Not copyable: posted tasks hold shared pointers to this one object, and the strand and
        // mutex belong to it alone.
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;

        // A remote client's maker, before handing it out: every connection accepts only the server
        // whose certificate the file holds. The local client has no server to check.
        void RequireServerCertificateOf(const std::wstring& certificateFile)
        {
            // The explicit instantiation in the source file compiles every member, so the local
            // branch must compile too; it throws at run time instead.
            if constexpr (IsRemote)
                client_.RequireServerCertificateOf(certificateFile);
            else
                Pal::Throw("The local client has no server certificate to check.");
        }

        // IClientConnection

        std::optional<Pal::Guid> GetVantorelId() const override { return client_.GetVantorelId(); }
        // These forwarders capture nothing: each call ends before it returns, so the caller's own
        // reference keeps the client alive.
        std::optional<Pal::Guid> GetConnectionId() const override { return client_.GetConnectionId(); }
        std::optional<Pal::Guid> GetSessionId() const override { return client_.GetSessionId(); }
        std::optional<Core::Common::Channel::ChannelType> GetChannelType() const override
        {
            return client_.GetChannelType();
        }
        Core::Types::Network::OptionalBandwidth GetUploadBandwidthLimit() const override
        {
            return client_.GetUploadBandwidthLimit();
        }
        Core::Types::Network::OptionalBandwidth GetDownloadBandwidthLimit() const override
        {
            return client_.GetDownloadBandwidthLimit();
        }
        std::string GetHost() const override { return client_.GetHost(); }
        Core::Types::Network::OperatingSystemType GetRemoteOperatingSystemType() const override
        {
            return client_.GetRemoteOperatingSystemType();
        }
        std::optional<Core::Types::SoftwareVersion> GetServerSoftwareVersion() const override
        {
            return client_.GetServerSoftwareVersion();
        }
        std::string GetUsername() const override { return client_.GetUsername(); }

        // Capturing Self() keeps the client alive even if the caller drops its last reference
        // before the strand runs the task.
        std::future<std::optional<Core::Common::Channel::OverallStatus>> GetOverallStatusAsync() override
        {
            return PostClientOperation([self = Self()]() { return self->client_.GetOverallStatus(); },
                                       OfflineMessages::GetOverallStatus);
        }
        std::optional<Core::Common::Channel::OverallStatus> GetOverallStatus() override
        {
            // Blocks the calling thread until the strand has run the task; each synchronous twin
            // below works the same way.
            return GetOverallStatusAsync().get();
        }

        std::optional<std::int64_t> GetSessionNumericValue() const override { return client_.GetSessionNumericValue(); }
        bool IsControlChannelLost() const override { return client_.IsControlChannelLost(); }
        void CancelRequestInProgress() override
        {
            // Called directly rather than posted, so it does not wait behind the strand's queued
            // tasks; in the local instantiation the body is empty.
            if constexpr (IsRemote)
                client_.CancelRequestInProgress();
        }

        // IClient

        const Pal::Guid& GetClientId() const override { return client_.GetClientId(); }

        // Host, user name, password and the other arguments are copied into the task, because the
        // caller's references may be gone by the time the strand runs it.
        std::future<Core::Types::Identifiers::SessionID> ConnectAsync(
            const std::string& host, const std::string& userName, const std::string& password,
            const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType,
            Core::Types::Network::ClientType clientType) override
        {
            // Plain PostOperation: connecting gets no RunRemoteOperation wrapper, so a failed
            // connect is not turned into an offline report.
            return PostOperation([self = Self(), host, userName, password, preferredChannelType, clientType]() {
                return self->client_.Connect(host, userName, password, preferredChannelType, clientType);
            });
        }
        Core::Types::Identifiers::SessionID Connect(
            const std::string& host, const std::string& userName, const std::string& password,
            const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType,
            Core::Types::Network::ClientType clientType) override
        {
            return ConnectAsync(host, userName, password, preferredChannelType, clientType).get();
        }

        std::future<Core::Types::Identifiers::SessionID> ConnectWithConnectionIdAsync(
            const std::string& host, const std::string& userName, const Pal::Guid& connectionId,
            const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType,
            Core::Types::Network::ClientType clientType) override
        {
            // The connection identifier is copied like the other arguments; the password is not
            // needed on this path.
            return PostOperation([self = Self(), host, userName, connectionId, preferredChannelType, clientType]() {
                return self->client_.ConnectWithConnectionId(host, userName, connectionId, preferredChannelType,
                                                              clientType);
            });
        }
        Core::Types::Identifiers::SessionID ConnectWithConnectionId(
            const std::string& host, const std::string& userName, const Pal::Guid& connectionId,
            const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType,
            Core::Types::Network::ClientType clientType) override
        {
            return ConnectWithConnectionIdAsync(host, userName, connectionId, preferredChannelType, clientType).get();
        }

        std::future<void> DisconnectAsync() override
        {
            // Queued like Connect, so it does not run alongside this client's other strand tasks.
            return PostOperation([self = Self()]() { self->client_.Disconnect(); });
        }
        void Disconnect() override { DisconnectAsync().get(); }

        // Read without lock or strand, so the answer can change as soon as a queued Connect or
        // Disconnect runs.
        bool IsDisconnected() const override { return client_.IsDisconnected(); }

        // IClientFileSystem

        std::wstring GetAbsolutePath(const std::wstring& mountPoint, const std::wstring& relativePath) const override
        {
            // Runs on the caller's thread like the getters, with no strand and no lock.
            return client_.GetAbsolutePath(mountPoint, relativePath);
        }
        std::optional<bool> IsSimulated() const override { return client_.IsSimulated(); }

        std::future<std::vector<Core::Types::IO::MountPointData>> GetMountPointsAsync() override
        {
            // The offline message is passed for every operation, but only the remote instantiation
            // uses it.
            return PostClientOperation([self = Self()]() { return self->client_.GetMountPoints(); },
                                       OfflineMessages::GetMountPoints);
        }
        std::vector<Core::Types::IO::MountPointData> GetMountPoints() override { return GetMountPointsAsync().get(); }

        std::future<std::vector<Core::Types::IO::MountPointData>> GetActualMountPointsAsync() override
        {
            return PostClientOperation([self = Self()]() { return self->client_.GetActualMountPoints(); },
                                       OfflineMessages::GetActualMountPoints);
        }
        std::vector<Core::Types::IO::MountPointData> GetActualMountPoints() override
        {
            return GetActualMountPointsAsync().get();
        }

        std::future<std::vector<Core::Types::IO::RelativeFileInformation>> ListFileOrDirectoryAsync(
            const std::wstring& mountPoint, const std::wstring& relativePath, std::int32_t fileFolderTypes) override
        {
            // The mount point, path and type flags are copied into the task by value.
            return PostClientOperation(
                [self = Self(), mountPoint, relativePath, fileFolderTypes]() {
                    return self->client_.ListFileOrDirectory(mountPoint, relativePath, fileFolderTypes);
                },
                OfflineMessages::ListFileOrDirectory);
        }
        std::vector<Core::Types::IO::RelativeFileInformation> ListFileOrDirectory(
            const std::wstring& mountPoint, const std::wstring& relativePath, std::int32_t fileFolderTypes) override
        {
            return ListFileOrDirectoryAsync(mountPoint, relativePath, fileFolderTypes).get();
        }

        std::future<std::vector<Core::Types::IO::RelativeFileInformation>> ListActualFileOrDirectoryAsync(
            const std::wstring& root, const std::wstring& relativePath, std::int32_t fileFolderTypes) override
        {
            return PostClientOperation(
                [self = Self(), root, relativePath, fileFolderTypes]() {
                    return self->client_.ListActualFileOrDirectory(root, relativePath, fileFolderTypes);
                },
                OfflineMessages::ListActualFileOrDirectory);
        }
        std::vector<Core::Types::IO::RelativeFileInformation> ListActualFileOrDirectory(
            const std::wstring& root, const std::wstring& relativePath, std::int32_t fileFolderTypes) override
        {
            return ListActualFileOrDirectoryAsync(root, relativePath, fileFolderTypes).get();
        }

        std::future<bool> CreateDirectoryAsync(const std::wstring& mountPoint, const std::wstring& relativePath) override
        {
            return PostClientOperation(
                [self = Self(), mountPoint, relativePath]() {
                    return self->client_.CreateDirectory(mountPoint, relativePath);
                },
                OfflineMessages::CreateDirectory);
        }
        bool CreateDirectory(const std::wstring& mountPoint, const std::wstring& relativePath) override
        {
            return CreateDirectoryAsync(mountPoint, relativePath).get();
        }

        std::future<bool> RemoveFilesOrDirectoriesAsync(const std::wstring& mountPoint,
                                                        const std::vector<std::wstring>& relativePaths) override
        {
            // The whole path vector is copied into the task, once per call.
            return PostClientOperation(
                [self = Self(), mountPoint, relativePaths]() {
                    return self->client_.RemoveFilesOrDirectories(mountPoint, relativePaths);
                },
                OfflineMessages::RemoveFilesOrDirectories);
        }
        bool RemoveFilesOrDirectories(const std::wstring& mountPoint,
                                      const std::vector<std::wstring>& relativePaths) override
        {
            return RemoveFilesOrDirectoriesAsync(mountPoint, relativePaths).get();
        }

        std::future<void> RenameFileOrDirectoryAsync(const std::wstring& mountPoint, const std::wstring& fromRelativePath,
                                                     const std::wstring& toRelativePath) override
        {
            // The task returns nothing, so the future is std::future<void> and the synchronous
            // twin only waits for it to finish.
            return PostClientOperation(
                [self = Self(), mountPoint, fromRelativePath, toRelativePath]() {
                    self->client_.RenameFileOrDirectory(mountPoint, fromRelativePath, toRelativePath);
                },
                OfflineMessages::RenameFileOrDirectory);
        }
        void RenameFileOrDirectory(const std::wstring& mountPoint, const std::wstring& fromRelativePath,
                                   const std::wstring& toRelativePath) override
        {
            RenameFileOrDirectoryAsync(mountPoint, fromRelativePath, toRelativePath).get();
        }

        std::future<Pal::IO::BytesTotalAndFree> GetCapacityAsync(const std::wstring& mountPoint) override
        {
            // Always passes false as the second argument; callers of this interface cannot choose
            // it.
            return PostClientOperation(
                [self = Self(), mountPoint]() { return self->client_.GetCapacity(mountPoint, false); },
                OfflineMessages::GetCapacity);
        }
        Pal::IO::BytesTotalAndFree GetCapacity(const std::wstring& mountPoint) override
        {
            return GetCapacityAsync(mountPoint).get();
        }

        std::future<Pal::IO::BytesTotalAndFree> GetActualCapacityAsync(const std::wstring& physicalPath) override
        {
            // Takes a physical path rather than a mount point, unlike GetCapacity.
            return PostClientOperation(
                [self = Self(), physicalPath]() { return self->client_.GetActualCapacity(physicalPath); },
                OfflineMessages::GetActualCapacity);
        }
        Pal::IO::BytesTotalAndFree GetActualCapacity(const std::wstring& physicalPath) override
        {
            return GetActualCapacityAsync(physicalPath).get();
        }

        std::future<std::vector<Core::Types::IO::AbsoluteFileInformation>> ResolveFileDifferenceAsync(
            const std::wstring& localFolder, const std::vector<std::wstring>& itemNames,
            const std::wstring& serverMountPoint, const std::wstring& serverFolder) override
        {
            // All four arguments, including the item list, are copied into the task.
            return PostClientOperation(
                [self = Self(), localFolder, itemNames, serverMountPoint, serverFolder]() {
                    return self->client_.ResolveFileDifference(localFolder, itemNames, serverMountPoint, serverFolder);
                },
                OfflineMessages::ResolveFileDifference);
        }
        std::vector<Core::Types::IO::AbsoluteFileInformation> ResolveFileDifference(
            const std::wstring& localFolder, const std::vector<std::wstring>& itemNames,
            const std::wstring& serverMountPoint, const std::wstring& serverFolder) override
        {
            return ResolveFileDifferenceAsync(localFolder, itemNames, serverMountPoint, serverFolder).get();
        }

        // IRemoteAdministration

        std::optional<bool> IsAdministrator() override
        {
            // Each administration call holds mutex_ only for its one forwarded call, so between
            // two calls another thread's locked operation may run.
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.IsAdministrator();
        }
        std::optional<bool> IsReadOnly() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.IsReadOnly();
        }
        std::optional<bool> IsLockedToRootMountPoint() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.IsLockedToRootMountPoint();
        }
        std::optional<bool> GetServerTransferCapability() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.GetServerTransferCapability();
        }
        std::optional<bool> GetServerVersionCapability() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.GetServerVersionCapability();
        }
        std::vector<Core::Common::Channel::OverallStatus> GetOverallStatusOfAllSessions() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.GetOverallStatusOfAllSessions();
        }
        void SetMountPointInformation(const std::vector<Core::Types::IO::MountPointInformation>& mountPoints) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Set and Get are separate locked calls, so a read right after this write may already
            // see a later write from another thread.
            client_.SetMountPointInformation(mountPoints);
        }
        std::vector<Core::Types::IO::MountPointInformation> GetMountPointInformation() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.GetMountPointInformation();
        }
        Core::Types::Network::OwnedAdvancedInformation GetAdvancedInformation() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.GetAdvancedInformation();
        }
        void SetAdvancedInformation(const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            client_.SetAdvancedInformation(preferredChannelType);
        }
        void SetUserAccountData(const std::vector<Core::Common::User::UserAccountData>& accounts,
                                bool replaceAll) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // replaceAll is passed through unchanged; its meaning lies with the wrapped client.
            client_.SetUserAccountData(accounts, replaceAll);
        }
        std::vector<Core::Common::User::UserAccountData> GetUserAccountData() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.GetUserAccountData();
        }
        std::vector<Core::Types::Logging::UserReportLogInformation> GetUserReportLogInformation(
            const Pal::LocalDateTime& start, const Pal::LocalDateTime& end) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.GetUserReportLogInformation(start, end);
        }
        std::string GetServerLogInformation() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.GetServerLogInformation();
        }

        // ITransferQueue

        void AddTransfer(std::unique_ptr<Core::Types::Job::IUploadDownload>& transfer) override
        {
            // The parameter is a reference to the caller's pointer, so afterwards the caller's
            // pointer shows whether the job was moved out of it.
            const std::lock_guard<std::mutex> lock(mutex_);
            // The local client leaves the job with the caller.
            client_.AddTransfer(std::move(transfer));
        }
        void RemoveTransfer(Core::Types::Job::IUploadDownload*& transfer) override
        {
            // The job holds a reference to this client, which may be the last one: keep the client
            // alive until the lock is released.
            const std::shared_ptr<Client> self = Self();
            // Declared after self, so the lock is released first and the client can be destroyed
            // only once the mutex is free.
            const std::lock_guard<std::mutex> lock(mutex_);
            // The pointer is passed by reference, so the wrapped client can change the caller's
            // pointer.
            client_.RemoveTransfer(transfer);
        }
        bool TryGetFirstTransfer(Core::Types::Job::IUploadDownload** transfer) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The out pointer is written by the wrapped client; the result tells whether a job was
            // found.
            return client_.TryGetFirstTransfer(transfer);
        }
        bool TryGetTransfer(const Pal::Guid& transferId, Core::Types::Job::IUploadDownload** ret) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.TryGetTransfer(transferId, ret);
        }
        std::uint32_t GetTransferCount() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // static_cast narrows the wrapped client's count to 32 bits, keeping it modulo 2^32.
            return static_cast<std::uint32_t>(client_.GetTransferCount());
        }

        // ITransfer

        Core::Types::Job::TransferAndSessionIDs Upload(const std::string& name, const std::wstring& sourceLabel,
                                                       const std::wstring& destinationLabel,
                                                       const std::vector<std::wstring>& items,
                                                       const std::wstring& destinationMountPoint,
                                                       const std::wstring& target,
                                                       const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                       bool isRecursive) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The lambda captures everything by reference, which holds because StartTransfer runs
            // it before this frame ends.
            auto start = [&]() {
                return client_.Upload(name, sourceLabel, destinationLabel, items, destinationMountPoint, target,
                                      proposedBandwidthLimit, isRecursive);
            };
            // StartTransfer runs with mutex_ held, so for a remote client RunTransferStart also
            // runs under the lock.
            return StartTransfer(start);
        }
        Core::Types::Job::TransferAndSessionIDs UploadBeneath(
            const std::string& name, const std::wstring& sourceLabel, const std::wstring& destinationLabel,
            const std::wstring& sourceFolder, const std::vector<std::wstring>& relativeItems,
            const std::wstring& destinationMountPoint, const std::wstring& target,
            const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit, bool isRecursive) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Same pattern as Upload, with a source folder and items relative to it.
            auto start = [&]() {
                return client_.UploadBeneath(name, sourceLabel, destinationLabel, sourceFolder, relativeItems,
                                             destinationMountPoint, target, proposedBandwidthLimit, isRecursive);
            };
            // Runs under the lock taken above, like Upload.
            return StartTransfer(start);
        }
        Core::Types::Job::TransferAndSessionIDs Download(const std::string& name, const std::wstring& sourceLabel,
                                                         const std::wstring& destinationLabel,
                                                         const std::wstring& sourceMountPoint,
                                                         const std::vector<std::wstring>& items,
                                                         const std::wstring& target,
                                                         const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                         bool isRecursive) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            auto start = [&]() {
                // Same pattern as Upload, with the source on the server's mount point and the
                // target on this side.
                return client_.Download(name, sourceLabel, destinationLabel, sourceMountPoint, items, target,
                                        proposedBandwidthLimit, isRecursive);
            };
            // Runs under the lock taken above, so a concurrent CancelTransfer waits until the
            // start returns.
            return StartTransfer(start);
        }
        bool CancelTransfer(const Pal::Guid& transferId) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Takes mutex_, so it waits behind a transfer start in progress on another thread.
            return client_.CancelTransfer(transferId);
        }
        bool MatchesSessionId(const Pal::Guid& sessionId) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Locked like the transfer operations, so it sees the wrapped client between two of
            // them, not in the middle of one.
            return client_.MatchesSessionId(sessionId);
        }
        void SetDynamicBandwidth(const Core::Types::Network::OptionalBandwidth& bandwidth) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Set and Get take the same mutex, so a read never runs during a set on another
            // thread.
            client_.SetDynamicBandwidth(bandwidth);
        }
        Core::Types::Network::OptionalBandwidth GetDynamicBandwidth() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return client_.GetDynamicBandwidth();
        }
        std::optional<std::int32_t> GetMaximumUdpSegmentSize() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The segment size is optional; an empty result comes from the wrapped client.
            return client_.GetMaximumUdpSegmentSize();
        }
        void SetMaximumUdpSegmentSize(std::int32_t size) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The size is passed on without a range check here.
            client_.SetMaximumUdpSegmentSize(size);
        }

    private:
        // shared_from_this throws std::bad_weak_ptr when no std::shared_ptr owns this object, so
        // every posting method needs a client created through one.
        std::shared_ptr<Client> Self() { return this->shared_from_this(); }

        // Queues the task on this client's strand; "Service stopped" when the engine's service has
        // stopped, before anything is queued.
        template <typename Task>
        auto PostOperation(Task task)
        {
            // Returns the future that ClientStrand::Post yields for the task's result type.
            return strand_.Post(std::move(task));
        }

        // The start of a transfer: for a remote client wrapped in RunTransferStart.
        template <typename Start>
        auto StartTransfer(Start& start)
        {
            // Start is taken by lvalue reference, so the caller's lambda and its captured
            // references are not copied.
            if constexpr (IsRemote)
                return RunTransferStart(client_, start);
            else
                return start();
        }

        // A status or file-system operation: for a remote client wrapped in RunRemoteOperation.
        template <typename Operation>
        auto PostClientOperation(Operation operation, const char* offlineMessage)
        {
            if constexpr (IsRemote)
            {
                // The operation moves into an outer task that captures Self() again; mutable keeps
                // the captured operation non-const when it is passed on.
                return PostOperation([self = Self(), operation = std::move(operation), offlineMessage]() mutable {
                    return RunRemoteOperation(self->client_, operation, offlineMessage);
                });
            }
            else
            {
                // Discards the message explicitly; only the remote branch uses it.
                static_cast<void>(offlineMessage);
                return PostOperation(std::move(operation));
            }
        }

        // Declared first, so it is constructed before strand_ and destroyed after it.
        Wrapped client_;
        // Built from the engine's task service; every posted operation of this client goes through
        // it.
        ClientStrand strand_;
        // Not mutable, so no const member can lock it; every const getter therefore runs without
        // it.
        std::mutex mutex_;
    };

    using LocalEngineClient = Client<Core::Client::LocalClient>;
    using RemoteEngineClient = Client<Core::Client::RemoteClient>;

    // Prevents implicit instantiation in each file that includes this header; the source file
    // provides the single copy of each.
    extern template class Client<Core::Client::LocalClient>;
    extern template class Client<Core::Client::RemoteClient>;
}
