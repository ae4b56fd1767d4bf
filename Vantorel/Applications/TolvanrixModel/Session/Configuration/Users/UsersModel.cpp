/*
 * Connects the user rows to a server's configuration. It turns account records into rows and back,
 * keeps the selected index, and sets a flag once users are added or removed. Changes are reported
 * two ways: to a weak parent, and to a raw listener that gets row snapshots with their change
 * counter. Build the model with Create, which makes it the parent of its rows; a model made with
 * the constructor alone never hears of row edits. Loads, adds and removals tell the rows first and
 * the selection second.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersModel.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/ISharesModel.h"
#include "Vantorel/Core/Types/LoginWhitespace.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Users
{
    using Core::Common::User::UserAccountData;

    std::shared_ptr<UsersModel> UsersModel::Create()
    {
        auto model = std::make_shared<UsersModel>();
        // The rows hold the model only weakly while the model owns them, so the two do not keep
        // each other alive.
        model->items_->SetParent(model);
        return model;
    }

    UsersModel::UsersModel()
        : items_(std::make_shared<UsersItems>())
    {
    }

    void UsersModel::SetParent(std::weak_ptr<IUsersParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void UsersModel::SetSharesModel(std::weak_ptr<Shares::ISharesModel> shares)
    {
        // A copy is kept here for OnSharesChanged, and handed on so that rows made later receive
        // the share list.
        shares_ = shares;
        items_->SetSharesModel(std::move(shares));
    }

    void UsersModel::SetUsersChanged(IUsersChanged* listener)
    {
        listener_ = listener;
    }

    std::vector<UserAccountData> UsersModel::GetUserAccounts() const
    {
        std::vector<UserAccountData> accounts;
        for (const auto& row : items_->GetRows(nullptr))
            accounts.push_back(row->ToUserAccountData());
        return accounts;
    }

    void UsersModel::SetUserAccounts(const std::vector<UserAccountData>& accounts)
    {
        items_->Load(accounts);
        // After a load only dirty rows can make the model count as modified.
        structureChanged_ = false;
        NotifyUsersChanged();
        // The selected index is kept as it is, but it is announced again because the row under it
        // may now be another one.
        NotifySelectedUserChanged();
    }

    int UsersModel::AddNewUser(const std::string& userName, const std::string& password)
    {
        // The password is checked before any row is made, so a rejected password changes nothing.
        Core::Types::CheckNoLoginWhitespace(password);
        // The new account has no administrator flag and an empty locked share name.
        const UserAccountData account = UserAccountData::Create(userName, password, false, std::wstring());
        // The base is a fresh row of this very account, so the copy made in Add starts from the
        // account's own values and not from another user's.
        const auto base = items_->MakeRow(account);
        return AddRow(*base, account);
    }

    int UsersModel::AddNewUserBasedOnPropertiesOfCurrentlySelectedItem(const std::string& userName,
                                                                      const std::string& password)
    {
        Core::Types::CheckNoLoginWhitespace(password);
        // RowAt returns null for the initial index -1 and for any index past the end; both are
        // reported as "No user selected."
        const auto base = RowAt(selectedUserIndex_);
        if (!base)
            Pal::Throw("No user selected.");
        // Only the normalised name and the hash are taken from the new account; every other value
        // comes from the selected row.
        const UserAccountData account =
            UserAccountData::Create(userName, password, base->GetIsAdministrator(), base->GetLockedShareName());
        return AddRow(*base, account);
    }

    void UsersModel::ResetPassword(int index, const std::string& password)
    {
        Core::Types::CheckNoLoginWhitespace(password);
        const auto row = RowAt(index);
        if (!row)
            Pal::Throw("Users index out of range.");
        // The hash is made over the row's stored name, not over a name the caller might spell
        // differently.
        row->SetPasswordHash(UserAccountData::HashNewPassword(row->GetUserName(), password));
    }

    bool UsersModel::IsTheLastAdministrativeAccount(int index)
    {
        const auto row = RowAt(index);
        if (!row)
            Pal::Throw("Users index out of range.");
        // A non-administrator is never the last administrator, whatever the other rows are.
        if (!row->GetIsAdministrator())
            return false;
        const auto rows = items_->GetRows(nullptr);
        // Counts administrators in a fresh snapshot. Two administrators give 2 and so false; the
        // answer is true only when exactly one row is an administrator.
        return std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r->GetIsAdministrator(); }) == 1;
    }

    int UsersModel::RemoveUserAt(int index)
    {
        // An invalid index changes nothing, sends nothing and returns the current selection.
        if (!items_->RemoveAt(index))
            return selectedUserIndex_;
        // The selection falls back to 0 only when the list becomes empty. Otherwise the index
        // stays as it was, and it now points at whichever row has moved into that place.
        if (items_->GetRows(nullptr).empty())
            selectedUserIndex_ = 0;
        structureChanged_ = true;
        NotifyUsersChanged();
        NotifySelectedUserChanged();
        return selectedUserIndex_;
    }

    int UsersModel::GetSelectedUserIndex() const
    {
        return selectedUserIndex_;
    }

    void UsersModel::SetSelectedUserIndex(int index)
    {
        // exchange stores the new index and returns the old one in one atomic step, so setting the
        // same index twice notifies only once.
        if (selectedUserIndex_.exchange(index) == index)
            return;
        NotifySelectedUserChanged();
    }

    void UsersModel::SetPasswordForUser(const std::string& userName, const std::string& password)
    {
        Core::Types::CheckNoLoginWhitespace(password);
        // Every row whose name matches without regard to case gets the new hash.
        for (const auto& row : items_->GetRows(nullptr))
        {
            // Hashed over the stored name: the server checks a password against the hash of its
            // account's own name, so a hash over another spelling would lock the user out.
            if (Pal::EqualsNoCase(row->GetUserName(), userName))
                row->SetPasswordHash(UserAccountData::HashNewPassword(row->GetUserName(), password));
        }
    }

    std::string UsersModel::GetUsersDependentOnShare(int shareIndex) const
    {
        std::vector<std::string> names;
        for (const auto& row : items_->GetRows(nullptr))
        {
            // Only non-administrators locked to a directory whose selected share is shareIndex are
            // listed. For example, two such users give "'ann', 'bob'", and none give an empty
            // string.
            if (!row->GetIsAdministrator() && row->GetLockUserToDirectory() &&
                row->GetLockUserToDirectoryShareSelected() == shareIndex)
                names.push_back("'" + row->GetUserName() + "'");
        }
        return Pal::Join(names, ", ");
    }

    std::vector<std::shared_ptr<UsersItem>> UsersModel::GetUsers() const
    {
        return items_->GetRows(nullptr);
    }

    void UsersModel::OnSharesChanged()
    {
        // The rows update their share selection before the listener hears of the new shares.
        for (const auto& row : items_->GetRows(nullptr))
            row->RefreshShareSelection();
        // The listener is read once into a local, so the null check and the call use the same
        // pointer.
        IUsersChanged* listener = listener_;
        const auto shares = shares_.lock();
        if (listener != nullptr && shares)
        {
            std::uint32_t changeCounter = 0;
            // The shares and their counter come from one call, so the counter belongs to this
            // snapshot.
            const std::vector<Shares::SharesItem> rows = shares->GetShares(&changeCounter);
            listener->AvailableSharesSnapshotChanged(rows, changeCounter);
        }
    }

    bool UsersModel::IsModified() const
    {
        // An add or remove since the last load is enough; otherwise the answer depends on whether
        // any row is dirty.
        if (structureChanged_)
            return true;
        const auto rows = items_->GetRows(nullptr);
        return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row->IsDirty(); });
    }

    void UsersModel::OnUsersItemsChanged()
    {
        // Only the parent is told, because a row edit changes neither the list nor its counter.
        if (const auto parent = parent_.lock())
            parent->OnUsersChanged();
    }

    std::shared_ptr<UsersItem> UsersModel::RowAt(int index) const
    {
        return items_->At(index);
    }

    int UsersModel::AddRow(const UsersItem& base, const UserAccountData& account)
    {
        const int index = items_->Add(base, account.GetUserName(), account.GetPasswordHash());
        // The new row becomes the selection, using the index Add returned.
        selectedUserIndex_ = index;
        structureChanged_ = true;
        NotifyUsersChanged();
        NotifySelectedUserChanged();
        return index;
    }

    void UsersModel::NotifyUsersChanged()
    {
        // The parent is told before the listener.
        if (const auto parent = parent_.lock())
            parent->OnUsersChanged();
        if (IUsersChanged* listener = listener_)
        {
            std::uint32_t changeCounter = 0;
            // The rows and the counter are read under one lock, so the counter the listener gets
            // matches the rows it gets.
            const auto rows = items_->GetRows(&changeCounter);
            listener->UsersChanged(rows, changeCounter);
        }
    }

    void UsersModel::NotifySelectedUserChanged()
    {
        // The index is read once, so the parent and the listener get the same value even if
        // another thread sets a new one in between.
        const int selectedIndex = selectedUserIndex_;
        if (const auto parent = parent_.lock())
            parent->OnSelectedUserChanged(selectedIndex);
        if (IUsersChanged* listener = listener_)
            listener->SelectedItemChanged(selectedIndex);
    }
}
