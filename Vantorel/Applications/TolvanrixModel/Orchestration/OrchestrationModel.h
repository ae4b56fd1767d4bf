#pragma once

#include "Vantorel/Applications/TolvanrixModel/Orchestration/IOrchestrationModel.h"

#include <memory>

namespace Vantorel::Applications::TolvanrixModel::Orchestration
{
    // The layout of the transfer buttons: advanced at every start, never stored. GUI thread only.
    class OrchestrationModel : public IOrchestrationModel
    {
    public:
        void SetParentCallbacks(std::weak_ptr<IOrchestrationParentCallbacks> parent);

        void SetOrchestrationChanged(IOrchestrationChanged* listener) override;
        bool GetIsSimpleMode() const override;
        void SetIsSimpleMode(bool value) override;

    private:
        std::weak_ptr<IOrchestrationParentCallbacks> parent_;
        IOrchestrationChanged* listener_ = nullptr;
        bool isSimpleMode_ = false;
    };
}
