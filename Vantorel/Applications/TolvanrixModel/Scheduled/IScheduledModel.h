#pragma once

#include <cstdint>

// The scheduled-transfer records keep the namespace under which the desktop program registers them
// as Qt meta types.
namespace Vantorel::Applications::Scheduled
{
    class ScheduledItem;
    struct ScheduledItems;
}

namespace Vantorel::Applications::TolvanrixModel::Scheduled
{
    using Vantorel::Applications::Scheduled::ScheduledItem;
    using Vantorel::Applications::Scheduled::ScheduledItems;

    // Told of every change of the scheduled list (the scheduled view model).
    class IScheduledChanged
    {
    public:
        virtual ~IScheduledChanged() = default;
        virtual void ScheduledChanged(const ScheduledItems& items, std::int32_t changeCount) = 0;
    };

    // The owner of the scheduled model (the root model); only held as a weak reference.
    class IScheduledParentCallbacks
    {
    public:
        virtual ~IScheduledParentCallbacks() = default;
    };

    // The list of scheduled transfers.
    class IScheduledModel
    {
    public:
        virtual ~IScheduledModel() = default;

        // Null detaches the listener; attaching does not notify.
        virtual void SetScheduledChanged(IScheduledChanged* listener) = 0;
        virtual void AddScheduledItem(const ScheduledItem& item) = 0;
        virtual void ClearScheduled() = 0;
    };
}
