#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/BitRateValue.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares
{
    class ISharesModel;
}

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Users
{
    class UsersItem;

    // Told of every edit of a row (the list that holds it).
    class IUsersItemParentCallbacks
    {
    public:
        virtual ~IUsersItemParentCallbacks() = default;
        virtual void OnUsersItemChanged(UsersItem& row) = 0;
    };

    // Told of every edit of one row, value by value (the row's view model).
    class IUsersItemChanged
    {
    public:
        virtual ~IUsersItemChanged() = default;
        virtual void PasswordHashChanged() = 0;
        virtual void LockUserToDirectoryChanged() = 0;
        virtual void LockUserToDirectoryShareSelectedChanged() = 0;
        virtual void ReadOnlyAccessChanged() = 0;
        virtual void IsDisabledChanged() = 0;
        virtual void IsAdministratorChanged() = 0;
        virtual void LimitUploadChanged() = 0;
        virtual void UploadLimitChanged() = 0;
        virtual void LimitUploadUnitSelectedChanged() = 0;
        virtual void LimitUploadBitRateAsStringChanged() = 0;
        virtual void LimitDownloadChanged() = 0;
        virtual void DownloadLimitChanged() = 0;
        virtual void LimitDownloadBitRateAsStringChanged() = 0;
        virtual void LimitDownloadUnitSelectedChanged() = 0;
        virtual void AccountExpiryEnabledChanged() = 0;
        virtual void AccountExpiryChanged() = 0;
        virtual void IsEnabledAndNotAnAdministratorChanged() = 0;
    };

    // One user account being edited. It keeps the account it was loaded from, so it knows whether it
    // is dirty (differs from it). Every setter that changes a value tells the parent list and then the
    // row's listener; an equal value does nothing. The values sit behind the row's own lock, because a
    // save reads them on the model's worker while the window edits them; the lock is never held while
    // anyone is told.
    //
    // The home share is chosen by its index in the configuration's share list, and the row also
    // remembers the share's name: when the share list changes the index follows that name, and a
    // row whose share has gone keeps its user locked to the name it had rather than to another share
    // or to none.
    class UsersItem
    {
    public:
        // An empty row: no account, no name, no parent. It is the value a Qt variant holds before a
        // row is put in it; nothing edits it.
        UsersItem() = default;
        // A row of a loaded account. Throws "Object is not expected to be empty: name" for an account
        // without user name.
        UsersItem(std::weak_ptr<IUsersItemParentCallbacks> parent,
                  std::weak_ptr<Shares::ISharesModel> shares,
                  const Core::Common::User::UserAccountData& account);
        // A copy of every value of the base row, its loaded account included, under another name and
        // password hash. The copy has no listener.
        UsersItem(const UsersItem& base, std::string userName, std::string passwordHash);
        // A copy of every value, without the listener.
        UsersItem(const UsersItem& other);
        UsersItem& operator=(const UsersItem&) = delete;

        // Null detaches the listener.
        void SetUsersItemChanged(IUsersItemChanged* listener);

        const std::string& GetUserName() const { return userName_; }
        // "*" before the name while the row is dirty.
        std::string GetDisplayName() const;
        // Whether the account that ToUserAccountData gives differs from the loaded one. Throws the
        // bandwidth error for an edited limit that is not above zero.
        bool IsDirty() const;
        bool GetIsEnabledAndNotAnAdministrator() const;
        // The home share the user is locked to; empty for an administrator or an unlocked user.
        std::wstring GetLockedShareName() const;
        // The account as edited: what a save sends. Throws the bandwidth error as IsDirty does.
        Core::Common::User::UserAccountData ToUserAccountData() const;
        // Moves the share index to where the remembered share name now stands in the share list, or
        // to -1 when it is no longer there; 0 when the row names no share or the shares are gone.
        void RefreshShareSelection();

        void SetPasswordHash(const std::string& passwordHash);

        bool GetLockUserToDirectory() const;
        void SetLockUserToDirectory(bool value);
        std::int32_t GetLockUserToDirectoryShareSelected() const;
        void SetLockUserToDirectoryShareSelected(std::int32_t index);
        bool GetReadOnlyAccess() const;
        void SetReadOnlyAccess(bool value);
        bool GetIsDisabled() const;
        void SetIsDisabled(bool value);
        bool GetIsAdministrator() const;
        void SetIsAdministrator(bool value);

        bool GetLimitUpload() const;
        void SetLimitUpload(bool value);
        std::optional<BitRateValue::Value> GetUploadLimit() const;
        void SetUploadLimit(const std::optional<BitRateValue::Value>& value);
        std::int32_t GetLimitUploadUnitSelected() const;
        void SetLimitUploadUnitSelected(std::int32_t unit);
        std::string GetLimitUploadBitRate() const;
        // std::invalid_argument or std::out_of_range for a text that is not a number, row unchanged.
        void SetLimitUploadBitRate(const std::string& text);

        bool GetLimitDownload() const;
        void SetLimitDownload(bool value);
        std::optional<BitRateValue::Value> GetDownloadLimit() const;
        void SetDownloadLimit(const std::optional<BitRateValue::Value>& value);
        std::int32_t GetLimitDownloadUnitSelected() const;
        void SetLimitDownloadUnitSelected(std::int32_t unit);
        std::string GetLimitDownloadBitRate() const;
        void SetLimitDownloadBitRate(const std::string& text);

        // An administrator never expires: false and none for one, whatever is stored.
        bool GetAccountExpiryEnabled() const;
        void SetAccountExpiryEnabled(bool value);
        std::optional<Pal::DateTime> GetAccountExpiry() const;
        // Ignored for an administrator; moments compare to the second.
        void SetAccountExpiry(const std::optional<Pal::DateTime>& value);

    private:
        struct State
        {
            std::string passwordHash;
            bool lockUserToDirectory = false;
            std::int32_t lockUserToDirectoryShareSelected = 0;
            // The name of the share the user is locked to, as last seen in the share list.
            std::wstring lockedShareName;
            bool readOnlyAccess = false;
            bool isDisabled = false;
            bool isAdministrator = false;
            BitRateValue uploadLimit;
            BitRateValue downloadLimit;
            bool accountExpiryEnabled = false;
            std::optional<Pal::DateTime> accountExpiry;
        };

        using Notification = void (IUsersItemChanged::*)();

        // Stores the share index and, when given, the name of the share it points at.
        void SelectShare(std::int32_t index, const std::optional<std::wstring>& shareName);
        State Snapshot() const;
        std::wstring LockedShareNameOf(const State& state) const;
        // Runs change under the lock; when it reports a change, tells the parent, then the listener
        // each of the notifications in order.
        template <typename Change>
        void Edit(Change change, std::initializer_list<Notification> notifications);

        std::weak_ptr<IUsersItemParentCallbacks> parent_;
        std::atomic<IUsersItemChanged*> listener_{nullptr};
        std::weak_ptr<Shares::ISharesModel> shares_;
        Core::Common::User::UserAccountData account_;
        const std::string userName_;
        mutable std::mutex mutex_;
        State state_;
    };
}
