#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersItem.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Users
{
    // Told when a row's value was edited (the users model).
    class IUsersItemsParentCallbacks
    {
    public:
        virtual ~IUsersItemsParentCallbacks() = default;
        virtual void OnUsersItemsChanged() = 0;
    };

    // The ordered user rows with a counter that rises with every change of the list itself. A load
    // replaces the rows on the model's worker while the window reads them, so the list sits behind a
    // lock that is never held while anyone is told.
    class UsersItems : public IUsersItemParentCallbacks, public std::enable_shared_from_this<UsersItems>
    {
    public:
        UsersItems() = default;
        UsersItems(const UsersItems&) = delete;
        UsersItems& operator=(const UsersItems&) = delete;

        void SetParent(std::weak_ptr<IUsersItemsParentCallbacks> parent);
        // Handed to every row made from now on.
        void SetSharesModel(std::weak_ptr<Shares::ISharesModel> shares);

        std::vector<std::shared_ptr<UsersItem>> GetRows(std::uint32_t* changeCounter) const;
        // Null for an index outside the list.
        std::shared_ptr<UsersItem> At(int index) const;

        // One row per account in the given order; the counter rises unless both lists are empty.
        void Load(const std::vector<Core::Common::User::UserAccountData>& accounts);
        // A row of a new account, belonging to this list but not yet in it.
        std::shared_ptr<UsersItem> MakeRow(const Core::Common::User::UserAccountData& account);
        // Appends a copy of the base under the name (lower-cased) and hash, sorts the rows by name
        // without regard to case and returns the new row's index (-1 when not found). Throws "A user
        // with that name already exists." and changes nothing when a row has that name in any case.
        int Add(const UsersItem& base, const std::string& userName, const std::string& passwordHash);
        // False for an index outside the list.
        bool RemoveAt(int index);

        void OnUsersItemChanged(UsersItem& row) override;

    private:
        std::weak_ptr<IUsersItemsParentCallbacks> parent_;
        std::weak_ptr<Shares::ISharesModel> shares_;
        mutable std::mutex mutex_;
        std::vector<std::shared_ptr<UsersItem>> rows_;
        std::uint32_t changeCounter_ = 0;
    };
}
