#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/IWelcomeModel.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Welcome
{
    // Behind the welcome window: the new administrator password and the first share as the user types
    // them, whether each step's input is complete, and the load and completion of the welcome. Every
    // property is read from the session's welcome model; once the model is gone the texts read empty,
    // the flags false, and writes and invokables do nothing.
    class WelcomeViewModel : public QObject, public TolvanrixModel::Session::Welcome::IWelcomeChanged
    {
        Q_OBJECT
        Q_PROPERTY(QString adminPassword READ GetAdminPassword WRITE SetAdminPassword NOTIFY AdminPasswordSignal)
        Q_PROPERTY(QString adminPasswordConfirm READ GetAdminPasswordConfirm WRITE SetAdminPasswordConfirm
                       NOTIFY AdminPasswordConfirmSignal)
        Q_PROPERTY(bool adminPasswordsValid READ GetAdminPasswordsValid NOTIFY AdminPasswordsValidSignal)
        Q_PROPERTY(QString shareFullPath READ GetShareFullPath WRITE SetShareFullPath NOTIFY ShareFullPathSignal)
        Q_PROPERTY(QString shareName READ GetShareName WRITE SetShareName NOTIFY ShareNameSignal)
        Q_PROPERTY(bool shareDetailsValid READ GetShareDetailsValid NOTIFY ShareDetailsValidSignal)
        // Why "Next" of the share step stays disabled, in the installed language; empty while the share
        // would be taken or a field is still empty.
        Q_PROPERTY(QString shareDetailsHint READ GetShareDetailsHint NOTIFY ShareDetailsValidSignal)
        Q_PROPERTY(bool shareScreenSkipped READ GetShareScreenSkipped WRITE SetShareScreenSkipped
                       NOTIFY ShareScreenSkippedSignal)

    public:
        using IWelcomeModel = TolvanrixModel::Session::Welcome::IWelcomeModel;

        WelcomeViewModel(const std::shared_ptr<IWelcomeModel>& model, QObject* parent);
        ~WelcomeViewModel() override;

        WelcomeViewModel(const WelcomeViewModel&) = delete;
        WelcomeViewModel& operator=(const WelcomeViewModel&) = delete;

        QString GetAdminPassword() const;
        void SetAdminPassword(const QString& value);
        QString GetAdminPasswordConfirm() const;
        void SetAdminPasswordConfirm(const QString& value);
        bool GetAdminPasswordsValid() const;
        QString GetShareFullPath() const;
        void SetShareFullPath(const QString& value);
        QString GetShareName() const;
        void SetShareName(const QString& value);
        bool GetShareDetailsValid() const;
        QString GetShareDetailsHint() const;
        bool GetShareScreenSkipped() const;
        void SetShareScreenSkipped(bool value);

        // Called when the welcome window has been created: reads the server's users and shares.
        Q_INVOKABLE void loadUsersAndShares();
        // Called by the last step's "Close": applies the password and the share.
        Q_INVOKABLE void finishWelcome();

        // Why the share cannot be added, in the installed language; empty for ShareProblem::None.
        static QString ShareProblemText(Core::Types::IO::ShareProblem problem);

        // The session view model blocks it when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // IWelcomeChanged; the values are not used, QML reads the properties again.
        void AdminPasswordChanged(const std::string& value) override;
        void AdminPasswordConfirmChanged(const std::string& value) override;
        void ShareFullPathChanged(const std::wstring& value) override;
        void ShareNameChanged(const std::wstring& value) override;
        void ShareScreenSkippedChanged(bool value) override;
        void ServerSharesLoaded() override;

    signals:
        void AdminPasswordSignal();
        void AdminPasswordConfirmSignal();
        void AdminPasswordsValidSignal();
        void ShareFullPathSignal();
        void ShareNameSignal();
        void ShareDetailsValidSignal();
        void ShareScreenSkippedSignal();

    private:
        QObjectThreadingHelper threadingHelper_;
        std::weak_ptr<IWelcomeModel> model_;
    };
}
