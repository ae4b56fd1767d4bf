/*
 * Adapts the in-process server to the engine's IServer interface. HostedServerMain owns one
 * Core::Server::ServerMain and passes each callback setter, Open and Close straight to it, adding
 * no state or checks of its own.
 */
#include "Vantorel/Engine/Detail/HostedServer.h"

#include "Vantorel/Core/Server/ServerMain.h"

namespace Vantorel::Engine::Detail
{
    namespace
    {
        // Holds the server by value, so it lives and dies with this object. The callback pointers
        // are handed on as they come; this class keeps none of them.
        class HostedServerMain : public IServer
        {
        public:
            void SetConfigurationCallback(Core::Server::IConfigurationCallback* callback) override
            {
                server_.SetConfigurationCallback(callback);
            }
            void SetUserManagementCallback(Core::Server::IUserManagementCallback* callback) override
            {
                server_.SetUserManagementCallback(callback);
            }
            void SetDiskOperationsCallback(Core::Server::IDiskOperationsCallback* callback) override
            {
                server_.SetDiskOperationsCallback(callback);
            }
            void SetUserReportCallback(Core::Server::IUserReportCallback* callback) override
            {
                server_.SetUserReportCallback(callback);
            }
            void SetTransferReportCallback(Core::Server::ITransferReportCallback* callback) override
            {
                server_.SetTransferReportCallback(callback);
            }
            // The future is ServerMain's own, so its completion and any failure come from the
            // server.
            std::future<void> Open(const Pal::Guid& serverId) override { return server_.Open(serverId); }
            void Close() override { server_.Close(); }

        private:
            Core::Server::ServerMain server_;
        };
    }

    // Each call makes a new, separate server.
    std::unique_ptr<IServer> CreateHostedServer()
    {
        return std::make_unique<HostedServerMain>();
    }
}
