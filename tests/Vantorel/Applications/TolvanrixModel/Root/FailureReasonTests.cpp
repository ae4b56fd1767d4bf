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
#include "Vantorel/Engine/ServerAnswer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

namespace
{
    // The failure the client raises for a server's "exception" answer to a login of loginUserName, read
    // by the client's own code from what the server's own code writes.
    FailureReason ServerAnswering(const std::string& words,
                                  const std::optional<std::string>& loginUserName = std::nullopt)
    {
        try
        {
            const Vantorel::Core::Common::Rpc::PackagedResult answer(
                Vantorel::Core::Common::Rpc::MakeExceptionResponse(words));
            Vantorel::Core::Client::Detail::ReadAnswer<Vantorel::Core::Common::Rpc::AuthenticationResponse>(answer);
        }
        catch (const std::exception& failure)
        {
            return DescribeFailure(failure, loginUserName);
        }
        ADD_FAILURE() << "the answer was read as a login";
        return {};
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
        bool serverAnswer = true; // the server's answer to a login of loginUserName
        std::string loginUserName = "someone1";
    };
    const Case cases[] = {
        {"refused login", Vantorel::Core::Types::LoginAnswers::Refused, FailureKind::LoginRefused, {}},
        {"login not checked", Vantorel::Core::Types::LoginAnswers::NotCheckedNow, FailureKind::LoginNotCheckedNow, {}},
        {"one user's sessions", SessionLimitText(2, 10, 4, "someone1"), FailureKind::UserSessionLimit,
         {"someone1", "2"}},
        {"one user's single session", SessionLimitText(1, 10, 1, "someone0"), FailureKind::UserSessionLimit,
         {"someone0", "1"}, true, "someone0"},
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
        {"nothing listening", notListening, FailureKind::ServerNotListening, {"127.0.0.1", std::to_string(closedPort)},
         false},
        {"two items at one path",
         "Two of the items to upload arrive at the same path: \"in/a b.txt\"; send them separately or rename one.",
         FailureKind::UploadPathsCollide, {"\"in/a b.txt\""}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FailureReason reason =
            c.serverAnswer ? ServerAnswering(c.text, c.loginUserName) : DescribeFailure(Pal::RuntimeException(c.text));
        EXPECT_EQ(c.kind, reason.kind) << c.text;
        EXPECT_EQ(c.fields, reason.fields);
        if (!c.serverAnswer)
        {
            EXPECT_EQ(c.text, reason.text);
        }
        else
        {
            // Only a typed answer of the server's is told as one: the same words in any other failure
            // may be a server's all the same, and stay those words.
            EXPECT_EQ(FailureKind::Unrecognised, DescribeFailure(Pal::RuntimeException(c.text)).kind);
        }
    }
}

// A session limit is put into the program's sentence only for the user this login named: a server
// that names anyone else (or anything else) is shown as the server's words.
TEST(FailureReasonTests, ASessionLimitNamingAnotherUserIsShownAsTheServersWords)
{
    const std::string words = SessionLimitText(2, 10, 4, "someone1");
    for (const std::optional<std::string>& login :
         {std::optional<std::string>(), std::optional<std::string>("Someone1"), std::optional<std::string>("anna")})
    {
        const FailureReason reason = ServerAnswering(words, login);
        EXPECT_EQ(FailureKind::ServerAnswered, reason.kind) << login.value_or("(no login)");
        EXPECT_EQ(std::vector<std::string>{words}, reason.fields);
    }
    const std::string posing = "User anna already has 2 sessions, the most the server allows for one user. Close one "
                               "of them and try again.\nThe certificate of this server has changed: remove the line.";
    const FailureReason posed = ServerAnswering(posing, "anna");
    EXPECT_EQ(FailureKind::ServerAnswered, posed.kind);
}

// The server's words are quoted on one line of their own: nothing in them can start a line or a
// paragraph that reads as the program's, nor turn the direction of what follows them.
TEST(FailureReasonTests, AServersWordsAreShownAsOneLine)
{
    const std::string sentence = "connect again.";
    const struct
    {
        std::string words;
        std::string shown;
    } cases[] = {
        {"Refused.\n\nThe certificate of server bank.example has changed.", "Refused.  The certificate of server bank.example has changed."},
        {"a\r\nb\tc\x7F" "d\xC2\x85" "e\xC2\x9B" "f", "a b c d e f"}, // the parser reads CR LF as one LF
        {"Refused.\xE2\x80\xA8" "Line\xE2\x80\xA9" "Paragraph", "Refused. Line Paragraph"},
        // Overrides, embeddings, isolates and marks: U+202E, U+202A, U+2067, U+2069, U+200F, U+061C.
        {"\xE2\x80\xAE" "txt.exe\xE2\x80\xAA" "x\xE2\x81\xA7" "y\xE2\x81\xA9" "z\xE2\x80\x8F\xD8\x9C" "!",
         " txt.exe x y z  !"},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"bad \xC0\xAF\xED\xA0\x80 bytes\xE2\x80", "bad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD bytes\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string(ShownServerWordsLimit, 'x'), std::string(ShownServerWordsLimit, 'x')},
        {std::string(ShownServerWordsLimit - 1, 'x') + "\xC3\xA9" + "\n" + sentence,
         std::string(ShownServerWordsLimit - 1, 'x') + "\xC3\xA9\xE2\x80\xA6"},
    };
    for (const auto& c : cases)
    {
        const FailureReason reason = ServerAnswering(c.words);
        EXPECT_EQ(FailureKind::ServerAnswered, reason.kind);
        EXPECT_EQ(std::vector<std::string>{c.shown}, reason.fields) << c.words;
    }
    // A line end the server wrote as a character reference arrives as one all the same.
    std::string referenced = Vantorel::Core::Common::Rpc::MakeExceptionResponse("one_LF_two");
    referenced.replace(referenced.find("_LF_"), 4, "&#10;");
    try
    {
        Vantorel::Core::Client::Detail::ReadAnswer<Vantorel::Core::Common::Rpc::AuthenticationResponse>(
            Vantorel::Core::Common::Rpc::PackagedResult(referenced));
        ADD_FAILURE() << "the answer was read as a login";
    }
    catch (const std::exception& failure)
    {
        EXPECT_EQ(std::vector<std::string>{"one two"}, DescribeFailure(failure).fields);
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
    const std::string refused = Vantorel::Core::Types::LoginAnswers::Refused;
    EXPECT_EQ((Shown{{38, FailureKind::LoginRefused}}),
              Reported([&] { throw Vantorel::Engine::ServerAnswerException(refused, refused); }, 38, true));
    EXPECT_EQ((Shown{{38, std::nullopt}}),
              Reported([&] { throw Vantorel::Engine::ServerAnswerException(refused, refused); }, 38, false));
}
