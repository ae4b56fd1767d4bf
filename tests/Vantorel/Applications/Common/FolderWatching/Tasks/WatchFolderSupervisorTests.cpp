/*
 * Exercises the supervisor that reads the watch folder lists and runs one WatchFolderTask per
 * item, along with the helpers that turn an item into task settings and describe the list file's
 * state. The fixture runs the supervisor behind a future with a short check interval. Its
 * startTask hook can be made to throw for one item name, and its tasks run their passes through
 * PassRecorder, so tests watch starts and ends instead of transfers. Stop clears the shared
 * running flag and waits for the future, and the destructor calls Stop if a test left the
 * supervisor going.
 */
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderSupervisor.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/RuntimeException.h"
#include "Pal/Time/DateTimeBase.h"
#include "TaskTestSupport.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderTestSupport.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFoldersFile.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFoldersFileState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace
{
    using namespace WatchFolderTaskTests;
    using namespace WatchFolderTests;
    using Vantorel::Applications::Common::FolderWatching::MakeWatchFolderTaskSettings;
    using Vantorel::Applications::Common::FolderWatching::RunWatchFolderSupervisorAsync;
    using Vantorel::Applications::Common::FolderWatching::WatchFolderMap;
    using Vantorel::Applications::Common::FolderWatching::WatchFoldersFileState;
    using Vantorel::Applications::Common::FolderWatching::WatchFolderSupervisorOptions;
    using Vantorel::Applications::Common::FolderWatching::WatchFolderTask;
    using Vantorel::Applications::Common::FolderWatching::WriteWatchFolders;
    namespace fs = std::filesystem;

    const Pal::Guid First{"00000001-0000-0000-0000-000000000000"};
    const Pal::Guid Second{"00000002-0000-0000-0000-000000000000"};

    // A supervisor that looks at the list every 50 ms, whose tasks run recorded passes.
    class WatchFolderSupervisorTest : public WatchFolderFilesTest
    {
    protected:
        ~WatchFolderSupervisorTest() override
        {
            if (supervisor.valid())
                Stop();
        }

        // The running flag must be set before the supervisor starts, as it is the only stop
        // signal. The hook throws for the item named failOn before building any task. Otherwise
        // each task's pass blocks in PassRecorder::Run until the task clears its own flag.
        void Start()
        {
            WatchFolderSupervisorOptions options;
            options.sleepStep = std::chrono::milliseconds(10);
            options.checkEverySteps = 5;
            options.startTask = [this](const FolderwatcherStateItem& item, const Pal::Guid& clientApplicationId) {
                if (failOn == item.GetName())
                    Pal::Throw("Cannot start ", item.GetName());
                return std::make_unique<WatchFolderTask>(
                    MakeWatchFolderTaskSettings(item, clientApplicationId),
                    [this](WatchFolderTaskSettings& settings, const std::atomic<bool>* taskRunning, std::int64_t) {
                        return recorder.Run(settings, taskRunning);
                    });
            };
            options.reportFailure = [this](const std::string& message) { reported.push_back(message); };
            running = true;
            supervisor = RunWatchFolderSupervisorAsync(&running, options);
        }

        void Stop()
        {
            running = false;
            // get rethrows any exception left by the supervisor thread, which fails the test.
            ASSERT_EQ(std::future_status::ready, supervisor.wait_for(std::chrono::seconds(60)));
            supervisor.get();
        }

        // Each task starts its pass on its own thread, so the order among them is open.
        bool StartedAre(const std::vector<std::string>& names) const
        {
            // Each name becomes the source path the items are expected to carry. Both lists are
            // sorted, so only which starts happened is compared, repeats included.
            std::vector<std::string> sources;
            for (const std::string& name : names)
                sources.push_back("/home/alice/" + name);
            std::vector<std::string> started = recorder.Started();
            std::sort(sources.begin(), sources.end());
            std::sort(started.begin(), started.end());
            return started == sources;
        }

        PassRecorder recorder;
        std::string failOn;
        // Written on the supervisor's thread, read once it has ended.
        std::vector<std::string> reported;
        std::atomic<bool> running{false};
        std::future<void> supervisor;
    };

    TEST_F(WatchFolderSupervisorTest, RunsOneTaskPerWatchFolderAndRestartsThemAllWhenTheListChanges)
    {
        // The list holds items under two ids, and every item gets its own task, three in all.
        WriteWatchFolders({{Second, {MakeItem("c", Second)}}, {First, {MakeItem("a", First), MakeItem("b", First)}}},
                          UserPath());
        Start();
        ASSERT_TRUE(WaitUntil([&] { return StartedAre({"a", "b", "c"}); }));

        // Any change stops all three tasks and starts the two listed ones, including a, which
        // stayed. That makes five starts, with three passes ended.
        WriteWatchFolders({{First, {MakeItem("a", First), MakeItem("dd", First)}}}, UserPath());
        ASSERT_TRUE(WaitUntil([&] { return StartedAre({"a", "b", "c", "a", "dd"}); }));
        EXPECT_EQ(3, recorder.Ended());

        // Stopping ends the two passes still running, five in all.
        Stop();
        EXPECT_EQ(5, recorder.Ended());
    }

    TEST_F(WatchFolderSupervisorTest, RestartsTheTasksWhenTheListIsOnlyTouched)
    {
        WriteWatchFolders({{First, {MakeItem("a", First)}}}, UserPath());
        Start();
        ASSERT_TRUE(WaitUntil([&] { return StartedAre({"a"}); }));

        // Only the write time moves, by five seconds, while the contents stay the same. This alone
        // restarts the task, since the file state compares size and time.
        Pal::IO::SetLastWriteTime(UserPath(), Pal::IO::GetLastWriteTime(UserPath()).SecondsSinceEpoch() + 5);
        EXPECT_TRUE(WaitUntil([&] { return StartedAre({"a", "a"}) && recorder.Ended() == 1; }));
    }

    TEST_F(WatchFolderSupervisorTest, WithoutAListRunsNothingUntilAMachineWideListAppears)
    {
        // With no user list the supervisor keeps looking, and a common list created later is
        // picked up by the running supervisor.
        Start();
        // Several looks at the missing file.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(recorder.Started().empty());

        fs::create_directories(fs::path(CommonPath()).parent_path());
        WriteWatchFolders({{First, {MakeItem("shared", First)}}}, CommonPath());
        EXPECT_TRUE(WaitUntil([&] { return StartedAre({"shared"}); }));
    }

    TEST_F(WatchFolderSupervisorTest, AFailureOfItsOwnIsReportedAndEndsIt)
    {
        WriteWatchFolders({{First, {MakeItem("a", First), MakeItem("b", First)}}}, UserPath());
        failOn = "b";
        // The failure message also goes to standard output, which is captured here.
        testing::internal::CaptureStdout();
        Start();
        // The supervisor ends on its own while running is still true, so the test waits on the
        // future instead of calling Stop.
        const bool ended = supervisor.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        const std::string output = testing::internal::GetCapturedStdout();

        ASSERT_TRUE(ended);
        EXPECT_EQ("Cannot start b\n", output);
        EXPECT_EQ(std::vector<std::string>{"Cannot start b"}, reported);
        // The task started before the failure has been stopped, although the flag is still set.
        EXPECT_TRUE(running.load());
        EXPECT_EQ(recorder.Started().size(), static_cast<std::size_t>(recorder.Ended()));
    }

    TEST(WatchFolderTaskSettingsTest, ComeFromTheItemWithTheStoredConnectionAndNoPassword)
    {
        const Pal::Guid application = Pal::Guid::NewGuid();
        const Pal::Guid connection = Pal::Guid::NewGuid();
        const FolderwatcherStateItem item("name", "host.example", First, "bob", connection, L"/src", L"/done", 7, true,
                                          L"Data", L"in/box", Pal::DateTime(), ChannelType::Tcp);

        // The settings take the user, host, connection id, folders, channel type and expiry from
        // the item. The password stays empty, and the simulation, buffer, segment size and
        // bandwidth options stay unset.
        const WatchFolderTaskSettings settings = MakeWatchFolderTaskSettings(item, application);
        EXPECT_EQ(application, settings.clientApplicationId);
        EXPECT_EQ("bob", settings.user);
        EXPECT_EQ("host.example", settings.host);
        EXPECT_EQ("", settings.password);
        EXPECT_EQ(std::optional<Pal::Guid>(connection), settings.connectionId);
        EXPECT_FALSE(settings.isSimulated);
        EXPECT_FALSE(settings.socketBufferSize.has_value());
        EXPECT_FALSE(settings.maximumUdpSegmentSize.has_value());
        EXPECT_EQ(L"/src", settings.sourceFolder);
        EXPECT_EQ(L"Data", settings.destinationMountPoint);
        EXPECT_EQ(L"in/box", settings.destinationRelativePath);
        EXPECT_EQ(std::optional<ChannelType>(ChannelType::Tcp), settings.preferredChannelType);
        EXPECT_FALSE(settings.proposedBandwidthLimit.has_value());
        EXPECT_EQ(L"/done", settings.completedTransfersFolder);
        EXPECT_EQ(std::optional<std::int32_t>(7), settings.completedTransfersExpiryInDays);
    }

    TEST(WatchFoldersFileStateTest, ComparesPresenceSizeAndTimeToTheSecond)
    {
        TestSupport::TemporaryFolder folder;
        const fs::path path = folder.WriteFile("list", "12345");
        const std::wstring file = path.wstring();
        // 100 ms into a whole second.
        const auto written = fs::last_write_time(path).time_since_epoch();
        fs::last_write_time(path, fs::file_time_type(std::chrono::duration_cast<std::chrono::seconds>(written)) +
                                      std::chrono::milliseconds(100));

        const WatchFoldersFileState missing((folder.Path() / "missing").wstring());
        EXPECT_FALSE(missing.GetSize().has_value());
        EXPECT_FALSE(missing.GetLastWriteTime().has_value());
        // Two missing files compare equal whatever their paths, so the comparison uses presence,
        // size and time, not the path.
        EXPECT_EQ(missing, WatchFoldersFileState((folder.Path() / "other").wstring()));

        const WatchFoldersFileState initial(file);
        EXPECT_EQ(std::optional<std::uint64_t>(5), initial.GetSize());
        EXPECT_NE(missing, initial);

        // Within the same second: unchanged.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::milliseconds(500));
        EXPECT_EQ(initial, WatchFoldersFileState(file));

        // A one-second step crosses into the next second and counts as a change.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
        EXPECT_NE(initial, WatchFoldersFileState(file));

        // Another size at the same time.
        const WatchFoldersFileState before(file);
        // The write time is put back after the resize so that only the size differs.
        const auto time = fs::last_write_time(path);
        fs::resize_file(path, 6);
        fs::last_write_time(path, time);
        EXPECT_NE(before, WatchFoldersFileState(file));
    }
}
