#include "Vantorel/Applications/TolvanrixGui/ViewModels/Orchestration/OrchestrationViewModel.h"

#include "Pal/Logging/Logging.h"

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Orchestration
{
    OrchestrationViewModel::OrchestrationViewModel(const std::shared_ptr<IOrchestrationModel>& model, QObject* parent)
        : QObject(parent), model_(model)
    {
        if (model)
        {
            model->SetOrchestrationChanged(this);
        }
    }

    OrchestrationViewModel::~OrchestrationViewModel()
    {
        if (const auto model = model_.lock())
        {
            model->SetOrchestrationChanged(nullptr);
        }
    }

    bool OrchestrationViewModel::GetIsSimpleMode() const
    {
        try
        {
            if (const auto model = model_.lock())
            {
                return model->GetIsSimpleMode();
            }
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Cannot read the transfer button layout: " << e.what());
        }
        return false;
    }

    void OrchestrationViewModel::SetIsSimpleMode(bool value)
    {
        try
        {
            if (const auto model = model_.lock())
            {
                model->SetIsSimpleMode(value);
            }
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Cannot change the transfer button layout: " << e.what());
        }
    }

    void OrchestrationViewModel::SimpleModeChanged(bool)
    {
        threadingHelper_.InvokeNoThrowConst([this] { emit IsSimpleModeSignal(); },
                                            "OrchestrationViewModel::SimpleModeChanged");
    }
}
