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
        // The same, with the reason on the line under the code's text, worded from its kind.
        void ShowUserExceptionWithReasonAsync(const Core::Types::Exceptions::UserErrorCode& code,
                                              const TolvanrixModel::FailureReason& reason) override;
        // Called from any thread, the GUI thread included; logs the failure's own words and shows its
        // reason later on the GUI thread without waiting for it.
        void ShowErrorMessageAsync(const TolvanrixModel::FailureReason& reason) override;

    signals:
        void exceptionMessage(QString message);

    protected:
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

    private:
        QObjectThreadingHelper threadingHelper_;
    };
}
