/*
 * Checks how a remote client takes over, keeps and drops a session against a fake control server
 * on the loopback address. The fixture aims every new client at that server's port, and the tests
 * set the server's authentication answer before each connect. Afterwards they read back both the
 * client's accessors and the requests the server recorded. Beyond the connection tests, a table
 * test covers the version flags of ServerCapabilities, and a stub job drives the client's transfer
 * queue.
 */
#include "Vantorel/Core/Client/RemoteClient.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/SslStreamException.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Client/ControlChannelOfflineException.h"
#include "Vantorel/Core/Client/ServerCapabilities.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"

#include "FakeControlServer.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using Vantorel::Core::Client::RemoteClient;
    using Vantorel::Core::Client::ServerCapabilities;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Common::Rpc::AuthenticationRequest;
    using Vantorel::Core::Types::SoftwareVersion;
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
    using Vantorel::Core::Types::Network::ClientType;
    using Vantorel::Core::Types::Network::OperatingSystemType;
    using Vantorel::Core::Types::Network::UploadDownloadLimits;

    // Members are built in declaration order, so the network initializer exists before the fake
    // server and is destroyed after it.
    class RemoteClientTest : public ::testing::Test
    {
    protected:
        std::unique_ptr<RemoteClient> MakeClient(ChannelType defaultChannelType = ChannelType::Tcp,
                                                 const std::optional<std::int64_t>& sessionNumericValue = std::nullopt)
        {
            return std::make_unique<RemoteClient>(applicationId, false, defaultChannelType, std::nullopt, 1400,
                                                  sessionNumericValue, server.Port());
        }

        // Connects as "alice" with the answer given.
        std::unique_ptr<RemoteClient> Connected(const AuthenticationAnswer& login,
                                                const std::optional<ChannelType>& preferredChannelType = std::nullopt)
        {
            // The answer has to be in place before Connect, since the fake server replies to the
            // authentication request with whatever answer it holds at that moment.
            server.SetAuthenticationAnswer(login);
            auto client = MakeClient();
            client->Connect("127.0.0.1", "alice", "secret", preferredChannelType, ClientType::Desktop);
            return client;
        }

        Pal::Network::NetworkInitializer network;
        Pal::Guid applicationId = Pal::Guid::NewGuid();
        FakeControlServer server;
    };

    TEST_F(RemoteClientTest, ConnectTakesOverWhatTheServerAnnounced)
    {
        AuthenticationAnswer login;
        login.isReadOnly = true;
        login.operatingSystemType = OperatingSystemType::Darwin;
        // The client keeps only major and minor, so "6.3.1" reads back further down as
        // SoftwareVersion(6, 3).
        login.softwareVersion = "6.3.1";
        login.udpPort = 5003;
        login.downloadsRequireConfirmation = true;
        login.limits = UploadDownloadLimits(BandwidthBitsPerSecond(50000000), std::nullopt);
        server.SetAuthenticationAnswer(login);
        auto client = MakeClient();

        const auto sessionId = client->Connect("127.0.0.1", "alice", "secret", std::nullopt, ClientType::Desktop);

        EXPECT_EQ(login.sessionID, sessionId.GetGuid());
        EXPECT_FALSE(client->IsDisconnected());
        EXPECT_EQ(login.sessionID, client->GetSessionId());
        EXPECT_EQ(login.vantorelID, client->GetVantorelId());
        EXPECT_EQ(login.connectionID, client->GetConnectionId());
        EXPECT_EQ("127.0.0.1", client->GetHost());
        EXPECT_EQ("alice", client->GetUsername());
        EXPECT_EQ(OperatingSystemType::Darwin, client->GetRemoteOperatingSystemType());
        EXPECT_EQ(SoftwareVersion(6, 3), client->GetServerSoftwareVersion());
        EXPECT_EQ(false, client->IsAdministrator());
        EXPECT_EQ(true, client->IsReadOnly());
        EXPECT_EQ(false, client->IsSimulated());
        EXPECT_EQ(false, client->IsLockedToRootMountPoint());
        // The answer sets no TCP port; 30304 is expected here and again in the next test, whatever
        // the answer holds.
        EXPECT_EQ(30304, client->GetTcpDataPort());
        EXPECT_EQ(5003, client->GetUdpDataPort());
        EXPECT_EQ(BandwidthBitsPerSecond(50000000), client->GetUploadBandwidthLimit());
        EXPECT_FALSE(client->GetDownloadBandwidthLimit().has_value());

        // A password login sends the password in clear and carries no connection identifier, the
        // reverse of the connection-identifier login below.
        const auto request = ReadRequest<AuthenticationRequest>(server.LastRequest("authentication"));
        EXPECT_EQ("secret", request->cleartextPassword);
        EXPECT_FALSE(request->connectionID.has_value());
        EXPECT_EQ(applicationId, request->clientApplicationID);
    }

    // An answer that leaves udpPort unset makes the client fall back to UDP port 5001.
    TEST_F(RemoteClientTest, ServerWithoutUdpPortIsReachedOn5001)
    {
        auto client = Connected(AuthenticationAnswer());
        EXPECT_EQ(5001, client->GetUdpDataPort());
        EXPECT_EQ(30304, client->GetTcpDataPort());
    }

    // Logging in with a connection identifier sends that identifier with an empty password, and
    // the client type is passed through unchanged.
    TEST_F(RemoteClientTest, ConnectWithConnectionIdSendsTheIdAndNoPassword)
    {
        const Pal::Guid connectionId = Pal::Guid::NewGuid();
        auto client = MakeClient();
        client->ConnectWithConnectionId("127.0.0.1", "alice", connectionId, std::nullopt, ClientType::Unattended);

        const auto request = ReadRequest<AuthenticationRequest>(server.LastRequest("authentication"));
        EXPECT_EQ("", request->cleartextPassword);
        EXPECT_EQ(connectionId, request->connectionID);
        EXPECT_EQ(ClientType::Unattended, request->clientType);
    }

    TEST_F(RemoteClientTest, ChannelTypeIsTheRequestedOneElseTheServersElseTheDefault)
    {
        struct Case
        {
            std::optional<ChannelType> requested;
            std::optional<ChannelType> serverPreferred;
            ChannelType defaultType;
            ChannelType expected;
        };
        // Rows run from the highest precedence down. The first row asks for Tcp while both the
        // server and the default say Udt, and gets Tcp. The second has no request, so the server's
        // Udt beats the Tcp default. The last two fall back to the default.
        const Case cases[] = {
            {ChannelType::Tcp, ChannelType::Udt, ChannelType::Udt, ChannelType::Tcp},
            {std::nullopt, ChannelType::Udt, ChannelType::Tcp, ChannelType::Udt},
            {std::nullopt, std::nullopt, ChannelType::Udt, ChannelType::Udt},
            {std::nullopt, std::nullopt, ChannelType::Tcp, ChannelType::Tcp},
        };
        for (const Case& test : cases)
        {
            AuthenticationAnswer login;
            login.preferredChannelType = test.serverPreferred;
            server.SetAuthenticationAnswer(login);
            auto client = MakeClient(test.defaultType);
            // The channel type stays unset until an authentication has succeeded.
            EXPECT_FALSE(client->GetChannelType().has_value()) << "not yet authenticated";
            client->Connect("127.0.0.1", "alice", "secret", test.requested, ClientType::Desktop);
            EXPECT_EQ(test.expected, client->GetChannelType());
        }
    }

    TEST(ServerCapabilitiesTest, VersionFlagsCompareMajorThenMinor)
    {
        struct Case
        {
            SoftwareVersion version;
            bool below5_3;
            bool above5_6;
            bool above6_0;
            bool above6_5;
            bool networkByteOrder;
        };
        // Major is compared before minor. So 4.9 is below 5.3, and 5.10 counts as above 5.6, which
        // a text comparison would get wrong. At 6.0 above5_6 turns true while above6_0 is still
        // false, and network byte order is used only below 6.0.
        const Case cases[] = {
            {{5, 2}, true, false, false, false, true},  {{5, 3}, false, false, false, false, true},
            {{5, 6}, false, false, false, false, true}, {{5, 7}, false, true, false, false, true},
            {{5, 10}, false, true, false, false, true}, {{6, 0}, false, true, false, false, false},
            {{6, 1}, false, true, true, false, false},  {{6, 5}, false, true, true, false, false},
            {{6, 6}, false, true, true, true, false},   {{7, 0}, false, true, true, true, false},
            {{4, 9}, true, false, false, false, true},
        };
        for (const Case& test : cases)
        {
            const ServerCapabilities capabilities = ServerCapabilities::FromVersion(test.version);
            const std::string version = test.version.ToString();
            EXPECT_EQ(test.below5_3, capabilities.serverBelow5_3) << version;
            EXPECT_EQ(test.above5_6, capabilities.serverAbove5_6) << version;
            EXPECT_EQ(test.above6_0, capabilities.serverAbove6_0) << version;
            EXPECT_EQ(test.above6_5, capabilities.serverAbove6_5) << version;
            EXPECT_EQ(test.networkByteOrder, Vantorel::Core::Client::UsesNetworkByteOrder(test.version)) << version;
        }
    }

    TEST_F(RemoteClientTest, CapabilitiesFollowTheAnnouncedVersion)
    {
        struct Case
        {
            std::string versionText;
            bool versionCapability;
            bool transferCapability;
        };
        // Within these rows, the version capability goes with serverAbove6_5 in the table above,
        // and the transfer capability goes with serverAbove6_0. For example, 6.5.9 has the
        // transfer capability but not the version capability.
        const Case cases[] = {
            {"6.5.9", false, true},
            {"6.6.0", true, true},
            {"5.6", false, false},
            {"", false, false}, // a server that states no version is 5.2
        };
        for (const Case& test : cases)
        {
            AuthenticationAnswer login;
            login.softwareVersion = test.versionText;
            // Each round builds a new client; the previous one is destroyed at the end of the
            // round.
            auto client = Connected(login);
            EXPECT_EQ(test.versionCapability, client->GetServerVersionCapability()) << test.versionText;
            EXPECT_EQ(test.transferCapability, client->GetServerTransferCapability()) << test.versionText;
        }
    }

    TEST_F(RemoteClientTest, RootOnlySessionIsLockedAndLosesTheTransferCapabilityUnlessAdministrator)
    {
        AuthenticationAnswer login;
        // A share list holding only "/" locks the session to the root mount point. The transfer
        // capability is then reported only for an administrator; the same answer with a second
        // share locks nothing and keeps the capability.
        login.mountPoints = {L"/"};
        auto user = Connected(login);
        EXPECT_EQ(true, user->IsLockedToRootMountPoint());
        EXPECT_EQ(false, user->GetServerTransferCapability());

        login.isAdministrator = true;
        auto administrator = Connected(login);
        EXPECT_EQ(true, administrator->IsLockedToRootMountPoint());
        EXPECT_EQ(true, administrator->GetServerTransferCapability());

        login.isAdministrator = false;
        login.mountPoints = {L"/", L"Data"};
        auto twoShares = Connected(login);
        EXPECT_EQ(false, twoShares->IsLockedToRootMountPoint());
        EXPECT_EQ(true, twoShares->GetServerTransferCapability());
    }

    TEST_F(RemoteClientTest, DisconnectSaysGoodbyeAndEveryAccessorFallsBack)
    {
        auto client = Connected(AuthenticationAnswer());
        // The second Disconnect has to send nothing, which is why only one closeController is
        // counted.
        client->Disconnect();
        client->Disconnect();

        EXPECT_EQ(1u, server.Count("closeController"));
        EXPECT_TRUE(client->IsDisconnected());
        // Accessors with an optional result become empty or return an empty string; the three
        // accessors without one throw instead, with the texts checked below.
        EXPECT_EQ("", client->GetHost());
        EXPECT_EQ("", client->GetUsername());
        EXPECT_FALSE(client->GetSessionId().has_value());
        EXPECT_FALSE(client->GetVantorelId().has_value());
        EXPECT_FALSE(client->GetConnectionId().has_value());
        EXPECT_FALSE(client->GetChannelType().has_value());
        EXPECT_FALSE(client->GetServerSoftwareVersion().has_value());
        EXPECT_FALSE(client->IsAdministrator().has_value());
        EXPECT_FALSE(client->IsReadOnly().has_value());
        EXPECT_FALSE(client->IsLockedToRootMountPoint().has_value());
        EXPECT_FALSE(client->GetServerTransferCapability().has_value());
        EXPECT_FALSE(client->GetServerVersionCapability().has_value());
        EXPECT_FALSE(client->IsSimulated().has_value());
        EXPECT_FALSE(client->GetUdpDataPort().has_value());
        EXPECT_FALSE(client->GetTcpDataPort().has_value());
        EXPECT_EQ("Cannot determine remote operating system type.",
                  FailureText([&] { client->GetRemoteOperatingSystemType(); }));
        EXPECT_EQ("Cannot determine the upload bandwidth limit for this user/server combination.",
                  FailureText([&] { client->GetUploadBandwidthLimit(); }));
        EXPECT_EQ("Cannot determine the download bandwidth limit for this user/server combination.",
                  FailureText([&] { client->GetDownloadBandwidthLimit(); }));
    }

    // A client that never connected opens no connection at all, even to say goodbye.
    TEST_F(RemoteClientTest, DisconnectOfANeverConnectedClientSendsNothing)
    {
        auto client = MakeClient();
        client->Disconnect();
        EXPECT_EQ(0, server.Connections());
        EXPECT_TRUE(client->IsDisconnected());
    }

    TEST_F(RemoteClientTest, DestroyingAConnectedClientSaysGoodbye)
    {
        auto client = Connected(AuthenticationAnswer());
        // Destruction alone sends the closeController, without a call to Disconnect.
        client.reset();
        EXPECT_EQ(1u, server.Count("closeController"));
    }

    TEST_F(RemoteClientTest, ConnectWithEmptyHostStillDisconnectsFirst)
    {
        auto client = Connected(AuthenticationAnswer());
        // Connect closes the open session before it checks the host, so the empty host is refused
        // only after the goodbye. The server therefore sees one authentication followed by
        // closeController and no second login.
        EXPECT_EQ("Object is not expected to be empty: host",
                  FailureText([&] { client->Connect("", "alice", "secret", std::nullopt, ClientType::Desktop); }));
        EXPECT_TRUE(client->IsDisconnected());
        EXPECT_EQ((std::vector<std::string>{"authentication", "closeController"}), server.Methods());
    }

    TEST_F(RemoteClientTest, ConnectingAgainReplacesTheSession)
    {
        AuthenticationAnswer first;
        auto client = Connected(first);
        AuthenticationAnswer second;
        second.mountPoints = {L"Other"};
        server.SetAuthenticationAnswer(second);

        // Connecting while connected closes the old session before it authenticates again, as the
        // recorded method order shows; the new answer's identifiers and user replace the old ones.
        const auto sessionId = client->Connect("127.0.0.1", "bob", "pw", std::nullopt, ClientType::Desktop);

        EXPECT_EQ(second.sessionID, sessionId.GetGuid());
        EXPECT_EQ("bob", client->GetUsername());
        EXPECT_EQ(second.vantorelID, client->GetVantorelId());
        EXPECT_EQ((std::vector<std::string>{"authentication", "closeController", "authentication"}), server.Methods());
    }

    TEST_F(RemoteClientTest, RefusedLoginLeavesTheClientNotConnected)
    {
        auto client = Connected(AuthenticationAnswer());
        // The refusal comes after an earlier successful login. The failed Connect still leaves no
        // trace of that session: no session identifier and no username.
        server.RefuseAuthentication("Cannot authenticate user.");
        EXPECT_EQ("Cannot authenticate user.",
                  FailureText([&] { client->Connect("127.0.0.1", "alice", "bad", std::nullopt, ClientType::Desktop); }));
        EXPECT_TRUE(client->IsDisconnected());
        EXPECT_FALSE(client->GetSessionId().has_value());
        EXPECT_EQ("", client->GetUsername());
    }

    TEST_F(RemoteClientTest, UnreadableServerVersionLeavesNoHalfSession)
    {
        AuthenticationAnswer login;
        // The authentication itself succeeds, but the version text cannot be read. Connect throws
        // and closes the session it had just opened, hence the single closeController.
        login.softwareVersion = "seven";
        server.SetAuthenticationAnswer(login);
        auto client = MakeClient();

        EXPECT_THROW(client->Connect("127.0.0.1", "alice", "secret", std::nullopt, ClientType::Desktop), std::exception);

        EXPECT_TRUE(client->IsDisconnected());
        EXPECT_FALSE(client->GetSessionId().has_value());
        EXPECT_EQ(1u, server.Count("closeController"));
    }

    TEST_F(RemoteClientTest, LostChannelIsReopenedWithTheConnectionId)
    {
        AuthenticationAnswer login;
        auto client = Connected(login);
        // Losing the control channel keeps the session, so the client is marked lost but does not
        // count as disconnected.
        client->MarkControlChannelLost();
        EXPECT_TRUE(client->IsControlChannelLost());
        EXPECT_FALSE(client->IsDisconnected());

        client->ReconnectControlChannel();

        EXPECT_FALSE(client->IsControlChannelLost());
        // The reconnect opens a second connection and authenticates with the connection identifier
        // from the first answer, sending no password.
        EXPECT_EQ(2, server.Connections());
        const auto request = ReadRequest<AuthenticationRequest>(server.LastRequest("authentication"));
        EXPECT_EQ(login.connectionID, request->connectionID);
        EXPECT_EQ("", request->cleartextPassword);
    }

    TEST_F(RemoteClientTest, FailedReconnectIsReportedOffline)
    {
        auto client = Connected(AuthenticationAnswer());
        client->MarkControlChannelLost();
        server.RefuseAuthentication();
        // A refused reconnect is reported as ControlChannelOfflineException, and the channel stays
        // marked as lost.
        EXPECT_THROW(client->ReconnectControlChannel(), Vantorel::Core::Client::ControlChannelOfflineException);
        EXPECT_TRUE(client->IsControlChannelLost());
    }

    TEST_F(RemoteClientTest, ReconnectOfANeverConnectedClientThrows)
    {
        auto client = MakeClient();
        // Reconnecting needs an earlier session; without one it throws instead of logging in.
        EXPECT_EQ("Attempted to reconnect a closed control channel.",
                  FailureText([&] { client->ReconnectControlChannel(); }));
    }

    TEST_F(RemoteClientTest, RequireAdministratorNeedsAnAdministratorsSession)
    {
        const std::string refusal = "The current session does not have administrative privileges.";
        // Both a client with no session and an ordinary user's session are refused with the same
        // text; only an administrator's session passes.
        EXPECT_EQ(refusal, FailureText([&] { MakeClient()->RequireAdministrator(); }));
        EXPECT_EQ(refusal, FailureText([&] { Connected(AuthenticationAnswer())->RequireAdministrator(); }));
        AuthenticationAnswer login;
        login.isAdministrator = true;
        EXPECT_NO_THROW(Connected(login)->RequireAdministrator());
    }

    TEST_F(RemoteClientTest, IdentifiersAndFixedAnswers)
    {
        // The numeric value 60 is kept while -5 reads back empty; each client gets its own
        // non-empty client identifier, and GetAbsolutePath answers with an empty string here.
        auto first = MakeClient(ChannelType::Tcp, 60);
        auto second = MakeClient(ChannelType::Tcp, -5);
        EXPECT_FALSE(first->GetClientId().IsEmpty());
        EXPECT_NE(first->GetClientId(), second->GetClientId());
        EXPECT_EQ(60, first->GetSessionNumericValue());
        EXPECT_FALSE(second->GetSessionNumericValue().has_value());
        EXPECT_EQ(L"", first->GetAbsolutePath(L"Data", L"a/b"));
    }

    // A queued job that only knows its transfer identifier.
    class StubJob : public Vantorel::Core::Types::Job::IUploadDownload
    {
    public:
        // The job counts as started only when a transfer identifier was given, and only then can
        // TryGetTransfer find it. Both of its application and client identifiers return the same
        // default-constructed guid_.
        explicit StubJob(std::optional<Pal::Guid> transferId = std::nullopt) : transferId_(transferId) {}

        bool Execute() override { return false; }
        bool IsStarted() const override { return transferId_.has_value(); }
        const Pal::Guid& GetServerApplicationID() const override { return guid_; }
        const Pal::Guid& GetClientID() const override { return guid_; }
        std::optional<Pal::Guid> GetTransferID() const override { return transferId_; }
        std::optional<Pal::Guid> GetSessionID() const override { return std::nullopt; }
        std::shared_ptr<Vantorel::Core::Types::Job::ITransfer> GetClient() const override { return nullptr; }
        const Pal::DateTime& GetStartTime() const override { return startTime_; }
        const std::string& GetName() const override { return name_; }
        const std::wstring& GetSourceLabel() const override { return text_; }
        const std::wstring& GetDestinationLabel() const override { return text_; }
        const std::wstring& GetSourceMountPoint() const override { return text_; }
        const std::wstring& GetDestinationMountPoint() const override { return text_; }
        std::int32_t GetNumberOfItems() const override { return 1; }
        bool IsRecursive() const override { return false; }
        Vantorel::Core::Types::Network::OptionalBandwidth GetProposedBandwidthLimit() const override { return std::nullopt; }
        bool IsUpload() const override { return true; }
        bool IsInCurrentSession() const override { return false; }
        void SetDynamicBandwidthLimit(const Vantorel::Core::Types::Network::OptionalBandwidth&) override {}
        Vantorel::Core::Types::Network::OptionalBandwidth GetDynamicBandwidthLimit() const override { return std::nullopt; }

    private:
        std::optional<Pal::Guid> transferId_;
        Pal::Guid guid_;
        Pal::DateTime startTime_ = Pal::DateTime::Now();
        std::string name_ = "job";
        std::wstring text_;
    };

    TEST_F(RemoteClientTest, TransferQueueKeepsOrderAndFindsStartedJobsOnly)
    {
        using Vantorel::Core::Types::Job::IUploadDownload;
        auto client = MakeClient();
        IUploadDownload* found = nullptr;
        // An empty queue answers false and sets the out-pointer to nullptr.
        EXPECT_FALSE(client->TryGetFirstTransfer(&found));
        EXPECT_EQ(nullptr, found);

        const Pal::Guid transferId = Pal::Guid::NewGuid();
        auto waiting = std::make_unique<StubJob>();
        auto started = std::make_unique<StubJob>(transferId);
        IUploadDownload* waitingJob = waiting.get();
        IUploadDownload* startedJob = started.get();
        client->AddTransfer(std::move(waiting));
        client->AddTransfer(std::move(started));
        EXPECT_EQ(2u, client->GetTransferCount());

        // Jobs come out in the order they were added, so the first one is the job that was never
        // started.
        EXPECT_TRUE(client->TryGetFirstTransfer(&found));
        EXPECT_EQ(waitingJob, found);
        EXPECT_TRUE(client->TryGetTransfer(transferId, &found));
        EXPECT_EQ(startedJob, found);
        // The lookup with Pal::Guid() fails as well as clearing the out-pointer.
        EXPECT_FALSE(client->TryGetTransfer(Pal::Guid(), &found)) << "a job without identifier never matches";
        EXPECT_EQ(nullptr, found);

        StubJob stranger;
        IUploadDownload* strangerJob = &stranger;
        // RemoveTransfer takes the caller's pointer and clears it only when the job is in the
        // queue. A job that is not queued leaves both the pointer and the count as they were.
        client->RemoveTransfer(strangerJob);
        EXPECT_EQ(&stranger, strangerJob);
        EXPECT_EQ(2u, client->GetTransferCount());

        client->RemoveTransfer(waitingJob);
        // Once a queued job is removed the caller's pointer is cleared, and the started job
        // becomes first in the queue.
        EXPECT_EQ(nullptr, waitingJob);
        EXPECT_EQ(1u, client->GetTransferCount());
        EXPECT_TRUE(client->TryGetFirstTransfer(&found));
        EXPECT_EQ(startedJob, found);
    }

    TEST_F(RemoteClientTest, TransferQueueRefusesNullPointers)
    {
        auto client = MakeClient();
        // Each null argument is refused with a message that names the parameter, and nothing is
        // added to the queue.
        EXPECT_EQ("Null pointer: ret", FailureText([&] { client->TryGetTransfer(Pal::Guid::NewGuid(), nullptr); }));
        EXPECT_EQ("Null pointer: transfer", FailureText([&] { client->TryGetFirstTransfer(nullptr); }));
        EXPECT_EQ("Null pointer: transfer", FailureText([&] { client->AddTransfer(nullptr); }));
        EXPECT_EQ(0u, client->GetTransferCount());
    }
}
