/*
 * Implements the engine facade. A private Impl holds one task service that every client is built
 * with, two maps that keep the local and remote clients alive keyed by their own address, the
 * folder watchers keyed the same way, and an in-process server made lazily on the first server
 * call. Clients are made with the task service and the application identifier, then stored through
 * Keep and handed back to the caller. ReleaseClient disconnects a client, forgets it and empties
 * its transfer queue. Teardown order is fixed by the destructor body and by the order in which the
 * members are declared.
 */
#include "Vantorel/Engine/VantorelEngine.h"

#include "Pal/RuntimeException.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Engine/Client.h"
#include "Vantorel/Engine/Detail/HostedServer.h"
#include "Vantorel/Engine/FolderWatcher.h"
#include "Vantorel/Engine/TransferQueueCleanup.h"

#include <map>

namespace Vantorel::Engine
{
    namespace
    {
        using ClientMap = std::map<IClient*, std::shared_ptr<IClient>>;

        // This many workers run every posted client operation; the service is named by
        // ServiceName.
        constexpr std::int32_t WorkerCount = 8;
        constexpr const char* ServiceName = "VantorelEngine";

        // Inserts by assignment: the address of a live client never repeats.
        std::shared_ptr<IClient> Keep(ClientMap& map, std::shared_ptr<IClient> client)
        {
            // The key is the raw address and the value is an owning reference. The map alone keeps
            // a client alive after the caller drops its copy, until ReleaseClient,
            // ReleaseAllRemoteClients or engine teardown removes it.
            map[client.get()] = client;
            return client;
        }
    }

    // All state of the engine; the engine itself adds no lock around it.
    class VantorelEngine::Impl
    {
    public:
        explicit Impl(const Pal::Guid& applicationId)
            : applicationId(applicationId), taskService(std::make_shared<Pal::TaskService>(WorkerCount, ServiceName))
        {
        }

        // After this body, the members go in reverse declaration order: the folder watchers first,
        // then the remote and local clients, then the server last. Only the remote clients have
        // their queues emptied here.
        ~Impl()
        {
            // The workers go first: queued client operations are dropped unrun and running ones finish.
            taskService.reset();
            // Nothing can use these clients any more; their queued jobs would keep them alive for good.
            for (const auto& entry : remoteClients)
                DropQueuedTransfers(*entry.second);
        }

        // Lazy creation. Every server call, Close included, makes the hosted server if none exists
        // yet.
        IServer& EnsureServer()
        {
            if (server == nullptr)
                server = Detail::CreateHostedServer();
            return *server;
        }

        // Declared first, so it is destroyed after everything else in Impl.
        std::unique_ptr<IServer> server;
        const Pal::Guid applicationId;
        // Both maps are keyed by address, so a lookup needs only the pointer the caller holds.
        ClientMap localClients;
        ClientMap remoteClients;
        // Destroyed before the clients, which the watchers use.
        std::map<FolderWatcher*, std::unique_ptr<FolderWatcher>> folderWatchers;
        // Fixed strings, returned by reference; they live as long as the engine.
        const std::string version = "7.7";
        const std::string versionForWebCheck = "v7_7";
        // Shared only so that a client kept past the engine finds it gone; the engine alone owns it.
        std::shared_ptr<Pal::TaskService> taskService;
    };

    VantorelEngine::VantorelEngine(const Pal::Guid& applicationId) : impl_(std::make_unique<Impl>(applicationId)) {}

    VantorelEngine::~VantorelEngine() = default;

    const std::string& VantorelEngine::GetVersion() const
    {
        return impl_->version;
    }

    const std::string& VantorelEngine::GetVersionForWebCheck() const
    {
        return impl_->versionForWebCheck;
    }

    void VantorelEngine::ReleaseAllRemoteClients()
    {
        // Unlike ReleaseClient, this calls neither Disconnect nor DropQueuedTransfers on the
        // clients; it only drops the engine's references.
        impl_->remoteClients.clear();
    }

    std::shared_ptr<IClient> VantorelEngine::CreateLocalClient()
    {
        return Keep(impl_->localClients, std::make_shared<LocalEngineClient>(impl_->taskService, impl_->applicationId));
    }

    std::shared_ptr<IClient> VantorelEngine::CreateRemoteClient(bool isSimulated,
                                                                Core::Common::Channel::ChannelType defaultChannelType,
                                                                const std::optional<std::int32_t>& socketBufferSize,
                                                                const std::optional<std::int32_t>& maximumUdpSegmentSize,
                                                                const std::optional<std::int64_t>& sessionNumericValue)
    {
        return Keep(impl_->remoteClients,
                    std::make_shared<RemoteEngineClient>(impl_->taskService, impl_->applicationId, isSimulated,
                                                         defaultChannelType, socketBufferSize, maximumUdpSegmentSize,
                                                         sessionNumericValue));
    }

    std::shared_ptr<IClient> VantorelEngine::CreateLocalServerClient()
    {
        // Fixed settings: not simulated, the Udt channel, and every optional tuning value left
        // empty. The server certificate is pinned from the known file before the client is handed
        // out.
        auto client = std::make_shared<RemoteEngineClient>(impl_->taskService, impl_->applicationId, false,
                                                           Core::Common::Channel::ChannelType::Udt, std::nullopt,
                                                           std::nullopt, std::nullopt);
        client->RequireServerCertificateOf(Core::Paths::GetServerCertificateFilePath());
        // Kept among the remote clients, so ReleaseAllRemoteClients and the engine's teardown
        // cover it too.
        return Keep(impl_->remoteClients, std::move(client));
    }

    bool VantorelEngine::ReleaseClient(std::shared_ptr<IClient> client)
    {
        // Remote clients are searched first, then local ones. A client this engine did not make
        // matches neither map and gets false with no call on it.
        for (ClientMap* map : {&impl_->remoteClients, &impl_->localClients})
        {
            const auto found = map->find(client.get());
            if (found == map->end())
                continue;
            // A failed disconnect keeps the client here.
            found->second->Disconnect();
            // Reached only if Disconnect returned. The caller's own reference keeps the client
            // alive through the queue cleanup below.
            map->erase(found);
            // Its work is over: a queued job holds a reference to the client, so jobs left in the
            // queue would keep a dropped client, and whatever it holds, alive for ever.
            DropQueuedTransfers(*client);
            return true;
        }
        return false;
    }

    void VantorelEngine::SetConfigurationCallback(Core::Server::IConfigurationCallback* callback)
    {
        // Each callback setter goes through EnsureServer, so whichever is called first creates the
        // server.
        impl_->EnsureServer().SetConfigurationCallback(callback);
    }

    void VantorelEngine::SetUserManagementCallback(Core::Server::IUserManagementCallback* callback)
    {
        impl_->EnsureServer().SetUserManagementCallback(callback);
    }

    void VantorelEngine::SetDiskOperationsCallback(Core::Server::IDiskOperationsCallback* callback)
    {
        impl_->EnsureServer().SetDiskOperationsCallback(callback);
    }

    void VantorelEngine::SetUserReportCallback(Core::Server::IUserReportCallback* callback)
    {
        impl_->EnsureServer().SetUserReportCallback(callback);
    }

    void VantorelEngine::SetTransferReportCallback(Core::Server::ITransferReportCallback* callback)
    {
        impl_->EnsureServer().SetTransferReportCallback(callback);
    }

    std::future<void> VantorelEngine::Open(const Pal::Guid& serverId)
    {
        // The returned future comes straight from the hosted server.
        return impl_->EnsureServer().Open(serverId);
    }

    void VantorelEngine::Close()
    {
        // On an engine that never made a server, this first creates one and then closes it.
        impl_->EnsureServer().Close();
    }

    IFolderWatcher* VantorelEngine::CreateFolderWatcher(std::shared_ptr<IClient> client, const std::wstring& sourceFolder,
                                                        const std::wstring& destinationMountPoint,
                                                        const std::wstring& destinationRelativePath,
                                                        const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                        const std::wstring& completedTransfersFolder,
                                                        const std::optional<std::int32_t>& completedTransfersExpiryInDays)
    {
        // The engine owns the watcher. The caller gets a raw pointer that stays valid until
        // ReleaseFolderWatcher or the engine's destruction.
        auto watcher = std::make_unique<FolderWatcher>(std::move(client), sourceFolder, destinationMountPoint,
                                                       destinationRelativePath, proposedBandwidthLimit,
                                                       completedTransfersFolder, completedTransfersExpiryInDays);
        FolderWatcher* const address = watcher.get();
        // Keyed by the same address that is returned, so release can find it.
        impl_->folderWatchers[address] = std::move(watcher);
        return address;
    }

    bool VantorelEngine::ReleaseFolderWatcher(IFolderWatcher* watcher)
    {
        auto& watchers = impl_->folderWatchers;
        // A linear scan that compares upcast keys, because the argument is an IFolderWatcher*
        // while the keys are FolderWatcher*. Erasing destroys the watcher. An unknown or null
        // pointer returns false.
        for (auto entry = watchers.begin(); entry != watchers.end(); ++entry)
        {
            if (static_cast<IFolderWatcher*>(entry->first) == watcher)
            {
                watchers.erase(entry);
                return true;
            }
        }
        return false;
    }
}
