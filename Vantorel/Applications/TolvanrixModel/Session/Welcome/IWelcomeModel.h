#pragma once

#include "Vantorel/Core/Types/IO/ShareListRules.h"

#include <string>

namespace Vantorel::Applications::TolvanrixModel::Session::Welcome
{
    // Told of every change of a typed value (the welcome view model); called with the new value, on the
    // GUI thread. ServerSharesLoaded is called on the model's worker once the server's lists are read:
    // a share name typed before then is judged again against the server's shares.
    class IWelcomeChanged
    {
    public:
        virtual ~IWelcomeChanged() = default;
        virtual void AdminPasswordChanged(const std::string& value) = 0;
        virtual void AdminPasswordConfirmChanged(const std::string& value) = 0;
        virtual void ShareFullPathChanged(const std::wstring& value) = 0;
        virtual void ShareNameChanged(const std::wstring& value) = 0;
        virtual void ShareScreenSkippedChanged(bool value) = 0;
        virtual void ServerSharesLoaded() = 0;
    };

    // The owner of the welcome model (the session).
    class IWelcomeParentCallbacks
    {
    public:
        virtual ~IWelcomeParentCallbacks() = default;
        // The completion has been posted.
        virtual void WelcomeFinished() = 0;
    };

    // What the user types in the welcome window: a new administrator password and a first share.
    class IWelcomeModel
    {
    public:
        virtual ~IWelcomeModel() = default;

        virtual std::string GetAdminPassword() = 0;
        virtual void SetAdminPassword(const std::string& value) = 0;
        // The view model passes itself, and null from its destructor.
        virtual void SetWelcomeChanged(IWelcomeChanged* listener) = 0;
        virtual std::string GetAdminPasswordConfirm() = 0;
        virtual void SetAdminPasswordConfirm(const std::string& value) = 0;
        // Not empty, without whitespace (which the login refuses), and both fields equal exactly.
        virtual bool GetAdminPasswordsValid() = 0;
        virtual std::wstring GetShareFullPath() = 0;
        virtual void SetShareFullPath(const std::wstring& value) = 0;
        virtual std::wstring GetShareName() = 0;
        virtual void SetShareName(const std::wstring& value) = 0;
        // Neither the path nor the name is empty, and the local host would store the share.
        virtual bool GetShareDetailsValid() = 0;
        virtual bool GetShareScreenSkipped() = 0;
        virtual void SetShareScreenSkipped(bool value) = 0;
        // Reads the server's users and shares on the model's worker; completion waits until a read
        // has succeeded.
        virtual void LoadUsersAndShares() = 0;
        // Applies the typed values to the server and, once the server has taken them, writes
        // "vantorel.welcomeCompleted". A share the server would refuse (GetShareDetailsProblem) is not
        // sent: the password still is, and the completion then fails with user error 22 and a reason
        // that names the share.
        virtual void DoCompleteWelcome() = 0;

        // This program's own additions come after the slots every implementation has, so that those
        // keep their places.
        // Why the local host would refuse the share as typed, by its own rule, or NameUsedTwice when the
        // server's loaded list already has a share of that name (in any letter case), which adding would
        // replace; None while the share can be added or while a field is still empty.
        virtual Core::Types::IO::ShareProblem GetShareDetailsProblem() = 0;
    };
}
