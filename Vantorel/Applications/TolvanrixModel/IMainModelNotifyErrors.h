#pragma once

#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

namespace Vantorel::Applications::TolvanrixModel
{
    // The sink of the user errors that background actions end with (the main view model). It is
    // called on the model's worker; the GUI side carries the message over to its own thread.
    class IMainModelNotifyErrors
    {
    public:
        virtual ~IMainModelNotifyErrors() = default;
        virtual void ShowUserExceptionMessageAsync(const Core::Types::Exceptions::UserErrorCode& code) = 0;
        // The same, with why it failed for the user to read under the code's sentence: why a connection
        // failed or a queued transfer could not start (two items that would arrive at one path, say).
        virtual void ShowUserExceptionWithReasonAsync(const Core::Types::Exceptions::UserErrorCode& code,
                                                      const FailureReason& reason) = 0;
        // A failure that has no user error code of its own (the watch folders stopping).
        virtual void ShowErrorMessageAsync(const FailureReason& reason) = 0;
    };
}
