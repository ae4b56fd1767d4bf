/*
 * Tests how MainViewModelBase turns failures into the messages a user reads. MessageRecorder
 * catches each exceptionMessage together with the thread it arrived on. That lets the tests tell
 * apart synchronous calls, worker calls that wait until their message is shown, and
 * ShowErrorMessageAsync, which only posts and needs the event loop later. Once the threading
 * helper is blocked, nothing more is shown, whether it was queued before the block or sent after
 * it. The last tests build real failures from client and server code and run them through
 * DescribeFailure and FailureReasonText, checking the English sentence and then that German
 * changes the wording while the names, paths and limits it carries stay.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModelBase.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/FailureReasonTexts.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/UserExceptionCodeToText.h"

#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketFunctions.h"
#include "Vantorel/Applications/TolvanrixGui/Resources.h"
#include "Vantorel/Core/Client/KnownServers.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Server/Session/SessionSlots.h"
#include "support/TemporaryFolder.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/IO/ShareListRules.h"
#include "Vantorel/Core/Types/LoginAnswers.h"
#include "Vantorel/Engine/ServerAnswer.h"

#include <QThread>
#include <QTranslator>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>
#include <thread>

using Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModelBase;
using Vantorel::Applications::TolvanrixGui::ViewModels::FailureReasonText;
using Vantorel::Applications::TolvanrixModel::DescribeFailure;
using Vantorel::Applications::TolvanrixModel::DescribeFailureText;
using Vantorel::Applications::TolvanrixModel::FailureKind;
using Vantorel::Applications::TolvanrixModel::FailureReason;
using Vantorel::Applications::TolvanrixGui::ViewModels::UserExceptionCodeToText;
using Vantorel::Core::Types::Exceptions::GetUserErrorMessage;
using Vantorel::Core::Types::Exceptions::MakeUserErrorCode;
using Vantorel::Core::Types::Exceptions::UserException;

namespace
{
    // Lifts GetThreadingHelper to public so a test can call Block on it.
    class TestableMainViewModelBase : public MainViewModelBase
    {
    public:
        using MainViewModelBase::GetThreadingHelper;
    };

    // Records every message the view model emits and the thread it was emitted on.
    class MessageRecorder
    {
    public:
        explicit MessageRecorder(MainViewModelBase& viewModel)
        {
            // Connected without a context object, so the lambda runs on whichever thread emits,
            // and threads shows where the signal was raised.
            QObject::connect(&viewModel, &MainViewModelBase::exceptionMessage, [this](const QString& message) {
                messages.push_back(message);
                threads.push_back(QThread::currentThread());
            });
        }

        std::vector<QString> messages;
        std::vector<QThread*> threads;
    };
}

// Codes 1 to 42 give the core's own sentence; any code outside that range, including 0 and
// negatives, gives the fallback.
TEST(UserExceptionCodeToTextTests, KeepsTheCoreSentencesAndReadsUnknownErrorOutsideTheTable)
{
    for (int code = 1; code <= 42; ++code)
        EXPECT_EQ(QString::fromUtf8(GetUserErrorMessage(code)), UserExceptionCodeToText(code)) << code;
    EXPECT_EQ("Cannot transfer items.", UserExceptionCodeToText(27));
    for (int code : {0, -1, 43, 1000})
        EXPECT_EQ("Unknown error", UserExceptionCodeToText(code)) << code;
}

TEST(MainViewModelBaseTests, AMessageIsEmittedOnceAndAnEmptyOneNever)
{
    MainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);

    // An empty text is dropped, not shown as a blank message.
    viewModel.ShowMessageToUser("");
    viewModel.ShowMessageToUser("Cannot determine if we can start a new upload.");
    // Code 0 is outside the table, so it reads as the fallback.
    viewModel.ShowUserExceptionCodeToUser(0);

    ASSERT_EQ(2u, recorder.messages.size());
    EXPECT_EQ("Cannot determine if we can start a new upload.", recorder.messages[0]);
    EXPECT_EQ("Unknown error", recorder.messages[1]);
}

TEST(MainViewModelBaseTests, AFailureShowsTheUserErrorsOwnTextOrElseTheOperationsText)
{
    GuiTests::LogCapture log;
    MainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);

    // Inside a catch, the exception in flight decides the text: a UserException brings its own
    // sentence, here code 1's, while any other exception leaves the operation's text.
    try
    {
        throw UserException(1);
    }
    catch (const std::exception&)
    {
        viewModel.ShowExceptionToUser("Cannot submit file/folder items for transfer.");
    }
    try
    {
        Pal::Throw("Service stopped: MainModel");
    }
    catch (const std::exception&)
    {
        viewModel.ShowExceptionToUser("Cannot submit file/folder items for transfer.");
    }
    // Outside a handler there is nothing to look at: the operation's text shows.
    viewModel.ShowExceptionToUser("Unable to load main window.");

    ASSERT_EQ(3u, recorder.messages.size());
    EXPECT_EQ("Must specify at least one file or directory to transfer.", recorder.messages[0]);
    EXPECT_EQ("Cannot submit file/folder items for transfer.", recorder.messages[1]);
    EXPECT_EQ("Unable to load main window.", recorder.messages[2]);
    // Both causes go to the log at Info level, whichever text the user saw.
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Must specify at least one file or directory to transfer."));
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Service stopped: MainModel"));
}

TEST(MainViewModelBaseTests, ABackgroundFailureIsShownOnTheGuiThreadBeforeTheWorkerGoesOn)
{
    MainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);

    std::atomic<bool> returned{false};
    std::atomic<std::size_t> shownBeforeReturn{0};
    // The worker records the count right after the call returns; a count of 1 shows the call
    // waited until the message had been shown.
    std::thread worker([&] {
        viewModel.ShowUserExceptionMessageAsync(MakeUserErrorCode(27));
        shownBeforeReturn = recorder.messages.size();
        returned = true;
    });
    // The main thread runs the event loop meanwhile; the worker's call needs the GUI thread, so a
    // plain join here would leave the worker waiting.
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return returned.load(); }));
    worker.join();

    EXPECT_EQ(1u, shownBeforeReturn.load());
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_EQ("Cannot transfer items.", recorder.messages[0]);
    // Emitted on the application's thread, not on the worker's.
    EXPECT_EQ(QCoreApplication::instance()->thread(), recorder.threads[0]);
}

// The watch-folder supervisor reports this way, and the quit waits for the supervisor on the GUI thread:
// the report must not wait for the GUI thread in turn.
TEST(MainViewModelBaseTests, AFailureWithoutCodeIsPostedWithoutWaitingAndShownLaterOnTheGuiThread)
{
    GuiTests::LogCapture log;
    MainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);

    std::thread supervisor([&] {
        viewModel.ShowErrorMessageAsync({FailureKind::WatchFoldersStopped, {"Cannot read the list."},
                                         "The watch folders have stopped: Cannot read the list."});
        viewModel.ShowErrorMessageAsync(DescribeFailureText("Something the program has no sentence for."));
    });
    // Joined without running the event loop, as the quit joins the supervisor. A report that waited
    // would hang here; the bound turns that into a failure.
    auto joined = std::async(std::launch::async, [&] { supervisor.join(); });
    const bool returned = joined.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the report waited for the GUI thread";
    // If the report did wait, the event loop is run until the join ends, so the test fails instead
    // of hanging.
    if (!returned)
        GuiTests::ProcessEventsUntil([&] { return joined.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    joined.get();
    // Nothing has been shown yet: the posted messages wait for the event loop.
    EXPECT_TRUE(recorder.messages.empty());

    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return recorder.messages.size() == 2; }));
    ASSERT_EQ(2u, recorder.messages.size());
    // The cause goes to the log; the user reads a sentence that can be translated.
    EXPECT_EQ("The watch folders have stopped. The program's log says why.", recorder.messages[0]);
    // A text with no known kind is shown just as it was given.
    EXPECT_EQ("Something the program has no sentence for.", recorder.messages[1]);
    EXPECT_EQ(QCoreApplication::instance()->thread(), recorder.threads[0]);
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "The watch folders have stopped: Cannot read the list."));
}

TEST(MainViewModelBaseTests, AFailureWithoutCodeStillQueuedWhenShutdownBlocksIsDropped)
{
    TestableMainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);
    std::thread supervisor([&] {
        viewModel.ShowErrorMessageAsync({FailureKind::WatchFoldersStopped, {"gone."}, "The watch folders have stopped: gone."});
    });
    // Joined first, so the message is surely posted before the block.
    supervisor.join();

    // Blocking before the events run drops what was already queued.
    viewModel.GetThreadingHelper().Block();
    QCoreApplication::processEvents();

    EXPECT_TRUE(recorder.messages.empty());
}

TEST(MainViewModelBaseTests, AfterShutdownBlocksItNoMessageIsShown)
{
    TestableMainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);
    viewModel.GetThreadingHelper().Block();

    // A synchronous message is dropped too.
    viewModel.ShowMessageToUser("Cannot transfer items.");
    std::thread worker([&] { viewModel.ShowUserExceptionMessageAsync(MakeUserErrorCode(38)); });
    // The join returns without any event processing, so once the helper is blocked the waiting
    // call does not wait for the GUI thread.
    worker.join();
    QCoreApplication::processEvents();

    EXPECT_TRUE(recorder.messages.empty());
}

namespace
{
    // Why the code that refuses a connection failed, made by that code where it can be made here and
    // told as the model tells it.
    FailureReason FailureOf(const std::function<void()>& failing)
    {
        // A callable that throws nothing yields the text "no failure", which matches no expected
        // sentence, so that case fails visibly.
        try
        {
            failing();
        }
        catch (const std::exception& failure)
        {
            return DescribeFailure(failure);
        }
        return DescribeFailureText("no failure");
    }

    // What the server's code throws, as the client raises it once it arrives as the server's answer to
    // a login of "anna".
    FailureReason ServerSays(const std::function<void()>& failing)
    {
        try
        {
            failing();
        }
        catch (const std::exception& failure)
        {
            // The message becomes both arguments of a ServerAnswerException, and the login name
            // given is anna, the account the session cases take slots for.
            return DescribeFailure(Vantorel::Engine::ServerAnswerException(failure.what(), failure.what()), "anna");
        }
        return DescribeFailureText("no failure");
    }
}

// The reasons a user meets most are told in the user's language; the details they carry (the server,
// the file and line to edit, the limit) survive the translation, and a reason the program does not know
// shows as it came.
TEST(MainViewModelBaseTests, KnownConnectionFailuresShowTheirReasonTranslatedAndOthersAsTheyCame)
{
    using Vantorel::Core::Server::Session::SessionSlots;
    // The pins file lives in a temporary folder, and its path appears in the certificate sentence
    // the user reads.
    TestSupport::TemporaryFolder folder;
    const std::string pinFile = (folder.Path() / "vantorel.knownservers").string();
    const Vantorel::Core::Client::KnownServers pins(QString::fromStdString(pinFile).toStdWString());
    // This first Check pins a fingerprint of 64 'A's for files.example.com:30303, so a later Check
    // with 64 'B's meets a changed certificate.
    pins.Check("files.example.com", 30303, std::string(64, 'A'));
    SessionSlots perUser;
    // With these limits, anna's held session uses up what one user may have, which the expected
    // sentence names as (1), so her second Take below is refused.
    perUser.SetLimits({1, 5});
    const auto held = perUser.Take("anna");
    SessionSlots total;
    // Here bob's session fills the server, which the expected sentence names as (1), so carl is
    // refused.
    total.SetLimits({5, 1});
    const auto heldToo = total.Take("bob");
    // 14 of 16 taken by ordinary accounts: the other 2 are kept for administrators and for the server's
    // own machine.
    SessionSlots ordinary;
    ordinary.SetLimits({16, 16});
    std::vector<SessionSlots::Slot> heldByOrdinary;
    // Each slot is taken with the same {false, false} that carl's refused Take below passes.
    for (int session = 0; session < 14; ++session)
        heldByOrdinary.push_back(ordinary.Take("user" + std::to_string(session), {false, false}));
    // Shaped like the program's own certificate sentence but sent as the server's answer, so it
    // has to be shown quoted as server text and not taken for the program's sentence.
    const std::string posed = "The certificate of server bank.example:30303 has changed since the first connection "
                              "(SHA-256 CD34, expected AB12). Someone may be intercepting the connection. If the "
                              "server's certificate was rightly replaced, remove the line for bank.example:30303 from " +
                              pinFile + " and connect again.";
    // A port that is bound but not listening refuses the connection.
    const int bound = Pal::Network::OpenTcpSocket();
    ASSERT_GE(bound, 0);
    sockaddr_in address = Pal::Network::MakeSockaddrIn();
    // Bound on loopback; getsockname then reads back the port the bind got.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length));
    const std::string port = std::to_string(ntohs(address.sin_port));

    struct Case
    {
        const char* name;
        FailureReason reason;
        std::string english;
        std::vector<std::string> kept; // what the German text still names
    };
    const std::vector<Case> cases = {
        {"a refused password",
         ServerSays([] { throw Pal::RuntimeException(Vantorel::Core::Types::LoginAnswers::Refused); }),
         "The server did not accept the user name and password.", {}},
        {"a login the server could not check now",
         ServerSays([] { throw Pal::RuntimeException(Vantorel::Core::Types::LoginAnswers::NotCheckedNow); }),
         "The server cannot check the login now. Try again later.", {}},
        {"a changed certificate",
         FailureOf([&] { pins.Check("files.example.com", 30303, std::string(64, 'B')); }),
         "The certificate of server files.example.com:30303 has changed since the first connection (SHA-256 " +
             std::string(64, 'B') + ", expected " + std::string(64, 'A') +
             "). Someone may be intercepting the connection. If the server's certificate was rightly replaced, "
             "remove the line for files.example.com:30303 from " + pinFile + " and connect again.",
         {"files.example.com:30303", pinFile, std::string(64, 'A'), std::string(64, 'B')}},
        {"the user's sessions", ServerSays([&] { (void)perUser.Take("anna"); }),
         "User anna already has as many sessions as the server allows for one user (1). Close one of them and "
         "try again.",
         {"anna", "(1)"}},
        {"the server's sessions", ServerSays([&] { (void)total.Take("carl"); }),
         "The server already has as many sessions as it allows (1). Try again later.", {"(1)"}},
        {"the server's sessions for ordinary accounts", ServerSays([&] { (void)ordinary.Take("carl", {false, false}); }),
         "The server already has as many sessions as it allows ordinary accounts (14). The other sessions (2) are "
         "kept for administrators and for the server's own machine. Try again later.",
         {"(14)", "(2)"}},
        {"a server's answer that reads like the program's own sentence",
         FailureOf([&] {
             // An exception response carrying posed, read as the answer to an authentication
             // request, which makes the read throw.
             const Vantorel::Core::Common::Rpc::PackagedResult answer(
                 Vantorel::Core::Common::Rpc::MakeExceptionResponse(posed));
             Vantorel::Core::Client::Detail::ReadAnswer<Vantorel::Core::Common::Rpc::AuthenticationResponse>(answer);
         }),
         "The server answered: \"" + posed + "\"", {posed}},
        {"no server listening",
         FailureOf([&] { Pal::Network::Socket::CreateTcp()->Connect("127.0.0.1", std::stoi(port)); }),
         "No Vantorel server is listening at 127.0.0.1, port " + port + ".", {"127.0.0.1", port}},
    };
    // The connect ran while cases was built, so the socket closes only after that attempt.
    close(bound);
    // Turns a reason into the sentence the user reads under whatever translators are installed at
    // the time.
    const auto shownFor = [](const FailureReason& reason) { return FailureReasonText(reason).toStdString(); };
    for (const Case& c : cases)
        EXPECT_EQ(c.english, shownFor(c.reason)) << c.name;
    const std::string unknown = "Unable to resolve hostname nowhere.invalid: Name or service not known";
    // An unknown text comes out unchanged.
    EXPECT_EQ(unknown, shownFor(DescribeFailureText(unknown)));

    // The German translation comes from the program's registered resources.
    Vantorel::Applications::TolvanrixGui::RegisterTranslationResources();
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/de")));
    QCoreApplication::installTranslator(&german);
    for (const Case& c : cases)
    {
        const std::string shown = shownFor(c.reason);
        // Each known case reads differently once German is installed.
        EXPECT_NE(c.english, shown) << c.name;
        // The details the English sentence carries still appear in the German one.
        for (const std::string& detail : c.kept)
            EXPECT_NE(std::string::npos, shown.find(detail)) << c.name << ": " << shown;
    }
    // The unknown text stays as it came, in German too.
    EXPECT_EQ(unknown, shownFor(DescribeFailureText(unknown)));
    // The reason's argument does not appear; the sentence points to the log instead.
    EXPECT_EQ("Die überwachten Ordner wurden angehalten. Der Grund steht im Protokoll des Programms.",
              FailureReasonText({FailureKind::WatchFoldersStopped, {"Cannot read the list."}, ""}).toStdString());
    // Removed so the English texts hold again for later tests.
    QCoreApplication::removeTranslator(&german);
}

// A queued transfer the client refuses to start: the user reads the code's sentence and, beneath it,
// why; the path two items would share is told in the user's language and survives the translation.
TEST(MainViewModelBaseTests, AJobThatCannotStartShowsItsReasonUnderTheTransferError)
{
    const std::string samePath =
        "Two of the items to upload arrive at the same path: \"in/same.txt\"; send them separately or rename one.";
    struct Case
    {
        const char* name;
        std::string reason;
        std::string shown;
    };
    // A blank reason adds nothing under the sentence, and 5000 characters are cut to the first
    // 1000 followed by an ellipsis.
    const Case cases[] = {
        {"one path named twice", samePath,
         "Cannot transfer items.\nTwo of the items to upload would arrive at the same path, \"in/same.txt\". "
         "Upload them separately or rename one of them."},
        {"a reason the program has no sentence for", "Internal Server Error.",
         "Cannot transfer items.\nInternal Server Error."},
        {"a blank reason", " \n", "Cannot transfer items."},
        {"a reason too long for a window", std::string(5000, 'x'),
         "Cannot transfer items.\n" + std::string(1000, 'x') + "\u2026"},
    };
    // A fresh view model for each reason, so every case is the only message recorded.
    const auto shownFor = [](const std::string& reason) {
        MainViewModelBase viewModel;
        MessageRecorder recorder(viewModel);
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            // 27 is the transfer error's code; the reason goes under its sentence after a newline.
            viewModel.ShowUserExceptionWithReasonAsync(MakeUserErrorCode(27), DescribeFailureText(reason));
            returned = true;
        });
        EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return returned.load(); }));
        worker.join();
        EXPECT_EQ(1u, recorder.messages.size());
        return recorder.messages.empty() ? std::string() : recorder.messages.front().toStdString();
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, shownFor(c.reason)) << c.name;

    Vantorel::Applications::TolvanrixGui::RegisterTranslationResources();
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/de")));
    QCoreApplication::installTranslator(&german);
    // Read while German is installed, and the translator is removed before the checks.
    const std::string shown = shownFor(samePath);
    QCoreApplication::removeTranslator(&german);
    // Position 0: the code's sentence comes first, in German.
    EXPECT_EQ(0u, shown.find("Elemente können nicht übertragen werden.")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Zwei der hochzuladenden Elemente")) << shown;
    // The path itself is kept as it is, quotes included.
    EXPECT_NE(std::string::npos, shown.find("\"in/same.txt\"")) << shown;
}

// The welcome's failures say what happened: a missing marker claims no password where none was set, and
// a share that was not added is named, under the shares' error, with why, in the user's language.
TEST(MainViewModelBaseTests, TheWelcomesFailuresSayWhatReallyHappened)
{
    using Vantorel::Core::Types::IO::ShareProblem;
    // The same failure told two ways: without a password, the sentence must not claim that one was
    // set.
    const FailureReason noPassword{FailureKind::WelcomeMarkerNotWrittenNoPassword, {"disk full"}, "disk full"};
    const FailureReason withPassword{FailureKind::WelcomeMarkerNotWritten, {"disk full"}, "disk full"};
    // The second argument is the ShareProblem value as a decimal string, which FailureReasonText
    // turns into the problem's sentence.
    const FailureReason share{FailureKind::WelcomeShareNotAdded,
                              {"Data", std::to_string(static_cast<int>(ShareProblem::NameUsedTwice))},
                              "The share 'Data' was not added"};
    EXPECT_EQ("The program could not note that the welcome is done, so it comes again at the next start: disk full",
              FailureReasonText(noPassword).toStdString());
    EXPECT_EQ("The new password is set, but the program could not note that the welcome is done: disk full",
              FailureReasonText(withPassword).toStdString());

    MainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        // Code 22 is the shares' error; its sentence comes first and the share's reason after a
        // newline.
        viewModel.ShowUserExceptionWithReasonAsync(MakeUserErrorCode(22), share);
        returned = true;
    });
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return returned.load(); }));
    worker.join();
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_EQ("Cannot save the updated list of shares to the remote server.\nThe share \"Data\" was not added: "
              "Another share already has this name.",
              recorder.messages.front().toStdString());

    Vantorel::Applications::TolvanrixGui::RegisterTranslationResources();
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/de")));
    QCoreApplication::installTranslator(&german);
    const std::string germanNoPassword = FailureReasonText(noPassword).toStdString();
    const std::string germanShare = FailureReasonText(share).toStdString();
    QCoreApplication::removeTranslator(&german);
    // The German no-password sentence never mentions a password, yet it keeps the detail.
    EXPECT_EQ(std::string::npos, germanNoPassword.find("Kennwort")) << germanNoPassword;
    EXPECT_NE(std::string::npos, germanNoPassword.find("disk full")) << germanNoPassword;
    EXPECT_EQ("Die Freigabe „Data“ wurde nicht hinzugefügt: Eine andere Freigabe hat bereits diesen Namen.", germanShare);
}
