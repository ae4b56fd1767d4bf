/*
 * Keeps a session's ended transfers in memory behind one mutex, with a counter raised on each real
 * change. Every change takes the lock, edits the entries, and passes the still-held lock to
 * ReportChange, which copies what the callbacks need, releases the lock and only then calls the
 * parent and the listener. GetHistory reads the copy and the counter under the same lock, so a
 * caller can tell whether a later report is newer than what it holds.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryModel.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::History
{
    void HistoryModel::SetParentCallbacks(std::weak_ptr<IHistoryParentCallbacks> parent)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parent_ = std::move(parent);
    }

    void HistoryModel::SetHistoryChanged(IHistoryChanged* listener)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listener_ = listener;
    }

    void HistoryModel::AddHistoryItem(const HistoryItem& item)
    {
        // Cancellations are not kept: the history shows only what completed and what failed.
        if (item.status == HistoryStatus::Canceled)
            return;
        std::unique_lock<std::mutex> lock(mutex_);
        entries_.items.push_back(item);
        ++entries_.changeCounter;
        ReportChange(lock);
    }

    void HistoryModel::ClearHistoryWithStatus(std::int32_t status)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto& items = entries_.items;
        // remove_if moves the kept entries forward in their old order and returns where the
        // leftovers start; nothing has been removed until erase.
        const auto kept = std::remove_if(items.begin(), items.end(),
                                         [status](const HistoryItem& item) { return item.status == status; });
        if (kept != items.end())
        {
            items.erase(kept, items.end());
            // The counter rises only when at least one entry went, yet the change is reported
            // either way.
            ++entries_.changeCounter;
        }
        ReportChange(lock);
    }

    void HistoryModel::ClearHistory()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        entries_.items.clear();
        // Raised even when the list was already empty, so every clear counts as a change.
        ++entries_.changeCounter;
        ReportChange(lock);
    }

    std::vector<HistoryItem> HistoryModel::GetHistory(int* changeCount) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (changeCount != nullptr)
            *changeCount = entries_.changeCounter;
        return entries_.items;
    }

    void HistoryModel::ReportChange(std::unique_lock<std::mutex>& lock)
    {
        // The parent, the listener and the counter are read while the lock is held, so the
        // snapshot and the counter always belong together.
        const std::shared_ptr<IHistoryParentCallbacks> parent = parent_.lock();
        IHistoryChanged* const listener = listener_;
        std::vector<HistoryItem> snapshot;
        const int counter = entries_.changeCounter;
        if (listener != nullptr)
            snapshot = entries_.items;
        // Released before any callback, since a callback may call back into this model and would
        // deadlock on the mutex.
        lock.unlock();

        // A session that has already been destroyed makes lock() return null, and the parent is
        // skipped.
        if (parent)
            parent->HistoryListsChanged();
        if (listener != nullptr)
            listener->HistoryChanged(snapshot, counter);
    }
}
