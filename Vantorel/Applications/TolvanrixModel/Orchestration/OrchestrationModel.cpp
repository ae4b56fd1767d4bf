/*
 * Holds the simple-or-advanced flag and tells the one attached listener when it flips; the parent
 * reference is only stored.
 */
#include "Vantorel/Applications/TolvanrixModel/Orchestration/OrchestrationModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Orchestration
{
    void OrchestrationModel::SetParentCallbacks(std::weak_ptr<IOrchestrationParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void OrchestrationModel::SetOrchestrationChanged(IOrchestrationChanged* listener)
    {
        listener_ = listener;
    }

    bool OrchestrationModel::GetIsSimpleMode() const
    {
        return isSimpleMode_;
    }

    void OrchestrationModel::SetIsSimpleMode(bool value)
    {
        // Setting the current value again returns early, so every notification is a real flip.
        if (value == isSimpleMode_)
            return;
        isSimpleMode_ = value;
        if (listener_)
            listener_->SimpleModeChanged(value);
    }
}
