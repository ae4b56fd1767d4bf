#include "Vantorel/Engine/Detail/HostedServer.h"

#include "Pal/RuntimeException.h"

namespace Vantorel::Engine::Detail
{
    namespace
    {
        // Stands in for the in-process server until it can be hosted: keeps the host's callbacks and
        // refuses to open.
        class UnavailableServer : public IServer
        {
        public:
            void SetConfigurationCallback(Core::Server::IConfigurationCallback* callback) override
            {
                configuration_ = callback;
            }
            void SetUserManagementCallback(Core::Server::IUserManagementCallback* callback) override
            {
                userManagement_ = callback;
            }
            void SetDiskOperationsCallback(Core::Server::IDiskOperationsCallback* callback) override
            {
                diskOperations_ = callback;
            }
            void SetUserReportCallback(Core::Server::IUserReportCallback* callback) override { userReport_ = callback; }
            void SetTransferReportCallback(Core::Server::ITransferReportCallback* callback) override
            {
                transferReport_ = callback;
            }
            std::future<void> Open(const Pal::Guid&) override
            {
                Pal::Throw("The server cannot be hosted in this build.");
            }
            void Close() override {}

        private:
            Core::Server::IConfigurationCallback* configuration_ = nullptr;
            Core::Server::IUserManagementCallback* userManagement_ = nullptr;
            Core::Server::IDiskOperationsCallback* diskOperations_ = nullptr;
            Core::Server::IUserReportCallback* userReport_ = nullptr;
            Core::Server::ITransferReportCallback* transferReport_ = nullptr;
        };
    }

    std::unique_ptr<IServer> CreateHostedServer()
    {
        return std::make_unique<UnavailableServer>();
    }
}
