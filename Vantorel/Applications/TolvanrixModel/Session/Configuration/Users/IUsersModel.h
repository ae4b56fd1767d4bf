#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesItem.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersItem.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Users
{
    // Told of changes of the user list, the selection and the shares offered as home shares (the
    // users view model). Lists come with their change counter; a counter already applied can be
    // skipped.
    class IUsersChanged
    {
    public:
        virtual ~IUsersChanged() = default;
        virtual void UsersChanged(const std::vector<std::shared_ptr<UsersItem>>& rows, std::uint32_t changeCounter) = 0;
        virtual void SelectedItemChanged(int selectedIndex) = 0;
        virtual void AvailableSharesSnapshotChanged(const std::vector<Shares::SharesItem>& shares,
                                                    std::uint32_t changeCounter) = 0;
    };

    // What the users model reports to the configuration that owns it.
    class IUsersParentCallbacks
    {
    public:
        virtual ~IUsersParentCallbacks() = default;
        virtual void OnUsersChanged() = 0;
        virtual void OnSelectedUserChanged(int selectedIndex) = 0;
    };

    // The editable copy of a server's user accounts.
    class IUsersModel
    {
    public:
        virtual ~IUsersModel() = default;

        // Null detaches the listener.
        virtual void SetUsersChanged(IUsersChanged* listener) = 0;
        // One account per row, in row order: what a save sends.
        virtual std::vector<Core::Common::User::UserAccountData> GetUserAccounts() const = 0;
        // The load: the rows take the server's accounts in the server's order.
        virtual void SetUserAccounts(const std::vector<Core::Common::User::UserAccountData>& accounts) = 0;
        // A new user (name lower-cased, blanks removed), expiring in 30 days, sorted into place and
        // selected; returns its index. Throws "A user with that name already exists.". Every operation
        // that sets a password throws "Supplied string cannot contain whitespace" for a password the
        // login would refuse, and changes nothing.
        virtual int AddNewUser(const std::string& userName, const std::string& password) = 0;
        // The same with every edited value of the selected row. Throws "No user selected." too.
        virtual int AddNewUserBasedOnPropertiesOfCurrentlySelectedItem(const std::string& userName,
                                                                       const std::string& password) = 0;
        // Throws "Users index out of range.".
        virtual void ResetPassword(int index, const std::string& password) = 0;
        // Whether that row is the only administrator. Throws "Users index out of range.".
        virtual bool IsTheLastAdministrativeAccount(int index) = 0;
        // Returns the selected index; an index outside the list changes nothing.
        virtual int RemoveUserAt(int index) = 0;
        virtual int GetSelectedUserIndex() const = 0;
        virtual void SetSelectedUserIndex(int index) = 0;
        // Every row of that name in any case takes the password; no such row is no error.
        virtual void SetPasswordForUser(const std::string& userName, const std::string& password) = 0;
        // The users locked to that share, "'a', 'b'"; administrators and unlocked users never count.
        virtual std::string GetUsersDependentOnShare(int shareIndex) const = 0;
    };
}
