#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"

#include "Pal/Network/Socket.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixModel/BackgroundAction.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelNotifyErrors.h"
#include "Vantorel/Core/Client/KnownServers.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Server/Session/SessionSlots.h"
#include "Vantorel/Core/Types/LoginAnswers.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel;

namespace
{
    // What the code that makes a failure throws: the classification is pinned to the real words, so
    // that a rewording there fails here.
    std::string TextOf(const std::function<void()>& failing)
    {
        try
        {
            failing();
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        ADD_FAILURE() << "nothing was thrown";
        return {};
    }

    using Vantorel::Core::Server::Session::SessionSlots;

    std::string SessionLimitText(std::int32_t perUser, std::int32_t total, int taken, const std::string& user,
                                 SessionSlots::Login login = {true, true})
    {
        SessionSlots slots;
        slots.SetLimits({perUser, total});
        std::vector<SessionSlots::Slot> held;
        for (int i = 0; i < taken; ++i)
            held.push_back(slots.Take("someone" + std::to_string(i % 2), login));
        return TextOf([&] { slots.Take(user, login); });
    }
}

TEST(FailureReasonTests, TheFailuresTheProgramWordsAreToldByKindWithTheirFields)
{
    int closedPort = 0;
    {
        const auto listener = Pal::Network::Socket::CreateTcp();
        listener->BindAndListenOnAnyPort("127.0.0.1");
        closedPort = listener->GetLocalEndpoint().GetPort();
    }
    const std::string notListening = TextOf([&] { Pal::Network::Socket::CreateTcp()->Connect("127.0.0.1", closedPort); });

    struct Case
    {
        const char* name;
        std::string text;
        FailureKind kind;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"refused login", Vantorel::Core::Types::LoginAnswers::Refused, FailureKind::LoginRefused, {}},
        {"login not checked", Vantorel::Core::Types::LoginAnswers::NotCheckedNow, FailureKind::LoginNotCheckedNow, {}},
        {"one user's sessions", SessionLimitText(2, 10, 4, "someone1"), FailureKind::UserSessionLimit,
         {"someone1", "2"}},
        {"one user's single session", SessionLimitText(1, 10, 1, "someone0"), FailureKind::UserSessionLimit,
         {"someone0", "1"}},
        {"the server's sessions", SessionLimitText(5, 3, 3, "other"), FailureKind::ServerSessionLimit, {"3"}},
        // A login that may not take the sessions kept for others is told so, with how many are kept
        // and for whom, never as the server's whole limit.
        {"the server's sessions for ordinary accounts", SessionLimitText(16, 16, 14, "other", {false, false}),
         FailureKind::ServerSessionLimitForLogin,
         {"14", "ordinary accounts", "2", "administrators and for the server's own machine"}},
        {"the server's sessions for ordinary accounts on its machine", SessionLimitText(16, 16, 15, "other", {false, true}),
         FailureKind::ServerSessionLimitForLogin, {"15", "ordinary accounts on its own machine", "1", "administrators"}},
        {"the server's sessions for administrators from elsewhere", SessionLimitText(16, 16, 15, "other", {true, false}),
         FailureKind::ServerSessionLimitForLogin, {"15", "from another machine", "1", "the server's own machine"}},
        {"nothing listening", notListening, FailureKind::ServerNotListening, {"127.0.0.1", std::to_string(closedPort)}},
        {"two items at one path",
         "Two of the items to upload arrive at the same path: \"in/a b.txt\"; send them separately or rename one.",
         FailureKind::UploadPathsCollide, {"\"in/a b.txt\""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FailureReason reason = DescribeFailure(Pal::RuntimeException(c.text));
        EXPECT_EQ(c.kind, reason.kind) << c.text;
        EXPECT_EQ(c.fields, reason.fields);
        EXPECT_EQ(c.text, reason.text);
    }
}

// The client's own check of known servers is told by its exception: the same words from anywhere else,
// a server's answer above all, name no line for the user to remove.
TEST(FailureReasonTests, AChangedCertificateIsToldOnlyFromTheClientsOwnCheck)
{
    TestSupport::TemporaryFolder folder;
    const std::wstring knownServersFile = folder.WidePath() + L"/known";
    const Vantorel::Core::Client::KnownServers knownServers(knownServersFile);
    knownServers.Check("Host.example", 30303, "ab12");
    std::string changedText;
    try
    {
        knownServers.Check("Host.example", 30303, "cd34");
        ADD_FAILURE() << "the changed certificate passed";
    }
    catch (const std::exception& changed)
    {
        changedText = changed.what();
        const FailureReason reason = DescribeFailure(changed);
        EXPECT_EQ(FailureKind::ServerCertificateChanged, reason.kind);
        EXPECT_EQ((std::vector<std::string>{"Host.example:30303", "CD34", "AB12", "host.example:30303",
                                            Pal::ToUtf8(knownServersFile)}),
                  reason.fields);
        EXPECT_EQ(changedText, reason.text);
    }

    // A server answering with the same sentence about another server's pin.
    const std::string posed = "The certificate of server bank.example:30303 has changed since the first connection "
                              "(SHA-256 CD34, expected AB12). Someone may be intercepting the connection. If the "
                              "server's certificate was rightly replaced, remove the line for bank.example:30303 from " +
                              Pal::ToUtf8(knownServersFile) + " and connect again.";
    for (const std::string& text : {changedText, posed})
    {
        const FailureReason reason = DescribeFailure(Pal::RuntimeException(text));
        EXPECT_EQ(FailureKind::Unrecognised, reason.kind) << text;
        EXPECT_EQ(std::vector<std::string>{text}, reason.fields);
    }
}

namespace
{
    // The failure the client raises for a server's "exception" answer to its login, read by the client's
    // own code from what the server's own code writes.
    FailureReason ServerAnswering(const std::string& words)
    {
        try
        {
            const Vantorel::Core::Common::Rpc::PackagedResult answer(
                Vantorel::Core::Common::Rpc::MakeExceptionResponse(words));
            Vantorel::Core::Client::Detail::ReadAnswer<Vantorel::Core::Common::Rpc::AuthenticationResponse>(answer);
        }
        catch (const std::exception& failure)
        {
            return DescribeFailure(failure);
        }
        ADD_FAILURE() << "the answer was read as a login";
        return {};
    }
}

// What a server answers is the server's: words that read like the client's own (a certificate line to
// remove, nothing listening, two items at one path) are shown as the server's answer, so that a server
// cannot make the program tell the user to remove another server's pin. The server's own refusals of a
// login keep their kinds.
TEST(FailureReasonTests, AServersAnswerIsToldAsTheServersWordsNeverAsTheClientsOwn)
{
    const std::string posed = "The certificate of server bank.example:30303 has changed since the first connection "
                              "(SHA-256 CD34, expected AB12). Someone may be intercepting the connection. If the "
                              "server's certificate was rightly replaced, remove the line for bank.example:30303 from "
                              "/home/anna/.config/Pemvara/Vantorel/vantorel.knownservers and connect again.";
    for (const std::string& words :
         {posed, std::string("Connect to '127.0.0.1 :30303 ' failed: Connection refused"),
          std::string("Two of the items to upload arrive at the same path: \"a\"; send them separately or rename one."),
          std::string("Internal Server Error.")})
    {
        SCOPED_TRACE(words);
        const FailureReason reason = ServerAnswering(words);
        EXPECT_EQ(FailureKind::ServerAnswered, reason.kind);
        EXPECT_EQ(std::vector<std::string>{words}, reason.fields);
    }

    EXPECT_EQ(FailureKind::LoginRefused, ServerAnswering(Vantorel::Core::Types::LoginAnswers::Refused).kind);
    EXPECT_EQ(FailureKind::LoginNotCheckedNow, ServerAnswering(Vantorel::Core::Types::LoginAnswers::NotCheckedNow).kind);
    const FailureReason limit = ServerAnswering(SessionLimitText(16, 16, 14, "other", {false, false}));
    EXPECT_EQ(FailureKind::ServerSessionLimitForLogin, limit.kind);
    EXPECT_EQ((std::vector<std::string>{"14", "ordinary accounts", "2", "administrators and for the server's own machine"}),
              limit.fields);
}

TEST(FailureReasonTests, WordsThatOnlyLookAlikeStayUnrecognisedWithTheirOwnText)
{
    const std::string texts[] = {
        "",
        "Cannot authenticate user",
        "Cannot authenticate user. Try again.",
        "The server cannot check the login now.",
        "Connect to 'host :http ' failed: Connection refused",
        "Connect to 'host :30303 ' failed: Connection timed out",
        "User bob already has many sessions, the most the server allows for one user. Close one of them and try again.",
        "The server already has 3 sessions, the most it allows. Try again later. Or not.",
        "The server already has 3 sessions, the most it allows everyone. Try again later.",
        "The server already has 3 sessions, the most it allows ordinary accounts; 0 more are kept for administrators. "
        "Try again later.",
        "The server already has 3 sessions, the most it allows ordinary accounts; 2 more are kept for my friends. "
        "Try again later.",
        "Two of the items to upload arrive at the same path: ; send them separately or rename one.",
        "The certificate of server x has changed",
    };
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        const FailureReason reason = DescribeFailureText(text);
        EXPECT_EQ(FailureKind::Unrecognised, reason.kind);
        EXPECT_EQ(std::vector<std::string>{text}, reason.fields);
    }
}

namespace
{
    struct RecordingSink : IMainModelNotifyErrors
    {
        void ShowUserExceptionMessageAsync(const Vantorel::Core::Types::Exceptions::UserErrorCode& code) override
        {
            shown.push_back({static_cast<int>(code), std::nullopt});
        }
        void ShowUserExceptionWithReasonAsync(const Vantorel::Core::Types::Exceptions::UserErrorCode& code,
                                              const FailureReason& reason) override
        {
            shown.push_back({static_cast<int>(code), reason.kind});
        }
        void ShowErrorMessageAsync(const FailureReason&) override {}

        std::vector<std::pair<int, std::optional<FailureKind>>> shown;
    };

    std::vector<std::pair<int, std::optional<FailureKind>>> Reported(const std::function<void()>& failing,
                                                                     std::optional<int> actionCode, bool withReason)
    {
        RecordingSink sink;
        try
        {
            failing();
        }
        catch (...)
        {
            ReportFailureToUser(&sink, actionCode, withReason);
        }
        return sink.shown;
    }
}

TEST(FailureReasonTests, AFailureIsReportedWithTheCodeAndTheReasonItCarries)
{
    const FailureReason marker{FailureKind::WelcomeMarkerNotWritten, {"disk full"}, "disk full"};
    using Shown = std::vector<std::pair<int, std::optional<FailureKind>>>;
    // A reasoned failure keeps its reason, with its own code or else the action's.
    EXPECT_EQ((Shown{{22, FailureKind::WelcomeMarkerNotWritten}}),
              Reported([&] { throw ReasonedFailure(22, marker); }, 0, false));
    EXPECT_EQ((Shown{{0, FailureKind::WelcomeMarkerNotWritten}}),
              Reported([&] { throw ReasonedFailure(std::nullopt, marker); }, 0, false));
    EXPECT_EQ(Shown{}, Reported([&] { throw ReasonedFailure(std::nullopt, marker); }, std::nullopt, false));
    // Any other failure carries its reason where the action asks for one.
    EXPECT_EQ((Shown{{38, FailureKind::LoginRefused}}),
              Reported([] { throw Pal::RuntimeException(Vantorel::Core::Types::LoginAnswers::Refused); }, 38, true));
    EXPECT_EQ((Shown{{38, std::nullopt}}),
              Reported([] { throw Pal::RuntimeException(Vantorel::Core::Types::LoginAnswers::Refused); }, 38, false));
}
