#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace Vantorel::Applications::Common::FolderWatching
{
    // What the passes of one watch folder need: the login and the folders.
    struct WatchFolderTaskSettings
    {
        Pal::Guid clientApplicationId;
        std::string user;
        std::string host;
        std::string password;
        // Absent: the first pass logs in with the password and keeps the connection it is given.
        std::optional<Pal::Guid> connectionId;
        bool isSimulated = false;
        std::optional<std::int32_t> socketBufferSize;
        std::optional<std::int32_t> maximumUdpSegmentSize;
        std::wstring sourceFolder;
        std::wstring destinationMountPoint;
        std::wstring destinationRelativePath;
        std::optional<Core::Common::Channel::ChannelType> preferredChannelType;
        Core::Types::Network::OptionalBandwidth proposedBandwidthLimit;
        std::wstring completedTransfersFolder;
        std::optional<std::int32_t> completedTransfersExpiryInDays;
    };

    // One pass: true when it used up its budget, false when the flag turned false; failures throw.
    using WatchFolderPass =
        std::function<bool(WatchFolderTaskSettings& settings, const std::atomic<bool>* running, std::int64_t budgetSeconds)>;

    // The pass of the product: an engine with one remote client for this pass alone, a login to the
    // watch folder's server, and a folder watcher that syncs until the flag clears or the budget is
    // used up; then everything is torn down.
    bool RunWatchFolderPass(WatchFolderTaskSettings& settings, const std::atomic<bool>* running,
                            std::int64_t budgetSeconds);

    // The pace of a task. The product uses the defaults; tests shorten them.
    struct WatchFolderTaskTimings
    {
        std::int64_t passBudgetSeconds = 300;
        // After a pass that did not use up its budget: this many steps while the task runs.
        std::chrono::milliseconds pauseStep{1000};
        std::int32_t pauseSteps = 10;
    };

    // The thread of one watch folder, which runs pass after pass from construction to destruction.
    // A failed pass is logged ("Failed to sync items: ") and followed by a pause; any other failure
    // ends the thread ("Error in WatchFolderTask: ").
    class WatchFolderTask
    {
    public:
        WatchFolderTask(const Pal::Guid& clientApplicationId, const std::string& user, const std::string& host,
                        const std::string& password, std::optional<Pal::Guid>&& connectionId, bool isSimulated,
                        std::optional<std::int32_t>&& socketBufferSize,
                        std::optional<std::int32_t>&& maximumUdpSegmentSize, const std::wstring& sourceFolder,
                        const std::wstring& destinationMountPoint, const std::wstring& destinationRelativePath,
                        std::optional<Core::Common::Channel::ChannelType>&& preferredChannelType,
                        Core::Types::Network::OptionalBandwidth&& proposedBandwidthLimit,
                        const std::wstring& completedTransfersFolder,
                        std::optional<std::int32_t>&& completedTransfersExpiryInDays);
        explicit WatchFolderTask(WatchFolderTaskSettings settings, WatchFolderPass pass = RunWatchFolderPass,
                                 const WatchFolderTaskTimings& timings = WatchFolderTaskTimings());
        // Stops the thread and waits for it: the pass under way ends at its next turn.
        ~WatchFolderTask();

        WatchFolderTask(const WatchFolderTask&) = delete;
        WatchFolderTask& operator=(const WatchFolderTask&) = delete;

        // Asks the thread to stop without waiting for it, so that several tasks stop together.
        void RequestStop();

        class Impl;

    private:
        void Start();

        std::shared_ptr<Impl> impl_;
        std::thread thread_;
    };
}
