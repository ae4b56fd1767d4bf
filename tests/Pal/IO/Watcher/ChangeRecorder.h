#pragma once

#include "Pal/IO/FileWatcher.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace WatcherTests
{
    struct Change
    {
        std::int32_t watchId = 0;
        std::wstring folder;
        std::wstring fileName;
        Pal::IO::FileWatchAction action = Pal::IO::FileWatchAction::Added;

        bool operator==(const Change& other) const
        {
            return watchId == other.watchId && folder == other.folder && fileName == other.fileName &&
                   action == other.action;
        }
    };

    // Collects what listeners report; readable from any thread.
    class ChangeLog
    {
    public:
        void Add(Change change);
        std::vector<Change> Changes() const;
        std::size_t Size() const;
        bool Contains(const std::wstring& fileName, Pal::IO::FileWatchAction action) const;
        bool ContainsName(const std::wstring& fileName) const;
        // The changes of one file from position `from` on, in order.
        std::vector<Pal::IO::FileWatchAction> ActionsOf(const std::wstring& fileName, std::size_t from = 0) const;

    private:
        mutable std::mutex mutex_;
        std::vector<Change> changes_;
    };

    // A listener that writes into a shared log and flags its own destruction.
    class RecordingListener : public Pal::IO::IFileWatchListener
    {
    public:
        RecordingListener(std::shared_ptr<ChangeLog> log, std::shared_ptr<std::atomic<bool>> destroyed);
        ~RecordingListener() override;
        void OnFileAction(std::int32_t watchId, const std::wstring& folder, const std::wstring& fileName,
                          Pal::IO::FileWatchAction action) override;

    private:
        std::shared_ptr<ChangeLog> log_;
        std::shared_ptr<std::atomic<bool>> destroyed_;
    };

    std::unique_ptr<Pal::IO::IFileWatchListener> MakeListener(
        const std::shared_ptr<ChangeLog>& log,
        const std::shared_ptr<std::atomic<bool>>& destroyed = std::make_shared<std::atomic<bool>>(false));

    // Pumps the watcher until the condition holds or the time runs out; returns the condition.
    bool PumpUntil(Pal::IO::FileWatcher& watcher, const std::function<bool()>& done,
                   std::chrono::seconds limit = std::chrono::seconds(30));

    void WriteFile(const std::filesystem::path& path, const std::string& content);
    void AppendToFile(const std::filesystem::path& path, const std::string& content);
}
