/*
 * Exercises the root model's lifetime. It checks what exists before Start, that Start loads and
 * that Shutdown or destruction saves the settings and watch folders exactly once, and that a
 * shut-down model refuses a second Start. It also checks how the worker treats posted actions:
 * those posted before Start or after StopBackgroundPolling never run, those in between run one at
 * a time in order, and failures reach the error sink with a code that depends on the exception
 * type. The watch-folder supervisor is a replaceable future that stopping the polling waits for.
 */
#include "RootModelTestSupport.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixModel/BackgroundAction.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

using namespace TestSupport;
using namespace Vantorel::Applications::TolvanrixModel;
using Vantorel::Core::Types::Exceptions::UserException;

namespace
{
    // Counts what the root model asks of its watch-folder list.
    class CountingWatchFolders : public WatchFolders::IWatchFoldersModel
    {
    public:
        // Atomic because the model loads and saves on its own threads while the test asserts exact
        // counts.
        std::atomic<int> loads{0};
        std::atomic<int> saves{0};
        std::vector<WatchFolders::FolderwatcherStateItem> added;

        void SetWatchFoldersChanged(WatchFolders::IWatchFoldersChanged*) override {}
        void AddWatchFolder(const WatchFolders::FolderwatcherStateItem& item) override { added.push_back(item); }
        void RemoveWatchFolderAt(std::int32_t) override {}
        void ClearWatchFolders() override {}
        void SaveWatchFolders() override { ++saves; }
        void LoadWatchFolders() override { ++loads; }
        std::vector<WatchFolders::FolderwatcherStateItem> GetWatchFolders(std::int32_t*) override
        {
            return added;
        }
    };

    std::string ReadFile(const std::wstring& path)
    {
        // Binary mode, so the content is compared byte for byte; a file that does not exist reads
        // as an empty string.
        std::ifstream stream(std::filesystem::path(path), std::ios::binary);
        std::ostringstream content;
        content << stream.rdbuf();
        return content.str();
    }

    class LifecycleTest : public RootModelTest
    {
    protected:
        MainModelParts PartsWithWatchFolders()
        {
            MainModelParts parts = Parts();
            // Every call returns the same shared list, so the test reads the counters of the very
            // instance the model uses; the argument is ignored.
            parts.createWatchFoldersModel = [list = watchFolders](auto) { return list; };
            return parts;
        }

        std::shared_ptr<CountingWatchFolders> watchFolders = std::make_shared<CountingWatchFolders>();
    };
}

TEST_F(LifecycleTest, ANewModelHasItsSubModelsButNoEngineAndDropsEveryAction)
{
    CreateModel(PartsWithWatchFolders());
    EXPECT_NE(model->GetSettingsModel(), nullptr);
    EXPECT_NE(model->GetActivityModel(), nullptr);
    EXPECT_EQ(model->GetWatchFoldersModel(), watchFolders);
    EXPECT_EQ(model->GetVersion(), "");
    EXPECT_FALSE(model->IsBackgroundThreadAvailable());

    auto ran = std::make_shared<std::atomic<bool>>(false);
    // Posted before Start with code 27; after Start the flag is still false, so early actions are
    // dropped, not queued.
    model->RunTaskOnBackgroundThread([ran] { *ran = true; }, "before start", 27);
    // Also before Start, so no session is added, which the empty Added list confirms.
    model->DoTheInitialLoad();

    model->Start();
    WaitForWorker();
    EXPECT_FALSE(*ran);
    EXPECT_TRUE(listener.Added().empty());
    EXPECT_TRUE(model->IsBackgroundThreadAvailable());
    EXPECT_EQ(model->GetVersion(), "7.7");
    // The web-check form of "7.7" is "v7_7": a leading v, and the dot turned into an underscore.
    EXPECT_EQ(model->GetVersionForWebCheck(), "v7_7");
}

TEST_F(LifecycleTest, StartLoadsAndShutdownSavesTheSettingsAndTheWatchFoldersOnce)
{
    CreateModel(PartsWithWatchFolders());
    model->Start();
    // Checked right after Start, with no worker wait, so the load has happened by the time Start
    // returns.
    EXPECT_EQ(watchFolders->loads, 1);

    model->StopBackgroundPolling();
    EXPECT_FALSE(model->IsBackgroundThreadAvailable());
    model->Shutdown();
    EXPECT_EQ(watchFolders->saves, 1);
    // Shutdown leaves the settings file on disk at the settings path.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(Vantorel::Core::Paths::GetSettingsFilePath())));

    // Destroying the stopped model saves nothing more.
    model.reset();
    EXPECT_EQ(watchFolders->saves, 1);
}

TEST_F(LifecycleTest, DestroyingAStartedModelStopsItAndSavesOnce)
{
    CreateModel(PartsWithWatchFolders());
    model->Start();
    // Destroying a model that was never stopped still saves, and saves only once.
    model.reset();
    EXPECT_EQ(watchFolders->saves, 1);
}

TEST_F(LifecycleTest, AModelThatWasNeverStartedLeavesTheStoredFilesAlone)
{
    const std::wstring settingsPath = Vantorel::Core::Paths::GetSettingsFilePath();
    std::filesystem::create_directories(std::filesystem::path(settingsPath).parent_path());
    // A marker that any save would overwrite; reading it back unchanged proves nothing was
    // written.
    std::ofstream(std::filesystem::path(settingsPath)) << "not touched";

    CreateModel(PartsWithWatchFolders());
    model->StopBackgroundPolling();
    model->Shutdown();
    model.reset();

    EXPECT_EQ(ReadFile(settingsPath), "not touched");
    EXPECT_EQ(watchFolders->saves, 0);
}

TEST_F(LifecycleTest, AModelThatWasShutDownCannotBeStartedAgain)
{
    StartModel();
    model->StopBackgroundPolling();
    model->Shutdown();
    // Start on a shut-down model throws this message, and the worker stays unavailable.
    EXPECT_EQ(MessageOf([&] { model->Start(); }), "The model has been shut down and cannot be started again.");
    EXPECT_FALSE(model->IsBackgroundThreadAvailable());
}

TEST_F(LifecycleTest, ASecondStartLeavesARunningModelRunning)
{
    CreateModel(PartsWithWatchFolders());
    model->Start();
    // The second Start neither throws nor saves, and the worker still accepts a new local session.
    EXPECT_NO_THROW(model->Start());
    EXPECT_TRUE(model->IsBackgroundThreadAvailable());
    WaitForWorker();
    EXPECT_EQ(watchFolders->saves, 0);
    EXPECT_NE(AddLocalSession(), nullptr);
}

TEST_F(LifecycleTest, ActionsPostedAfterStopBackgroundPollingNeverRunNorReport)
{
    StartModel();
    model->StopBackgroundPolling();

    auto ran = std::make_shared<std::atomic<bool>>(false);
    model->RunTaskOnBackgroundThread(
        [ran] {
            *ran = true;
            // Had it run, the throw would reach the error sink; the false flag and the empty sink
            // both show it never ran.
            throw Pal::RuntimeException("late");
        },
        "after stop", 27);
    // A poll after the stop is dropped too, so the poll list stays empty.
    model->RunBackgroundPolling();
    model->Shutdown();

    EXPECT_FALSE(*ran);
    EXPECT_TRUE(listener.Errors().empty());
    EXPECT_TRUE(listener.Polls().empty());
}

TEST_F(LifecycleTest, TheWatchFolderSupervisorRunsOnceAndStopsWithThePolling)
{
    auto starts = std::make_shared<std::atomic<int>>(0);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    MainModelParts parts = Parts();
    parts.runWatchFolderSupervisor = [starts, ended](std::atomic<bool>* running, auto) {
        ++*starts;
        // The fake stops when the running flag clears, or after at most 3000 × 10 ms = 30 s, so a
        // stop that never clears the flag slows the test instead of hanging it.
        return std::async(std::launch::async, [running, ended] {
            // Bounded, like the real supervisor's one-second steps.
            for (int step = 0; step < 3000 && *running; ++step)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            *ended = true;
        });
    };
    CreateModel(std::move(parts));
    model->Start();
    model->StartWatchFolderSupervisor();
    EXPECT_EQ(*starts, 1);
    EXPECT_FALSE(*ended);

    model->StopBackgroundPolling();
    // ended is true as soon as StopBackgroundPolling returns, so stopping waits for the
    // supervisor's future.
    EXPECT_TRUE(*ended);
    EXPECT_EQ(*starts, 1);
}

TEST_F(LifecycleTest, ASupervisorThatStopsWithAFailureTellsTheUser)
{
    MainModelParts parts = Parts();
    parts.runWatchFolderSupervisor = [](std::atomic<bool>*, std::function<void(const std::string&)> reportFailure) {
        // Reports the failure at once from the supervisor's own thread, which the model turns into
        // a user message.
        return std::async(std::launch::async, [reportFailure] { reportFailure("Cannot read the list."); });
    };
    CreateModel(std::move(parts));
    model->Start();
    model->StopBackgroundPolling();
    // Kind WatchFoldersStopped, with the raw text as detail and the user text prefixed "The watch
    // folders have stopped: ".
    const FailureReason stopped{FailureKind::WatchFoldersStopped, {"Cannot read the list."},
                                "The watch folders have stopped: Cannot read the list."};
    EXPECT_EQ(listener.Messages(), std::vector<FailureReason>{stopped});
}

TEST_F(LifecycleTest, AFailureOfABackgroundActionReachesTheErrorSinkWithTheRightCode)
{
    StartModel();
    struct Case
    {
        const char* name;
        std::function<void()> action;
        std::optional<int> errorCode;
        std::vector<int> reported;
    };
    // UserException(7) reports 7 whatever the action's code; any other std::exception reports the
    // action's code, 27, or nothing without one; a thrown int is dropped even with a code.
    const std::vector<Case> cases = {
        {"a user error keeps its own code", [] { throw UserException(7); }, 27, {7}},
        {"a user error is shown without an action code", [] { throw UserException(7); }, std::nullopt, {7}},
        {"another failure takes the action's code", [] { throw Pal::RuntimeException("broken"); }, 27, {27}},
        {"another failure without a code is silent", [] { throw Pal::RuntimeException("broken"); }, std::nullopt, {}},
        {"what is no std::exception is swallowed", [] { throw 42; }, 27, {}},
        {"success reports nothing", [] {}, 27, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The sink keeps errors across cases, so only entries added by this case are compared.
        const std::size_t before = listener.Errors().size();
        model->RunTaskOnBackgroundThread(c.action, c.name, c.errorCode);
        // The barrier runs after the action: the worker went on whatever the action threw.
        WaitForWorker();
        const std::vector<int> errors = listener.Errors();
        EXPECT_EQ(std::vector<int>(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end()), c.reported);
    }
}

TEST_F(LifecycleTest, ActionsRunOneAtATimeInPostingOrder)
{
    StartModel();
    auto order = std::make_shared<std::vector<int>>();
    for (int i = 0; i < 20; ++i)
        model->RunTaskOnBackgroundThread([order, i] { order->push_back(i); }, "ordered", std::nullopt);
    WaitForWorker();
    ASSERT_EQ(order->size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ((*order)[static_cast<std::size_t>(i)], i);
}

TEST(BackgroundActionTest, AnActionWhoseModelIsGoneDoesNothing)
{
    bool ran = false;
    // A default weak_ptr is already expired, so Run skips the lambda.
    const BackgroundAction action{std::weak_ptr<MainModel>(), [&ran] { ran = true; }, "orphan", 27};
    action.Run();
    EXPECT_FALSE(ran);
}
