/*
 * Drives a RemoteEngineClient against the fake control server on loopback. The tests check how a
 * lost control channel is reported as an offline failure, how the next operation reopens it with a
 * fresh login, and how other failures pass through untouched. FailureOf turns each thrown
 * exception into its text plus whether it was the offline kind, so tests can compare both. The
 * fixture has the fake server answer every listing with one entry. The server's request counts
 * then show how many logins and listings actually reached it.
 */
#include "Vantorel/Engine/Client.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Client/ControlChannelOfflineException.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"

#include "Vantorel/Core/Client/Remote/FakeControlServer.h"
#include "Vantorel/Core/Types/Job/UploadData.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using Vantorel::Core::Client::ControlChannelOfflineException;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::IO::RelativeFileInformation;
    using Vantorel::Core::Types::Network::ClientType;
    using Vantorel::Engine::RemoteEngineClient;

    // The text of the exception and whether it was the offline one.
    struct Failure
    {
        std::string text;
        // True only when the caught exception was a ControlChannelOfflineException.
        bool offline = false;
    };

    // The offline handler must precede the std::exception one: if the offline exception derives
    // from std::exception, the reverse order would catch it as a plain failure. An action that
    // returns normally yields "(no exception)".
    Failure FailureOf(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const ControlChannelOfflineException& e)
        {
            return {e.what(), true};
        }
        catch (const std::exception& e)
        {
            return {e.what(), false};
        }
        return {"(no exception)", false};
    }

    // An engine client of a remote client whose control channel goes to the fake server.
    class RemoteEngineClientTest : public ::testing::Test
    {
    protected:
        RemoteEngineClientTest()
        {
            // Whatever path is asked for, the answer is the single entry a.txt, so a listing that
            // reaches the server has size 1.
            server.On("listFileOrDirectory", [](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<Vantorel::Core::Common::Rpc::ListFileOrDirectoryResponse>(
                    payload, std::vector<RelativeFileInformation>{RelativeFileInformation(L"a.txt", false)});
            });
        }

        std::shared_ptr<RemoteEngineClient> Connected()
        {
            // The client's control channel goes to the fake server's port, and it logs in as alice
            // with "secret".
            auto client = std::make_shared<RemoteEngineClient>(service, Pal::Guid::NewGuid(), false, ChannelType::Udt,
                                                               std::nullopt, std::nullopt, 60, server.Port());
            client->Connect("127.0.0.1", "alice", "secret", ChannelType::Tcp, ClientType::Desktop);
            return client;
        }

        std::vector<RelativeFileInformation> List(RemoteEngineClient& client)
        {
            // Lists docs in the share Data, which the fake server answers with one entry.
            return client.ListFileOrDirectory(L"Data", L"docs", 3);
        }

        Pal::Network::NetworkInitializer network;
        FakeControlServer server;
        // One task service is shared by every client a test makes.
        std::shared_ptr<Pal::TaskService> service = std::make_shared<Pal::TaskService>(8, "VantorelEngine");
    };

    TEST_F(RemoteEngineClientTest, AConnectedClientWorksThroughPostedOperations)
    {
        const auto client = Connected();
        // The session identifier must be the one the fake server put in its authentication answer.
        EXPECT_EQ(server.GetAuthenticationAnswer().sessionID, client->GetSessionId());
        EXPECT_EQ("127.0.0.1", client->GetHost());
        EXPECT_EQ("alice", client->GetUsername());
        EXPECT_FALSE(client->IsDisconnected());
        EXPECT_EQ(std::optional<bool>(false), client->IsSimulated());

        // Both listings are posted before either result is read.
        auto first = client->ListFileOrDirectoryAsync(L"Data", L"docs", 3);
        auto second = client->ListFileOrDirectoryAsync(L"/", L"", 3);
        EXPECT_EQ(1u, first.get().size());
        // The server counts only one listing request, so the root listing "/" is answered by the
        // client itself, and with two entries where the server would give one.
        EXPECT_EQ(2u, second.get().size()) << "the root lists the session's shares";
        EXPECT_EQ(1u, server.Count("listFileOrDirectory"));
    }

    TEST_F(RemoteEngineClientTest, AChannelLostDuringAnOperationIsReportedOfflineAndReopenedByTheNext)
    {
        const auto client = Connected();
        // The fake server cuts the channel under an already connected client.
        server.DropConnections();

        // The loss is found during the call, so it fails as offline with the operation's own text.
        // The client marks the channel lost but does not count as disconnected.
        const Failure failure = FailureOf([&] { List(*client); });
        EXPECT_TRUE(failure.offline);
        EXPECT_EQ("Error, control channel lost while getting a file/directory listing.", failure.text);
        EXPECT_TRUE(client->IsControlChannelLost());
        EXPECT_FALSE(client->IsDisconnected());

        // The next operation logs in again and succeeds: two logins in all, the first connect and
        // the reopening.
        EXPECT_EQ(1u, List(*client).size());
        EXPECT_FALSE(client->IsControlChannelLost());
        EXPECT_EQ(2u, server.Count("authentication")) << "reopened with a second login";
    }

    TEST_F(RemoteEngineClientTest, EachOperationTriesOneReopeningWhileTheServerRefuses)
    {
        const auto client = Connected();
        server.DropConnections();
        // This call finds the loss and fails offline without logging in, so the count below still
        // starts from the single first connect.
        EXPECT_TRUE(FailureOf([&] { client->GetMountPoints(); }).offline);
        server.RefuseAuthentication();

        // With the server now refusing, each of the two listings tries one login and fails, so
        // logins total 1 (Connect) + 2 = 3.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const Failure failure = FailureOf([&] { List(*client); });
            EXPECT_TRUE(failure.offline);
            EXPECT_EQ("Cannot reestablish the Control Channel connection.", failure.text);
            EXPECT_TRUE(client->IsControlChannelLost());
        }
        EXPECT_EQ(3u, server.Count("authentication"));
    }

    TEST_F(RemoteEngineClientTest, AJobWhoseStartLosesTheChannelIsReportedOfflineAndStaysToBeStartedAgain)
    {
        const auto client = Connected();
        TestSupport::TemporaryFolder local;
        const std::filesystem::path file = local.WriteFile("a.txt", "some bytes");
        // The queue turns the offline failure into an offline session that keeps its jobs; any other
        // failure would throw the job and its row away.
        server.DropConnections();
        // The job uses the connected client, so starting it needs the control channel that was
        // just dropped.
        Vantorel::Core::Types::Job::UploadData job(Pal::Guid::NewGuid(), client->GetClientId(), "upload", L"here",
                                                   L"there", L"", L"Data", 1, client, {file.wstring()}, L"",
                                                   std::nullopt, false);
        const Failure failure = FailureOf([&] { job.Execute(); });
        EXPECT_TRUE(failure.offline);
        EXPECT_EQ("Error, control channel lost while starting a transfer.", failure.text);
        EXPECT_TRUE(client->IsControlChannelLost());
        // The failed start leaves the job outside the current session and without a transfer
        // identifier, the state in which it can be started again.
        EXPECT_FALSE(job.IsInCurrentSession());
        EXPECT_FALSE(job.GetTransferID().has_value());

        // The next operation brings the session back.
        EXPECT_EQ(1u, List(*client).size());
        EXPECT_FALSE(client->IsControlChannelLost());
    }

    TEST_F(RemoteEngineClientTest, OtherFailuresPassUnchangedAndLeaveTheChannelOpen)
    {
        const auto client = Connected();
        // A refusal of this kind is not offline, so the channel stays open and the next listing
        // works without a new login.
        const Failure refusal = FailureOf([&] { client->GetActualCapacity(L"/"); });
        EXPECT_FALSE(refusal.offline);
        EXPECT_EQ("The current session does not have administrative privileges.", refusal.text);
        EXPECT_FALSE(client->IsControlChannelLost());
        EXPECT_EQ(1u, List(*client).size());
    }

    TEST_F(RemoteEngineClientTest, ADisconnectedClientRefusesUntilItConnectsAgain)
    {
        const auto client = Connected();
        client->Disconnect();
        EXPECT_TRUE(client->IsDisconnected());
        // After Disconnect, operations refuse instead of reopening the channel.
        EXPECT_EQ("Attempted to reconnect a closed control channel.", FailureOf([&] { List(*client); }).text);

        // Logging in again with the connection identifier from the fake server's first answer,
        // without a password, lets operations work again.
        client->ConnectWithConnectionId("127.0.0.1", "alice", *server.GetAuthenticationAnswer().connectionID,
                                        std::nullopt, ClientType::Unattended);
        EXPECT_EQ(1u, List(*client).size());
    }

    TEST_F(RemoteEngineClientTest, AFailedConnectReachesTheCallerUnchanged)
    {
        // The fake server will refuse every login with this text.
        server.RefuseAuthentication("Invalid user name or password.");
        auto client = std::make_shared<RemoteEngineClient>(service, Pal::Guid::NewGuid(), false, ChannelType::Udt,
                                                           std::nullopt, std::nullopt, std::nullopt, server.Port());
        const Failure failure = FailureOf([&] {
            client->Connect("127.0.0.1", "alice", "wrong", std::nullopt, ClientType::Desktop);
        });
        EXPECT_FALSE(failure.offline);
        EXPECT_EQ("Invalid user name or password.", failure.text);
        // A connect that failed leaves the client disconnected.
        EXPECT_TRUE(client->IsDisconnected());
    }
}
