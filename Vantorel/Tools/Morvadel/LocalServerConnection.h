#pragma once

#include "Vantorel/Engine/EngineWithRemoteClient.h"
#include "Vantorel/Tools/Morvadel/IServerAdministration.h"

#include <memory>
#include <string>

namespace Morvadel
{
    // The tool's application name: its identity lives in "morvadel.applicationID".
    constexpr const char* ApplicationName = "morvadel";
    // The server on this machine, reached by its loopback host name.
    constexpr const char* LocalServerHost = "localhost";

    // An engine with one remote client logged in to the server on this machine. The lists are read and
    // sent through that client; destroying the connection disconnects and releases the client, then the
    // engine.
    class LocalServerConnection : public IServerAdministration
    {
    public:
        // Builds the engine under the tool's identity and connects over TCP as an unattended client to
        // the server whose certificate is the machine-wide "vantorel.crt"; throws when the server cannot
        // be reached, is not that server (LocalServerCertificateException, naming the file; nothing
        // was sent to it) or refuses the login.
        LocalServerConnection(const std::string& userName, const std::string& password);

        std::vector<Vantorel::Core::Types::IO::MountPointInformation> GetMountPointInformation() override;
        std::vector<Vantorel::Core::Common::User::UserAccountData> GetUserAccountData() override;
        void SetMountPointInformation(
            const std::vector<Vantorel::Core::Types::IO::MountPointInformation>& shares) override;
        void SetUserAccountData(const std::vector<Vantorel::Core::Common::User::UserAccountData>& users,
                                bool replaceAll) override;

    private:
        Vantorel::Engine::EngineWithRemoteClient engine_;
    };

    // The connector of a real run.
    std::unique_ptr<IServerAdministration> ConnectToLocalServer(const std::string& userName,
                                                                const std::string& password);
}
