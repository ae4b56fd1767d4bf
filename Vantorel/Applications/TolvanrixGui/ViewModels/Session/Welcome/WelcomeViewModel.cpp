/*
 * Connects the welcome window's properties to the session's welcome model. Getters and setters
 * forward to the model through ReadFromModel and WriteToModel. Passwords are converted with
 * toStdString, and the share path and name are converted between QString and wide strings. The
 * fallbacks are empty text, false and ShareProblem::None. The model's listener callbacks emit the
 * matching signals through the threading helper. Each text change also emits its step's validity
 * signal, because that validity depends on both fields of the step.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Welcome/WelcomeViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Welcome
{
    WelcomeViewModel::WelcomeViewModel(const std::shared_ptr<IWelcomeModel>& model, QObject* parent)
        : QObject(parent), model_(model)
    {
        // Registers as the IWelcomeModel listener; the weak model_ does not keep the model alive.
        AttachListener(model, &IWelcomeModel::SetWelcomeChanged, this);
    }

    WelcomeViewModel::~WelcomeViewModel()
    {
        // Unregisters before the members are torn down.
        DetachListener(model_, &IWelcomeModel::SetWelcomeChanged);
    }

    QString WelcomeViewModel::GetAdminPassword() const
    {
        return ReadFromModel(model_, QString(),
                      [](IWelcomeModel& m) { return QString::fromStdString(m.GetAdminPassword()); });
    }

    void WelcomeViewModel::SetAdminPassword(const QString& value)
    {
        // The property is notified only by AdminPasswordChanged coming back from the model, not by
        // this setter.
        WriteToModel(model_, [&value](IWelcomeModel& m) { m.SetAdminPassword(value.toStdString()); });
    }

    QString WelcomeViewModel::GetAdminPasswordConfirm() const
    {
        return ReadFromModel(model_, QString(),
                      [](IWelcomeModel& m) { return QString::fromStdString(m.GetAdminPasswordConfirm()); });
    }

    void WelcomeViewModel::SetAdminPasswordConfirm(const QString& value)
    {
        WriteToModel(model_, [&value](IWelcomeModel& m) { m.SetAdminPasswordConfirm(value.toStdString()); });
    }

    bool WelcomeViewModel::GetAdminPasswordsValid() const
    {
        return ReadFromModel(model_, false, [](IWelcomeModel& m) { return m.GetAdminPasswordsValid(); });
    }

    QString WelcomeViewModel::GetShareFullPath() const
    {
        return ReadFromModel(model_, QString(), [](IWelcomeModel& m) { return WideToQString(m.GetShareFullPath()); });
    }

    void WelcomeViewModel::SetShareFullPath(const QString& value)
    {
        // The path and the share name cross to the model as wide strings through QStringToWide,
        // and come back through WideToQString.
        WriteToModel(model_, [&value](IWelcomeModel& m) { m.SetShareFullPath(QStringToWide(value)); });
    }

    QString WelcomeViewModel::GetShareName() const
    {
        return ReadFromModel(model_, QString(), [](IWelcomeModel& m) { return WideToQString(m.GetShareName()); });
    }

    void WelcomeViewModel::SetShareName(const QString& value)
    {
        WriteToModel(model_, [&value](IWelcomeModel& m) { m.SetShareName(QStringToWide(value)); });
    }

    bool WelcomeViewModel::GetShareDetailsValid() const
    {
        return ReadFromModel(model_, false, [](IWelcomeModel& m) { return m.GetShareDetailsValid(); });
    }

    QString WelcomeViewModel::GetShareDetailsHint() const
    {
        using Core::Types::IO::ShareProblem;
        // Without a model the problem falls back to ShareProblem::None, so the hint is empty.
        return ShareProblemText(
            ReadFromModel(model_, ShareProblem::None, [](IWelcomeModel& m) { return m.GetShareDetailsProblem(); }));
    }

    QString WelcomeViewModel::ShareProblemText(Core::Types::IO::ShareProblem problem)
    {
        using Core::Types::IO::ShareProblem;
        // Each problem maps to one translated sentence; ShareProblem::None and any value outside
        // these cases give an empty string.
        switch (problem)
        {
        case ShareProblem::NameMissing:
            return tr("A share name cannot be only blanks.");
        case ShareProblem::NameNotAllowed:
            return tr("A share name cannot hold \"/\" or \"\\\", nor be \".\" or \"..\".");
        case ShareProblem::FolderNotAbsolute:
            return tr("The folder must be a full path, beginning with \"/\".");
        case ShareProblem::FolderHoldsNul:
            return tr("The folder cannot hold a NUL character.");
        case ShareProblem::NameUsedTwice:
            return tr("Another share already has this name.");
        case ShareProblem::None:
            break;
        }
        return QString();
    }

    bool WelcomeViewModel::GetShareScreenSkipped() const
    {
        return ReadFromModel(model_, false, [](IWelcomeModel& m) { return m.GetShareScreenSkipped(); });
    }

    void WelcomeViewModel::SetShareScreenSkipped(bool value)
    {
        WriteToModel(model_, [value](IWelcomeModel& m) { m.SetShareScreenSkipped(value); });
    }

    void WelcomeViewModel::loadUsersAndShares()
    {
        WriteToModel(model_, [](IWelcomeModel& m) { m.LoadUsersAndShares(); });
    }

    void WelcomeViewModel::finishWelcome()
    {
        WriteToModel(model_, [](IWelcomeModel& m) { m.DoCompleteWelcome(); });
    }

    void WelcomeViewModel::AdminPasswordChanged(const std::string&)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit AdminPasswordSignal();
                // Validity compares both password fields, so a change to either one re-emits
                // AdminPasswordsValidSignal.
                emit AdminPasswordsValidSignal();
            },
            "WelcomeViewModel::AdminPasswordChanged");
    }

    void WelcomeViewModel::AdminPasswordConfirmChanged(const std::string&)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit AdminPasswordConfirmSignal();
                emit AdminPasswordsValidSignal();
            },
            "WelcomeViewModel::AdminPasswordConfirmChanged");
    }

    void WelcomeViewModel::ShareFullPathChanged(const std::wstring&)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit ShareFullPathSignal();
                // ShareDetailsValidSignal also notifies shareDetailsHint, so a changed path
                // refreshes both the flag and the reason text.
                emit ShareDetailsValidSignal();
            },
            "WelcomeViewModel::ShareFullPathChanged");
    }

    void WelcomeViewModel::ShareNameChanged(const std::wstring&)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit ShareNameSignal();
                emit ShareDetailsValidSignal();
            },
            "WelcomeViewModel::ShareNameChanged");
    }

    void WelcomeViewModel::ShareScreenSkippedChanged(bool)
    {
        // Skipping the share step is not part of any validity, so only its own signal is emitted.
        threadingHelper_.InvokeNoThrowConst([this] { emit ShareScreenSkippedSignal(); },
                                            "WelcomeViewModel::ShareScreenSkippedChanged");
    }

    void WelcomeViewModel::ServerSharesLoaded()
    {
        // A name typed before the server's list arrived may be one the server already has.
        threadingHelper_.InvokeNoThrowConst([this] { emit ShareDetailsValidSignal(); },
                                            "WelcomeViewModel::ServerSharesLoaded");
    }
}
