/*
 * Implements the fake client and its factory declared in FakeClient.h. Each synchronous call
 * returns a fixed answer, returns a copy of a field the test set under `lock`, or throws through
 * NotUsed. The implemented ...Async calls run their synchronous twin at once through Ready and
 * hand back a future that is already finished. A test-set std::function is copied under `lock` and
 * invoked after the lock is released, so that function may take `lock` itself. Connect and
 * Disconnect flip `authenticated_`, which gates the identity getters and MatchesSessionId, and the
 * factory records every client it makes.
 */
#include "FakeClient.h"

#include "Pal/RuntimeException.h"

#include <algorithm>
#include <future>

namespace TestSupport
{
    namespace
    {
        using namespace Vantorel::Core;

        // A future that is ready with what the call gives, or with its exception.
        template <typename Call>
        auto Ready(Call call) -> std::future<decltype(call())>
        {
            // The call runs synchronously on the calling thread before Ready returns. Callers may
            // therefore capture their arguments by reference, and the future is already satisfied
            // when they receive it.
            std::promise<decltype(call())> promise;
            try
            {
                // A void call has no value to pass to set_value, so it runs on its own first and
                // set_value() then marks the promise done.
                if constexpr (std::is_void_v<decltype(call())>)
                {
                    call();
                    promise.set_value();
                }
                else
                {
                    promise.set_value(call());
                }
            }
            catch (...)
            {
                // Any exception, including one thrown by a test's behaviour function, is stored in
                // the future and rethrown by get(), not thrown from the ...Async call itself.
                promise.set_exception(std::current_exception());
            }
            return promise.get_future();
        }

        // Backs every interface method the root model's tests do not reach. Because it is
        // [[noreturn]], those non-void methods can end without a return statement.
        [[noreturn]] void NotUsed()
        {
            Pal::Throw("Not used by the root model's tests.");
        }
    }

    // Starts with one mount point, so GetMountPoints has something to return before a test changes
    // `mountPoints`. clientId_ is fixed for the client's life and is what GetClientId returns.
    FakeClient::FakeClient(const Pal::Guid& clientId)
        : mountPoints{Types::IO::MountPointData(L"Data", L"Data", L"/srv/Data")}, clientId_(clientId)
    {
    }

    void FakeClient::ClearQueue()
    {
        // The jobs are moved out under the lock and destroyed when `jobs` leaves scope after the
        // guard, so no job destructor runs while `lock` is held. Clearing an empty queue does
        // nothing.
        std::vector<std::unique_ptr<IUploadDownload>> jobs;
        {
            const std::lock_guard<std::mutex> guard(lock);
            jobs.swap(queue_);
        }
    }

    // Returns non-owning pointers in queue order. They stay valid only until the job is removed by
    // RemoveTransfer or ClearQueue.
    std::vector<FakeClient::IUploadDownload*> FakeClient::QueuedJobs()
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::vector<IUploadDownload*> jobs;
        for (const auto& job : queue_)
            jobs.push_back(job.get());
        return jobs;
    }

    std::future<Types::Identifiers::SessionID> FakeClient::ConnectAsync(const std::string& host,
                                                                       const std::string& userName,
                                                                       const std::string& password,
                                                                       const std::optional<ChannelType>& preferred,
                                                                       Types::Network::ClientType clientType)
    {
        // Capturing by reference is sound because Ready invokes the lambda before it returns.
        return Ready([&] { return Connect(host, userName, password, preferred, clientType); });
    }

    Types::Identifiers::SessionID FakeClient::Connect(const std::string& host, const std::string& userName,
                                                     const std::string& password,
                                                     const std::optional<ChannelType>& preferred,
                                                     Types::Network::ClientType clientType)
    {
        std::function<void()> behaviour;
        {
            const std::lock_guard<std::mutex> guard(lock);
            // The call is recorded before the behaviour runs, so a login that the behaviour
            // refuses by throwing still appears in `connects`.
            connects.push_back({host, userName, password, preferred, clientType});
            behaviour = connectBehaviour;
        }
        // Runs without holding `lock`, because std::mutex is not recursive and a behaviour that
        // touches the client's fields under `lock` would otherwise deadlock. If it throws, the
        // steps below are skipped and the client keeps its previous authenticated state, host and
        // user name.
        if (behaviour)
            behaviour();
        const std::lock_guard<std::mutex> guard(lock);
        authenticated_ = true;
        host_ = host;
        userName_ = userName;
        // Every successful Connect returns the same `sessionId`, so repeated logins on one client
        // share one session id.
        return Types::Identifiers::SessionID(sessionId);
    }

    std::future<Types::Identifiers::SessionID> FakeClient::ConnectWithConnectionIdAsync(
        const std::string&, const std::string&, const Pal::Guid&, const std::optional<ChannelType>&,
        Types::Network::ClientType)
    {
        NotUsed();
    }

    Types::Identifiers::SessionID FakeClient::ConnectWithConnectionId(const std::string&, const std::string&,
                                                                     const Pal::Guid&,
                                                                     const std::optional<ChannelType>&,
                                                                     Types::Network::ClientType)
    {
        NotUsed();
    }

    std::future<void> FakeClient::DisconnectAsync()
    {
        return Ready([this] { Disconnect(); });
    }

    // Only clears the authenticated flag. host_ and userName_ keep the last login's values, so
    // GetHost and GetUsername still answer after a disconnect.
    void FakeClient::Disconnect()
    {
        const std::lock_guard<std::mutex> guard(lock);
        authenticated_ = false;
    }

    bool FakeClient::IsDisconnected() const
    {
        // Reads the atomic flag without `lock`; it is false until the first successful Connect.
        return !authenticated_;
    }

    std::optional<Pal::Guid> FakeClient::GetVantorelId() const
    {
        // The identity getters answer only while authenticated. Before Connect or after Disconnect
        // they return nullopt, not the stored Guid.
        return authenticated_ ? std::optional<Pal::Guid>(vantorelId) : std::nullopt;
    }

    std::optional<Pal::Guid> FakeClient::GetConnectionId() const
    {
        return authenticated_ ? std::optional<Pal::Guid>(connectionId) : std::nullopt;
    }

    std::optional<Pal::Guid> FakeClient::GetSessionId() const
    {
        return authenticated_ ? std::optional<Pal::Guid>(sessionId) : std::nullopt;
    }

    std::optional<FakeClient::ChannelType> FakeClient::GetChannelType() const
    {
        // Reports Udt for every authenticated session, whatever channel Connect was asked to
        // prefer.
        return authenticated_ ? std::optional<ChannelType>(ChannelType::Udt) : std::nullopt;
    }

    std::string FakeClient::GetHost() const
    {
        return host_;
    }

    Types::Network::OperatingSystemType FakeClient::GetRemoteOperatingSystemType() const
    {
        // Fixed answers: Linux here and SoftwareVersion(7, 7) below, whatever the connection.
        return Types::Network::OperatingSystemType::Linux;
    }

    std::optional<Types::SoftwareVersion> FakeClient::GetServerSoftwareVersion() const
    {
        return Types::SoftwareVersion(7, 7);
    }

    std::string FakeClient::GetUsername() const
    {
        return userName_;
    }

    std::future<std::optional<FakeClient::OverallStatus>> FakeClient::GetOverallStatusAsync()
    {
        return Ready([this] { return GetOverallStatus(); });
    }

    std::optional<FakeClient::OverallStatus> FakeClient::GetOverallStatus()
    {
        // With no `status` function set, this returns nullopt. The request is counted either way,
        // and a throwing `status` function propagates to the caller, or into the future when
        // called through GetOverallStatusAsync.
        std::function<std::optional<OverallStatus>()> answer;
        {
            const std::lock_guard<std::mutex> guard(lock);
            ++statusRequests;
            answer = status;
        }
        return answer ? answer() : std::nullopt;
    }

    std::optional<bool> FakeClient::IsSimulated() const
    {
        return isSimulated;
    }

    std::future<std::vector<Types::IO::MountPointData>> FakeClient::GetMountPointsAsync()
    {
        return Ready([this] { return GetMountPoints(); });
    }

    std::vector<Types::IO::MountPointData> FakeClient::GetMountPoints()
    {
        // Returns a copy taken under `lock`, so the model never holds a reference into a vector
        // the test may be replacing.
        const std::lock_guard<std::mutex> guard(lock);
        return mountPoints;
    }

    // These throw through NotUsed, the ...Async forms included, so the exception leaves the call
    // itself rather than landing in a future.
    std::future<std::vector<Types::IO::MountPointData>> FakeClient::GetActualMountPointsAsync() { NotUsed(); }
    std::vector<Types::IO::MountPointData> FakeClient::GetActualMountPoints() { NotUsed(); }

    std::future<std::vector<Types::IO::RelativeFileInformation>> FakeClient::ListFileOrDirectoryAsync(
        const std::wstring& mountPoint, const std::wstring& path, std::int32_t types)
    {
        return Ready([&] { return ListFileOrDirectory(mountPoint, path, types); });
    }

    std::vector<Types::IO::RelativeFileInformation> FakeClient::ListFileOrDirectory(const std::wstring&,
                                                                                   const std::wstring&, std::int32_t)
    {
        // Every listing, for any mount point, path and type mask, is the single entry listed.txt.
        return {Types::IO::RelativeFileInformation(L"listed.txt", false)};
    }

    std::future<std::vector<Types::IO::RelativeFileInformation>> FakeClient::ListActualFileOrDirectoryAsync(
        const std::wstring&, const std::wstring&, std::int32_t)
    {
        NotUsed();
    }
    std::vector<Types::IO::RelativeFileInformation> FakeClient::ListActualFileOrDirectory(const std::wstring&,
                                                                                         const std::wstring&,
                                                                                         std::int32_t)
    {
        NotUsed();
    }
    std::future<bool> FakeClient::CreateDirectoryAsync(const std::wstring&, const std::wstring&) { NotUsed(); }
    bool FakeClient::CreateDirectory(const std::wstring&, const std::wstring&) { NotUsed(); }
    std::future<bool> FakeClient::RemoveFilesOrDirectoriesAsync(const std::wstring&, const std::vector<std::wstring>&)
    {
        NotUsed();
    }
    bool FakeClient::RemoveFilesOrDirectories(const std::wstring&, const std::vector<std::wstring>&) { NotUsed(); }
    std::future<void> FakeClient::RenameFileOrDirectoryAsync(const std::wstring&, const std::wstring&,
                                                             const std::wstring&)
    {
        NotUsed();
    }
    void FakeClient::RenameFileOrDirectory(const std::wstring&, const std::wstring&, const std::wstring&) { NotUsed(); }

    std::future<Pal::IO::BytesTotalAndFree> FakeClient::GetCapacityAsync(const std::wstring& mountPoint)
    {
        return Ready([&] { return GetCapacity(mountPoint); });
    }

    Pal::IO::BytesTotalAndFree FakeClient::GetCapacity(const std::wstring&)
    {
        // The same values 1000 and 400 are returned for any mount point.
        return Pal::IO::BytesTotalAndFree(1000, 400);
    }

    std::future<Pal::IO::BytesTotalAndFree> FakeClient::GetActualCapacityAsync(const std::wstring&) { NotUsed(); }
    Pal::IO::BytesTotalAndFree FakeClient::GetActualCapacity(const std::wstring&) { NotUsed(); }
    std::future<std::vector<Types::IO::AbsoluteFileInformation>> FakeClient::ResolveFileDifferenceAsync(
        const std::wstring&, const std::vector<std::wstring>&, const std::wstring&, const std::wstring&)
    {
        NotUsed();
    }
    std::vector<Types::IO::AbsoluteFileInformation> FakeClient::ResolveFileDifference(const std::wstring&,
                                                                                    const std::vector<std::wstring>&,
                                                                                    const std::wstring&,
                                                                                    const std::wstring&)
    {
        NotUsed();
    }

    std::optional<bool> FakeClient::IsAdministrator()
    {
        // The permission flags are copied under `lock` because a test may change them while the
        // model polls.
        const std::lock_guard<std::mutex> guard(lock);
        return isAdministrator;
    }

    std::optional<bool> FakeClient::IsReadOnly()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return isReadOnly;
    }

    std::optional<bool> FakeClient::IsLockedToRootMountPoint()
    {
        // Fixed answers that no field varies: never locked to the root mount point, and the server
        // always claims version capability.
        return false;
    }

    std::optional<bool> FakeClient::GetServerTransferCapability()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return transferCapability;
    }

    std::optional<bool> FakeClient::GetServerVersionCapability()
    {
        return true;
    }

    std::vector<FakeClient::OverallStatus> FakeClient::GetOverallStatusOfAllSessions()
    {
        // Counts each request and returns a copy of `allSessions`; it is empty unless the test
        // filled it.
        const std::lock_guard<std::mutex> guard(lock);
        ++allSessionsRequests;
        return allSessions;
    }

    void FakeClient::SetMountPointInformation(const std::vector<Types::IO::MountPointInformation>&) { NotUsed(); }
    std::vector<Types::IO::MountPointInformation> FakeClient::GetMountPointInformation() { NotUsed(); }
    Types::Network::OwnedAdvancedInformation FakeClient::GetAdvancedInformation() { NotUsed(); }
    void FakeClient::SetAdvancedInformation(const std::optional<ChannelType>&) { NotUsed(); }
    void FakeClient::SetUserAccountData(const std::vector<Common::User::UserAccountData>&, bool) { NotUsed(); }
    std::vector<Common::User::UserAccountData> FakeClient::GetUserAccountData() { NotUsed(); }
    std::vector<Types::Logging::UserReportLogInformation> FakeClient::GetUserReportLogInformation(
        const Pal::LocalDateTime&, const Pal::LocalDateTime&)
    {
        NotUsed();
    }
    std::string FakeClient::GetServerLogInformation() { NotUsed(); }

    void FakeClient::AddTransfer(std::unique_ptr<IUploadDownload>& transfer)
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Takes ownership: the caller's unique_ptr is moved from and left empty. Jobs are
        // appended, so the queue keeps insertion order.
        queue_.push_back(std::move(transfer));
    }

    void FakeClient::RemoveTransfer(IUploadDownload*& transfer)
    {
        // `removed` takes the job out of the queue and destroys it when the function returns,
        // after the guard has released `lock`.
        std::unique_ptr<IUploadDownload> removed;
        {
            const std::lock_guard<std::mutex> guard(lock);
            const auto found = std::find_if(queue_.begin(), queue_.end(),
                                            [&](const auto& job) { return job.get() == transfer; });
            // An unknown pointer, including one already removed, leaves both the queue and the
            // caller's pointer unchanged.
            if (found == queue_.end())
                return;
            removed = std::move(*found);
            queue_.erase(found);
        }
        // The caller's pointer is cleared only when a job was actually removed.
        transfer = nullptr;
    }

    bool FakeClient::TryGetFirstTransfer(IUploadDownload** transfer)
    {
        const std::lock_guard<std::mutex> guard(lock);
        *transfer = queue_.empty() ? nullptr : queue_.front().get();
        return *transfer != nullptr;
    }

    bool FakeClient::TryGetTransfer(const Pal::Guid& transferId, IUploadDownload** ret)
    {
        const std::lock_guard<std::mutex> guard(lock);
        *ret = nullptr;
        // Searches linearly in queue order, so the first job whose GetTransferID equals transferId
        // wins. *ret stays nullptr when no job matches.
        for (const auto& job : queue_)
        {
            if (job->GetTransferID() == transferId)
            {
                *ret = job.get();
                return true;
            }
        }
        return false;
    }

    std::uint32_t FakeClient::GetTransferCount()
    {
        const std::lock_guard<std::mutex> guard(lock);
        // The queue size is narrowed to the interface's 32-bit count.
        return static_cast<std::uint32_t>(queue_.size());
    }

    // Ignores all its arguments. It counts the call and answers with `startTransfer` if that is
    // set, otherwise with a new transfer id paired with this client's `sessionId`.
    FakeClient::TransferAndSessionIDs FakeClient::Upload(const std::string&, const std::wstring&, const std::wstring&,
                                                         const std::vector<std::wstring>&, const std::wstring&,
                                                         const std::wstring&, const Types::Network::OptionalBandwidth&,
                                                         bool)
    {
        std::function<TransferAndSessionIDs()> answer;
        {
            const std::lock_guard<std::mutex> guard(lock);
            ++uploads;
            answer = startTransfer;
        }
        // Without `startTransfer`, two uploads give two different transfer ids but the same
        // session id.
        return answer ? answer() : TransferAndSessionIDs(Pal::Guid::NewGuid(), sessionId);
    }

    // Same as Upload, except that it counts into `downloads`.
    FakeClient::TransferAndSessionIDs FakeClient::Download(const std::string&, const std::wstring&,
                                                           const std::wstring&, const std::wstring&,
                                                           const std::vector<std::wstring>&, const std::wstring&,
                                                           const Types::Network::OptionalBandwidth&, bool)
    {
        std::function<TransferAndSessionIDs()> answer;
        {
            const std::lock_guard<std::mutex> guard(lock);
            ++downloads;
            answer = startTransfer;
        }
        return answer ? answer() : TransferAndSessionIDs(Pal::Guid::NewGuid(), sessionId);
    }

    bool FakeClient::CancelTransfer(const Pal::Guid& transferId)
    {
        std::function<void()> behaviour;
        {
            const std::lock_guard<std::mutex> guard(lock);
            // The id is recorded before `cancelBehaviour` runs, so a cancel the behaviour fails by
            // throwing is still listed. Any call that does not throw reports success.
            cancelled.push_back(transferId);
            behaviour = cancelBehaviour;
        }
        if (behaviour)
            behaviour();
        return true;
    }

    bool FakeClient::MatchesSessionId(const Pal::Guid& id)
    {
        // A session matches only while the client is authenticated, the id is this client's
        // `sessionId` and the test has not flagged the control channel as lost. After Disconnect,
        // even `sessionId` itself no longer matches.
        return authenticated_ && id == sessionId && !controlChannelLost;
    }

    std::shared_ptr<Vantorel::Engine::IClient> FakeClientFactory::CreateLocalClient()
    {
        NotUsed();
    }

    std::shared_ptr<Vantorel::Engine::IClient> FakeClientFactory::CreateRemoteClient(
        bool isSimulated, Vantorel::Core::Common::Channel::ChannelType, const std::optional<std::int32_t>&,
        const std::optional<std::int32_t>&, const std::optional<std::int64_t>&)
    {
        // Of the arguments, only isSimulated is used; the channel type, sizes and session value
        // are ignored.
        auto client = std::make_shared<FakeClient>();
        client->isSimulated = isSimulated;
        // `prepare` runs before the client is recorded or returned, and outside `lock_`, so a test
        // can set behaviours before the model makes its first call.
        if (prepare)
            prepare(*client);
        const std::lock_guard<std::mutex> guard(lock_);
        created_.push_back(client);
        return client;
    }

    std::shared_ptr<Vantorel::Engine::IClient> FakeClientFactory::CreateLocalServerClient()
    {
        auto client = std::make_shared<FakeClient>();
        // Marks the client as made for the local server; otherwise it is built and recorded
        // exactly like a remote client.
        client->ofLocalServer = true;
        if (prepare)
            prepare(*client);
        const std::lock_guard<std::mutex> guard(lock_);
        created_.push_back(client);
        return client;
    }

    bool FakeClientFactory::ReleaseClient(std::shared_ptr<Vantorel::Engine::IClient> client)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // Compares pointers, so only a client this factory made is found. A found client is
        // disconnected and appended to `released_` but stays in `created_`, and releasing the same
        // client twice lists it twice.
        for (const auto& made : created_)
        {
            if (made == client)
            {
                made->Disconnect();
                released_.push_back(made);
                return true;
            }
        }
        // A client this factory did not make is left alone and reported as not released.
        return false;
    }

    std::vector<std::shared_ptr<FakeClient>> FakeClientFactory::Created()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // Returns a copy, so callers can iterate without holding lock_.
        return created_;
    }

    std::vector<std::shared_ptr<FakeClient>> FakeClientFactory::Released()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        return released_;
    }

    void FakeClientFactory::ClearQueues()
    {
        // Iterates a copy from Created, so lock_ is not held while each client's jobs are
        // destroyed. Released clients are cleared too.
        for (const auto& client : Created())
            client->ClearQueue();
    }
}
