#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Vantorel::Engine
{
    // Collects, for one pass of a watch folder, the files below the folder that need a look: those
    // present at the start, then those the system reports as added or modified. A file is handed out
    // only once it has settled: no other descriptor has it open, and its size and last-write time
    // have not changed for a while after the last change seen. Hidden files are never collected.
    //
    // Everything but the watcher's own thread runs on the thread that made it.
    class SingleWatcher
    {
    public:
        static constexpr std::chrono::milliseconds DefaultSettleTime{1000};

        // Starts the thread that watches the folder, waits until its watch is in place, then queues the
        // files already there, so that no file is missed in between. A folder that cannot be watched
        // only ends that thread (logged); the files queued here are still handed out.
        explicit SingleWatcher(const std::wstring& folder, std::chrono::milliseconds settleTime = DefaultSettleTime);
        // Stops the thread and removes the watch.
        ~SingleWatcher();

        SingleWatcher(const SingleWatcher&) = delete;
        SingleWatcher& operator=(const SingleWatcher&) = delete;

        // Replaces the result with the settled paths, relative to the folder, in ascending order; the
        // others stay queued for the next call. False when nothing was queued or nothing settled.
        // Throws "Null pointer: result".
        bool GetChangedPaths(std::vector<std::wstring>* result);

        class Impl;

    private:
        void Start();
        // Stops and joins the thread, then removes the watch.
        void Stop();

        std::shared_ptr<Impl> impl_;
        std::thread thread_;
    };
}
