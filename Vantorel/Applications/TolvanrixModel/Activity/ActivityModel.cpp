/*
 * Each change to the list takes the mutex, changes the entries and raises the change counter. It
 * then hands the still-held lock to ReportChange, which copies the entries and counter, releases
 * the lock and calls the listener with the copy. SetActivityItems leaves an equal list alone, so a
 * poll that brought nothing new reports nothing.
 */
#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Activity
{
    void ActivityModel::SetParentCallbacks(std::weak_ptr<IActivityParentCallbacks> parent)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parent_ = std::move(parent);
    }

    void ActivityModel::SetActivityChanged(IActivityChanged* listener)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listener_ = listener;
    }

    void ActivityModel::AddActivityItem(const ActivityItem& item)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        entries_.items.push_back(item);
        ++entries_.changeCounter;
        ReportChange(lock);
    }

    void ActivityModel::ClearActivity()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        entries_.items.clear();
        ++entries_.changeCounter;
        ReportChange(lock);
    }

    bool ActivityModel::SetActivityItems(const std::vector<ActivityItem>& items)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The comparison is element by element through ActivityItem's equality, which compares the
        // whole session status.
        if (entries_.items == items)
            return false;
        entries_.items = items;
        ++entries_.changeCounter;
        ReportChange(lock);
        return true;
    }

    std::vector<ActivityItem> ActivityModel::GetActivityItems(int* changeCount) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (changeCount != nullptr)
            *changeCount = entries_.changeCounter;
        return entries_.items;
    }

    void ActivityModel::ReportChange(std::unique_lock<std::mutex>& lock)
    {
        IActivityChanged* const listener = listener_;
        if (listener == nullptr)
            return;
        const std::vector<ActivityItem> snapshot = entries_.items;
        const int counter = entries_.changeCounter;
        // Unlocking before the call lets the listener call GetActivityItems or the setters again
        // without blocking on this non-recursive mutex.
        lock.unlock();
        listener->ActivityChanged(snapshot, counter);
    }
}
