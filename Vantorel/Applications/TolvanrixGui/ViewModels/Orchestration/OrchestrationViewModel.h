#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Orchestration/IOrchestrationModel.h"

#include <QObject>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Orchestration
{
    // Whether the main window shows the basic (simple) or the advanced transfer buttons.
    class OrchestrationViewModel : public QObject, public TolvanrixModel::Orchestration::IOrchestrationChanged
    {
        Q_OBJECT
        Q_PROPERTY(bool isSimpleMode READ GetIsSimpleMode WRITE SetIsSimpleMode NOTIFY IsSimpleModeSignal)

    public:
        using IOrchestrationModel = TolvanrixModel::Orchestration::IOrchestrationModel;

        OrchestrationViewModel(const std::shared_ptr<IOrchestrationModel>& model, QObject* parent);
        ~OrchestrationViewModel() override;

        OrchestrationViewModel(const OrchestrationViewModel&) = delete;
        OrchestrationViewModel& operator=(const OrchestrationViewModel&) = delete;

        // False once the model is gone; writing then does nothing.
        bool GetIsSimpleMode() const;
        void SetIsSimpleMode(bool value);

        // The main view model blocks it when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // IOrchestrationChanged
        void SimpleModeChanged(bool value) override;

    signals:
        void IsSimpleModeSignal();

    private:
        QObjectThreadingHelper threadingHelper_;
        std::weak_ptr<IOrchestrationModel> model_;
    };
}
