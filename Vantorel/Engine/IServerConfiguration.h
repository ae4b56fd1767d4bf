#pragma once

namespace Vantorel::Core::Server
{
    class IConfigurationCallback;
    class IUserManagementCallback;
    class IDiskOperationsCallback;
    class IUserReportCallback;
    class ITransferReportCallback;
}

namespace Vantorel::Engine
{
    // The host's callbacks of a hosted server. The server keeps plain pointers: their owner keeps
    // them alive while the server exists.
    class IServerConfiguration
    {
    public:
        virtual ~IServerConfiguration() = default;

        // Also takes over the callback's bandwidth maxima and transfer-report switch.
        virtual void SetConfigurationCallback(Core::Server::IConfigurationCallback* callback) = 0;
        virtual void SetUserManagementCallback(Core::Server::IUserManagementCallback* callback) = 0;
        virtual void SetDiskOperationsCallback(Core::Server::IDiskOperationsCallback* callback) = 0;
        virtual void SetUserReportCallback(Core::Server::IUserReportCallback* callback) = 0;
        virtual void SetTransferReportCallback(Core::Server::ITransferReportCallback* callback) = 0;
    };
}
