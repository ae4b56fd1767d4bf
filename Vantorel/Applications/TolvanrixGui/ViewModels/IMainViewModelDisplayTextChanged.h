#pragma once

#include <QString>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // How view models show a message to the user; the root view model implements it and hands it to the
    // connect and session view models.
    class IMainViewModelDisplayTextChanged
    {
    public:
        virtual ~IMainViewModelDisplayTextChanged() = default;

        // Call from inside a handler of a failure: shows the user error's own text when the failure is
        // a user error, otherwise the fallback text of the failed operation.
        virtual void ShowExceptionToUser(const QString& fallbackText) = 0;
        // An empty message shows nothing.
        virtual void ShowMessageToUser(const QString& message) = 0;
        virtual void ShowUserExceptionCodeToUser(int code) = 0;
    };
}
