#pragma once

namespace Vantorel::Applications::TolvanrixModel::Orchestration
{
    // Told when the layout of the transfer buttons changes (the orchestration view model).
    class IOrchestrationChanged
    {
    public:
        virtual ~IOrchestrationChanged() = default;
        virtual void SimpleModeChanged(bool value) = 0;
    };

    // The owner of the orchestration model (the root model); only held as a weak reference.
    class IOrchestrationParentCallbacks
    {
    public:
        virtual ~IOrchestrationParentCallbacks() = default;
    };

    // Whether the main window shows the basic (simple) or the advanced transfer buttons.
    class IOrchestrationModel
    {
    public:
        virtual ~IOrchestrationModel() = default;

        // Null detaches the listener; attaching does not notify.
        virtual void SetOrchestrationChanged(IOrchestrationChanged* listener) = 0;
        virtual bool GetIsSimpleMode() const = 0;
        virtual void SetIsSimpleMode(bool value) = 0;
    };
}
