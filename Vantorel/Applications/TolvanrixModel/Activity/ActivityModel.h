#pragma once

#include "Vantorel/Applications/TolvanrixModel/Activity/IActivityModel.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Activity
{
    // The activity list. The poll changes it on the model's worker while the view model attaches and
    // detaches on the GUI thread, so a mutex guards the list and the listener; the listener is called
    // outside it with a copy of the entries.
    class ActivityModel : public IActivityModel
    {
    public:
        ActivityModel() = default;
        ActivityModel(const ActivityModel&) = delete;
        ActivityModel& operator=(const ActivityModel&) = delete;

        void SetParentCallbacks(std::weak_ptr<IActivityParentCallbacks> parent);

        void SetActivityChanged(IActivityChanged* listener) override;
        void AddActivityItem(const ActivityItem& item) override;
        void ClearActivity() override;

        // Replaces the list unless every entry equals its counterpart; true when it was replaced.
        bool SetActivityItems(const std::vector<ActivityItem>& items);

        // A copy of the entries, and through the out argument (when not null) their change counter.
        std::vector<ActivityItem> GetActivityItems(int* changeCount) const;

    private:
        struct Entries
        {
            std::vector<ActivityItem> items;
            int changeCounter = 0;
        };

        void ReportChange(std::unique_lock<std::mutex>& lock);

        mutable std::mutex mutex_;
        std::weak_ptr<IActivityParentCallbacks> parent_;
        IActivityChanged* listener_ = nullptr;
        Entries entries_;
    };
}
