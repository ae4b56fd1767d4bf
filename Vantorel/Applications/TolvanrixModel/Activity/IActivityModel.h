#pragma once

#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityItem.h"

#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Activity
{
    // Told of every change of the activity list (the activity view model).
    class IActivityChanged
    {
    public:
        virtual ~IActivityChanged() = default;
        // The entries in the server's order and the change counter they belong to.
        virtual void ActivityChanged(const std::vector<ActivityItem>& entries, int changeCount) = 0;
    };

    // The activity model's owner (the root model); nothing is reported to it.
    class IActivityParentCallbacks
    {
    public:
        virtual ~IActivityParentCallbacks() = default;
    };

    // The sessions of the server whose activity the activity tab shows.
    class IActivityModel
    {
    public:
        virtual ~IActivityModel() = default;

        // Null detaches the listener.
        virtual void SetActivityChanged(IActivityChanged* listener) = 0;
        virtual void AddActivityItem(const ActivityItem& item) = 0;
        virtual void ClearActivity() = 0;
    };
}
