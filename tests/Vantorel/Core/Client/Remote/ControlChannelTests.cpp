/*
 * Tests the ControlChannel client against a FakeControlServer that listens locally over TLS and
 * records every request it receives, along with the connection it arrived on. Each test gets a
 * fresh fixture with a network initialiser, a new application id and a fresh server. MakeChannel
 * points a channel at that server's port, and OpenChannel authenticates it with fixed credentials.
 * The tests walk the channel through its states: Closed before it opens and after Close, Open
 * after authentication, and Lost after MarkLost or a failed exchange. Reconnect takes a lost
 * channel back to Open by authenticating again with the remembered connection id. Handlers
 * registered with server.On shape, delay, withhold or spoil answers so that each refusal path can
 * be reached.
 */
#include "Vantorel/Core/Client/ControlChannel.h"

#include "Pal/IO/File.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/SelfSignedCertificate.h"
#include "Pal/Network/SslStreamException.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Client/ControlChannelOfflineException.h"
#include "Vantorel/Core/Client/KnownServers.h"
#include "Vantorel/Core/Client/LocalServerCertificateException.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeLimits.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/Rpc/RpcTestSupport.h"
#include "Vantorel/Core/Types/Network/ClientType.h"

#include "FakeControlServer.h"
#include "RemoteTestSupport.h"
#include "support/TemporaryFolder.h"
#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using Vantorel::Core::Client::ControlChannel;
    using Vantorel::Core::Client::ControlChannelOfflineException;
    using Vantorel::Core::Client::ControlChannelState;
    using Vantorel::Core::Common::Rpc::AuthenticationRequest;
    using Vantorel::Core::Common::Rpc::SetDynamicBandwidthRequest;
    using Vantorel::Core::Common::Rpc::SetDynamicBandwidthResponse;
    using Vantorel::Core::Types::Network::ClientType;

    // Per-test fixture; every TEST_F below starts with no connections and an empty request log on
    // the server.
    class ControlChannelTest : public ::testing::Test
    {
    protected:
        // With no argument the session numeric value stays absent. The port is always the fake
        // server's, unlike Create without a port, which the ProductChannel test shows uses the
        // product's control port.
        std::unique_ptr<ControlChannel> MakeChannel(const std::optional<std::int64_t>& sessionNumericValue = std::nullopt)
        {
            return ControlChannel::Create(applicationId, sessionNumericValue, server.Port());
        }

        // Every call opens a new connection and sends one authentication request. It can be called
        // again on a closed channel, which AClosedChannelOpensAgain relies on.
        void OpenChannel(ControlChannel& channel, ClientType clientType = ClientType::Desktop)
        {
            channel.OpenOnControlPort("127.0.0.1", "alice", "secret", std::nullopt, clientType);
        }

        // Members are built in declaration order, so the network layer is initialised before the
        // server starts and torn down after it stops.
        Pal::Network::NetworkInitializer network;
        // Later compared with clientApplicationID in the authentication request the server
        // records.
        Pal::Guid applicationId = Pal::Guid::NewGuid();
        FakeControlServer server;
    };

    TEST_F(ControlChannelTest, OpenAuthenticatesAndRemembersTheSession)
    {
        // Only the two flags are set; the ids keep the values the AuthenticationAnswer type gives
        // them, and the channel must echo those same values back.
        AuthenticationAnswer login;
        login.isAdministrator = true;
        login.isReadOnly = true;
        server.SetAuthenticationAnswer(login);
        auto channel = MakeChannel();

        // The returned answer is the server's authentication reply; the channel also keeps its
        // fields for the getters checked below.
        const auto answer = channel->OpenOnControlPort("127.0.0.1", "alice", "secret", std::nullopt, ClientType::Desktop);

        EXPECT_EQ(login.sessionID, answer->sessionID);
        EXPECT_EQ(ControlChannelState::Open, channel->GetState());
        EXPECT_EQ(login.vantorelID, channel->GetVantorelId());
        EXPECT_EQ(login.sessionID, channel->GetSessionId());
        EXPECT_EQ(login.connectionID, channel->GetConnectionId());
        EXPECT_EQ("127.0.0.1", channel->GetHost());
        EXPECT_EQ("alice", channel->GetUserName());
        EXPECT_TRUE(channel->IsAdministrator());
        EXPECT_TRUE(channel->IsReadOnly());
        EXPECT_TRUE(channel->GetConnectedAt().has_value());
        ASSERT_TRUE(channel->GetRemoteEndpoint().has_value());
        // The remote endpoint is the fake server's listening port, which proves the getter reports
        // the live connection.
        EXPECT_EQ(server.Port(), channel->GetRemoteEndpoint()->GetPort());
        EXPECT_TRUE(channel->GetLocalEndpoint().has_value());

        // The request is parsed back from the text the server received, so these checks cover what
        // actually went over the wire.
        const auto request = ReadRequest<AuthenticationRequest>(server.LastRequest("authentication"));
        EXPECT_EQ("alice", request->username);
        EXPECT_EQ("secret", request->cleartextPassword);
        // Authentication carries the three-part version text, while later requests carry the
        // two-part softwareVersion attribute checked in the next test.
        EXPECT_EQ("7.7.0", request->softwareVersionText);
        EXPECT_EQ(ClientType::Desktop, request->clientType);
        EXPECT_EQ(applicationId, request->clientApplicationID);
        // A first login has no connection id. Only a reconnect sends one, as
        // ReconnectOfALostChannel… shows.
        EXPECT_FALSE(request->connectionID.has_value());
        EXPECT_TRUE(request->messageID.has_value());
        // RequestAttribute reads a raw attribute of the request's root, which the parsed
        // AuthenticationRequest does not expose.
        EXPECT_EQ("1", RequestAttribute(server.LastRequest("authentication"), "protocolVersion"));
    }

    TEST_F(ControlChannelTest, EveryRequestCarriesANewMessageIdAndTheTwoPartVersion)
    {
        // Answer<…> builds a sound reply from the request payload, including its messageID.
        server.On("setDynamicBandwidth", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<SetDynamicBandwidthResponse>(payload);
        });
        auto channel = MakeChannel();
        OpenChannel(*channel);
        // Two identical requests are sent, so any difference between their message ids must come
        // from the channel.
        for (int i = 0; i < 2; ++i)
            channel->SendRequest(Vantorel::Core::Client::Detail::MakeRequestText<SetDynamicBandwidthRequest>(std::nullopt));

        std::vector<std::string> ids;
        for (const ReceivedRequest& request : server.Requests())
        {
            // Requests() also holds the authentication request, which carries the three-part
            // version and is skipped here.
            if (request.method != "setDynamicBandwidth")
                continue;
            EXPECT_EQ("7.7", RequestAttribute(request.text, "softwareVersion"));
            ids.push_back(RequestAttribute(request.text, "messageID").value_or(""));
        }
        ASSERT_EQ(2u, ids.size());
        EXPECT_NE(ids[0], ids[1]);
        // A missing messageID turns into "" through value_or, so this check rejects an absent id
        // even if the other one differs.
        EXPECT_FALSE(ids[0].empty());
    }

    TEST_F(ControlChannelTest, OpenOnControlPortChecksHostThenUserNameBeforeSending)
    {
        auto channel = MakeChannel();
        // Host and user name are both empty here, and the host message is the one expected, which
        // fixes the order of the checks.
        EXPECT_EQ("Object is not expected to be empty: host",
                  FailureText([&] { channel->OpenOnControlPort("", "", "secret", std::nullopt, ClientType::Desktop); }));
        EXPECT_EQ("Object is not expected to be empty: username",
                  FailureText([&] { channel->OpenOnControlPort("127.0.0.1", "", "x", std::nullopt, ClientType::Desktop); }));
        // Validation fails before any socket is opened, so the server sees no connection at all.
        EXPECT_EQ(0, server.Connections());
        EXPECT_TRUE(channel->IsClosed());
    }

    TEST_F(ControlChannelTest, RefusedAuthenticationThrowsTheServersTextAndStaysClosed)
    {
        // The refusal text given here must reach the caller unchanged as the exception's text.
        server.RefuseAuthentication("Cannot authenticate user.");
        auto channel = MakeChannel();
        EXPECT_EQ("Cannot authenticate user.", FailureText([&] { OpenChannel(*channel); }));
        EXPECT_TRUE(channel->IsClosed());
        EXPECT_FALSE(channel->GetSessionId().has_value());
        // A refused login leaves the channel Closed, not Lost, so ThrowIfClosed refuses.
        EXPECT_EQ("Closed, not connected or trying to reconnect.", FailureText([&] { channel->ThrowIfClosed(); }));
    }

    // The first start's login to this machine's server: only the certificate the machine-wide file holds
    // is trusted, before anything is pinned or sent; whatever else listens on the port gets no password.
    TEST_F(ControlChannelTest, ARequiredCertificateFileAdmitsOnlyTheServerWhoseCertificateItHolds)
    {
        using Vantorel::Core::Client::LocalServerCertificateException;
        TestSupport::TemporaryFolder folder;
        const std::wstring file = folder.WidePath() + L"/vantorel.crt";
        // This is the per-user known-servers file itself; each case deletes it so that a pin can
        // only come from that case's own login.
        const std::wstring knownServers = Vantorel::Core::Client::KnownServers::ForCurrentUser().GetFilePath();
        // A certificate from a fresh key pair: a well-formed certificate that is not the
        // listener's.
        const std::string otherCertificate =
            Pal::Network::GenerateSelfSignedCertificate("Vantorel Server", 30).certificateText;
        struct Case
        {
            const char* name;
            std::optional<std::string> fileText; // none: no file
            bool admitted;
        };
        // The admitted case comes last; if it ran earlier, its pin could change what a later case
        // saw.
        const Case cases[] = {
            {"another server's certificate", otherCertificate, false},
            {"no certificate file", std::nullopt, false},
            {"a file that holds no certificate", std::string("not a certificate"), false},
            {"the listener's own certificate", TlsTests::GetCredentials().certificateText, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Both files are removed at the start of each case, so nothing is left over from an
            // earlier case or an earlier run.
            std::filesystem::remove(std::filesystem::path(file));
            std::filesystem::remove(std::filesystem::path(knownServers));
            // When fileText is empty the file stays absent, which covers the "no certificate file"
            // case.
            if (c.fileText)
                Pal::IO::WriteAllText(file, *c.fileText, Pal::IO::NewFileAccess::Shared);
            auto channel = MakeChannel();
            // The requirement is set before opening, so the check happens during connect, before
            // any request is written.
            channel->RequireCertificateOf(file);
            if (c.admitted)
            {
                OpenChannel(*channel);
                EXPECT_EQ(1u, server.Count("authentication"));
                // Only an admitted server gets pinned into the known-servers file.
                EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(knownServers)));
                continue;
            }
            try
            {
                OpenChannel(*channel);
                ADD_FAILURE() << "admitted";
            }
            catch (const LocalServerCertificateException& e)
            {
                EXPECT_EQ("127.0.0.1:" + std::to_string(server.Port()), e.GetDetails().server);
                // why is empty only for the well-formed foreign certificate. For example, the "no
                // certificate file" case gives false == empty(), so the details must carry a
                // reason, while the "another server's certificate" case gives true.
                EXPECT_EQ(c.fileText.has_value() && *c.fileText == otherCertificate, e.GetDetails().why.empty());
            }
            // No authentication request means the password never left the client.
            EXPECT_EQ(0u, server.Count("authentication"));
            EXPECT_TRUE(channel->IsClosed());
            // A rejected listener must not be written to the known-servers file.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(knownServers))) << "the listener was pinned";
        }
    }

    // A server that takes the request and never answers: the request ends with the answer's time,
    // measured here on a clock that moves 10 s at every look, and the channel is lost, so that the
    // next operation starts on a connection of its own.
    TEST_F(ControlChannelTest, AnAnswerThatNeverComesEndsTheRequestAndLosesTheChannel)
    {
        // The promise lets the test free the handler thread as soon as the client has given up,
        // instead of leaving it blocked for WaitLimit.
        std::promise<void> released;
        std::shared_future<void> release = released.get_future().share();
        // The handler blocks, then returns NoAnswer, so the client never receives a reply to this
        // request.
        server.On("setDynamicBandwidth", [release](const tinyxml2::XMLElement*) {
            release.wait_for(WaitLimit);
            return FakeControlServer::NoAnswer;
        });
        auto channel = MakeChannel();
        OpenChannel(*channel);
        // Shared so that the clock lambda and this scope use the same time point; each call moves
        // it forward 10 s.
        auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        // With this clock the answer timeout runs out after a few reads of the clock, without
        // waiting real time.
        channel->SetAnswerClock([now] { return *now += std::chrono::seconds(10); });
        // Losing and reconnecting sends the coming request over a connection opened after the
        // clock was installed.
        channel->MarkLost();
        channel->Reconnect();

        // AnswerTooSlowText is the exact message for a timed-out answer, which tells it apart from
        // other failures.
        EXPECT_EQ(Vantorel::Core::Client::AnswerTooSlowText,
                  FailureText([&] {
                      channel->SendRequest(
                          Vantorel::Core::Client::Detail::MakeRequestText<SetDynamicBandwidthRequest>(std::nullopt));
                  }));
        // Frees the blocked handler before the expectations run, so fixture teardown does not wait
        // on it.
        released.set_value();
        EXPECT_TRUE(channel->IsLost());
        // Exactly one request arrived, so the client did not resend after the timeout.
        EXPECT_EQ(1u, server.Count("setDynamicBandwidth"));
    }

    // The user's cancel, from another thread, ends a request that waits for its answer at once.
    TEST_F(ControlChannelTest, ACancelledExchangeFailsAtOnceAndLosesTheChannel)
    {
        std::promise<void> arrived;
        std::promise<void> released;
        std::shared_future<void> release = released.get_future().share();
        // arrived tells the test that the request reached the server, so the cancel lands while
        // the client waits for the answer and not before it sends.
        server.On("setDynamicBandwidth", [&arrived, release](const tinyxml2::XMLElement*) {
            arrived.set_value();
            release.wait_for(WaitLimit);
            return FakeControlServer::NoAnswer;
        });
        auto channel = MakeChannel();
        OpenChannel(*channel);
        // SendRequest blocks on its own thread, which leaves the main thread free to cancel.
        auto request = std::async(std::launch::async, [&] {
            return FailureText([&] {
                channel->SendRequest(
                    Vantorel::Core::Client::Detail::MakeRequestText<SetDynamicBandwidthRequest>(std::nullopt));
            });
        });
        // ASSERT rather than EXPECT: without the request at the server, cancelling would test
        // something else.
        ASSERT_EQ(std::future_status::ready, arrived.get_future().wait_for(WaitLimit));

        // Called from a thread other than the one waiting in SendRequest.
        channel->CancelExchange();

        ASSERT_EQ(std::future_status::ready, request.wait_for(WaitLimit));
        // Any failure text will do; "(no exception)" would also be non-empty, but request.get()
        // only returns once FailureText has run the call.
        EXPECT_FALSE(request.get().empty());
        released.set_value();
        EXPECT_TRUE(channel->IsLost());
        // The next operation starts on a connection of its own.
        channel->Reconnect();
        EXPECT_EQ(ControlChannelState::Open, channel->GetState());
        // The second connection comes from Reconnect, so the cancelled connection was not reused.
        EXPECT_EQ(2, server.Connections());
    }

    TEST_F(ControlChannelTest, ConnectFailureLeavesTheChannelClosed)
    {
        // Borrowing a port from a listener and then closing it gives a port that nothing listens
        // on.
        auto listener = TlsTests::MakeListener();
        const int unusedPort = TlsTests::PortOf(*listener);
        listener.reset();
        auto channel = ControlChannel::Create(applicationId, std::nullopt, unusedPort);
        // The connect failure comes out as SslStreamException and is not wrapped in another
        // exception.
        EXPECT_THROW(OpenChannel(*channel), Pal::Network::SslStreamException);
        EXPECT_TRUE(channel->IsClosed());
    }

    TEST_F(ControlChannelTest, ReconnectOfAClosedChannelThrows)
    {
        auto channel = MakeChannel();
        // Reconnect is only for lost channels; a channel that never opened refuses without
        // connecting.
        EXPECT_EQ("Attempted to reconnect a closed control channel.", FailureText([&] { channel->Reconnect(); }));
        EXPECT_TRUE(channel->IsClosed());
        EXPECT_EQ(0, server.Connections());
    }

    TEST_F(ControlChannelTest, ReconnectOfAnOpenChannelSendsNothing)
    {
        auto channel = MakeChannel();
        OpenChannel(*channel);
        // On an open channel Reconnect does nothing: the method log still holds only the first
        // authentication.
        channel->Reconnect();
        EXPECT_EQ(1, server.Connections());
        EXPECT_EQ(std::vector<std::string>{"authentication"}, server.Methods());
    }

    TEST_F(ControlChannelTest, ReconnectOfALostChannelUsesTheConnectionIdOnANewConnection)
    {
        AuthenticationAnswer login;
        server.SetAuthenticationAnswer(login);
        auto channel = MakeChannel();
        // Opened as Administrative, so the reconnect below can be checked to keep the client type.
        OpenChannel(*channel, ClientType::Administrative);
        // The server closes its side; the client only finds out when it next writes or reads.
        server.DropConnections();
        EXPECT_THROW(channel->SendRequest(Vantorel::Core::Client::Detail::MakeRequestText<SetDynamicBandwidthRequest>(std::nullopt)),
                     Pal::Network::SslStreamException);
        // A failed send alone is not checked here; MarkLost sets the Lost state explicitly.
        channel->MarkLost();
        EXPECT_TRUE(channel->IsLost());
        // Lost counts as not closed, so ThrowIfClosed passes and callers may try to reconnect.
        EXPECT_NO_THROW(channel->ThrowIfClosed());

        channel->Reconnect();

        EXPECT_EQ(ControlChannelState::Open, channel->GetState());
        EXPECT_EQ(2, server.Connections());
        const std::vector<ReceivedRequest> requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        // The last request came on the second connection, numbered from 1 by the server.
        EXPECT_EQ(2, requests.back().connection);
        const auto request = ReadRequest<AuthenticationRequest>(requests.back().text);
        EXPECT_EQ("alice", request->username);
        // The reconnect sends an empty password and the connection id from the first login
        // instead.
        EXPECT_EQ("", request->cleartextPassword);
        EXPECT_EQ(login.connectionID, request->connectionID);
        EXPECT_EQ(ClientType::Administrative, request->clientType);
    }

    TEST_F(ControlChannelTest, RefusedReconnectStaysLostAndThrowsOffline)
    {
        auto channel = MakeChannel();
        OpenChannel(*channel);
        channel->MarkLost();
        // Every later authentication is refused, including the one Reconnect sends.
        server.RefuseAuthentication();

        try
        {
            channel->Reconnect();
            ADD_FAILURE() << "nothing was thrown";
        }
        catch (const ControlChannelOfflineException& exception)
        {
            // The offline exception has its own fixed message, not the server's refusal text.
            EXPECT_STREQ("Cannot reestablish the Control Channel connection.", exception.what());
        }
        // A failed reconnect keeps the channel Lost and does not close it, so it can be tried
        // again.
        EXPECT_TRUE(channel->IsLost());
    }

    TEST_F(ControlChannelTest, CloseSaysGoodbyeOnceAndForgetsTheSession)
    {
        auto channel = MakeChannel();
        OpenChannel(*channel);
        // The second Close does nothing: the method count below sees one closeController.
        channel->Close();
        channel->Close();

        EXPECT_EQ(1u, server.Count("closeController"));
        EXPECT_TRUE(channel->IsClosed());
        // Close clears every piece of session state, so none of the getters report the old login.
        EXPECT_FALSE(channel->IsAdministrator());
        EXPECT_FALSE(channel->GetSessionId().has_value());
        EXPECT_FALSE(channel->GetVantorelId().has_value());
        EXPECT_FALSE(channel->GetConnectionId().has_value());
        EXPECT_FALSE(channel->GetConnectedAt().has_value());
        EXPECT_FALSE(channel->GetRemoteEndpoint().has_value());
        EXPECT_EQ("", channel->GetHost());
        EXPECT_EQ("", channel->GetUserName());
        // After Close the request processor is stopped, so a send fails with that text before
        // anything is written.
        EXPECT_EQ("Service stopped: RpcRequestProcessor",
                  FailureText([&] { channel->SendRequest(Vantorel::Core::Client::Detail::MakeRequestText<
                                                         Vantorel::Core::Common::Rpc::CloseControllerRequest>()); }));
        EXPECT_EQ("Attempted to reconnect a closed control channel.", FailureText([&] { channel->Reconnect(); }));
    }

    TEST_F(ControlChannelTest, CloseOfANeverOpenedChannelSendsNothing)
    {
        auto channel = MakeChannel();
        // Close of a channel that never opened does not connect just to say goodbye.
        channel->Close();
        EXPECT_EQ(0, server.Connections());
    }

    TEST_F(ControlChannelTest, AClosedChannelOpensAgain)
    {
        auto channel = MakeChannel();
        OpenChannel(*channel);
        channel->Close();
        OpenChannel(*channel);
        EXPECT_EQ(ControlChannelState::Open, channel->GetState());
        // The method log shows the full sequence: first login, goodbye, then a second login on the
        // same channel object.
        EXPECT_EQ((std::vector<std::string>{"authentication", "closeController", "authentication"}), server.Methods());
    }

    TEST_F(ControlChannelTest, MarkLostLeavesAClosedChannelClosed)
    {
        auto channel = MakeChannel();
        // MarkLost only moves an Open channel to Lost; a closed channel stays closed.
        channel->MarkLost();
        EXPECT_TRUE(channel->IsClosed());
    }

    TEST_F(ControlChannelTest, AdministratorCheckFollowsTheAuthentication)
    {
        const std::string refusal = "Not currently connected to Vantorel as an administrative user.";
        auto channel = MakeChannel();
        // The check refuses both before any login and, below, after a non-administrator login.
        EXPECT_EQ(refusal, FailureText([&] { channel->ThrowIfNotAdministrator(); }));
        OpenChannel(*channel);
        EXPECT_EQ(refusal, FailureText([&] { channel->ThrowIfNotAdministrator(); }));

        AuthenticationAnswer login;
        login.isAdministrator = true;
        server.SetAuthenticationAnswer(login);
        // A second OpenChannel on an already open channel authenticates again and takes the new
        // administrator flag.
        OpenChannel(*channel);
        EXPECT_NO_THROW(channel->ThrowIfNotAdministrator());
    }

    TEST_F(ControlChannelTest, NegativeSessionNumericValueIsAbsent)
    {
        // Negative values are dropped, while zero is kept as a real value.
        EXPECT_FALSE(MakeChannel(-1)->GetSessionNumericValue().has_value());
        EXPECT_EQ(60, MakeChannel(60)->GetSessionNumericValue());
        EXPECT_EQ(0, MakeChannel(0)->GetSessionNumericValue());
        EXPECT_FALSE(MakeChannel()->GetSessionNumericValue().has_value());
    }

    TEST_F(ControlChannelTest, ProductChannelUsesTheServersControlPort)
    {
        EXPECT_EQ(30303, ControlChannel::Create(applicationId, std::nullopt)->GetControlPort());
    }

    TEST_F(ControlChannelTest, ConcurrentCallersEachGetTheirOwnAnswer)
    {
        // The server answers with the messageID of the request it answers.
        server.On("setDynamicBandwidth", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<SetDynamicBandwidthResponse>(payload);
        });
        auto channel = MakeChannel();
        OpenChannel(*channel);

        // 4 callers × 5 requests = 20 concurrent exchanges, matched by the count checked at the
        // end.
        constexpr int Callers = 4;
        constexpr int RequestsPerCaller = 5;
        std::vector<std::future<bool>> callers;
        for (int caller = 0; caller < Callers; ++caller)
        {
            // Each caller captures the channel by reference; all four share one connection.
            callers.push_back(std::async(std::launch::async, [&channel]() {
                for (int i = 0; i < RequestsPerCaller; ++i)
                {
                    const Pal::Guid id = Pal::Guid::NewGuid();
                    // A fresh id per request lets each caller check that the answer it got belongs
                    // to its own request.
                    const SetDynamicBandwidthRequest request(id, Vantorel::Core::Types::SoftwareVersion(7, 7), std::nullopt);
                    const auto answer = Vantorel::Core::Client::Detail::ReadAnswer<SetDynamicBandwidthResponse>(
                        channel->SendRequest(SetDynamicBandwidthRequest::ToXml(request)));
                    // Returns false instead of using EXPECT, since the result is checked on the
                    // main thread.
                    if (answer->messageID != id)
                        return false;
                }
                return true;
            }));
        }
        for (auto& caller : callers)
        {
            // ASSERT here keeps get() from blocking forever if a caller hangs.
            ASSERT_EQ(std::future_status::ready, caller.wait_for(WaitLimit));
            EXPECT_TRUE(caller.get());
        }
        EXPECT_EQ(static_cast<std::size_t>(Callers * RequestsPerCaller), server.Count("setDynamicBandwidth"));
    }

    // An answer the client stops reading part way leaves the rest of it in the stream: that
    // connection can answer nothing any more. The channel is lost, and the next request, on a
    // connection of its own, gets its own answer, never bytes of the one given up on.
    TEST_F(ControlChannelTest, AnAnswerGivenUpPartWayLosesTheChannelAndNothingOfItAnswersTheNextRequest)
    {
        using Vantorel::Core::Client::Detail::Exchange;
        using Vantorel::Core::Client::Detail::MakeRequestText;
        struct Case
        {
            const char* what;
            // The first answer as sent, made from a sound one.
            std::function<std::string(const std::string& answer)> spoil;
            const char* failure;
        };
        // The per-method answer limit; the padding in the first case is a multiple of it.
        const std::size_t limit = Vantorel::Core::Common::Rpc::AnswerLimitFor(SetDynamicBandwidthResponse::MethodName);
        const Case cases[] = {
            {"longer than its method's answers may be",
             [limit](const std::string& answer) {
                 std::string padded = answer;
                 // 4 × limit spaces before the closing data tag keep the XML well-formed but far
                 // too long for this method.
                 padded.insert(padded.rfind("</data>"), std::string(4 * limit, ' '));
                 return padded;
             },
             "RPC data exceeds the size limit of"},
            // More than one TLS record of bytes that begin no message, then the answer itself.
            {"preceded by bytes that begin no message",
             [](const std::string& answer) { return std::string(20000, 'x') + answer; }, "Erroneous RPC data read"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Shared and atomic because the server calls the handler on its own thread and the
            // handler owns a copy of the pointer.
            auto answered = std::make_shared<std::atomic<int>>(0);
            server.On("setDynamicBandwidth", [answered, spoil = c.spoil](const tinyxml2::XMLElement* payload) {
                const std::string answer = FakeControlServer::Answer<SetDynamicBandwidthResponse>(payload);
                // fetch_add returns the old count, so only the first answer is spoiled and every
                // later one is sound.
                return answered->fetch_add(1) == 0 ? spoil(answer) : answer;
            });
            auto channel = MakeChannel();
            OpenChannel(*channel);

            // find, not equality, because the size-limit text goes on past this prefix.
            EXPECT_NE(std::string::npos, FailureText([&] {
                                             Exchange<SetDynamicBandwidthResponse>(
                                                 *channel, MakeRequestText<SetDynamicBandwidthRequest>(std::nullopt));
                                         }).find(c.failure));
            EXPECT_TRUE(channel->IsLost());

            // The reconnect opens a new connection, leaving the unread rest of the spoiled answer
            // behind on the old one.
            channel->Reconnect();
            const Pal::Guid id = Pal::Guid::NewGuid();
            const SetDynamicBandwidthRequest request(id, Vantorel::Core::Types::SoftwareVersion(7, 7), std::nullopt);
            std::optional<Pal::Guid> answeredId;
            const std::string failure = FailureText([&] {
                answeredId = Exchange<SetDynamicBandwidthResponse>(*channel, SetDynamicBandwidthRequest::ToXml(request))
                                 ->messageID;
            });
            EXPECT_EQ("(no exception)", failure);
            EXPECT_EQ(std::optional<Pal::Guid>(id), answeredId);
            // Two answers: the spoiled one and the sound one the reconnected channel read.
            EXPECT_EQ(2, answered->load());
            // Ends this case's session before the next case installs its own handler.
            channel->Close();
        }
    }

    TEST_F(ControlChannelTest, AnswerToAnotherMethodIsRefused)
    {
        server.On("setDynamicBandwidth", [](const tinyxml2::XMLElement* payload) {
            // Replies to setDynamicBandwidth with a closeController answer, so the method names
            // differ.
            return FakeControlServer::Answer<Vantorel::Core::Common::Rpc::CloseControllerResponse>(payload);
        });
        auto channel = MakeChannel();
        OpenChannel(*channel);
        // The refusal names the method found in the answer.
        EXPECT_EQ("Unexpected RPC response: closeController", FailureText([&] {
                      Vantorel::Core::Client::Detail::Exchange<SetDynamicBandwidthResponse>(
                          *channel, Vantorel::Core::Client::Detail::MakeRequestText<SetDynamicBandwidthRequest>(std::nullopt));
                  }));
    }

    TEST_F(ControlChannelTest, AnAnswerBeyondTheXmlBudgetIsRefusedBeforeItIsParsed)
    {
        using Vantorel::Core::Common::Rpc::Testing::Document;
        using Vantorel::Core::Common::Rpc::Testing::ManyAttributes;
        using Vantorel::Core::Common::Rpc::Testing::WithAttributes;
        // 10000 attributes, used in both cases to go past the XML limits.
        const std::string attributes = ManyAttributes(10000);
        struct Case
        {
            // Holds the placeholder element name M, which the handler below replaces with the real
            // method name.
            std::string answer; // of the method "M"
            std::string refusal;
        };
        const Case cases[] = {
            {Document("response", "<M" + attributes + "/>"), "RPC data holds an XML element of too many attributes"},
            {WithAttributes(Document("response", "<M/>"), "</response", attributes),
             "RPC data holds an XML closing tag with more than its name"},
        };
        for (const Case& c : cases)
        {
            const auto answer = [&c](const std::string& method) {
                const std::string text = c.answer;
                return [text, method](const tinyxml2::XMLElement*) {
                    std::string named = text;
                    // Only the first "<M" is replaced, which is the method element at the start of
                    // the payload.
                    named.replace(named.find("<M"), 2, "<" + method);
                    return named;
                };
            };
            // The authentication answer, read before the session exists.
            server.On("authentication", answer("authentication"));
            auto refused = MakeChannel();
            EXPECT_EQ(c.refusal, FailureText([&] { OpenChannel(*refused); }));

            // An answer within the session.
            server.On("authentication", nullptr);
            server.On("setDynamicBandwidth", answer("setDynamicBandwidth"));
            auto channel = MakeChannel();
            OpenChannel(*channel);
            // The same refusal text within a session shows the answer is rejected the same way on
            // both paths.
            EXPECT_EQ(c.refusal, FailureText([&] {
                          Vantorel::Core::Client::Detail::Exchange<SetDynamicBandwidthResponse>(
                              *channel, Vantorel::Core::Client::Detail::MakeRequestText<SetDynamicBandwidthRequest>(std::nullopt));
                      }));
        }
    }
}
