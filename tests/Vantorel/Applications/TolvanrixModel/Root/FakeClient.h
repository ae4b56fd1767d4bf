/*
 * Declares a test double for the engine's client interface and the factory that hands it out.
 * Public fields let a test script answers, through functions and flags, and read back what the
 * model asked, through recorded calls and counters, with `lock` guarding both. The client owns its
 * identities and its transfer queue. The factory's `prepare` hook configures each client before
 * the model receives it, and its Created and Released lists show which clients were made and which
 * were given back.
 */
#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Engine/IClient.h"
#include "Vantorel/Engine/IClientFactory.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport
{
    // A remote client without a network: it answers what the test set and records what it was asked.
    // Its transfer queue is real. A queued job holds the client, so a test empties the queues it made
    // (FakeClientFactory::ClearQueues) before it ends.
    class FakeClient : public Vantorel::Engine::IClient
    {
    public:
        using ChannelType = Vantorel::Core::Common::Channel::ChannelType;
        using IUploadDownload = Vantorel::Core::Types::Job::IUploadDownload;
        using OverallStatus = Vantorel::Core::Common::Channel::OverallStatus;
        using TransferAndSessionIDs = Vantorel::Core::Types::Job::TransferAndSessionIDs;

        // Each client gets a new random id unless a test passes one, so two clients from the
        // factory differ.
        explicit FakeClient(const Pal::Guid& clientId = Pal::Guid::NewGuid());

        // What the test sets; read and written on the model's worker and the test thread alike.
        std::mutex lock;
        // Starts with the single Data mount point set by the constructor; GetMountPoints returns a
        // copy of it.
        std::vector<Vantorel::Core::Types::IO::MountPointData> mountPoints;
        std::function<void()> connectBehaviour;              // throws to refuse the login
        std::function<std::optional<OverallStatus>()> status; // the overall status; may throw
        std::function<TransferAndSessionIDs()> startTransfer; // the answer to Upload and Download
        std::function<void()> cancelBehaviour;                // throws to fail CancelTransfer
        // Set by the factory from CreateRemoteClient's argument; IsSimulated returns it without
        // taking `lock`.
        std::optional<bool> isSimulated = false;
        // Made as the client of this machine's server, which checks the machine-wide certificate.
        bool ofLocalServer = false;
        // Returned by IsAdministrator, IsReadOnly and GetServerTransferCapability as they stand; a
        // nullopt is passed through unchanged.
        std::optional<bool> isAdministrator = false;
        std::optional<bool> isReadOnly = false;
        std::optional<bool> transferCapability = false;
        // Returned as a copy by GetOverallStatusOfAllSessions.
        std::vector<OverallStatus> allSessions;
        // Atomic, so a test can flip it without `lock`. Once it is true, MatchesSessionId fails
        // for every id and IsControlChannelLost reports true.
        std::atomic<bool> controlChannelLost{false};
        // Counts CancelRequestInProgress calls; it is atomic because that call takes no lock.
        std::atomic<int> cancelledRequests{0};

        // What it was asked.
        struct ConnectCall
        {
            std::string host;
            std::string userName;
            std::string password;
            std::optional<ChannelType> preferredChannelType;
            Vantorel::Core::Types::Network::ClientType clientType;
        };
        // Gets one entry per Connect call, appended before connectBehaviour runs, so refused
        // logins are included.
        std::vector<ConnectCall> connects;
        // Holds every id passed to CancelTransfer, in call order, including ids whose cancel
        // threw.
        std::vector<Pal::Guid> cancelled;
        // These counters are incremented only under `lock`, so reading them while the model runs
        // needs `lock` too.
        int uploads = 0;
        int downloads = 0;
        // Also counts calls made through GetOverallStatusAsync, since that runs GetOverallStatus.
        int statusRequests = 0;
        int allSessionsRequests = 0;

        // Destroys the queued jobs.
        void ClearQueue();
        // Returns non-owning pointers that stay valid until the job is removed or ClearQueue runs.
        std::vector<IUploadDownload*> QueuedJobs();

        // IClient
        const Pal::Guid& GetClientId() const override { return clientId_; }
        // The returned future is complete; a refusal thrown by connectBehaviour is stored in it.
        std::future<Vantorel::Core::Types::Identifiers::SessionID> ConnectAsync(
            const std::string& host, const std::string& userName, const std::string& password,
            const std::optional<ChannelType>& preferredChannelType,
            Vantorel::Core::Types::Network::ClientType clientType) override;
        Vantorel::Core::Types::Identifiers::SessionID Connect(const std::string& host, const std::string& userName,
                                                             const std::string& password,
                                                             const std::optional<ChannelType>& preferredChannelType,
                                                             Vantorel::Core::Types::Network::ClientType clientType) override;
        // Not supported: throws at once rather than returning a future.
        std::future<Vantorel::Core::Types::Identifiers::SessionID> ConnectWithConnectionIdAsync(
            const std::string&, const std::string&, const Pal::Guid&, const std::optional<ChannelType>&,
            Vantorel::Core::Types::Network::ClientType) override;
        Vantorel::Core::Types::Identifiers::SessionID ConnectWithConnectionId(
            const std::string&, const std::string&, const Pal::Guid&, const std::optional<ChannelType>&,
            Vantorel::Core::Types::Network::ClientType) override;
        std::future<void> DisconnectAsync() override;
        // Only the authenticated state changes; host and user name stay as the last Connect set
        // them.
        void Disconnect() override;
        bool IsDisconnected() const override;

        // IClientConnection
        std::optional<Pal::Guid> GetVantorelId() const override;
        std::optional<Pal::Guid> GetConnectionId() const override;
        std::optional<Pal::Guid> GetSessionId() const override;
        std::optional<ChannelType> GetChannelType() const override;
        // No bandwidth limits are ever reported, and GetSessionNumericValue is always nullopt.
        Vantorel::Core::Types::Network::OptionalBandwidth GetUploadBandwidthLimit() const override { return std::nullopt; }
        Vantorel::Core::Types::Network::OptionalBandwidth GetDownloadBandwidthLimit() const override { return std::nullopt; }
        std::string GetHost() const override;
        Vantorel::Core::Types::Network::OperatingSystemType GetRemoteOperatingSystemType() const override;
        std::optional<Vantorel::Core::Types::SoftwareVersion> GetServerSoftwareVersion() const override;
        std::string GetUsername() const override;
        std::future<std::optional<OverallStatus>> GetOverallStatusAsync() override;
        std::optional<OverallStatus> GetOverallStatus() override;
        std::optional<std::int64_t> GetSessionNumericValue() const override { return std::nullopt; }
        bool IsControlChannelLost() const override { return controlChannelLost; }
        void CancelRequestInProgress() override { ++cancelledRequests; }

        // IClientFileSystem
        std::wstring GetAbsolutePath(const std::wstring&, const std::wstring&) const override { return std::wstring(); }
        std::optional<bool> IsSimulated() const override;
        std::future<std::vector<Vantorel::Core::Types::IO::MountPointData>> GetMountPointsAsync() override;
        std::vector<Vantorel::Core::Types::IO::MountPointData> GetMountPoints() override;
        std::future<std::vector<Vantorel::Core::Types::IO::MountPointData>> GetActualMountPointsAsync() override;
        std::vector<Vantorel::Core::Types::IO::MountPointData> GetActualMountPoints() override;
        std::future<std::vector<Vantorel::Core::Types::IO::RelativeFileInformation>> ListFileOrDirectoryAsync(
            const std::wstring&, const std::wstring&, std::int32_t) override;
        std::vector<Vantorel::Core::Types::IO::RelativeFileInformation> ListFileOrDirectory(
            const std::wstring&, const std::wstring&, std::int32_t) override;
        std::future<std::vector<Vantorel::Core::Types::IO::RelativeFileInformation>> ListActualFileOrDirectoryAsync(
            const std::wstring&, const std::wstring&, std::int32_t) override;
        std::vector<Vantorel::Core::Types::IO::RelativeFileInformation> ListActualFileOrDirectory(
            const std::wstring&, const std::wstring&, std::int32_t) override;
        std::future<bool> CreateDirectoryAsync(const std::wstring&, const std::wstring&) override;
        bool CreateDirectory(const std::wstring&, const std::wstring&) override;
        std::future<bool> RemoveFilesOrDirectoriesAsync(const std::wstring&, const std::vector<std::wstring>&) override;
        bool RemoveFilesOrDirectories(const std::wstring&, const std::vector<std::wstring>&) override;
        std::future<void> RenameFileOrDirectoryAsync(const std::wstring&, const std::wstring&, const std::wstring&) override;
        void RenameFileOrDirectory(const std::wstring&, const std::wstring&, const std::wstring&) override;
        std::future<Pal::IO::BytesTotalAndFree> GetCapacityAsync(const std::wstring&) override;
        Pal::IO::BytesTotalAndFree GetCapacity(const std::wstring&) override;
        std::future<Pal::IO::BytesTotalAndFree> GetActualCapacityAsync(const std::wstring&) override;
        Pal::IO::BytesTotalAndFree GetActualCapacity(const std::wstring&) override;
        std::future<std::vector<Vantorel::Core::Types::IO::AbsoluteFileInformation>> ResolveFileDifferenceAsync(
            const std::wstring&, const std::vector<std::wstring>&, const std::wstring&, const std::wstring&) override;
        std::vector<Vantorel::Core::Types::IO::AbsoluteFileInformation> ResolveFileDifference(
            const std::wstring&, const std::vector<std::wstring>&, const std::wstring&, const std::wstring&) override;

        // IRemoteAdministration
        std::optional<bool> IsAdministrator() override;
        std::optional<bool> IsReadOnly() override;
        std::optional<bool> IsLockedToRootMountPoint() override;
        std::optional<bool> GetServerTransferCapability() override;
        std::optional<bool> GetServerVersionCapability() override;
        std::vector<OverallStatus> GetOverallStatusOfAllSessions() override;
        void SetMountPointInformation(const std::vector<Vantorel::Core::Types::IO::MountPointInformation>&) override;
        std::vector<Vantorel::Core::Types::IO::MountPointInformation> GetMountPointInformation() override;
        Vantorel::Core::Types::Network::OwnedAdvancedInformation GetAdvancedInformation() override;
        void SetAdvancedInformation(const std::optional<ChannelType>&) override;
        void SetUserAccountData(const std::vector<Vantorel::Core::Common::User::UserAccountData>&, bool) override;
        std::vector<Vantorel::Core::Common::User::UserAccountData> GetUserAccountData() override;
        std::vector<Vantorel::Core::Types::Logging::UserReportLogInformation> GetUserReportLogInformation(
            const Pal::LocalDateTime&, const Pal::LocalDateTime&) override;
        std::string GetServerLogInformation() override;

        // ITransferQueue
        void AddTransfer(std::unique_ptr<IUploadDownload>& transfer) override;
        // Sets the caller's pointer to nullptr only when the job was found and removed.
        void RemoveTransfer(IUploadDownload*& transfer) override;
        bool TryGetFirstTransfer(IUploadDownload** transfer) override;
        bool TryGetTransfer(const Pal::Guid& transferId, IUploadDownload** ret) override;
        std::uint32_t GetTransferCount() override;

        // ITransfer
        TransferAndSessionIDs Upload(const std::string&, const std::wstring&, const std::wstring&,
                                     const std::vector<std::wstring>&, const std::wstring&, const std::wstring&,
                                     const Vantorel::Core::Types::Network::OptionalBandwidth&, bool) override;
        // Counts into `downloads`; otherwise it answers exactly as Upload, and both ignore their
        // arguments.
        TransferAndSessionIDs Download(const std::string&, const std::wstring&, const std::wstring&, const std::wstring&,
                                       const std::vector<std::wstring>&, const std::wstring&,
                                       const Vantorel::Core::Types::Network::OptionalBandwidth&, bool) override;
        // Returns true unless cancelBehaviour throws.
        bool CancelTransfer(const Pal::Guid& transferId) override;
        // Matches only this client's sessionId, while authenticated and with the control channel
        // intact.
        bool MatchesSessionId(const Pal::Guid& sessionId) override;
        // Bandwidth and segment-size settings are accepted and discarded; the matching getters
        // always answer nullopt.
        void SetDynamicBandwidth(const Vantorel::Core::Types::Network::OptionalBandwidth&) override {}
        Vantorel::Core::Types::Network::OptionalBandwidth GetDynamicBandwidth() override { return std::nullopt; }
        std::optional<std::int32_t> GetMaximumUdpSegmentSize() override { return std::nullopt; }
        void SetMaximumUdpSegmentSize(std::int32_t) override {}

        // The identities a successful Connect gives.
        const Pal::Guid vantorelId = Pal::Guid::NewGuid();
        // connectionId and sessionId, like vantorelId, are fixed for the client's life, so every
        // successful Connect yields the same ids and tests can compare them with what the model
        // stores.
        const Pal::Guid connectionId = Pal::Guid::NewGuid();
        const Pal::Guid sessionId = Pal::Guid::NewGuid();

    private:
        const Pal::Guid clientId_;
        // Atomic because the getters read it without `lock`. It is set only by a successful
        // Connect and cleared by Disconnect.
        std::atomic<bool> authenticated_{false};
        // Keeps the value from the last successful Connect; it is not cleared on Disconnect.
        std::string host_;
        std::string userName_;
        // Owns the queued jobs in insertion order; guarded by `lock`.
        std::vector<std::unique_ptr<IUploadDownload>> queue_;
    };

    // Makes FakeClients in place of the engine's remote clients and keeps them for the test.
    class FakeClientFactory : public Vantorel::Engine::IClientFactory
    {
    public:
        // Called with each new client before the model sees it.
        std::function<void(FakeClient&)> prepare;

        // Not supported: throws.
        std::shared_ptr<Vantorel::Engine::IClient> CreateLocalClient() override;
        // Only isSimulated is used. Each client is passed to `prepare` and then kept in the
        // created list.
        std::shared_ptr<Vantorel::Engine::IClient> CreateRemoteClient(
            bool isSimulated, Vantorel::Core::Common::Channel::ChannelType defaultChannelType,
            const std::optional<std::int32_t>& socketBufferSize, const std::optional<std::int32_t>& maximumUdpSegmentSize,
            const std::optional<std::int64_t>& sessionNumericValue) override;
        std::shared_ptr<Vantorel::Engine::IClient> CreateLocalServerClient() override;
        // Returns false for a client this factory did not make. A released client is disconnected
        // but still appears in Created.
        bool ReleaseClient(std::shared_ptr<Vantorel::Engine::IClient> client) override;

        // These return copies of the lists taken under lock_.
        std::vector<std::shared_ptr<FakeClient>> Created();
        std::vector<std::shared_ptr<FakeClient>> Released();
        // Destroys the queued jobs of every client made, whether released or not.
        void ClearQueues();

    private:
        // Guards created_ and released_ only; each client's own fields are guarded by that
        // client's `lock`.
        std::mutex lock_;
        std::vector<std::shared_ptr<FakeClient>> created_;
        // May hold a client more than once if it was released more than once.
        std::vector<std::shared_ptr<FakeClient>> released_;
    };
}
