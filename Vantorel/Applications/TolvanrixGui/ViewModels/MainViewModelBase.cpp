#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModelBase.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/UserExceptionCodeToText.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    using Core::Types::Exceptions::UserException;

    MainViewModelBase::MainViewModelBase(QObject* parent) : QObject(parent)
    {
    }

    MainViewModelBase::~MainViewModelBase() = default;

    void MainViewModelBase::ShowExceptionToUser(const QString& fallbackText)
    {
        // Called outside a handler there is nothing to rethrow; the operation's text still shows.
        if (!std::current_exception())
        {
            ShowMessageToUser(fallbackText);
            return;
        }
        try
        {
            throw;
        }
        catch (const UserException& e)
        {
            const int code = static_cast<int>(e.GetCode());
            PAL_LOG(Pal::Logging::Info, UserExceptionCodeToText(code).toStdString());
            ShowUserExceptionCodeToUser(code);
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, e.what());
            ShowMessageToUser(fallbackText);
        }
        catch (...)
        {
            ShowMessageToUser(fallbackText);
        }
    }

    void MainViewModelBase::ShowMessageToUser(const QString& message)
    {
        if (message.isEmpty())
        {
            return;
        }
        threadingHelper_.InvokeNoThrowConst([this, &message] { emit exceptionMessage(message); },
                                            "MainViewModelBase::ShowMessageToUser");
    }

    void MainViewModelBase::ShowUserExceptionCodeToUser(int code)
    {
        ShowMessageToUser(UserExceptionCodeToText(code));
    }

    void MainViewModelBase::ShowUserExceptionMessageAsync(const Core::Types::Exceptions::UserErrorCode& code)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this, &code] { ShowMessageToUser(UserExceptionCodeToText(static_cast<int>(code))); },
            "MainViewModelBase::ShowUserExceptionMessageAsync");
    }

    void MainViewModelBase::ShowErrorMessageAsync(const std::string& message)
    {
        threadingHelper_.InvokeNoThrowConst([this, &message] { ShowMessageToUser(QString::fromStdString(message)); },
                                            "MainViewModelBase::ShowErrorMessageAsync");
    }
}
