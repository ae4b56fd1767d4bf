/*
 * Test fixture that runs a FakeControlServer on a local port and builds RemoteClient objects aimed
 * at it, for the status and transfer tests. ConnectedWith stores the authentication answer on the
 * server before connecting as "alice", so the answer must be chosen before the client exists.
 * Connected fills in only the administrator flag and the software version. Sent then reads back
 * the methods the server recorded, dropping the authentication calls so a test sees only what its
 * own operations sent.
 */
#pragma once

#include "Vantorel/Core/Client/RemoteClient.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Network/ClientType.h"

#include "FakeControlServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace RemoteClientTests
{
    // A fake server and clients connected to it as "alice", with the login the test chooses.
    class RemoteOperationsTest : public ::testing::Test
    {
    protected:
        std::unique_ptr<Vantorel::Core::Client::RemoteClient> MakeClient(
            Vantorel::Core::Common::Channel::ChannelType channelType = Vantorel::Core::Common::Channel::ChannelType::Tcp)
        {
            // Uses the server's port for control and tcpDataPort for data, so a test that changes
            // tcpDataPort must do so before calling MakeClient.
            return std::make_unique<Vantorel::Core::Client::RemoteClient>(Pal::Guid::NewGuid(), false, channelType,
                                                                           std::nullopt, std::nullopt, std::nullopt,
                                                                           server.Port(), tcpDataPort);
        }

        std::unique_ptr<Vantorel::Core::Client::RemoteClient> ConnectedWith(const AuthenticationAnswer& login)
        {
            server.SetAuthenticationAnswer(login);
            auto client = MakeClient();
            client->Connect("127.0.0.1", "alice", "secret", std::nullopt, Vantorel::Core::Types::Network::ClientType::Desktop);
            return client;
        }

        std::unique_ptr<Vantorel::Core::Client::RemoteClient> Connected(bool administrator = false,
                                                                       const std::string& softwareVersion = "7.7.0")
        {
            AuthenticationAnswer login;
            login.isAdministrator = administrator;
            login.softwareVersion = softwareVersion;
            return ConnectedWith(login);
        }

        // The methods received after the logins, in order.
        std::vector<std::string> Sent() const
        {
            std::vector<std::string> methods;
            for (std::string& method : server.Methods())
            {
                if (method != "authentication")
                    methods.push_back(std::move(method));
            }
            return methods;
        }

        // Declared before server, so the network layer is set up before the fake server is built
        // and is torn down after it.
        Pal::Network::NetworkInitializer network;
        FakeControlServer server;
        // Where the clients open TCP data connections; a test with a data server of its own sets it.
        std::int32_t tcpDataPort = Vantorel::Core::Client::RemoteClient::TcpDataPort;
    };
}
