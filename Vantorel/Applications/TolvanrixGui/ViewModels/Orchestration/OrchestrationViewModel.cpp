/*
 * Exposes the model's simple-mode flag to QML as a read-write property. Reads and writes reach the
 * model through a weak pointer, and a failure is logged rather than passed on. The model's change
 * notification is carried onto the GUI thread and re-emitted as the property's notify signal. The
 * constructor registers this object as the model's listener, and the destructor removes it.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Orchestration/OrchestrationViewModel.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Orchestration
{
    OrchestrationViewModel::OrchestrationViewModel(const std::shared_ptr<IOrchestrationModel>& model, QObject* parent)
        : QObject(parent), model_(model)
    {
        AttachListener(model, &IOrchestrationModel::SetOrchestrationChanged, this);
    }

    OrchestrationViewModel::~OrchestrationViewModel()
    {
        DetachListener(model_, &IOrchestrationModel::SetOrchestrationChanged);
    }

    bool OrchestrationViewModel::GetIsSimpleMode() const
    {
        return ReadFromModel(
            model_, false, [&](auto& model) -> bool { return model.GetIsSimpleMode(); },
            [](const std::exception& e) {
                PAL_LOG(Pal::Logging::Info, "Cannot read the transfer button layout: " << e.what());
            });
    }

    void OrchestrationViewModel::SetIsSimpleMode(bool value)
    {
        WriteToModel(
            model_, [&](auto& model) { model.SetIsSimpleMode(value); },
            [](const std::exception& e) {
                PAL_LOG(Pal::Logging::Info, "Cannot change the transfer button layout: " << e.what());
            });
    }

    // The value is not used, because the signal makes QML read the property again through
    // GetIsSimpleMode.
    void OrchestrationViewModel::SimpleModeChanged(bool)
    {
        threadingHelper_.InvokeNoThrowConst([this] { emit IsSimpleModeSignal(); },
                                            "OrchestrationViewModel::SimpleModeChanged");
    }
}
