/*
 * Tests HandleAuthentication, which reads an authentication request, checks it through the
 * callback interface, reports the outcome, and writes one answer document through a writer
 * callable. The fixture fills LoginSettings with a fixed server identifier, UDP port, limits,
 * channel type and client endpoint. It uses strict mocks, so any check or report a test does not
 * expect fails that test. Every written document is collected in written_. Answer parses the
 * single document as a response, and Refusal parses it as an exception element and returns its
 * message text. Optional parts of the settings (throttle, session slots, abandoned and accepted
 * callbacks) are switched on by individual tests.
 */
#include "Vantorel/Core/Server/Session/SessionAuthentication.h"

#include "Vantorel/Core/Server/ServerTestSupport.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Server/Session/IInitialAuthenticationCallbacksForRpc.h"
#include "Vantorel/Core/Server/Session/IUserReportLoggingForRpc.h"
#include "Vantorel/Core/Server/Session/LoginThrottle.h"
#include "Vantorel/Core/Server/Session/SessionSlots.h"
#include "Vantorel/Core/Types/LoginAnswers.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <functional>
#include <stdexcept>

namespace Vantorel::Core::Server::Session
{
    namespace
    {
        using ::testing::_;
        using ::testing::DoAll;
        using ::testing::Return;
        using ::testing::SetArgReferee;
        using ::testing::StrictMock;
        using ::testing::Throw;
        using Common::Channel::ChannelType;
        using Common::Rpc::AuthenticationRequest;
        using Common::Rpc::AuthenticationResponse;
        using Server::Testing::Bits;
        using Server::Testing::LogCapture;
        using Server::Testing::MakeAccount;
        using Types::Identifiers::ConnectionID;
        using Types::Identifiers::ServerApplicationID;
        using Types::Identifiers::SessionID;
        using Types::Network::ClientType;
        using Types::Network::UploadDownloadLimits;
        using Types::LoginAnswers::NotCheckedNow;
        using Types::LoginAnswers::Refused;
        // The answer a client gets when a check fails for a reason other than refused credentials.
        constexpr const char* InternalError = Common::Rpc::InternalServerErrorMessage;

        // AuthenticateUser and AuthenticateUserDirect hand back their results through reference
        // parameters: the account, any connection handed out, and the share names.
        class MockAuthentication : public IInitialAuthenticationCallbacksForRpc
        {
        public:
            MOCK_METHOD(void, AuthenticateUser,
                        (const ServerApplicationID&, const std::optional<Pal::Guid>&, const std::string&,
                         const std::string&, const std::string&, Common::User::UserAccountData&,
                         std::optional<ConnectionID>&,
                         std::vector<std::wstring>&),
                        (override));
            MOCK_METHOD(void, AuthenticateUserDirect,
                        (const ServerApplicationID&, const Pal::Guid&, const std::string&, const ConnectionID&,
                         Common::User::UserAccountData&, std::vector<std::wstring>&),
                        (override));
            MOCK_METHOD(void, CheckSessionExists, (const SessionID&), (override));
        };

        class MockLoginReport : public IUserReportLoggingForRpc
        {
        public:
            MOCK_METHOD(void, LogLoginSuccess, (const std::string&, const SessionID&, const std::string&), (override));
            MOCK_METHOD(void, LogLoginFailure, (const std::string&, const std::string&, const std::string&), (override));
            MOCK_METHOD(void, LogLoginDone, (const std::string&, const SessionID&, const std::string&), (override));
        };

        // Fixed identifiers, so expectations can match the exact values the login passes through.
        const ServerApplicationID Server(Pal::Guid::Parse("aaaaaaaa-0000-0000-0000-000000000001"));
        const Pal::Guid Application = Pal::Guid::Parse("bbbbbbbb-0000-0000-0000-000000000002");
        const Pal::Guid Connection = Pal::Guid::Parse("cccccccc-0000-0000-0000-000000000003");
        const Pal::Guid Message = Pal::Guid::Parse("dddddddd-0000-0000-0000-000000000004");
        // The endpoint text that reports and log lines are expected to carry.
        const char* const Client = "192.168.1.20:50123";

        // The defaults give a desktop client with an application identifier but no connection
        // identifier, so a login takes the password path. The password is always "secret", and the
        // request carries version 7.7 plus the version text given here.
        AuthenticationRequest MakeRequest(const std::string& userName, ClientType clientType = ClientType::Desktop,
                                          const std::optional<Pal::Guid>& clientApplicationId = Application,
                                          const std::optional<Pal::Guid>& connectionId = std::nullopt,
                                          const std::string& version = "7.7.0")
        {
            return AuthenticationRequest(Message, Types::SoftwareVersion(7, 7), userName, "secret", version, clientType,
                                         clientApplicationId, connectionId);
        }

        class SessionAuthenticationTests : public ::testing::Test
        {
        protected:
            // Every test starts from these settings and changes only the fields it needs.
            SessionAuthenticationTests()
            {
                settings_.serverId = Server;
                settings_.udpPort = 5002;
                settings_.serverLimits = UploadDownloadLimits(Bits(8000), std::nullopt);
                settings_.preferredChannelType = ChannelType::Udt;
                settings_.remoteEndpoint = Client;
            }

            // Each document the login writes is appended to written_ instead of going to a
            // connection.
            std::optional<SessionLogin> Authenticate(const AuthenticationRequest& request)
            {
                return HandleAuthentication(request, settings_, authentication_, loginReport_,
                                            [this](const std::string& document) { written_.push_back(document); });
            }

            // The one answer written, as the client reads it.
            Common::Rpc::OwnedMessage<AuthenticationResponse> Answer()
            {
                // Exactly one document must have been written; at(0) throws if none was.
                EXPECT_EQ(written_.size(), 1u);
                tinyxml2::XMLDocument document;
                return AuthenticationResponse::FromXml(
                    Common::Rpc::ParsePayloadElement(written_.at(0), false, &document));
            }

            std::string Refusal()
            {
                EXPECT_EQ(written_.size(), 1u);
                tinyxml2::XMLDocument document;
                // ThrowIfExceptionElement throws the refusal carried by the document, and
                // FailureText returns its message.
                return Server::Testing::FailureText([&]() {
                    Common::Rpc::ThrowIfExceptionElement(Common::Rpc::ParsePayloadElement(written_.at(0), false, &document));
                });
            }

            void AcceptPassword(const std::string& userName, const Common::User::UserAccountData& account,
                                const std::optional<ConnectionID>& handedOut = std::nullopt)
            {
                // Expects one password check for this user with "secret" from Client. It fills the
                // account, the connection handed out, and the shares Public and Media into the
                // 6th, 7th and 8th arguments.
                EXPECT_CALL(authentication_, AuthenticateUser(Server, _, userName, "secret", Client, _, _, _))
                    .WillOnce(DoAll(SetArgReferee<5>(account), SetArgReferee<6>(handedOut),
                                    SetArgReferee<7>(std::vector<std::wstring>{L"Public", L"Media"})));
            }

            // folder_ is declared before dataFolders_ because members are built in declaration
            // order and the override needs the folder.
            TestSupport::TemporaryFolder folder_;
            TestSupport::DataFolderOverride dataFolders_{folder_};
            LoginSettings settings_;
            // StrictMock makes any call without an expectation fail the test.
            StrictMock<MockAuthentication> authentication_;
            StrictMock<MockLoginReport> loginReport_;
            // Every document written by the login under test, in order.
            std::vector<std::string> written_;
        };

        TEST_F(SessionAuthenticationTests, APasswordLoginIsAnsweredWithTheSessionTheRightsAndTheShares)
        {
            // The account built here is expected below to yield a session that is read-only and
            // not an administrator.
            AcceptPassword("anna", MakeAccount("anna", false, L"", true), ConnectionID(Connection));
            SessionID reported;
            EXPECT_CALL(loginReport_, LogLoginSuccess("anna", _, Client)).WillOnce(::testing::SaveArg<1>(&reported));

            const std::optional<SessionLogin> login =
                Authenticate(MakeRequest("anna", ClientType::Desktop, Application, std::nullopt, "6.3.1"));
            ASSERT_TRUE(login);
            EXPECT_FALSE(login->sessionId.IsEmpty());
            EXPECT_EQ(reported, login->sessionId);
            EXPECT_EQ(login->connectionId, ConnectionID(Connection));
            EXPECT_EQ(login->userName, "anna");
            EXPECT_EQ(login->clientVersion, Types::SoftwareVersion(6, 3));
            EXPECT_EQ(login->clientType, ClientType::Desktop);
            EXPECT_FALSE(login->isAdministrator);
            EXPECT_TRUE(login->isReadOnly);

            const auto answer = Answer();
            EXPECT_EQ(answer->messageID, Message);
            EXPECT_EQ(answer->softwareVersion, Types::SoftwareVersion(7, 7));
            // The answer names the server by the GUID of its identifier.
            EXPECT_EQ(answer->vantorelID, Server.GetGuid());
            EXPECT_EQ(answer->sessionID, login->sessionId.GetGuid());
            EXPECT_EQ(answer->connectionID, Connection);
            EXPECT_EQ(answer->mountPointNames, (std::vector<std::wstring>{L"Public", L"Media"}));
            EXPECT_EQ(answer->serverSoftwareVersionText, "7.7.0");
            EXPECT_EQ(answer->udpPort, 5002);
            EXPECT_EQ(answer->preferredChannelType, ChannelType::Udt);
            // Linux is expected because no demo configuration is written in this test.
            EXPECT_EQ(answer->operatingSystemType, Types::Network::OperatingSystemType::Linux);
            EXPECT_TRUE(answer->downloadsRequireConfirmation);
            EXPECT_FALSE(answer->isAdministrator);
            EXPECT_TRUE(answer->isReadOnly);
        }

        TEST_F(SessionAuthenticationTests, BothIdentifiersLogInByConnectionAnyOtherRequestByPassword)
        {
            // With both the application and the connection identifier present, the direct check is
            // used and no password is passed.
            EXPECT_CALL(authentication_, AuthenticateUserDirect(Server, Application, "anna", ConnectionID(Connection), _, _))
                .WillOnce(SetArgReferee<4>(MakeAccount("anna")));
            // Once for the direct login and once for the password login below.
            EXPECT_CALL(loginReport_, LogLoginSuccess("anna", _, Client)).Times(2);
            const auto direct = Authenticate(MakeRequest("anna", ClientType::Desktop, Application, Connection));
            ASSERT_TRUE(direct);
            EXPECT_EQ(direct->connectionId, ConnectionID(Connection));

            // A connection identifier without the application's takes the password path, and the
            // session's connection is the one the host hands out (none here).
            EXPECT_CALL(authentication_,
                        AuthenticateUser(Server, std::optional<Pal::Guid>(), "anna", "secret", _, _, _, _))
                .WillOnce(SetArgReferee<5>(MakeAccount("anna")));
            const auto byPassword = Authenticate(MakeRequest("anna", ClientType::Desktop, std::nullopt, Connection));
            ASSERT_TRUE(byPassword);
            EXPECT_EQ(byPassword->connectionId, std::nullopt);
            // Each login gets a fresh session identifier.
            EXPECT_NE(byPassword->sessionId, direct->sessionId);
        }

        TEST_F(SessionAuthenticationTests, EachDirectionGetsTheTighterOfTheServersAndTheUsersLimit)
        {
            struct Case
            {
                UploadDownloadLimits server;
                UploadDownloadLimits user;
                UploadDownloadLimits expected;
            };
            const std::int64_t mega = 1000000;
            // Each direction takes the smaller limit, and an absent limit leaves the other side's
            // value. For example, server 8M and 3M with user 2M and 9M gives 2M and 3M. Both
            // absent stays absent.
            const Case cases[] = {
                {{}, {}, {}},
                {{Bits(8 * mega), Bits(9 * mega)}, {}, {Bits(8 * mega), Bits(9 * mega)}},
                {{}, {Bits(2 * mega), std::nullopt}, {Bits(2 * mega), std::nullopt}},
                {{Bits(8 * mega), Bits(3 * mega)}, {Bits(2 * mega), Bits(9 * mega)}, {Bits(2 * mega), Bits(3 * mega)}},
            };
            // One success report for each case.
            EXPECT_CALL(loginReport_, LogLoginSuccess(_, _, _)).Times(static_cast<int>(std::size(cases)));
            for (const Case& c : cases)
            {
                settings_.serverLimits = c.server;
                // Cleared so that Answer finds exactly this case's document.
                written_.clear();
                AcceptPassword("anna", MakeAccount("anna", false, L"", false, false, std::nullopt, c.user));
                ASSERT_TRUE(Authenticate(MakeRequest("anna")));
                EXPECT_EQ(Answer()->upLoadDownloadLimits, c.expected);
            }
        }

        TEST_F(SessionAuthenticationTests, AnAdministrativeClientMustBeAnAdministratorAndIsNeverReported)
        {
            LogCapture log;
            AcceptPassword("anna", MakeAccount("anna"));
            // An account without the administrator right is turned away from an administrative
            // client with the plain refusal text.
            EXPECT_FALSE(Authenticate(MakeRequest("anna", ClientType::Administrative)));
            EXPECT_EQ(Refusal(), Refused);
            EXPECT_TRUE(log.Contains(Pal::Logging::Info,
                                     "Authentication failure: User does not have administrative privilege: anna"));

            written_.clear();
            // The same kind of client is admitted when the account is an administrator.
            AcceptPassword("root", MakeAccount("root", true));
            const auto login = Authenticate(MakeRequest("root", ClientType::Administrative));
            ASSERT_TRUE(login);
            EXPECT_TRUE(login->isAdministrator);
            EXPECT_TRUE(Answer()->isAdministrator);
            // The strict report mock has seen neither a failure nor a success.
        }

        // The client learns whether its credentials were judged, never why they failed: a client may act
        // on a refusal (the desktop program stops trying a default password), so only a check that
        // refused them answers so. The sentence is what Windows peers know.
        TEST_F(SessionAuthenticationTests, AFailedLoginIsReportedLoggedAndAnsweredOnlyWithWhetherItsCredentialsWereJudged)
        {
            // Pins the refusal text, since the answer must match it word for word.
            EXPECT_STREQ(Refused, "Cannot authenticate user.");
            struct Case
            {
                const char* name;
                std::function<void()> check;
                std::string reason;
                std::string answer;
            };
            // Refused credentials are answered with the refusal. Any other exception from the
            // check is answered with the internal error. Both report and log the exception's own
            // message.
            const Case cases[] = {
                {"refused credentials", [] { throw CredentialsRefused("Cannot validate user."); },
                 "Cannot validate user.", Refused},
                {"a check that failed", [] { throw std::runtime_error("The accounts file cannot be read"); },
                 "The accounts file cannot be read", InternalError},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.name);
                written_.clear();
                LogCapture log;
                EXPECT_CALL(authentication_, AuthenticateUser(_, _, "anna", _, _, _, _, _))
                    .WillOnce([&c](auto&&...) { c.check(); });
                EXPECT_CALL(loginReport_, LogLoginFailure("anna", Client, c.reason));

                EXPECT_FALSE(Authenticate(MakeRequest("anna")));
                EXPECT_EQ(Refusal(), c.answer);
                EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Authentication failure: " + c.reason));
                ::testing::Mock::VerifyAndClearExpectations(&authentication_);
            }
        }

        // A stopping server's throttle turns waiting logins away before their check: that says nothing
        // of their passwords.
        TEST_F(SessionAuthenticationTests, ALoginTheThrottleTurnsAwayIsAnsweredThatItWasNotChecked)
        {
            LoginThrottle throttle;
            // A stopped throttle turns away the waiting login, so no credential check happens.
            throttle.Stop();
            settings_.throttle = &throttle;
            // The throttle counts failures by user name and this address, as the GetWait calls in
            // later tests show.
            settings_.remoteAddress = "192.168.1.20";
            // The strict authentication mock takes no check.
            EXPECT_CALL(loginReport_, LogLoginFailure("anna", Client, "Too many failed logins: anna"));
            EXPECT_FALSE(Authenticate(MakeRequest("anna")));
            // The client is told its credentials were not checked, rather than that they were
            // refused.
            EXPECT_EQ(Refusal(), NotCheckedNow);
        }

        TEST_F(SessionAuthenticationTests, ALoginBeyondTheSessionLimitIsToldWhyAndNoRefusedPasswordTakesASlot)
        {
            LogCapture log;
            SessionSlots slots;
            // With anna already holding one slot, these limits make her next login go over the
            // per-user limit, as the expected message states.
            slots.SetLimits(SessionLimits{1, 5});
            LoginThrottle throttle;
            settings_.sessionSlots = &slots;
            settings_.throttle = &throttle;
            settings_.remoteAddress = "192.168.1.20";
            // The held slot lives until the end of the test, so anna stays at her limit.
            const SessionSlots::Slot held = slots.Take("anna");

            // More refusals than the throttle forgives: they are no failed passwords.
            const std::string limitReached =
                "User anna already has 1 session, the most the server allows for one user. Close one of them and "
                "try again.";
            // One attempt more than the throttle forgives, so the wait would be non-zero if these
            // refusals counted as failures.
            for (int attempt = 0; attempt <= LoginThrottle::FreeFailuresPerName; ++attempt)
            {
                written_.clear();
                AcceptPassword("anna", MakeAccount("anna"));
                EXPECT_CALL(loginReport_, LogLoginFailure("anna", Client, limitReached));
                EXPECT_FALSE(Authenticate(MakeRequest("anna")));
                EXPECT_EQ(Refusal(), limitReached);
            }
            EXPECT_TRUE(log.Contains(Pal::Logging::Warning,
                                     "Login of anna from 192.168.1.20:50123 refused: " + limitReached));
            // A zero wait shows that the slot-limit refusals were not counted as failed logins.
            EXPECT_EQ(throttle.GetWait("anna", "192.168.1.20"), LoginThrottle::Clock::duration::zero());

            written_.clear();
            EXPECT_CALL(authentication_, AuthenticateUser(_, _, "bob", _, _, _, _, _))
                .WillOnce(Throw(CredentialsRefused("Cannot validate user.")));
            EXPECT_CALL(loginReport_, LogLoginFailure("bob", Client, "Cannot validate user."));
            EXPECT_FALSE(Authenticate(MakeRequest("bob")));
            EXPECT_EQ(Refusal(), Refused);
            // Only anna's held slot remains, so the refused password took none.
            EXPECT_EQ(slots.Total(), 1);

            // An accepted login hands its slot to the session.
            written_.clear();
            AcceptPassword("bob", MakeAccount("bob"));
            EXPECT_CALL(loginReport_, LogLoginSuccess("bob", _, Client));
            std::optional<SessionLogin> login = Authenticate(MakeRequest("bob"));
            ASSERT_TRUE(login);
            // The accepted login carries its own slot.
            EXPECT_TRUE(login->slot.IsHeld());
            EXPECT_EQ(slots.CountOf("bob"), 1);
            // Destroying the login gives its slot back, so only anna's held slot is counted.
            login.reset();
            EXPECT_EQ(slots.Total(), 1);
        }

        // A check that failed counts too: what it answers must never come cheaper than a refusal.
        TEST_F(SessionAuthenticationTests, OnlyFailuresOfTheCredentialCheckCountAsFailedLogins)
        {
            enum class Failure
            {
                Password,
                FailedCheck,
                AdministratorRight,
                UnwritableAnswer, // the connection was let go
                Version,
            };
            struct Case
            {
                const char* name;
                Failure failure;
                bool counts;
            };
            // Refused or failed checks, and administrative clients without the right, count toward
            // the throttle. A failed write and a bad version text do not, even though the latter
            // is answered with the internal error.
            const Case cases[] = {
                {"a refused password", Failure::Password, true},
                {"a check that failed", Failure::FailedCheck, true},
                {"no administrator for an administrative client", Failure::AdministratorRight, true},
                {"an answer that cannot be written", Failure::UnwritableAnswer, false},
                {"a version text that is no version", Failure::Version, false},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.name);
                LoginThrottle throttle;
                settings_.throttle = &throttle;
                settings_.remoteAddress = "192.168.1.20";
                // FreeFailuresPerName plus one attempts make the wait positive exactly when each
                // attempt counts.
                for (int attempt = 0; attempt <= LoginThrottle::FreeFailuresPerName; ++attempt)
                {
                    if (c.failure == Failure::Password)
                    {
                        EXPECT_CALL(authentication_, AuthenticateUser(_, _, "anna", _, _, _, _, _))
                            .WillOnce(Throw(CredentialsRefused("Cannot validate user.")));
                    }
                    else if (c.failure == Failure::FailedCheck)
                    {
                        EXPECT_CALL(authentication_, AuthenticateUser(_, _, "anna", _, _, _, _, _))
                            .WillOnce(Throw(std::runtime_error("The accounts file cannot be read")));
                    }
                    else
                    {
                        AcceptPassword("anna", MakeAccount("anna"));
                    }
                    // An administrative refusal is never reported. The other cases may report at
                    // most once, so the test does not fix whether each one does.
                    if (c.failure != Failure::AdministratorRight)
                    {
                        EXPECT_CALL(loginReport_, LogLoginFailure("anna", Client, _)).Times(::testing::AtMost(1));
                    }
                    const auto request =
                        MakeRequest("anna",
                                    c.failure == Failure::AdministratorRight ? ClientType::Administrative
                                                                             : ClientType::Desktop,
                                    Application, std::nullopt, c.failure == Failure::Version ? "seven" : "7.7.0");
                    if (c.failure == Failure::UnwritableAnswer)
                    {
                        // A writer that throws makes HandleAuthentication throw as well, rather
                        // than answer.
                        EXPECT_THROW(HandleAuthentication(request, settings_, authentication_, loginReport_,
                                                          [](const std::string&) { Pal::Throw("Connection reset"); }),
                                     std::exception);
                    }
                    else
                    {
                        EXPECT_FALSE(Authenticate(request));
                    }
                }
                // A positive wait must appear exactly for the cases that count.
                EXPECT_EQ(throttle.GetWait("anna", "192.168.1.20") > LoginThrottle::Clock::duration::zero(), c.counts);
                ::testing::Mock::VerifyAndClearExpectations(&authentication_);
                ::testing::Mock::VerifyAndClearExpectations(&loginReport_);
            }
        }

        TEST_F(SessionAuthenticationTests, ALoginLetGoWhileItWaitsIsNeitherCheckedAnsweredNorReported)
        {
            LoginThrottle throttle;
            // One failure more than the throttle forgives, so this login has to wait.
            for (int failure = 0; failure <= LoginThrottle::FreeFailuresPerName; ++failure)
                throttle.RecordFailure("anna", "192.168.1.20");
            settings_.throttle = &throttle;
            settings_.remoteAddress = "192.168.1.20";
            // The abandoned callback says the connection was let go during the wait, so the login
            // throws before any check, answer or report.
            settings_.abandoned = []() { return true; };
            // The strict mocks take no check and no report.
            EXPECT_THROW(Authenticate(MakeRequest("anna")), std::exception);
            EXPECT_TRUE(written_.empty());
        }

        // The server is told that a login is accepted, with its slot taken and before its answer; one the
        // server let go by then ends unanswered and unreported, and its slot goes back.
        TEST_F(SessionAuthenticationTests, AnAcceptedLoginIsToldBeforeItsAnswerAndOneLetGoByThenEndsUnanswered)
        {
            SessionSlots slots;
            settings_.sessionSlots = &slots;
            // Runs once with the server keeping the accepted login and once with it letting the
            // login go.
            for (const bool keptByTheServer : {true, false})
            {
                SCOPED_TRACE(keptByTheServer);
                written_.clear();
                std::optional<int> slotsWhenTold;
                std::optional<std::size_t> answersWhenTold;
                // Records the slot count and the number of answers at the moment the server is
                // told, then returns the server's choice.
                settings_.accepted = [&]() {
                    slotsWhenTold = slots.CountOf("anna");
                    answersWhenTold = written_.size();
                    return keptByTheServer;
                };
                AcceptPassword("anna", MakeAccount("anna"));
                if (keptByTheServer)
                {
                    EXPECT_CALL(loginReport_, LogLoginSuccess("anna", _, Client));
                    std::optional<SessionLogin> login = Authenticate(MakeRequest("anna"));
                    ASSERT_TRUE(login);
                    EXPECT_EQ(Answer()->sessionID, login->sessionId.GetGuid());
                }
                else
                {
                    // The strict mock takes no report.
                    EXPECT_THROW(Authenticate(MakeRequest("anna")), std::exception);
                    EXPECT_TRUE(written_.empty());
                }
                // When told, the login already held one slot and no answer had been written.
                EXPECT_EQ(slotsWhenTold, std::optional<int>(1));
                EXPECT_EQ(answersWhenTold, std::optional<std::size_t>(0));
                // The kept login gives its slot back when it leaves scope. The let-go login gives
                // it back when it throws.
                EXPECT_EQ(slots.Total(), 0) << "the login's slot went with it";
                ::testing::Mock::VerifyAndClearExpectations(&authentication_);
                ::testing::Mock::VerifyAndClearExpectations(&loginReport_);
            }
        }

        TEST_F(SessionAuthenticationTests, TheKeptSessionSlotsAreForAdministratorsAndTheServersOwnMachine)
        {
            // One ordinary slot, held; one kept for administrators, one for the server's machine.
            SessionSlots slots;
            // With carl holding a slot, an ordinary account from elsewhere is refused, while the
            // expected message says two more slots are kept.
            slots.SetLimits(SessionLimits{5, 3});
            settings_.sessionSlots = &slots;
            const SessionSlots::Slot held = slots.Take("carl");
            struct Case
            {
                const char* user;
                bool administrator;
                bool fromServerMachine;
                bool admitted;
            };
            // An ordinary user from elsewhere is refused. The same user from the server's machine
            // is admitted, and so is an administrator.
            for (const Case& c : {Case{"anna", false, false, false}, Case{"anna", false, true, true},
                                  Case{"root", true, false, true}})
            {
                SCOPED_TRACE(c.user + std::string(c.fromServerMachine ? " from the server's machine" : ""));
                written_.clear();
                // Marks the login as coming from the server's own machine.
                settings_.fromServerMachine = c.fromServerMachine;
                AcceptPassword(c.user, MakeAccount(c.user, c.administrator));
                if (c.admitted)
                {
                    EXPECT_CALL(loginReport_, LogLoginSuccess(c.user, _, Client));
                }
                else
                {
                    EXPECT_CALL(loginReport_, LogLoginFailure(c.user, Client, _));
                }
                const std::optional<SessionLogin> login = Authenticate(MakeRequest(c.user));
                EXPECT_EQ(login.has_value(), c.admitted);
                if (!c.admitted)
                {
                    EXPECT_EQ(Refusal(), "The server already has 1 session, the most it allows ordinary accounts; 2 more are "
                                        "kept for administrators and for the server's own machine. Try again later.");
                }
            }
        }

        TEST_F(SessionAuthenticationTests, TheClientVersionIsReadFromItsText)
        {
            EXPECT_CALL(loginReport_, LogLoginSuccess(_, _, _)).Times(2);
            AcceptPassword("anna", MakeAccount("anna"));
            // Empty version text is read as 5.2.
            EXPECT_EQ(Authenticate(MakeRequest("anna", ClientType::Desktop, Application, std::nullopt, ""))->clientVersion,
                      Types::SoftwareVersion(5, 2));
            AcceptPassword("anna", MakeAccount("anna"));
            EXPECT_EQ(Authenticate(MakeRequest("anna", ClientType::Desktop, Application, std::nullopt, "6.0"))->clientVersion,
                      Types::SoftwareVersion(6, 0));

            // A text that is no version fails the login.
            written_.clear();
            AcceptPassword("anna", MakeAccount("anna"));
            EXPECT_CALL(loginReport_, LogLoginFailure("anna", Client, _));
            EXPECT_FALSE(Authenticate(MakeRequest("anna", ClientType::Desktop, Application, std::nullopt, "seven")));
            // A version text that cannot be read fails the login with the internal error, even
            // though the password check passed.
            EXPECT_EQ(Refusal(), InternalError) << "the password was right";
        }

        TEST_F(SessionAuthenticationTests, AnUnknownDemoOperatingSystemFailsEveryLogin)
        {
            // A demo configuration in the overridden data folder names an operating system the
            // server does not know. The login then fails with the internal error, and that reason
            // is reported.
            folder_.WriteFile("machine-config/Pemvara/Vantorel/demo.config",
                              "<demo><ServerOperatingSystem>Plan9</ServerOperatingSystem></demo>");
            AcceptPassword("anna", MakeAccount("anna"));
            EXPECT_CALL(loginReport_,
                        LogLoginFailure("anna", Client, "Unsupported operating system string type: Plan9"));
            EXPECT_FALSE(Authenticate(MakeRequest("anna")));
            EXPECT_EQ(Refusal(), InternalError);
        }
    }
}
