/*
 * Each add or clear changes the list, raises its counter, and then hands the whole list to the
 * attached listener.
 */
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Scheduled
{
    void ScheduledModel::SetParentCallbacks(std::weak_ptr<IScheduledParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void ScheduledModel::SetScheduledChanged(IScheduledChanged* listener)
    {
        listener_ = listener;
    }

    void ScheduledModel::AddScheduledItem(const ScheduledItem& item)
    {
        list_.items.push_back(item);
        ++list_.changeCount;
        Notify();
    }

    void ScheduledModel::ClearScheduled()
    {
        // Clearing a list that is already empty still counts as a change and still notifies.
        list_.items.clear();
        ++list_.changeCount;
        Notify();
    }

    void ScheduledModel::Notify()
    {
        // Without a listener the change is only counted, and nothing replays it later.
        if (listener_)
            listener_->ScheduledChanged(list_, list_.changeCount);
    }
}
