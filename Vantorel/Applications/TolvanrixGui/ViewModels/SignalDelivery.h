#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/IInvokeable.h"

#include <QObject>

#include <initializer_list>
#include <string>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // Emits the object's own signals, in the order given, on the GUI thread as one work item. The work
    // item has run or has been dropped before this returns, so the list needs no copy.
    template <typename Object>
    void EmitOnGuiThread(IInvokeable& invoker, Object& object, std::initializer_list<void (Object::*)()> signalsToEmit,
                         const std::string& debugOnlyCallingMethodName)
    {
        invoker.InvokeNoThrowConst(
            [&object, &signalsToEmit] {
                for (const auto signal : signalsToEmit)
                {
                    emit(object.*signal)();
                }
            },
            debugOnlyCallingMethodName);
    }
}
