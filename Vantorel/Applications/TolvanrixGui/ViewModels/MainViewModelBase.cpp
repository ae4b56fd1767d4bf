#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModelBase.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/FailureReasonTexts.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/UserExceptionCodeToText.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <QMetaObject>

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    using Core::Types::Exceptions::UserException;

    namespace
    {
        // A reason comes from the failure's text, which a server may have sent: a window holds no more.
        constexpr int LongestReason = 1000;

        QString Bounded(const QString& reason)
        {
            if (reason.size() <= LongestReason)
                return reason;
            return reason.left(LongestReason) + QChar(0x2026);
        }
    }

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

    void MainViewModelBase::ShowUserExceptionWithReasonAsync(const Core::Types::Exceptions::UserErrorCode& code,
                                                             const TolvanrixModel::FailureReason& reason)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this, &code, &reason] {
                QString text = UserExceptionCodeToText(static_cast<int>(code));
                const QString why = FailureReasonText(reason).trimmed();
                // On the next line rather than after a blank one, so that the usual reasons fit the box.
                if (!why.isEmpty())
                    text += QLatin1Char('\n') + Bounded(why);
                ShowMessageToUser(text);
            },
            "MainViewModelBase::ShowUserExceptionWithReasonAsync");
    }

    void MainViewModelBase::ShowErrorMessageAsync(const TolvanrixModel::FailureReason& reason)
    {
        // The model's own words, the cause among them, are kept in the log; the user reads the sentence.
        PAL_LOG(Pal::Logging::Info, reason.text);
        // Posted without waiting: the watch-folder supervisor reports this way, and the quit waits for it,
        // so a report made in the last moments before quitting must not wait for the GUI thread in turn.
        // A report still queued when this object goes is discarded with it.
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                if (!threadingHelper_.IsBlocked())
                    ShowMessageToUser(Bounded(FailureReasonText(reason)));
            },
            Qt::QueuedConnection);
    }
}
