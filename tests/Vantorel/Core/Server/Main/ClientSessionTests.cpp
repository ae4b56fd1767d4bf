/*
 * Tests ClientSession over real loopback TLS connections. StartWith accepts a connection, runs
 * Start with a fake authentication and a recording login report while the client sends its first
 * message, and tests then drive requests after StartReading. Each request reaches the Process
 * lambda given to the session, which records what the session passed and answers, throws, asks to
 * close the controller or returns a large document according to the method name. The drop callback
 * fulfils a promise, so a test can see whether and when the session asked to be dropped. The cases
 * cover login, first requests that end the connection, XML budget refusals, Close, a vanishing
 * client, TLS record sizes and status snapshots.
 */
#include "Vantorel/Core/Server/Session/ClientSession.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/Socket.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Server/Session/IInitialAuthenticationCallbacksForRpc.h"
#include "Vantorel/Core/Server/Session/IUserReportLoggingForRpc.h"
#include "Vantorel/Core/Server/Session/ServerTlsIdentity.h"

#include "MainTestSupport.h"
#include "Vantorel/Core/Common/Rpc/RpcTestSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    using namespace ServerMainTests;
    using namespace Vantorel::Core;
    using Common::Rpc::AuthenticationResponse;
    using Common::Rpc::RpcResult;
    using Common::Rpc::VerifySessionResponse;
    using Server::Session::ClientSession;
    using Server::Testing::LogCapture;
    using Server::Testing::MakeAccount;
    using Types::Identifiers::ServerApplicationID;
    using Types::Identifiers::SessionID;

    // The server's side of a login: "secret" is everyone's password; one session exists.
    class FakeAuthentication : public Server::Session::IInitialAuthenticationCallbacksForRpc
    {
    public:
        // Any password other than "secret" is refused; only "root" gets an administrator account,
        // and every login gets the single mount point "Share".
        void AuthenticateUser(const ServerApplicationID&, const std::optional<Pal::Guid>&, const std::string& userName,
                              const std::string& password, const std::string&,
                              Common::User::UserAccountData& account,
                              std::optional<Types::Identifiers::ConnectionID>& connectionId,
                              std::vector<std::wstring>& mountPoints) override
        {
            if (password != "secret")
                throw Server::Session::CredentialsRefused("Cannot validate user.");
            account = MakeAccount(userName, userName == "root");
            connectionId.reset();
            mountPoints = {L"Share"};
        }

        // Direct authentication is refused for every input, so these tests only log in with a
        // password.
        void AuthenticateUserDirect(const ServerApplicationID&, const Pal::Guid&, const std::string&,
                                    const Types::Identifiers::ConnectionID&, Common::User::UserAccountData&,
                                    std::vector<std::wstring>&) override
        {
            throw Server::Session::CredentialsRefused("Cannot validate user.");
        }

        // The thrown message includes the ID, and the unknown-session case expects exactly this
        // text to reach the client.
        void CheckSessionExists(const SessionID& sessionId) override
        {
            if (sessionId != existing)
                Pal::Throw("Session not found: ", sessionId.ToString());
        }

        // A fresh ID per fixture; only the verifySession case that sends it back gets a session
        // answer.
        SessionID existing{Pal::Guid::NewGuid()};
    };

    // Records login reports as short strings; the session reports from Start's worker thread while
    // the test reads Entries on the main thread, hence the mutex.
    class RecordingLoginReport : public Server::Session::IUserReportLoggingForRpc
    {
    public:
        void LogLoginSuccess(const std::string& userName, const SessionID&, const std::string&) override
        {
            Record("success " + userName);
        }
        void LogLoginFailure(const std::string& userName, const std::string&, const std::string& failureText) override
        {
            Record("failure " + userName + ": " + failureText);
        }
        void LogLoginDone(const std::string& userName, const SessionID&, const std::string&) override
        {
            Record("done " + userName);
        }

        // Returns a copy taken under the lock, so the caller never reads while the session
        // appends.
        std::vector<std::string> Entries() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return entries_;
        }

    private:
        void Record(const std::string& entry)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            entries_.push_back(entry);
        }

        // Mutable so the const Entries can lock it.
        mutable std::mutex mutex_;
        std::vector<std::string> entries_;
    };

    // What the session handed to the server's request processor.
    struct ProcessedRequest
    {
        // The name of the payload element, which is how Process chose its answer.
        std::string method;
        Pal::Guid sessionId;
        std::string userName;
        std::string localEndpoint;
        std::string remoteEndpoint;
    };

    class ClientSessionTest : public ::testing::Test
    {
    protected:
        // folders_ takes root_, so root_ must stay declared before it.
        ClientSessionTest() : folders_(root_) { InstallTestCertificate(); }

        // A session over a new loopback connection; the client's first message is sent once the TLS
        // handshake is done, then Start's outcome and the client come back.
        bool StartWith(const std::string& firstRequest)
        {
            // Accept and the TLS handshake block until the client connects, so connecting runs on
            // another thread; Start runs on a third so this thread can send the first message once
            // the handshake is done.
            auto connecting = std::async(std::launch::async, [this]() { return ControlClient::Connect(port_); });
            auto accepted = listener_->Accept(TlsTests::AcceptTimeoutSeconds);
            auto starting = std::async(std::launch::async, [this, &accepted]() {
                // accepted is captured by reference, which is only sound because starting.get()
                // below waits before this function returns.
                return session_->Start(accepted, tls_, authentication_, loginReport_);
            });
            client_ = connecting.get();
            // Start is waiting for this first message; sending it after connecting.get() ensures
            // the TLS handshake has completed.
            client_->Send(firstRequest);
            // Returns Start's result, or rethrows what Start threw, which the XML budget test
            // reads with FailureText.
            return starting.get();
        }

        // Called on the session's reading thread, so each record is appended under the mutex
        // before the method decides the outcome.
        RpcResult Process(const std::string& text, const Pal::Guid& sessionId, const std::string& userName,
                          const std::string& localEndpoint, const std::string& remoteEndpoint)
        {
            tinyxml2::XMLDocument document;
            const std::string method = Common::Rpc::ParsePayloadElement(text, true, &document)->Name();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                processed_.push_back({method, sessionId, userName, localEndpoint, remoteEndpoint});
            }
            // A thrown handler error is still recorded above, which is why the first test counts
            // three processed requests.
            if (method == "failingMethod")
                throw std::runtime_error("the handler failed");
            RpcResult result;
            // Only "closeController" asks the session to close; every other method gets an answer
            // named after itself.
            result.closeController = method == "closeController";
            result.response = method == "largeResponse" ? LargeResponse() : MessageText("response", method.c_str());
            return result;
        }

        // A well-formed document of exactly 40,000 bytes that a client reads (a comment pads it: no
        // attribute is longer than its limit).
        static std::string LargeResponse()
        {
            const std::string head = "<data version=\"1.0\"><response><largeResponse/><!--";
            const std::string tail = "--></response></data>\n";
            // Padding is 40000 minus the head and tail sizes, so the document is exactly 40,000
            // bytes whatever the head and tail hold.
            return head + std::string(40000 - head.size() - tail.size(), 'x') + tail;
        }

        std::vector<ProcessedRequest> Processed() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return processed_;
        }

        // Declared first so networking is initialized before the listener is created; port_
        // depends on listener_ being declared above it.
        Pal::Network::NetworkInitializer network_;
        TestSupport::TemporaryFolder root_;
        TestSupport::DataFolderOverride folders_;
        std::unique_ptr<Pal::Network::Socket> listener_ = TlsTests::MakeListener();
        const int port_ = TlsTests::PortOf(*listener_);
        Server::Session::ServerTlsIdentity tls_;
        FakeAuthentication authentication_;
        RecordingLoginReport loginReport_;
        mutable std::mutex mutex_;
        std::vector<ProcessedRequest> processed_;
        // Set by the drop callback; a second set_value would throw, so each test allows at most
        // one drop.
        std::promise<SessionID> closed_;
        const ServerApplicationID serverId_{Pal::Guid::NewGuid()};
        // 5007 is the UDP port the login response must carry; the session is built once per
        // fixture and reused across a test's cases.
        std::unique_ptr<ClientSession> session_ = std::make_unique<ClientSession>(
            serverId_,
            [this](const std::string& text, const Pal::Guid& sessionId, const std::string& userName,
                   const std::string& localEndpoint, const std::string& remoteEndpoint) {
                return Process(text, sessionId, userName, localEndpoint, remoteEndpoint);
            },
            [this](const SessionID& sessionId) { closed_.set_value(sessionId); }, 5007,
            Types::Network::UploadDownloadLimits(), std::nullopt);
        std::unique_ptr<ControlClient> client_;
    };

    TEST_F(ClientSessionTest, AuthenticatesThenServesRequestsUntilCloseControllerAndAsksToBeDropped)
    {
        ASSERT_TRUE(StartWith(AuthenticationText("anna", "secret")));
        const auto login = ReadResponse<AuthenticationResponse>(client_->Receive());
        // The session ID and server ID in the answer must match what the session and the fixture
        // hold.
        EXPECT_EQ(login->sessionID, session_->GetSessionId().GetGuid());
        EXPECT_EQ(login->vantorelID, serverId_.GetGuid());
        EXPECT_EQ(login->udpPort, 5007);
        EXPECT_EQ("anna", session_->GetUserName());
        EXPECT_EQ(ClientType::Desktop, session_->GetClientType());
        EXPECT_EQ(Types::SoftwareVersion(7, 7), session_->GetClientVersion());
        EXPECT_EQ("127.0.0.1:" + std::to_string(port_), session_->GetLocalEndpoint());
        // rfind with start 0 tests a prefix, because the client's port is chosen by the system.
        EXPECT_EQ(0u, session_->GetRemoteEndpoint().rfind("127.0.0.1:", 0)) << session_->GetRemoteEndpoint();
        EXPECT_EQ(std::vector<std::string>{"success anna"}, loginReport_.Entries());

        // Requests are only served after StartReading; Start handles the first message alone.
        session_->StartReading();
        // A failing request is hidden from the client and the session goes on.
        EXPECT_EQ("Internal Server Error.", ExceptionMessage(client_->Exchange(MessageText("request", "failingMethod"))));
        EXPECT_EQ("getMountPoints", ResponseMethod(client_->Exchange(MessageText("request", "getMountPoints"))));
        // closeController is answered before the session asks to be dropped.
        EXPECT_EQ("closeController", ResponseMethod(client_->Exchange(CloseControllerText(Pal::Guid::NewGuid()))));

        auto closed = closed_.get_future();
        // WaitLimit bounds the wait, so a session that never asks to be dropped fails instead of
        // hanging.
        ASSERT_EQ(std::future_status::ready, closed.wait_for(WaitLimit));
        EXPECT_EQ(session_->GetSessionId(), closed.get());
        // Ending happens on the reading thread after the drop request, so it is polled.
        EXPECT_TRUE(WaitUntil([this]() { return session_->HasEnded(); }));

        const std::vector<ProcessedRequest> processed = Processed();
        ASSERT_EQ(3u, processed.size());
        for (const ProcessedRequest& request : processed)
        {
            EXPECT_EQ(session_->GetSessionId().GetGuid(), request.sessionId);
            EXPECT_EQ("anna", request.userName);
            EXPECT_EQ(session_->GetLocalEndpoint(), request.localEndpoint);
            EXPECT_EQ(session_->GetRemoteEndpoint(), request.remoteEndpoint);
        }
        // Destroying the session closes its connection, which the client sees as closed by the
        // server.
        session_.reset();
        EXPECT_TRUE(client_->IsClosedByServer());
    }

    TEST_F(ClientSessionTest, FirstRequestsThatEndTheConnection)
    {
        struct Case
        {
            std::string name;
            std::function<std::string()> request;
            std::string expectedFailure; // empty: a "verifySession" answer
        };
        const std::vector<Case> cases = {
            {"verifySession of an existing session", [this]() { return VerifySessionText(authentication_.existing.GetGuid()); },
             ""},
            {"verifySession of an unknown session",
             []() { return VerifySessionText(Pal::Guid::Parse("0f000000-0000-0000-0000-000000000001")); },
             "Session not found: 0f000000-0000-0000-0000-000000000001"},
            {"another method", []() { return MessageText("request", "getMountPoints"); },
             "Invalid request while trying to connect to server."},
            {"a wrong password", []() { return AuthenticationText("anna", "wrong"); }, "Cannot authenticate user."},
            // An authentication the server cannot read checked no password: it is no refused login.
            {"an authentication without user name", []() { return AuthenticationText("", "secret"); },
             "Invalid request while trying to connect to server."},
            // Negating this number once overflowed inside the reader.
            {"an authentication whose clientType is INT64_MIN",
             []() {
                 // Replaces the desktop clientType value in the login text; text.find must find
                 // it, and the reader must answer with the generic invalid-request refusal.
                 std::string text = AuthenticationText("anna", "secret");
                 const std::string desktop = "clientType=\"2\"";
                 text.replace(text.find(desktop), desktop.size(), "clientType=\"-9223372036854775808\"");
                 return text;
             },
             "Invalid request while trying to connect to server."},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Every case ends the connection, so Start reports false even when it answered the
            // client.
            EXPECT_FALSE(StartWith(c.request()));
            const std::string response = client_->Receive();
            if (c.expectedFailure.empty())
                EXPECT_EQ("127.0.0.1:" + std::to_string(port_),
                          ReadResponse<VerifySessionResponse>(response)->connectionCookie);
            else
                EXPECT_EQ(c.expectedFailure, ExceptionMessage(response));
            EXPECT_TRUE(client_->IsClosedByServer());
            EXPECT_FALSE(session_->IsRunning());
        }
        // Only the wrong password counts as a refused login; the other refusals leave the login
        // report untouched.
        EXPECT_EQ(std::vector<std::string>{"failure anna: Cannot validate user."}, loginReport_.Entries());
    }

    TEST_F(ClientSessionTest, AFirstRequestBeyondTheXmlBudgetIsRefusedBeforeItIsParsed)
    {
        // Within the login's size limit, each would cost the parser more than a login: a comparison of
        // every attribute with each before it, or an element for every four bytes.
        const std::string attributes = Common::Rpc::Testing::ManyAttributes(40);
        const std::string login = AuthenticationText("anna", "secret");
        std::string emptyElements;
        // 15,000 empty elements make 60,000 bytes and as many nodes.
        for (int count = 0; count < 15000; ++count)
            emptyElements += "<a/>";
        struct Case
        {
            std::string request;
            std::string refusal;
        };
        const Case cases[] = {
            {Common::Rpc::Testing::WithAttributes(login, "<authentication", attributes),
             "RPC data holds an XML element of too many attributes"},
            {Common::Rpc::Testing::WithAttributes(login, "</request", attributes),
             "RPC data holds an XML closing tag with more than its name"},
            {Common::Rpc::Testing::WithAttributes(login, "</request>", emptyElements),
             "RPC data holds too many XML nodes"},
        };
        for (const Case& c : cases)
        {
            // Each request stays under the unauthenticated size limit, so the refusal must come
            // from the XML budget and not from size.
            ASSERT_LT(c.request.size(), Common::Rpc::UnauthenticatedMessageLimit);
            // Start throws the budget refusal, which StartWith rethrows through starting.get().
            EXPECT_EQ(c.refusal, Server::Testing::FailureText([&] { StartWith(c.request); }));
            EXPECT_TRUE(client_->IsClosedByServer());
            EXPECT_FALSE(session_->IsRunning());
        }
        // A request refused before parsing never reaches authentication, so nothing is reported.
        EXPECT_TRUE(loginReport_.Entries().empty());
    }

    TEST_F(ClientSessionTest, CloseWakesABlockedReadWithoutAFailureOrADropRequest)
    {
        LogCapture log;
        ASSERT_TRUE(StartWith(AuthenticationText("anna", "secret")));
        client_->Receive();
        session_->StartReading();
        ASSERT_TRUE(session_->IsRunning());

        // Close wakes the blocked read on the reading thread and must leave no drop request and no
        // failure log.
        session_->Close();
        EXPECT_FALSE(session_->IsRunning());
        EXPECT_TRUE(client_->IsClosedByServer());
        // A zero wait returns timeout because the drop callback never ran; get_future is called
        // once per test, as a promise allows.
        EXPECT_EQ(std::future_status::timeout, closed_.get_future().wait_for(std::chrono::milliseconds(0)));
        for (const auto& line : log.Lines())
            EXPECT_EQ(std::string::npos, line.second.find("Controller operator operation failed")) << line.second;
    }

    TEST_F(ClientSessionTest, AClientThatGoesAwayEndsTheLoopWithAnErrorAndAsksToBeDropped)
    {
        LogCapture log;
        ASSERT_TRUE(StartWith(AuthenticationText("anna", "secret")));
        client_->Receive();
        session_->StartReading();
        // Destroying the client closes its end, so the session's read fails.
        client_.reset();

        auto closed = closed_.get_future();
        ASSERT_EQ(std::future_status::ready, closed.wait_for(WaitLimit));
        EXPECT_EQ(session_->GetSessionId(), closed.get());
        bool logged = false;
        for (const auto& line : log.Lines())
            logged = logged || (line.first == Pal::Logging::Error &&
                                line.second.rfind("Controller operator operation failed: ", 0) == 0);
        EXPECT_TRUE(logged);
    }

    TEST_F(ClientSessionTest, WritesALargeResponseInRecordsOfAtMost16KiB)
    {
        ASSERT_TRUE(StartWith(AuthenticationText("anna", "secret")));
        client_->Receive();
        session_->StartReading();
        client_->Send(MessageText("request", "largeResponse"));
        std::vector<std::size_t> records;
        std::size_t total = 0;
        // Ten records bound the loop if the session sent fewer bytes than expected.
        while (total < 40000 && records.size() < 10)
        {
            const std::string record = client_->Stream().Read();
            ASSERT_FALSE(record.empty());
            records.push_back(record.size());
            total += record.size();
        }
        // 16384 + 16384 + 7232 = 40000: the response fills two full 16 KiB records and the rest
        // goes in a third.
        EXPECT_EQ((std::vector<std::size_t>{16384, 16384, 7232}), records);
    }

    TEST_F(ClientSessionTest, StatusShowsTheConnectionAndTheClientsJobs)
    {
        ASSERT_TRUE(StartWith(AuthenticationText("anna", "secret")));
        client_->Receive();

        session_->SetPendingDownload(Types::IO::PackedFileList({Types::IO::AbsoluteFileInformationWithResumeOffset()}));
        // Taking the pending download hands it over and leaves the session's list empty, as the
        // second take shows.
        EXPECT_EQ(1u, session_->TakePendingDownload().GetCount());
        EXPECT_TRUE(session_->TakePendingDownload().IsEmpty());

        const std::vector<Types::IO::DiskStatus> disks = {Types::IO::DiskStatus(L"Share", 100, 40)};
        // 3 is the mount points version passed in and read back below; with no transfer and no
        // jobs the status holds none.
        const Common::Channel::OverallStatus status = session_->GetOverallStatus(disks, 3);
        EXPECT_EQ(session_->GetSessionId(), status.SessionID());
        EXPECT_EQ("anna", status.UserName());
        EXPECT_EQ(serverId_, status.VantorelID());
        EXPECT_EQ(session_->GetLocalEndpoint(), status.LocalEndPointAddress());
        EXPECT_EQ(session_->GetRemoteEndpoint(), status.RemoteEndPointAddress());
        EXPECT_EQ(disks, status.DiskStatusList());
        EXPECT_EQ(3, status.MountPointsVersion());
        EXPECT_EQ(nullptr, status.TransferStatus());
        EXPECT_TRUE(status.PendingJobsSnapshots().empty());
    }
}
