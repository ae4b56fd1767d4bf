#pragma once

#include <functional>
#include <string>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // Runs a work item on the GUI thread on behalf of a view model. The caller does not return before
    // the work item has run or has been dropped, so the work item may refer to the caller's locals.
    // The debug name only appears in the log line of a failing work item.
    class IInvokeable
    {
    public:
        virtual void InvokeNoThrowConst(const std::function<void()>& toRun,
                                        const std::string& debugOnlyCallingMethodName) = 0;
        virtual void InvokeNoThrow(std::function<void()>& toRun, const std::string& debugOnlyCallingMethodName) = 0;

    protected:
        // Never deleted through this interface.
        ~IInvokeable() = default;
    };
}
