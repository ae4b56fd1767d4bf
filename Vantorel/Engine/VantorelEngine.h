#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Engine/IClientFactory.h"
#include "Vantorel/Engine/IFolderWatcherFactory.h"
#include "Vantorel/Engine/IServer.h"

#include <memory>
#include <string>

namespace Vantorel::Engine
{
    // The one object through which a program reaches the core: it creates, owns and releases the
    // local client and the remote clients, hosts an in-process server on demand, and creates and
    // releases folder watchers. Every posted client operation runs on its task service
    // "VantorelEngine" (8 workers).
    //
    // The engine takes no lock: its owner calls it from one thread at a time. It must not be
    // destroyed on one of its own workers, and every holder drops its clients before it goes: once
    // its destruction has begun, posting on a client throws "Service stopped".
    class VantorelEngine : public IClientFactory, public IServer, public IFolderWatcherFactory
    {
    public:
        explicit VantorelEngine(const Pal::Guid& applicationId);
        // Stops the task service first (queued client operations never run; their futures report a
        // broken promise), then the folder watchers, the clients (a remote client whose last reference
        // this was disconnects) and the server.
        ~VantorelEngine() override;

        VantorelEngine(const VantorelEngine&) = delete;
        VantorelEngine& operator=(const VantorelEngine&) = delete;

        // "7.7" and "v7_7".
        const std::string& GetVersion() const;
        const std::string& GetVersionForWebCheck() const;

        // Forgets every remote client at once without calling anything on them; each disconnects
        // when its last reference goes.
        void ReleaseAllRemoteClients();

        // IClientFactory
        std::shared_ptr<IClient> CreateLocalClient() override;
        std::shared_ptr<IClient> CreateRemoteClient(bool isSimulated, Core::Common::Channel::ChannelType defaultChannelType,
                                                    const std::optional<std::int32_t>& socketBufferSize,
                                                    const std::optional<std::int32_t>& maximumUdpSegmentSize,
                                                    const std::optional<std::int64_t>& sessionNumericValue) override;
        std::shared_ptr<IClient> CreateLocalServerClient() override;
        bool ReleaseClient(std::shared_ptr<IClient> client) override;

        // IServerConfiguration and IServer: the first of these calls makes the server.
        void SetConfigurationCallback(Core::Server::IConfigurationCallback* callback) override;
        void SetUserManagementCallback(Core::Server::IUserManagementCallback* callback) override;
        void SetDiskOperationsCallback(Core::Server::IDiskOperationsCallback* callback) override;
        void SetUserReportCallback(Core::Server::IUserReportCallback* callback) override;
        void SetTransferReportCallback(Core::Server::ITransferReportCallback* callback) override;
        std::future<void> Open(const Pal::Guid& serverId) override;
        void Close() override;

        // IFolderWatcherFactory
        IFolderWatcher* CreateFolderWatcher(std::shared_ptr<IClient> client, const std::wstring& sourceFolder,
                                            const std::wstring& destinationMountPoint,
                                            const std::wstring& destinationRelativePath,
                                            const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                            const std::wstring& completedTransfersFolder,
                                            const std::optional<std::int32_t>& completedTransfersExpiryInDays) override;
        bool ReleaseFolderWatcher(IFolderWatcher* watcher) override;

    private:
        class Impl;
        std::unique_ptr<Impl> impl_;
    };
}
