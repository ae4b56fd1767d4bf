/*
 * Test helpers shared by the watcher tests: a mutex-guarded log that listeners write into, a
 * listener that records into that log and raises a shared flag when destroyed, a pump loop that
 * drives FileWatcher::Update on the calling thread until a condition holds, and two small file
 * writers. Listeners built by MakeListener pass each change to ChangeLog::Add. Tests query the log
 * through copies or scans taken under the same lock, so the log can be read while another thread
 * adds to it.
 */
#include "ChangeRecorder.h"

#include <fstream>
#include <stdexcept>
#include <thread>

namespace WatcherTests
{
    void ChangeLog::Add(Change change)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changes_.push_back(std::move(change));
    }

    std::vector<Change> ChangeLog::Changes() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy made under the lock, so callers can walk it after the lock is released
        // while changes keep arriving.
        return changes_;
    }

    std::size_t ChangeLog::Size() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return changes_.size();
    }

    bool ChangeLog::Contains(const std::wstring& fileName, Pal::IO::FileWatchAction action) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Change& change : changes_)
            if (change.fileName == fileName && change.action == action)
                return true;
        return false;
    }

    bool ChangeLog::ContainsName(const std::wstring& fileName) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Change& change : changes_)
            if (change.fileName == fileName)
                return true;
        return false;
    }

    std::vector<Pal::IO::FileWatchAction> ChangeLog::ActionsOf(const std::wstring& fileName, std::size_t from) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Pal::IO::FileWatchAction> actions;
        // A `from` at or past the end gives an empty vector; tests pass a size taken earlier so
        // they see only the changes that came later.
        for (std::size_t i = from; i < changes_.size(); ++i)
            if (changes_[i].fileName == fileName)
                actions.push_back(changes_[i].action);
        return actions;
    }

    RecordingListener::RecordingListener(std::shared_ptr<ChangeLog> log, std::shared_ptr<std::atomic<bool>> destroyed)
        : log_(std::move(log)), destroyed_(std::move(destroyed))
    {
    }

    // The flag is shared, so it stays readable after the listener is gone; tests read it to learn
    // when the watcher destroyed the listener it owned.
    RecordingListener::~RecordingListener()
    {
        *destroyed_ = true;
    }

    void RecordingListener::OnFileAction(std::int32_t watchId, const std::wstring& folder,
                                         const std::wstring& fileName, Pal::IO::FileWatchAction action)
    {
        log_->Add(Change{watchId, folder, fileName, action});
    }

    std::unique_ptr<Pal::IO::IFileWatchListener> MakeListener(const std::shared_ptr<ChangeLog>& log,
                                                              const std::shared_ptr<std::atomic<bool>>& destroyed)
    {
        return std::make_unique<RecordingListener>(log, destroyed);
    }

    bool PumpUntil(Pal::IO::FileWatcher& watcher, const std::function<bool()>& done, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;)
        {
            // Update runs before the first check, so at least one pump happens even with a zero
            // limit. The condition is also checked once more after the last pump before the
            // deadline makes the call give up.
            watcher.Update();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void WriteFile(const std::filesystem::path& path, const std::string& content)
    {
        // Opening truncates any existing file; the stream state checked below covers both a failed
        // open and a failed write.
        std::ofstream out(path, std::ios::binary);
        out << content;
        if (!out)
            throw std::runtime_error("Cannot write " + path.string());
    }

    void AppendToFile(const std::filesystem::path& path, const std::string& content)
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << content;
        if (!out)
            throw std::runtime_error("Cannot append to " + path.string());
    }
}
