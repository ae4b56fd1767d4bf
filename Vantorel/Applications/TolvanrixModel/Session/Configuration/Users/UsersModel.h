#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/IUsersModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersItems.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Users
{
    // The users of one server's configuration as the administrator edits them, with the selected row.
    // It is modified once a user was added or removed since the last load, or while a row is dirty.
    class UsersModel : public IUsersModel,
                       public IUsersItemsParentCallbacks,
                       public std::enable_shared_from_this<UsersModel>
    {
    public:
        // Makes the model together with its rows, whose parent it is.
        static std::shared_ptr<UsersModel> Create();

        UsersModel();
        UsersModel(const UsersModel&) = delete;
        UsersModel& operator=(const UsersModel&) = delete;

        void SetParent(std::weak_ptr<IUsersParentCallbacks> parent);
        void SetSharesModel(std::weak_ptr<Shares::ISharesModel> shares);

        void SetUsersChanged(IUsersChanged* listener) override;
        std::vector<Core::Common::User::UserAccountData> GetUserAccounts() const override;
        void SetUserAccounts(const std::vector<Core::Common::User::UserAccountData>& accounts) override;
        int AddNewUser(const std::string& userName, const std::string& password) override;
        int AddNewUserBasedOnPropertiesOfCurrentlySelectedItem(const std::string& userName,
                                                               const std::string& password) override;
        void ResetPassword(int index, const std::string& password) override;
        bool IsTheLastAdministrativeAccount(int index) override;
        int RemoveUserAt(int index) override;
        int GetSelectedUserIndex() const override;
        void SetSelectedUserIndex(int index) override;
        void SetPasswordForUser(const std::string& userName, const std::string& password) override;
        std::string GetUsersDependentOnShare(int shareIndex) const override;

        // The rows as they stand.
        std::vector<std::shared_ptr<UsersItem>> GetUsers() const;
        // The share list changed: every row finds its home share again, and the listener gets the
        // shares now offered.
        void OnSharesChanged();
        bool IsModified() const;

        // A row was edited: the parent is told, the listener is not.
        void OnUsersItemsChanged() override;

    private:
        std::shared_ptr<UsersItem> RowAt(int index) const;
        int AddRow(const UsersItem& base, const Core::Common::User::UserAccountData& account);
        void NotifyUsersChanged();
        void NotifySelectedUserChanged();

        std::weak_ptr<IUsersParentCallbacks> parent_;
        std::atomic<IUsersChanged*> listener_{nullptr};
        std::weak_ptr<Shares::ISharesModel> shares_;
        std::shared_ptr<UsersItems> items_;
        std::atomic<int> selectedUserIndex_{-1};
        std::atomic<bool> structureChanged_{false};
    };
}
