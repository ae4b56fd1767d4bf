/*
 * Tests MainViewModel, the Qt object between a GUI and the main model, against a FakeMainModel
 * that records each call by name and throws from the call named in failingCall using failWith.
 * SetUp builds a new view model for every test, and every exceptionMessage text it emits is
 * collected in messages, so tests check exactly what the user would be shown. Notifications that
 * the model sends from its worker are driven through OnWorker, which runs them on another thread
 * while the GUI thread keeps processing events, so signals sent back to the GUI thread have
 * arrived before the checks run. A derived fixture adds sessions through AddedNewClient to test
 * tabs, the active remote session and dead sessions.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModel.h"

#include "FakeMainModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/FakeSessionModel.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/LoginAnswers.h"
#include "Vantorel/Engine/ServerAnswer.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using GuiTests::FakeMainModel;
    using GuiTests::SignalRecorder;
    using Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel;
    using Vantorel::Core::Types::Exceptions::UserException;

    // GUID texts used as client and transfer ids; tests compare them both with Pal::Guid::Parse
    // results and with ToString output, so they must already be in the form ToString produces.
    const char* const clientText = "0b4f6c2a-1d3e-4f50-8a9b-0c1d2e3f4a5b";
    const char* const transferText = "11111111-2222-4333-8444-555555555555";

    // Members are built in declaration order, so root exists before dataFolders is built from it,
    // and the model exists before SetUp hands it to the view model.
    class MainViewModelTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Constructing the view model installs it in the model as listener and error sink,
            // which the first test checks.
            viewModel = std::make_unique<MainViewModel>(model);
            // The connection lives as long as viewModel; converting each text to std::string lets
            // tests compare against plain string vectors.
            QObject::connect(viewModel.get(), &MainViewModel::exceptionMessage,
                             [this](const QString& message) { messages.push_back(message.toStdString()); });
        }

        // messages is declared after viewModel and so would be destroyed before it; resetting here
        // runs the view model's destructor, which detaches from the model and stops it, while
        // messages and the model are still alive.
        void TearDown() override { viewModel.reset(); }

        // Runs the call on a thread of its own, as the model's worker would.
        static void OnWorker(const std::function<void()>& call)
        {
            // Atomic because the worker writes it while the GUI thread reads it in the predicate.
            std::atomic<bool> done{false};
            // Capturing by reference is fine because the thread is joined before this function
            // returns.
            std::thread worker([&] {
                call();
                done = true;
            });
            // The worker waits for the GUI thread, so the GUI thread keeps turning until the worker is done.
            EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
            // If ProcessEventsUntil gives up, the expectation fails, but join still waits for the
            // worker to finish.
            worker.join();
        }

        TestSupport::TemporaryFolder root;
        TestSupport::DataFolderOverride dataFolders{root};
        // Shared because the view model is given the same model in SetUp and keeps using it until
        // it is destroyed.
        std::shared_ptr<FakeMainModel> model = std::make_shared<FakeMainModel>();
        std::unique_ptr<MainViewModel> viewModel;
        std::vector<std::string> messages;
    };

    TEST_F(MainViewModelTests, InstallsItselfInTheModelAndDetachesBeforeStoppingIt)
    {
        // The listener is stored as a base pointer, so dynamic_cast is needed to compare it with
        // the view model.
        EXPECT_EQ(viewModel.get(), dynamic_cast<MainViewModel*>(model->listener));
        EXPECT_EQ(static_cast<Vantorel::Applications::TolvanrixModel::IMainModelNotifyErrors*>(viewModel.get()),
                  model->errorSink);
        // Clearing the log leaves only the calls made by the destructor.
        model->calls.clear();

        viewModel.reset();

        // The exact order is checked: the listener is removed from the model before Stop is
        // called.
        EXPECT_EQ((std::vector<std::string>{"SetMainModelChanged(null)", "Stop"}), model->calls);
        EXPECT_EQ(nullptr, model->errorSink);
    }

    TEST_F(MainViewModelTests, TheInitialLoadStartsThePollingBetweenStartAndTheModelsInitialLoad)
    {
        viewModel->doTheInitialLoad();

        // The polling timer starts after Start succeeds and before DoTheInitialLoad, so no
        // RunBackgroundPolling can appear in this list.
        EXPECT_EQ((std::vector<std::string>{"SetMainModelChanged", "Start", "DoTheInitialLoad"}), model->calls);
        // The 750 ms timer polls the model on the GUI thread.
        EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return model->CountOf("RunBackgroundPolling") >= 2; }));
        EXPECT_TRUE(messages.empty());
    }

    // A failing Start produces the generic load message and stops the sequence there.
    TEST_F(MainViewModelTests, AFailedStartShowsTheMessageAndLeavesThePollingStopped)
    {
        model->failingCall = "Start";
        model->failWith = [] { throw Pal::RuntimeException("no engine"); };

        viewModel->doTheInitialLoad();
        // Longer than one polling interval.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
        // The return value is ignored because the predicate only becomes true once the deadline
        // has passed.
        GuiTests::ProcessEventsUntil([&] { return std::chrono::steady_clock::now() > deadline; });

        // No poll during a wait longer than the timer interval shows the timer was never started.
        EXPECT_EQ(0, model->CountOf("RunBackgroundPolling"));

        EXPECT_EQ((std::vector<std::string>{"Unable to load main window."}), messages);
        // Once Start has failed, the model's initial load is not attempted.
        EXPECT_EQ(0, model->CountOf("DoTheInitialLoad"));
    }

    // Unlike a failed Start, a failed initial load shows the user exception's own text, and
    // polling is already running.
    TEST_F(MainViewModelTests, AFailedInitialLoadShowsTheUserErrorAndKeepsPolling)
    {
        model->failingCall = "DoTheInitialLoad";
        model->failWith = [] { throw UserException(26); };

        viewModel->doTheInitialLoad();

        EXPECT_EQ((std::vector<std::string>{"Cannot add initial tab for the local computer."}), messages);
        // Polling is checked after the message, which shows the timer had started before
        // DoTheInitialLoad threw.
        EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return model->CountOf("RunBackgroundPolling") > 0; }));
    }

    TEST_F(MainViewModelTests, BandwidthLimitsAreReadAsTheUserTypedThemOrRefused)
    {
        // Each case gives the editor's inputs and what should reach the model.
        struct Case
        {
            bool isLimited;
            const char* text;
            int unitIndex;
            std::optional<std::int64_t> sent; // absent: nothing sent, the failure shown
            // Whether the call sent to the model carries a limit at all; the not-limited case
            // sends a call with no limit, so its sent value is not compared.
            bool limitPresent;
        };
        // Unit index 0 scales by 1,000,000 and index 1 by 1,000,000,000: "12abc" reads as 12 and
        // becomes 12,000,000, and " +3" becomes 3,000,000,000; any other index is refused.
        const std::vector<Case> cases = {
            {false, "abc", 7, 0, false},         // not limited: text and index are ignored
            {true, "12abc", 0, 12000000, true},  // reading stops at the first non-digit
            {true, " +3", 1, 3000000000, true},  // blanks and a sign are accepted
            {true, "0", 0, std::nullopt, false}, // zero is no limit
            {true, "-5", 0, std::nullopt, false},
            {true, "abc", 0, std::nullopt, false},
            {true, "", 0, std::nullopt, false},
            {true, "5", 2, std::nullopt, false},
            {true, "5", -1, std::nullopt, false},
            {true, "9223372036854", 1, std::nullopt, false},      // beyond 64 bits once in bits per second
            {true, "99999999999999999999", 0, std::nullopt, false}, // beyond 64 bits as typed
        };
        for (const auto& test : cases)
        {
            // Both logs are reset so that each case is judged on its own call.
            model->limits.clear();
            messages.clear();
            viewModel->setBandwithLimitsForTransfer(clientText, transferText, test.isLimited, test.text,
                                                    test.unitIndex);
            // The label names the failing case in the test output.
            const std::string label = std::string(test.text) + " " + std::to_string(test.unitIndex);
            // A refused value reaches the model not at all and gives exactly one generic message.
            if (!test.sent)
            {
                EXPECT_TRUE(model->limits.empty()) << label;
                EXPECT_EQ((std::vector<std::string>{"Cannot set new transfer rate."}), messages) << label;
                continue;
            }
            // ASSERT stops this case before limits[0] is read from an empty vector.
            ASSERT_EQ(1u, model->limits.size()) << label;
            EXPECT_TRUE(messages.empty()) << label;
            EXPECT_EQ(Pal::Guid::Parse(clientText), model->limits[0].clientID);
            EXPECT_EQ(transferText, model->limits[0].transferID.ToString());
            ASSERT_EQ(test.limitPresent, model->limits[0].limit.has_value()) << label;
            if (test.limitPresent)
            {
                EXPECT_EQ(*test.sent, model->limits[0].limit->GetValue()) << label;
            }
        }
    }

    // The view model remembers the exact limit reported together with its displayed text and unit;
    // confirming unchanged text sends that exact value, while changed text is scaled as typed, so
    // "2" at index 0 sends 2 × 1,000,000.
    TEST_F(MainViewModelTests, ALimitTheEditorWasOpenedWithComesBackExactlyUnlessChanged)
    {
        // 1.5 Mbit/s shows as "1" and 500 kbit/s as "0": confirmed as shown they stay what they were.
        const struct
        {
            std::int64_t shown;
            const char* shownText;
            const char* confirmedText;
            std::int64_t sent;
        } cases[] = {{1500000, "1", "1", 1500000}, {500000, "0", "0", 500000}, {1500000, "1", "2", 2000000}};
        for (const auto& c : cases)
        {
            model->limits.clear();
            messages.clear();
            // Reports the current limit as the worker would, recording 1,500,000 alongside the
            // displayed "1".
            viewModel->BandwithLimitForCurrentTransferChanged(
                Pal::Guid::Parse(clientText), FakeMainModel::TransferID(Pal::Guid::Parse(transferText)),
                Vantorel::Core::Types::Network::BandwidthBitsPerSecond(c.shown), c.shownText, 0);
            // Confirming from the editor with the same client, transfer and unit index as the
            // report.
            viewModel->setBandwithLimitsForTransfer(clientText, transferText, true, c.confirmedText, 0);
            ASSERT_EQ(1u, model->limits.size()) << c.shown;
            ASSERT_TRUE(model->limits[0].limit.has_value());
            EXPECT_EQ(c.sent, model->limits[0].limit->GetValue()) << c.shown;
            EXPECT_TRUE(messages.empty());
        }
    }

    // Each operation that parses GUID text reports its own message when parsing fails and sends
    // nothing to the model.
    TEST_F(MainViewModelTests, IdsThatAreNoGuidTextShowTheOperationsMessage)
    {
        viewModel->setBandwithLimitsForTransfer("not a guid", transferText, false, "", 0);
        viewModel->notifyActivatedFileBrowserTab("{bad}");
        // Here "x" is in the third position, which the next test shows is parsed as the
        // vantorelID; the connection id is valid.
        viewModel->addNewWatchFolderPart2of2("n", "h", "x", "u", clientText, "/s", "m", "r", "/m/r", false, false);

        EXPECT_TRUE(model->limits.empty());
        EXPECT_TRUE(model->activatedTabs.empty());
        EXPECT_TRUE(model->watchFolders.empty());
        EXPECT_EQ((std::vector<std::string>{"Cannot set new transfer rate.",
                                            "New File Tab Activation Notification failed.",
                                            "Cannot add new Watch Folder."}),
                  messages);
    }

    // Non-ASCII text must pass from QString unchanged, both into narrow fields and into wide path
    // fields.
    TEST_F(MainViewModelTests, ANewWatchFolderReachesTheModelWithItsParsedIdsAndPaths)
    {
        viewModel->addNewWatchFolderPart2of2(QString::fromUtf8("Vidéos"), "server", transferText, "anna", clientText,
                                             QString::fromUtf8("/home/anna/Vidéos"), "Share", "in/box", "/Share/in/box",
                                             true, true);

        ASSERT_EQ(1u, model->watchFolders.size());
        const auto& call = model->watchFolders[0];
        EXPECT_EQ("Vidéos", call.name);
        EXPECT_EQ("server", call.host);
        EXPECT_EQ(transferText, call.vantorelID.ToString());
        EXPECT_EQ("anna", call.username);
        EXPECT_EQ(clientText, call.connectionID.ToString());
        // Paths arrive as wide strings; the display path argument has no field of its own in the
        // recorded call.
        EXPECT_EQ(L"/home/anna/Vidéos", call.source);
        EXPECT_EQ(L"Share", call.destinationMountPoint);
        EXPECT_EQ(L"in/box", call.destinationRelativePath);
        EXPECT_TRUE(call.isUdp);
        EXPECT_TRUE(call.isRecursive);
    }

    // Slashes, backslashes and colons become underscores, a run of separators or underscores
    // collapses into one, leading and trailing ones are dropped, spaces are kept, and an empty
    // result becomes "New Watch Folder"; so "C:\\Data\\Video" gives "C_Data_Video".
    TEST_F(MainViewModelTests, SuggestedWatchFolderNames)
    {
        const std::vector<std::pair<std::string, std::string>> cases = {
            {"C:\\Data\\Video", "C_Data_Video"},
            {"/home/anna/My Files", "home_anna_My Files"},
            {"//srv///share\\\\x", "srv_share_x"},
            {"/", "New Watch Folder"},
            {"\\/\\", "New Watch Folder"},
            {"", "New Watch Folder"},
            {"a__b", "a_b"},
        };
        for (const auto& [source, name] : cases)
            EXPECT_EQ(name, MainViewModel::SuggestWatchFolderName(source).toStdString()) << source;
    }

    // The name is suggested from the source, and the display path joins the mount point and the
    // relative path with its backslash turned into a slash, giving "/Share/in/box".
    TEST_F(MainViewModelTests, AWatchFolderProposalFromTheWorkerOpensTheConfirmationWithItsDisplayValues)
    {
        QList<QVariantList> shown;
        QObject::connect(viewModel.get(), &MainViewModel::displayAddNewWatchfolderConfirmation,
                         [&](QString name, QString host, QString vantorelID, QString username, QString connectionID,
                             QString source, QString mountPoint, QString relativePath, QString display, bool isUdp) {
                             shown.append(QVariantList{name, host, vantorelID, username, connectionID, source,
                                                       mountPoint, relativePath, display, isUdp});
                         });
        const Vantorel::Applications::TolvanrixModel::WatchFolderProposal proposal(
            "server", FakeMainModel::ServerApplicationID(Pal::Guid::Parse(transferText)), "anna",
            FakeMainModel::ConnectionID(Pal::Guid::Parse(clientText)), 1, L"/home/anna/Data", L"Share",
            L"in\\box");

        // The signal is emitted for the GUI thread and delivered while OnWorker processes events,
        // so shown is filled when it returns.
        OnWorker([&] { viewModel->DisplayDialogToAddNewWatchfolder(proposal); });

        ASSERT_EQ(1, shown.size());
        EXPECT_EQ((QVariantList{"home_anna_Data", "server", transferText, "anna", clientText, "/home/anna/Data",
                                "Share", "in\\box", "/Share/in/box", true}),
                  shown[0]);
    }

    // Each notification from the worker maps onto its own signals: status polling to the LED
    // signal, a selection change to the three Can* signals, and a limit change to the editor's
    // data signal.
    TEST_F(MainViewModelTests, NotificationsFromTheWorkerBecomeSignalsOnTheGuiThread)
    {
        SignalRecorder recorder(viewModel.get());
        QList<QVariantList> limits;
        QObject::connect(viewModel.get(), &MainViewModel::bandwithLimitDataForCurrentTransferReady,
                         [&](QString client, QString transfer, bool isLimited, QString text, int index) {
                             limits.append(QVariantList{client, transfer, isLimited, text, index});
                         });

        OnWorker([&] {
            viewModel->DoneStatusPolling(3);
            viewModel->NotifySelectedFilesAndFoldersChanged();
            viewModel->BandwithLimitForCurrentTransferChanged(
                Pal::Guid::Parse(clientText), FakeMainModel::TransferID(Pal::Guid::Parse(transferText)),
                Vantorel::Core::Types::Network::BandwidthBitsPerSecond(250000000), "250", 0);
            // The two experimental notices change nothing: a failed connection's reason comes with its error.
            viewModel->Experimental___FailedToConnectToRemoteVantorel("Cannot connect: refused");
            viewModel->Experimental___NotifyOnlineStatusChanged();
        });
        EXPECT_TRUE(messages.empty());

        // Signals arrive in the same order the worker sent the notifications.
        EXPECT_EQ((QStringList{"BackgroundThreadLedStateSignal", "CanAddNewWatchFolderSignal",
                               "CanCurrentlyStartAnUploadSignal", "CanCurrentlyStartADownloadSignal",
                               "bandwithLimitDataForCurrentTransferReady"}),
                  recorder.Emitted());
        ASSERT_EQ(1, limits.size());
        // The limit is passed on as its text and unit index, 250,000,000 bits per second appearing
        // as "250" at index 0.
        EXPECT_EQ((QVariantList{clientText, transferText, true, "250", 0}), limits[0]);
    }

    TEST_F(MainViewModelTests, AFailedLimitRequestIsSignalledSoTheEditorIsEnabledAgain)
    {
        QStringList failed;
        QObject::connect(viewModel.get(), &MainViewModel::bandwithLimitRequestFailed,
                         [&](QString client) { failed.append(client); });
        // The client id goes out as GUID text, in the same form as clientText.
        OnWorker([&] { viewModel->BandwithLimitRequestFailed(Pal::Guid::Parse(clientText)); });
        EXPECT_EQ(QStringList{clientText}, failed);
    }

    // Each report carries its own reason: a reason goes only with the error it came with.
    TEST_F(MainViewModelTests, AFailedConnectionShowsItsReasonOnTheLineUnderTheConnectionError)
    {
        using Vantorel::Applications::TolvanrixModel::DescribeFailureText;
        using Vantorel::Core::Types::Exceptions::MakeUserErrorCode;
        // Each case is reported on the worker either with a reason or without one.
        struct Case
        {
            const char* name;
            std::optional<std::string> reason; // the failure's words, when the model reports it with them
            int code;
            std::string shown;
        };
        // A refused login is replaced by the program's sentence, other reasons are shown verbatim
        // on a second line, a blank reason adds no line, and a 5000-character reason is cut to
        // 1000 characters followed by an ellipsis.
        const Case cases[] = {
            {"a refused login", std::string(Vantorel::Core::Types::LoginAnswers::Refused), 38,
             "Cannot connect to remote server.\nThe server did not accept the user name and password."},
            {"the next failure without a reason", std::nullopt, 38, "Cannot connect to remote server."},
            {"a failure with its own user error", std::nullopt, 7,
             "Cannot get status, not currently connected to a Vantorel server."},
            {"a reason the program has no sentence for", std::string("TLS handshake failed"), 38,
             "Cannot connect to remote server.\nTLS handshake failed"},
            {"a blank reason", std::string(" \n"), 38, "Cannot connect to remote server."},
            {"a reason too long for a window", std::string(5000, 'x'), 38,
             "Cannot connect to remote server.\n" + std::string(1000, 'x') + "\u2026"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            messages.clear();
            OnWorker([&] {
                // Only the refused-login answer goes through DescribeFailure with a
                // ServerAnswerException; every other reason goes through DescribeFailureText.
                if (c.reason)
                    viewModel->ShowUserExceptionWithReasonAsync(
                        MakeUserErrorCode(c.code),
                        c.reason == Vantorel::Core::Types::LoginAnswers::Refused
                            ? Vantorel::Applications::TolvanrixModel::DescribeFailure(
                                  Vantorel::Engine::ServerAnswerException(*c.reason, *c.reason))
                            : DescribeFailureText(*c.reason));
                else
                    viewModel->ShowUserExceptionMessageAsync(MakeUserErrorCode(c.code));
            });
            // Exactly one message per report, so no reason from an earlier case is carried over.
            EXPECT_EQ((std::vector<std::string>{c.shown}), messages);
        }
    }

    // After Shutdown, notifications from the worker must return at once and produce no signals.
    TEST_F(MainViewModelTests, AfterShutdownANotificationFromTheWorkerReturnsWithoutEffect)
    {
        SignalRecorder recorder(viewModel.get());
        viewModel->Shutdown();

        // The worker must not wait for the GUI thread, which does not turn here.
        std::thread worker([&] {
            viewModel->DoneStatusPolling(1);
            viewModel->ShowUserExceptionMessageAsync(Vantorel::Core::Types::Exceptions::MakeUserErrorCode(27));
        });
        // This join would hang if a notification waited for the GUI thread.
        worker.join();
        // Flushes anything that was queued, so an empty recorder means nothing was posted at all.
        QCoreApplication::processEvents();

        EXPECT_TRUE(recorder.Emitted().isEmpty());
    }

    // Property reads go through the model; a failure gives an empty or false value and, for some
    // properties, a message.
    TEST_F(MainViewModelTests, PropertiesReadTheModelAndFailuresGiveNeutralValues)
    {
        model->canUpload = true;
        model->canShowActivity = true;
        model->suggestedName = L"Größe ünd 日本";
        // These values come from the fake model; the web-check version is a separate model call.
        EXPECT_EQ("7.7", viewModel->property("version").toString().toStdString());
        EXPECT_EQ("v7_7", viewModel->property("versionForWebCheck").toString().toStdString());
        EXPECT_TRUE(viewModel->property("canCurrentlyStartAnUpload").toBool());
        EXPECT_FALSE(viewModel->property("canCurrentlyStartADownload").toBool());
        EXPECT_TRUE(viewModel->property("canShowVantorelServerActivity").toBool());
        EXPECT_FALSE(viewModel->property("isDebug").toBool());
        // The wide suggestion must reach QString with its non-ASCII characters intact.
        EXPECT_EQ(QString::fromStdWString(L"Größe ünd 日本"), viewModel->getSuggestedTransferName(true));
        EXPECT_NE(nullptr, viewModel->property("transferLimitUnits").value<QObject*>());
        // Each child object property must be non-null from construction onward.
        for (const char* child : {"activityData", "connectData", "internationalization", "orchestrationData",
                                  "scheduledData", "watchFoldersData", "settingsData"})
            EXPECT_NE(nullptr, viewModel->property(child).value<QObject*>()) << child;
        EXPECT_TRUE(messages.empty());

        // A null message marks a property whose failure is silent.
        const struct
        {
            const char* call;
            const char* property;
            const char* message;
        } failures[] = {
            {"GetVersion", "version", "Cannot get version string."},
            {"GetVersionForWebCheck", "versionForWebCheck", "Cannot get version for web string."},
            {"CanCurrentlyStartAnUpload", "canCurrentlyStartAnUpload", "Cannot determine if we can start a new upload."},
            {"CanShowVantorelServerActivity", "canShowVantorelServerActivity", nullptr},
            {"CanAddNewWatchFolder", "canAddNewWatchFolder", nullptr},
        };
        // A plain std::runtime_error, not a UserException, so the texts come from the view model
        // itself.
        model->failWith = [] { throw std::runtime_error("gone"); };
        for (const auto& failure : failures)
        {
            messages.clear();
            // Reassigned on every iteration, so only this property's model call throws.
            model->failingCall = failure.call;
            const QVariant value = viewModel->property(failure.property);
            // The neutral value is either an empty string or false, depending on the property's
            // type.
            EXPECT_TRUE(value.toString().isEmpty() || value.toString() == "false") << failure.property;
            EXPECT_EQ(failure.message ? std::vector<std::string>{failure.message} : std::vector<std::string>{},
                      messages)
                << failure.property;
        }
    }

    TEST_F(MainViewModelTests, TheLogoIsTheCompiledInIconUnlessTheUserDataFolderHoldsOne)
    {
        // Without a user logo, the path of the built-in resource image is returned.
        EXPECT_EQ("/Images/VantorelIcon.png", viewModel->GetLogoPath().toStdString());

        const auto logo = std::filesystem::path(Vantorel::Core::Paths::GetUserDataFolder()) / "Images" / "logo.png";
        std::filesystem::create_directories(logo.parent_path());
        // Only the file's existence is checked, not whether its contents are an image.
        std::ofstream(logo) << "png";

        const QUrl url(viewModel->GetLogoPath());
        EXPECT_TRUE(url.isLocalFile());
        // equivalent compares the file itself, so differences in how the path is spelled do not
        // matter.
        EXPECT_TRUE(std::filesystem::equivalent(logo, url.toLocalFile().toStdString()));
    }

    // The values the invokables return here come from the fake model's defaults.
    TEST_F(MainViewModelTests, InvokablesPassTheirValuesToTheModel)
    {
        viewModel->transferSelectedFilesAndFolders(QString::fromUtf8("Übertragung"), false);
        viewModel->notifyActivatedFileBrowserTab(clientText);
        viewModel->removeOrCancelTransfer(2);
        viewModel->addNewWatchFolderPart1of2();
        viewModel->cancelServerRequestsInProgress();
        EXPECT_TRUE(viewModel->startEditBandwithLimitsForCurrentTransfer());
        EXPECT_TRUE(viewModel->anyTransfersStillPending());
        EXPECT_EQ("/left", viewModel->getFullPathOfCurrentLeftFileOrFolder().toStdString());
        EXPECT_EQ("/right", viewModel->getFullPathOfCurrentRightFileOrFolder().toStdString());

        ASSERT_EQ(1u, model->transfers.size());
        EXPECT_EQ("Übertragung", model->transfers[0].first);
        EXPECT_FALSE(model->transfers[0].second);
        EXPECT_EQ((std::vector<Pal::Guid>{Pal::Guid::Parse(clientText)}), model->activatedTabs);
        EXPECT_EQ(1, model->CountOf("RemoveOrCancelTransferAsync"));
        EXPECT_EQ(1, model->CountOf("RequestNewWatchFolderAsync"));
        EXPECT_EQ(1, model->CountOf("CancelServerRequestsInProgress"));
        EXPECT_TRUE(messages.empty());

        // A UserException from RemoveOrCancelTransferAsync gives the generic removal message.
        model->failWith = [] { throw UserException(28); };
        model->failingCall = "RemoveOrCancelTransferAsync";
        viewModel->removeOrCancelTransfer(0);
        model->failWith = [] { throw std::runtime_error("queue gone"); };
        model->failingCall = "AnyTransfersStillPending";
        // A failure in AnyTransfersStillPending gives false and no message, so only one message is
        // expected.
        EXPECT_FALSE(viewModel->anyTransfersStillPending());
        EXPECT_EQ((std::vector<std::string>{"Unable to remove or cancel transfer."}), messages);
    }

    class MainViewModelSessionTests : public MainViewModelTests
    {
    protected:
        using TabData = Vantorel::Applications::TolvanrixModel::FileBrowserTabData;

        // Adds a session with a new GUID through the worker path, with "first/folder" as its first
        // folder.
        std::shared_ptr<GuiTests::FakeSessionModel> AddSession(bool isLocal, const std::string& name)
        {
            auto session = std::make_shared<GuiTests::FakeSessionModel>(Pal::Guid::NewGuid(), isLocal, name);
            const TabData tabData({}, std::nullopt, L"first/folder", {}, 100, 50);
            OnWorker([&] { viewModel->AddedNewClient(session, tabData); });
            return session;
        }

        // The session id as GUID text, in the form the tab-removal signal carries.
        QString IdText(const GuiTests::FakeSessionModel& session) const
        {
            return QString::fromStdString(session.clientId.ToString());
        }
    };

    TEST_F(MainViewModelSessionTests, ANewSessionGetsItsViewModelAndItsTabOnTheRightSide)
    {
        QList<QVariantList> tabs;
        QObject::connect(viewModel.get(), &MainViewModel::addNewFileBrowserTabMessage,
                         [&](QObject* session, QString name, bool isSource) {
                             // The session view model is stored as a QVariant so that pointers can
                             // be compared later.
                             tabs.append(QVariantList{QVariant::fromValue(session), name, isSource});
                         });

        const auto local = AddSession(true, "This computer");
        const auto remote = AddSession(false, "server");

        ASSERT_EQ(2, tabs.size());
        EXPECT_EQ(viewModel->GetSessionViewModel(local->clientId), tabs[0][0].value<QObject*>());
        // The local session's tab is the source side; remote sessions are not.
        EXPECT_EQ((QVariantList{"This computer", true}), tabs[0].mid(1));
        EXPECT_EQ(viewModel->GetSessionViewModel(remote->clientId), tabs[1][0].value<QObject*>());
        EXPECT_EQ((QVariantList{"server", false}), tabs[1].mid(1));
        // The first view reached the session's main file manager.
        EXPECT_EQ(std::wstring(L"first/folder"), remote->mainFiles->lastName);
        // Adding sessions does not make any of them active.
        EXPECT_FALSE(viewModel->HasActiveRemoteSession());
    }

    // A repeated AddedNewClient for a known session emits nothing, keeps the first view model and
    // logs the failure.
    TEST_F(MainViewModelSessionTests, ASecondViewModelForTheSameSessionIsRefusedAndLogged)
    {
        const auto session = AddSession(false, "server");
        QObject* first = viewModel->GetSessionViewModel(session->clientId);
        SignalRecorder recorder(viewModel.get());
        GuiTests::LogCapture log;

        OnWorker([&] { viewModel->AddedNewClient(session, TabData({}, std::nullopt, L"", {}, 0, 0)); });

        EXPECT_TRUE(recorder.Emitted().isEmpty());
        EXPECT_EQ(first, viewModel->GetSessionViewModel(session->clientId));
        // The log line joins the method name and the exception text with a comma after the
        // "Failure invoking" prefix.
        EXPECT_EQ((std::vector<std::string>{"Failure invoking MainViewModel::AddedNewClient,A session view model "
                                            "already exists for the session."}),
                  log.TextsStartingWith("Failure invoking"));
    }

    // Activating a different session emits the three active-change signals and then the three
    // selection signals; activating the same session again emits only the selection signals.
    TEST_F(MainViewModelSessionTests, TheActiveRemoteSessionChangesOnlyWhenAnotherSessionBecomesActive)
    {
        const auto first = AddSession(false, "one");
        const auto second = AddSession(false, "two");
        SignalRecorder recorder(viewModel.get());
        const QStringList selection{"CanAddNewWatchFolderSignal", "CanCurrentlyStartAnUploadSignal",
                                    "CanCurrentlyStartADownloadSignal"};
        const QStringList activeChange{"HasActiveRemoteSessionSignal", "ActiveRemoteSessionSignal",
                                       "CanShowVantorelServerActivitySignal"};

        OnWorker([&] { viewModel->NotifyNewActiveSession(first->clientId); });
        // Active-change signals come before the selection signals.
        EXPECT_EQ(activeChange + selection, recorder.Emitted());
        EXPECT_TRUE(viewModel->property("hasActiveRemoteSession").toBool());
        EXPECT_EQ(viewModel->GetSessionViewModel(first->clientId),
                  viewModel->property("activeRemoteSession").value<QObject*>());

        recorder.Clear();
        OnWorker([&] { viewModel->NotifyNewActiveSession(first->clientId); });
        EXPECT_EQ(selection, recorder.Emitted());

        recorder.Clear();
        OnWorker([&] { viewModel->NotifyNewActiveSession(second->clientId); });
        EXPECT_EQ(activeChange + selection, recorder.Emitted());
        EXPECT_EQ(viewModel->GetSessionViewModel(second->clientId), viewModel->GetActiveRemoteSession());
    }

    // When the active session dies, its tab is removed first, then the active session is cleared,
    // and only then is its view model removed.
    TEST_F(MainViewModelSessionTests, ADeadActiveSessionLosesItsTabThenItsActivityThenItsViewModel)
    {
        const auto session = AddSession(false, "server");
        OnWorker([&] { viewModel->NotifyNewActiveSession(session->clientId); });
        SignalRecorder recorder(viewModel.get());
        QStringList removedTabs;
        std::vector<bool> activeWhileAnnounced;
        QObject::connect(viewModel.get(), &MainViewModel::removeOldFileBrowserTabMessage,
                         [&](QString clientID) { removedTabs.append(clientID); });
        QObject::connect(viewModel.get(), &MainViewModel::HasActiveRemoteSessionSignal, [&] {
            activeWhileAnnounced.push_back(viewModel->HasActiveRemoteSession());
            // The session's view model still exists while the change is announced.
            activeWhileAnnounced.push_back(viewModel->GetSessionViewModel(session->clientId) != nullptr);
        });

        OnWorker([&] { viewModel->NotifyDeadSession(session->clientId); });

        EXPECT_EQ((QStringList{"removeOldFileBrowserTabMessage", "HasActiveRemoteSessionSignal",
                               "ActiveRemoteSessionSignal", "CanShowVantorelServerActivitySignal",
                               "CanAddNewWatchFolderSignal", "CanCurrentlyStartAnUploadSignal",
                               "CanCurrentlyStartADownloadSignal"}),
                  recorder.Emitted());
        EXPECT_EQ(QStringList{IdText(*session)}, removedTabs);
        // HasActiveRemoteSession is already false when the change is announced.
        EXPECT_EQ((std::vector<bool>{false, true}), activeWhileAnnounced);
        EXPECT_EQ(nullptr, viewModel->GetActiveRemoteSession());
        // Asking for the view model of an unknown session throws rather than returning null.
        EXPECT_THROW(viewModel->GetSessionViewModel(session->clientId), Pal::RuntimeException);
        // The session's file manager no longer has a listener.
        EXPECT_EQ(nullptr, session->mainFiles->listener);
    }

    // Removing a session that is not active emits no active-change signals.
    TEST_F(MainViewModelSessionTests, ADeadInactiveSessionLeavesTheActiveOneAlone)
    {
        const auto active = AddSession(false, "active");
        const auto other = AddSession(false, "other");
        OnWorker([&] { viewModel->NotifyNewActiveSession(active->clientId); });
        SignalRecorder recorder(viewModel.get());

        OnWorker([&] { viewModel->NotifyDeadSession(other->clientId); });

        EXPECT_EQ((QStringList{"removeOldFileBrowserTabMessage", "CanAddNewWatchFolderSignal",
                               "CanCurrentlyStartAnUploadSignal", "CanCurrentlyStartADownloadSignal"}),
                  recorder.Emitted());
        // The remaining session stays active.
        EXPECT_EQ(viewModel->GetSessionViewModel(active->clientId), viewModel->GetActiveRemoteSession());
    }

    // Only two log lines are expected: the welcome request for an unknown session is neither
    // logged nor signalled.
    TEST_F(MainViewModelSessionTests, NotificationsForAnUnknownSessionAreLoggedAndChangeNothing)
    {
        const Pal::Guid unknown = Pal::Guid::NewGuid();
        SignalRecorder recorder(viewModel.get());
        GuiTests::LogCapture log;

        OnWorker([&] {
            viewModel->NotifyNewActiveSession(unknown);
            viewModel->NotifySessionReconnectingStatusChanged(unknown, true);
            viewModel->RaiseWelcomeWindowForSession(unknown);
        });

        EXPECT_TRUE(recorder.Emitted().isEmpty());
        EXPECT_EQ((std::vector<std::string>{
                      "Failure invoking MainViewModel::NotifyNewActiveSession,No session view model available",
                      "Failure invoking MainViewModel::NotifySessionReconnectingStatusChanged,No session view model "
                      "available"}),
                  log.TextsStartingWith("Failure invoking"));
        // A dead session that is not known still has its tab removed.
        OnWorker([&] { viewModel->NotifyDeadSession(unknown); });
        // The tab removal is emitted even though no view model existed.
        EXPECT_EQ(QStringList{"removeOldFileBrowserTabMessage"}, recorder.Emitted());
    }

    // The welcome signal carries the session's own view model, and the reconnecting state is
    // relayed to that view model.
    TEST_F(MainViewModelSessionTests, TheWelcomeAndTheReconnectingStateReachTheSessionsViewModel)
    {
        const auto session = AddSession(false, "localhost");
        QObject* sessionViewModel = viewModel->GetSessionViewModel(session->clientId);
        std::vector<QObject*> welcomed;
        QObject::connect(viewModel.get(), &MainViewModel::showWelcomeScreen,
                         [&](QObject* shown) { welcomed.push_back(shown); });
        SignalRecorder sessionSignals(sessionViewModel);

        OnWorker([&] {
            viewModel->RaiseWelcomeWindowForSession(session->clientId);
            viewModel->NotifySessionReconnectingStatusChanged(session->clientId, true);
        });

        EXPECT_EQ(std::vector<QObject*>{sessionViewModel}, welcomed);
        // The reconnecting change is emitted on the session view model, not on the main view
        // model.
        EXPECT_EQ(1, sessionSignals.Count("IsReconnectingSignal"));
    }
}
