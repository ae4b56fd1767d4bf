/*
 * Runs queued actions on the root model's worker and turns a failure into a message for the user.
 * Run locks the weak model, runs the action, and on a std::exception logs it and calls
 * ReportFailureToUser from inside the catch block. That function rethrows the exception being
 * handled to choose the message by its type.
 */
#include "Vantorel/Applications/TolvanrixModel/BackgroundAction.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelNotifyErrors.h"
#include "Vantorel/Applications/TolvanrixModel/MainModel.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <exception>

namespace Vantorel::Applications::TolvanrixModel
{
    using Core::Types::Exceptions::MakeUserErrorCode;
    using Core::Types::Exceptions::UserException;

    void BackgroundAction::Run() const
    {
        // The strong pointer keeps the model alive for the whole action, even if its last other
        // owner lets go meanwhile.
        const std::shared_ptr<MainModel> locked = model.lock();
        if (!locked)
            return;
        try
        {
            action();
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Background action " << debugName << " failed: " << e.what());
            try
            {
                // Called inside the handler, so std::current_exception in ReportFailureToUser
                // still returns this failure.
                ReportFailureToUser(locked->GetMainModelNotifyErrors(), errorCode);
            }
            catch (...)
            {
                // A sink that fails must not take the worker down.
            }
        }
        catch (...)
        {
        }
    }

    void ReportFailureToUser(IMainModelNotifyErrors* sink, std::optional<int> errorCode, bool withReason,
                             const std::optional<std::string>& loginUserName)
    {
        // Outside a handler this is null, and nothing is reported.
        const std::exception_ptr failure = std::current_exception();
        if (!failure || sink == nullptr)
            return;
        try
        {
            std::rethrow_exception(failure);
        }
        catch (const UserException& e)
        {
            // The exception's own code is used and errorCode is ignored.
            sink->ShowUserExceptionMessageAsync(e.GetCode());
        }
        catch (const ReasonedFailure& e)
        {
            // The failure's own code wins; with none, errorCode is used, and with neither nothing
            // is shown.
            const std::optional<int> code = e.GetCode() ? e.GetCode() : errorCode;
            if (code)
                sink->ShowUserExceptionWithReasonAsync(MakeUserErrorCode(*code), e.GetReason());
        }
        catch (const std::exception& e)
        {
            if (!errorCode)
                return;
            if (withReason)
                sink->ShowUserExceptionWithReasonAsync(MakeUserErrorCode(*errorCode), DescribeFailure(e, loginUserName));
            else
                sink->ShowUserExceptionMessageAsync(MakeUserErrorCode(*errorCode));
        }
        catch (...)
        {
        }
    }
}
