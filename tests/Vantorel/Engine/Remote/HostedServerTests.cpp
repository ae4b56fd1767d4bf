/*
 * Runs a VantorelEngine that hosts its server in-process on loopback, with mocked callbacks, and
 * checks how failures, the configuration callback and a remote login pass through it. The fixture
 * sets default mock answers at construction, but only SetCallbacks hands the mocks to the engine,
 * so a test that skips it sees an engine without callbacks. Every port is one the system had free
 * when the fixture was built, and the control port is kept so a remote client can be pointed at
 * it. Open returns a future that is ready once Close has stopped the server, so the login test
 * polls until the server accepts a connection.
 */
#include "Vantorel/Engine/VantorelEngine.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Engine/Client.h"

#include "Vantorel/Core/Server/Main/MainTestSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace
{
    using namespace Vantorel::Core::Server::Testing;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::Network::ClientType;
    using Vantorel::Core::Types::Network::UploadDownloadLimits;
    using Vantorel::Engine::VantorelEngine;
    using ::testing::_;
    using ::testing::NiceMock;
    using ::testing::Return;

    // An engine hosting the in-process server on loopback, with ports the system had free.
    class HostedServerTest : public ::testing::Test
    {
    protected:
        // folders is built from root, which is declared before it and so already exists. The body
        // runs after every member, controlPort included, has been initialized.
        HostedServerTest() : folders(root)
        {
            // The server is offered only the loopback interface, so nothing here listens beyond
            // this machine.
            ON_CALL(configuration, GetInterfaces(_)).WillByDefault([](std::vector<std::string>& interfaces) {
                interfaces = {"127.0.0.1"};
            });
            ON_CALL(configuration, GetControlPort(_)).WillByDefault(Return(controlPort));
            // Each data port is drawn once, here. Return keeps that value, so every later call
            // gets the same port.
            ON_CALL(configuration, GetTcpDataPort(_)).WillByDefault(Return(ServerMainTests::FreeTcpPort()));
            ON_CALL(configuration, GetUdpDataPort()).WillByDefault(Return(ServerMainTests::FreeUdpPort()));
            // Any user name gets an account, but only the password "secret" succeeds; the login
            // test relies on this for both its accepted and its refused attempt.
            ON_CALL(userManagement, AuthenticateUser(_, _, _, _, _, _, _, _))
                .WillByDefault([](const auto&, const auto&, const std::string& userName, const std::string& password,
                                  const auto&, const auto&, UserAccountData& account, auto&) {
                    account = MakeAccount(userName);
                    return password == "secret";
                });
            ON_CALL(userManagement, GetUserAccount(_, _))
                .WillByDefault([](UserAccountData& account, const std::string& userName) {
                    account = MakeAccount(userName);
                });
            // A single share is reported.
            ON_CALL(diskOperations, GetShareNames(_)).WillByDefault([](std::vector<std::wstring>& names) {
                names = {L"Share"};
            });
        }

        // The engine gets the addresses of the fixture's mocks, so they must outlive every use the
        // engine makes of them.
        void SetCallbacks()
        {
            engine.SetConfigurationCallback(&configuration);
            engine.SetUserManagementCallback(&userManagement);
            engine.SetDiskOperationsCallback(&diskOperations);
            engine.SetUserReportCallback(&userReport);
            engine.SetTransferReportCallback(&transferReport);
        }

        Pal::Network::NetworkInitializer network;
        TestSupport::TemporaryFolder root;
        TestSupport::DataFolderOverride folders;
        const int controlPort = ServerMainTests::FreeTcpPort();
        NiceMock<MockConfigurationCallback> configuration;
        NiceMock<MockUserManagementCallback> userManagement;
        NiceMock<MockDiskOperationsCallback> diskOperations;
        NiceMock<MockUserReportCallback> userReport;
        NiceMock<MockTransferReportCallback> transferReport;
        // Declared last, so it is destroyed first, before the mocks whose addresses SetCallbacks
        // gave it.
        VantorelEngine engine{Pal::Guid::NewGuid()};
    };

    TEST_F(HostedServerTest, ServerFailuresReachTheCallerUnchanged)
    {
        // Close on an engine that was never opened must not throw.
        EXPECT_NO_THROW(engine.Close()) << "a server that never opened";
        // No callbacks were set in this test, so Open fails, and its text must reach the caller
        // word for word.
        EXPECT_EQ("The configuration callback has not been set", FailureText([&] { engine.Open(Pal::Guid::NewGuid()); }));
    }

    TEST_F(HostedServerTest, TheConfigurationCallbackGivesTheServerItsLimitsAtOnce)
    {
        // EXPECT_CALL with WillOnce requires each query exactly once. The test never calls Open,
        // so both queries must happen inside SetConfigurationCallback itself.
        EXPECT_CALL(configuration, GetBandwidthLimits()).WillOnce(Return(UploadDownloadLimits()));
        EXPECT_CALL(configuration, IsTransferReportEnabled()).WillOnce(Return(false));
        engine.SetConfigurationCallback(&configuration);
    }

    TEST_F(HostedServerTest, ARemoteClientLogsInToTheHostedServer)
    {
        SetCallbacks();
        const Pal::Guid serverId = Pal::Guid::NewGuid();
        // The future is kept so the end of the test can check that Close has finished the server's
        // run.
        std::future<void> run = engine.Open(serverId);

        // The client's control channel goes to the test's port instead of the server's fixed one.
        auto service = std::make_shared<Pal::TaskService>(8, "VantorelEngine");
        // The last argument overrides the control port with the one the mock configuration
        // reports.
        auto client = std::make_shared<Vantorel::Engine::RemoteEngineClient>(
            service, Pal::Guid::NewGuid(), false, ChannelType::Udt, std::nullopt, std::nullopt, std::nullopt,
            controlPort);
        // The server starts in the background, so any exception from Connect counts as not ready
        // yet and the attempt is repeated.
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() {
            try
            {
                client->Connect("127.0.0.1", "anna", "secret", ChannelType::Tcp, ClientType::Desktop);
                return true;
            }
            catch (const std::exception&)
            {
                return false;
            }
        }));
        EXPECT_EQ(serverId, client->GetVantorelId());
        EXPECT_TRUE(client->GetSessionId().has_value());
        EXPECT_EQ("anna", client->GetUsername());
        // A second login with the wrong password must carry the server's refusal text unchanged.
        // Passing std::nullopt leaves the data channel type open.
        EXPECT_EQ("Cannot authenticate user.",
                  FailureText([&] { client->Connect("127.0.0.1", "anna", "wrong", std::nullopt, ClientType::Desktop); }))
            << "the server's refusal, unchanged";

        client->Disconnect();
        EXPECT_TRUE(client->IsDisconnected());
        engine.Close();
        // A zero wait returns at once, so the run must already be over when Close returns.
        EXPECT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(0)));
    }
}
