/*
 * Helpers shared by the watch folder task tests. LogCapture records log lines for the life of an
 * object, and WaitUntil polls a condition from the test thread. PassRecorder supplies a pass body
 * that records each start and end under one mutex, so the test thread can read while task threads
 * write.
 */
#pragma once

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderTask.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace WatchFolderTaskTests
{
    using Vantorel::Applications::Common::FolderWatching::WatchFolderTaskSettings;

    // Collects the log lines written while it exists.
    class LogCapture
    {
    public:
        // The log level and callback are process-wide. The constructor lowers the level to Debug
        // so every line is collected and keeps the old level, which the destructor restores after
        // clearing the callback.
        LogCapture() : previousLevel_(Pal::Logging::GlobalLevel())
        {
            Pal::Logging::SetGlobalLevel(Pal::Logging::Debug);
            Pal::Logging::SetLogCallback(&LogCapture::Collect, this);
        }
        ~LogCapture()
        {
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            Pal::Logging::SetGlobalLevel(previousLevel_);
        }
        // Copying is deleted because the callback holds this object's address as its context.
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        // Counts lines that equal text exactly, not lines that merely contain it.
        std::size_t Count(const std::string& text) const
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), text));
        }

    private:
        // Runs on whichever thread logs, so it locks before appending. The level argument is
        // ignored.
        static void Collect(std::int32_t, void* context, const char* text)
        {
            auto* self = static_cast<LogCapture*>(context);
            const std::lock_guard<std::mutex> lock(self->mutex_);
            self->lines_.emplace_back(text);
        }

        Pal::Logging::LogLevel previousLevel_;
        mutable std::mutex mutex_;
        std::vector<std::string> lines_;
    };

    // Polls the condition until it holds or the time is up; the caller asserts on the answer.
    inline bool WaitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A last check after the deadline means a condition that became true during the final
        // sleep still counts.
        return condition();
    }

    // A pass that runs until its task stops it, recording which watch folders ran and how many
    // passes have ended.
    class PassRecorder
    {
    public:
        // Copies each wide character of the source folder into a char, which keeps plain ASCII
        // paths readable. It then blocks until the task clears running, counts the end and returns
        // false to the task.
        bool Run(const WatchFolderTaskSettings& settings, const std::atomic<bool>* running)
        {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                started_.push_back(std::string(settings.sourceFolder.begin(), settings.sourceFolder.end()));
            }
            while (running->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const std::lock_guard<std::mutex> lock(mutex_);
            ++ended_;
            return false;
        }

        std::vector<std::string> Started() const
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return started_;
        }
        int Ended() const
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return ended_;
        }

    private:
        mutable std::mutex mutex_;
        std::vector<std::string> started_;
        int ended_ = 0;
    };
}
