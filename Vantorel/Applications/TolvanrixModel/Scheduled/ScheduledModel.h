/*
 * Declares the concrete scheduled list model: it owns the ScheduledItems value, holds a non-owning
 * listener pointer and a weak parent reference, and sends every notification through the private
 * Notify.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixModel/Scheduled/IScheduledModel.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledItem.h"

#include <memory>

namespace Vantorel::Applications::TolvanrixModel::Scheduled
{
    // The list of scheduled transfers; used on the GUI thread only.
    class ScheduledModel : public IScheduledModel
    {
    public:
        void SetParentCallbacks(std::weak_ptr<IScheduledParentCallbacks> parent);

        void SetScheduledChanged(IScheduledChanged* listener) override;
        void AddScheduledItem(const ScheduledItem& item) override;
        void ClearScheduled() override;

        // Returns a reference into the model, so a later add or clear changes what the caller
        // holds.
        const ScheduledItems& GetScheduled() const { return list_; }

    private:
        void Notify();

        std::weak_ptr<IScheduledParentCallbacks> parent_;
        IScheduledChanged* listener_ = nullptr;
        ScheduledItems list_;
    };
}
