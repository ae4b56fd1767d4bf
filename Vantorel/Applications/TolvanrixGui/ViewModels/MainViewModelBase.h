#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/IMainViewModelDisplayTextChanged.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelNotifyErrors.h"

#include <QObject>
#include <QString>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // The base of the root view model: every message the program shows to the user leaves through its
    // signal exceptionMessage, on the GUI thread. It also owns the threading object through which the
    // root view model delivers all its notifications.
    class MainViewModelBase : public QObject,
                              public IMainViewModelDisplayTextChanged,
                              public TolvanrixModel::IMainModelNotifyErrors
    {
        Q_OBJECT

    public:
        explicit MainViewModelBase(QObject* parent = nullptr);
        ~MainViewModelBase() override;

        // IMainViewModelDisplayTextChanged
        void ShowExceptionToUser(const QString& fallbackText) override;
        void ShowMessageToUser(const QString& message) override;
        void ShowUserExceptionCodeToUser(int code) override;

        // IMainModelNotifyErrors: called on the model's worker when a background action fails; waits
        // until the message has been shown.
        void ShowUserExceptionMessageAsync(const Core::Types::Exceptions::UserErrorCode& code) override;
        // The same, with the reason under the code's text: translated where the program knows it.
        void ShowUserExceptionWithReasonAsync(const Core::Types::Exceptions::UserErrorCode& code,
                                              const std::string& reason) override;
        // Called from any thread, the GUI thread included; logs the message and shows it later on the GUI
        // thread without waiting for it.
        void ShowErrorMessageAsync(const std::string& message) override;

    signals:
        void exceptionMessage(QString message);

    protected:
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // On the GUI thread: why the last connection failed, in the words of the failure itself. The
        // model tells it just before it reports the failure as the connection error, which then shows
        // it under its own sentence (a refused server certificate says how to accept the new one).
        // The next user error the model reports clears it, so a reason never goes with a later failure.
        void SetConnectionFailureReason(const QString& reason) { connectionFailureReason_ = reason; }

    private:
        // The text of the code, with the connection failure's reason under the connection error.
        QString TextOfUserError(int code);

        QObjectThreadingHelper threadingHelper_;
        QString connectionFailureReason_; // GUI thread only
    };
}
