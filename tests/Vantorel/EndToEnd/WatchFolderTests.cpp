#include "Vantorel/Engine/FolderWatcher.h"

#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Engine/Client.h"
#include "Vantorel/Engine/TransferQueueCleanup.h"
#include "Vantorel/Engine/VantorelEngine.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using namespace EndToEndTests;
    using Vantorel::Core::Common::Channel::ChannelType;
    namespace fs = std::filesystem;

    // The engine's real remote client, which runs an action once it has asked the server about one
    // file of the watcher's: by then the watcher has judged that file.
    class ClientThatActsAfterResolving : public Vantorel::Engine::RemoteEngineClient
    {
    public:
        using Base = Vantorel::Engine::RemoteEngineClient;
        using Base::Base;

        void AfterResolving(const std::wstring& item, std::function<void()> action)
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            item_ = item;
            action_ = std::move(action);
        }

        std::vector<Vantorel::Core::Types::IO::AbsoluteFileInformation> ResolveFileDifference(
            const std::wstring& localFolder, const std::vector<std::wstring>& itemNames,
            const std::wstring& serverMountPoint, const std::wstring& serverFolder) override
        {
            auto different =
                Base::ResolveFileDifference(localFolder, itemNames, serverMountPoint, serverFolder);
            std::function<void()> action;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (std::find(itemNames.begin(), itemNames.end(), item_) != itemNames.end())
                    action.swap(action_);
            }
            if (action)
                action();
            return different;
        }

    private:
        std::mutex mutex_;
        std::wstring item_;
        std::function<void()> action_;
    };

    // The files below the folder, at any depth, whose content is the text.
    std::vector<fs::path> FilesHolding(const fs::path& folder, const std::string& content)
    {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        {
            if (entry.is_regular_file() && ReadWhole(entry.path()) == content)
                found.push_back(entry.path());
        }
        return found;
    }

    // An engine hosting the server on loopback, and a watch folder sending through the engine's
    // remote client to its share, as a watch-folder pass does.
    class WatchFolderEndToEndTest : public ::testing::Test, public EndToEndSetUp
    {
    protected:
        WatchFolderEndToEndTest()
        {
            host_.SetCallbacks(static_cast<Vantorel::Engine::IServer&>(engine_));
            run_ = static_cast<Vantorel::Engine::IServer&>(engine_).Open(Pal::Guid::NewGuid());
            client_ = std::make_shared<ClientThatActsAfterResolving>(
                service_, Pal::Guid::NewGuid(), false, ChannelType::Tcp, std::nullopt, std::nullopt, std::nullopt,
                host_.controlPort, host_.tcpDataPort);
        }

        ~WatchFolderEndToEndTest() override
        {
            client_.reset();
            static_cast<Vantorel::Engine::IServer&>(engine_).Close();
        }

        // Passes over the folder into "in" on the share until the condition holds. A pass ends by itself
        // when a file it cannot send fails its job; the jobs run side by side, so that failure may come
        // before another file's job has run, which the pass then drops. The next pass finds that file
        // still waiting and the failed one judged anew; three passes are plenty.
        void RunPasses(const fs::path& watched, const std::function<bool()>& done)
        {
            for (int passes = 0; passes < 3 && !done(); ++passes)
            {
                Vantorel::Engine::FolderWatcherTimings timings;
                timings.idleSleep = std::chrono::milliseconds(20);
                timings.settleTime = std::chrono::milliseconds(100);
                Vantorel::Engine::FolderWatcher watcher(client_, watched.wstring(), L"Share", L"in", std::nullopt,
                                                        std::wstring(), std::nullopt, timings);
                std::atomic<bool> running{true};
                std::future<bool> pass =
                    std::async(std::launch::async, [&] { return watcher.SyncItems(&running, 3600); });
                ServerMainTests::WaitUntil([&] {
                    return done() || pass.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                });
                running = false;
                try
                {
                    pass.get();
                }
                catch (const std::exception&)
                {
                }
                Vantorel::Engine::DropQueuedTransfers(*client_);
            }
        }

        Vantorel::Engine::VantorelEngine engine_{Pal::Guid::NewGuid()};
        std::future<void> run_;
        std::shared_ptr<Pal::TaskService> service_ = std::make_shared<Pal::TaskService>(8, "VantorelEngine");
        std::shared_ptr<ClientThatActsAfterResolving> client_;
    };

    TEST_F(WatchFolderEndToEndTest, AFileSwappedForALinkOutOfTheFolderAfterTheCheckSendsNothingFromOutside)
    {
        const fs::path outside = local_.Path() / "outside";
        local_.WriteFile("outside/secret.txt", "secret");
        local_.WriteFile("outside/victim.txt", "secret");
        struct Swap
        {
            const char* what;
            // Beneath the watched folder.
            std::string victim;
            std::function<void(const fs::path& watched)> apply;
        };
        const Swap swaps[] = {
            {"the file for an absolute link", "victim.txt",
             [&](const fs::path& watched) {
                 fs::remove(watched / "victim.txt");
                 fs::create_symlink(outside / "secret.txt", watched / "victim.txt");
             }},
            {"the file for a relative link", "victim.txt",
             [&](const fs::path& watched) {
                 fs::remove(watched / "victim.txt");
                 fs::create_symlink("../outside/secret.txt", watched / "victim.txt");
             }},
            {"its folder for a link", "sub/victim.txt",
             [&](const fs::path& watched) {
                 fs::remove_all(watched / "sub");
                 fs::create_directory_symlink(outside, watched / "sub");
             }},
        };
        ASSERT_TRUE(ConnectWhenReady(*client_, ChannelType::Tcp));
        for (const Swap& swap : swaps)
        {
            SCOPED_TRACE(swap.what);
            const fs::path watched = local_.Path() / "watched";
            fs::remove_all(watched);
            // The other file goes first and shows that the pass sends.
            local_.WriteFile("watched/keep.txt", "kept");
            local_.WriteFile("watched/" + swap.victim, "judged");
            client_->AfterResolving(std::wstring(swap.victim.begin(), swap.victim.end()),
                                    [&] { swap.apply(watched); });

            const fs::path share = host_.share.Path();
            // Until the other file has arrived and no job is left; the swapped file's job, which finds
            // nothing it may send, ends its pass with that failure.
            RunPasses(watched, [&] {
                return Arrived(share / "in" / "keep.txt", "kept") && client_->GetTransferCount() == 0;
            });

            EXPECT_TRUE(Arrived(share / "in" / "keep.txt", "kept"));
            EXPECT_TRUE(FilesHolding(share, "secret").empty()) << "nothing from outside the watched folder arrives";
            EXPECT_EQ(ReadWhole(outside / "secret.txt"), "secret");
            EXPECT_TRUE(PartialFilesBelow(share).empty());
            fs::remove_all(share / "in");
        }
    }
}
