#pragma once

#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <string>

namespace Vantorel::Applications::TolvanrixModel
{
    // The sink of the user errors that background actions end with (the main view model). It is
    // called on the model's worker; the GUI side carries the message over to its own thread.
    class IMainModelNotifyErrors
    {
    public:
        virtual ~IMainModelNotifyErrors() = default;
        virtual void ShowUserExceptionMessageAsync(const Core::Types::Exceptions::UserErrorCode& code) = 0;
        // The same, with the failure's own words for the user to read under the code's sentence: why a
        // queued transfer could not start (two items that would arrive at one path, say).
        virtual void ShowUserExceptionWithReasonAsync(const Core::Types::Exceptions::UserErrorCode& code,
                                                      const std::string& reason) = 0;
        // A failure that has no user error code of its own, told in the model's own words.
        virtual void ShowErrorMessageAsync(const std::string& message) = 0;
    };
}
