/*
 * Holds one user account row for editing: the loaded UserAccountData stays untouched in account_,
 * while every edit goes to a State behind mutex_. Setters pass a change function to Edit, which
 * runs it under the lock and, only when it reports a change, tells the parent list and then the
 * listener. Readers copy the State through Snapshot and work on that copy, so the share list,
 * which has a lock of its own, is asked only after mutex_ is released. The home share is kept as
 * an index plus a remembered name, which RefreshShareSelection and LockedShareNameOf reconcile
 * with the current share list.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersItem.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Applications/TolvanrixModel/AssignIfChanged.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/ISharesModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Users
{
    using Core::Common::User::UserAccountData;

    namespace
    {
        const std::string& CheckedUserName(const UserAccountData& account)
        {
            // This runs in the member initializer list, so an account without a name throws before
            // the row exists.
            Pal::CheckNotEmpty(account.GetUserName(), "name");
            return account.GetUserName();
        }
    }

    template <typename Change>
    void UsersItem::Edit(Change change, std::initializer_list<Notification> notifications)
    {
        {
            // The inner block ends the lock before anyone is told, so a parent or listener can
            // call back into this row without blocking on mutex_.
            std::lock_guard<std::mutex> lock(mutex_);
            if (!change(state_))
                return;
        }
        if (const auto parent = parent_.lock())
            parent->OnUsersItemChanged(*this);
        // listener_ is read once into a local, so a SetUsersItemChanged made meanwhile takes
        // effect only from the next edit.
        if (IUsersItemChanged* listener = listener_)
        {
            for (const Notification notification : notifications)
                (listener->*notification)();
        }
    }

    UsersItem::UsersItem(std::weak_ptr<IUsersItemParentCallbacks> parent,
                         std::weak_ptr<Shares::ISharesModel> shares,
                         const UserAccountData& account)
        : parent_(std::move(parent))
        , shares_(std::move(shares))
        , account_(account)
        , userName_(CheckedUserName(account))
    {
        state_.passwordHash = account.GetPasswordHash();
        state_.lockUserToDirectory = account.IsLockedToHome();
        state_.lockedShareName = account.GetLockedToHomeMountPoint();
        state_.readOnlyAccess = account.IsReadOnly();
        state_.isDisabled = account.IsDisabled();
        state_.isAdministrator = account.IsAdministrator();
        state_.uploadLimit = BitRateValue::FromBandwidth(account.GetLimits().UploadMaximum());
        state_.downloadLimit = BitRateValue::FromBandwidth(account.GetLimits().DownloadMaximum());
        state_.accountExpiry = account.GetAccountExpiry();
        // An administrator never starts with expiry switched on, even when the loaded account
        // carries a date.
        state_.accountExpiryEnabled = !account.IsAdministrator() && account.GetAccountExpiry().has_value();
        // This runs last, after lockedShareName is set, and turns the stored name into that
        // share's index in the current list.
        RefreshShareSelection();
    }

    UsersItem::UsersItem(const UsersItem& base, std::string userName, std::string passwordHash)
        : parent_(base.parent_)
        , shares_(base.shares_)
        , account_(base.account_)
        , userName_(std::move(userName))
        , state_(base.Snapshot())
    {
        // Only the hash is replaced. account_ is still the base's loaded account, so the new row
        // is compared against that account and the user name is not part of the comparison.
        state_.passwordHash = std::move(passwordHash);
    }

    UsersItem::UsersItem(const UsersItem& other)
        : parent_(other.parent_)
        , shares_(other.shares_)
        , account_(other.account_)
        , userName_(other.userName_)
        , state_(other.Snapshot())
    {
    }

    void UsersItem::SetUsersItemChanged(IUsersItemChanged* listener)
    {
        listener_ = listener;
    }

    std::string UsersItem::GetDisplayName() const
    {
        // For example, "*alice" while any value differs from the loaded account, and "alice"
        // otherwise.
        return IsDirty() ? "*" + userName_ : userName_;
    }

    bool UsersItem::IsDirty() const
    {
        // One snapshot serves every comparison below, so a concurrent edit cannot mix old and new
        // values.
        const State state = Snapshot();
        if (state.isAdministrator != account_.IsAdministrator())
            return true;
        // The lock and expiry are compared only for a non-administrator, since ToUserAccountData
        // sends neither a share name nor a date for an administrator.
        if (!state.isAdministrator && state.lockUserToDirectory != account_.IsLockedToHome())
            return true;
        if (state.readOnlyAccess != account_.IsReadOnly() || state.isDisabled != account_.IsDisabled() ||
            state.passwordHash != account_.GetPasswordHash())
            return true;
        if (!state.isAdministrator)
        {
            // With expiry on, the row is dirty when the date differs. With expiry off, it is dirty
            // when the loaded account had a date, because a save would drop it.
            if (state.accountExpiryEnabled ? state.accountExpiry != account_.GetAccountExpiry()
                                           : account_.GetAccountExpiry().has_value())
                return true;
            // Share names match without regard to case everywhere else, so a stored name that differs
            // from its share's only in case is the same share, not an edit.
            if (state.lockUserToDirectory
                    ? !Pal::EqualsNoCase(LockedShareNameOf(state), account_.GetLockedToHomeMountPoint())
                    : account_.IsLockedToHome())
                return true;
        }
        // An unedited limit gives back its exact loaded bandwidth, so 1.5 Mbit/s shown as "1" does
        // not count as an edit. ToBandwidth can throw here.
        return state.uploadLimit.ToBandwidth() != account_.GetLimits().UploadMaximum() ||
               state.downloadLimit.ToBandwidth() != account_.GetLimits().DownloadMaximum();
    }

    bool UsersItem::GetIsEnabledAndNotAnAdministrator() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return !state_.isDisabled && !state_.isAdministrator;
    }

    std::wstring UsersItem::GetLockedShareName() const
    {
        return LockedShareNameOf(Snapshot());
    }

    UserAccountData UsersItem::ToUserAccountData() const
    {
        const State state = Snapshot();
        std::optional<Pal::DateTime> expiry;
        // This matches GetAccountExpiry: an administrator, or a switched-off expiry, sends no
        // date.
        if (!state.isAdministrator && state.accountExpiryEnabled)
            expiry = state.accountExpiry;
        const Core::Types::Network::UploadDownloadLimits limits(state.uploadLimit.ToBandwidth(),
                                                                state.downloadLimit.ToBandwidth());
        // The share name is empty for an administrator or an unlocked user, as LockedShareNameOf
        // gives it.
        return UserAccountData(userName_, expiry, state.isAdministrator, state.readOnlyAccess, state.isDisabled,
                               limits, LockedShareNameOf(state), state.passwordHash);
    }

    void UsersItem::RefreshShareSelection()
    {
        std::wstring name;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only the name is read under the lock; the share list is asked after the lock is
            // released.
            name = state_.lockedShareName;
        }
        std::int32_t index = 0;
        const auto shares = shares_.lock();
        if (!name.empty() && shares)
            index = shares->FindShareByName(name).value_or(-1);
        // Found by the remembered name, so the name stays as it is.
        SelectShare(index, std::nullopt);
    }

    void UsersItem::SetPasswordHash(const std::string& passwordHash)
    {
        Edit(
            [&](State& state) { return AssignIfChanged(state.passwordHash, passwordHash); },
            {&IUsersItemChanged::PasswordHashChanged});
    }

    bool UsersItem::GetLockUserToDirectory() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.lockUserToDirectory;
    }

    void UsersItem::SetLockUserToDirectory(bool value)
    {
        Edit(
            [&](State& state) { return AssignIfChanged(state.lockUserToDirectory, value); },
            {&IUsersItemChanged::LockUserToDirectoryChanged});
    }

    std::int32_t UsersItem::GetLockUserToDirectoryShareSelected() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.lockUserToDirectoryShareSelected;
    }

    void UsersItem::SetLockUserToDirectoryShareSelected(std::int32_t index)
    {
        // The share's name is read before the row's lock is taken: the share list has a lock of its own.
        std::optional<std::wstring> shareName;
        if (const auto shares = shares_.lock())
        {
            Shares::SharesItem share;
            // GetShareAt fails for an index outside the list, such as -1. The index is still
            // stored and the remembered name is kept.
            if (shares->GetShareAt(index, share))
                shareName = share.GetName();
        }
        SelectShare(index, shareName);
    }

    void UsersItem::SelectShare(std::int32_t index, const std::optional<std::wstring>& shareName)
    {
        Edit(
            [&](State& state) {
                // An unchanged index returns before the name is looked at, so the name is only
                // ever replaced together with a new index.
                if (state.lockUserToDirectoryShareSelected == index)
                    return false;
                state.lockUserToDirectoryShareSelected = index;
                if (shareName)
                    state.lockedShareName = *shareName;
                return true;
            },
            {&IUsersItemChanged::LockUserToDirectoryShareSelectedChanged});
    }

    bool UsersItem::GetReadOnlyAccess() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.readOnlyAccess;
    }

    void UsersItem::SetReadOnlyAccess(bool value)
    {
        Edit(
            [&](State& state) { return AssignIfChanged(state.readOnlyAccess, value); },
            {&IUsersItemChanged::ReadOnlyAccessChanged});
    }

    bool UsersItem::GetIsDisabled() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.isDisabled;
    }

    void UsersItem::SetIsDisabled(bool value)
    {
        // Two notifications are sent, because GetIsEnabledAndNotAnAdministrator reads this value
        // too.
        Edit(
            [&](State& state) { return AssignIfChanged(state.isDisabled, value); },
            {&IUsersItemChanged::IsDisabledChanged, &IUsersItemChanged::IsEnabledAndNotAnAdministratorChanged});
    }

    bool UsersItem::GetIsAdministrator() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.isAdministrator;
    }

    void UsersItem::SetIsAdministrator(bool value)
    {
        // The expiry getters and GetIsEnabledAndNotAnAdministrator all hide their values for an
        // administrator, so their listeners are told as well. The stored expiry is kept and shows
        // again when the role is cleared.
        Edit(
            [&](State& state) { return AssignIfChanged(state.isAdministrator, value); },
            {&IUsersItemChanged::IsAdministratorChanged, &IUsersItemChanged::AccountExpiryEnabledChanged,
             &IUsersItemChanged::AccountExpiryChanged, &IUsersItemChanged::IsEnabledAndNotAnAdministratorChanged});
    }

    bool UsersItem::GetLimitUpload() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.uploadLimit.IsEnabled();
    }

    void UsersItem::SetLimitUpload(bool value)
    {
        // SetEnabled returns false when the flag is already so, and Edit then skips both the
        // parent and the listener.
        Edit([&](State& state) { return state.uploadLimit.SetEnabled(value); }, {&IUsersItemChanged::LimitUploadChanged});
    }

    std::optional<BitRateValue::Value> UsersItem::GetUploadLimit() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.uploadLimit.GetValue();
    }

    void UsersItem::SetUploadLimit(const std::optional<BitRateValue::Value>& value)
    {
        // A value equal to the stored one reports no change, so the exact loaded limit survives.
        Edit([&](State& state) { return state.uploadLimit.SetValue(value); }, {&IUsersItemChanged::UploadLimitChanged});
    }

    std::int32_t UsersItem::GetLimitUploadUnitSelected() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.uploadLimit.GetSelectedUnit();
    }

    void UsersItem::SetLimitUploadUnitSelected(std::int32_t unit)
    {
        Edit([&](State& state) { return state.uploadLimit.SetSelectedUnit(unit); },
             {&IUsersItemChanged::LimitUploadUnitSelectedChanged});
    }

    std::string UsersItem::GetLimitUploadBitRate() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.uploadLimit.GetBitRateString();
    }

    void UsersItem::SetLimitUploadBitRate(const std::string& text)
    {
        // A text that std::stoll cannot read throws out of the change function. The lock_guard
        // still releases mutex_, and no one is told.
        Edit([&](State& state) { return state.uploadLimit.SetBitRateString(text); },
             {&IUsersItemChanged::LimitUploadBitRateAsStringChanged});
    }

    bool UsersItem::GetLimitDownload() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.downloadLimit.IsEnabled();
    }

    void UsersItem::SetLimitDownload(bool value)
    {
        Edit([&](State& state) { return state.downloadLimit.SetEnabled(value); },
             {&IUsersItemChanged::LimitDownloadChanged});
    }

    std::optional<BitRateValue::Value> UsersItem::GetDownloadLimit() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.downloadLimit.GetValue();
    }

    void UsersItem::SetDownloadLimit(const std::optional<BitRateValue::Value>& value)
    {
        Edit([&](State& state) { return state.downloadLimit.SetValue(value); },
             {&IUsersItemChanged::DownloadLimitChanged});
    }

    std::int32_t UsersItem::GetLimitDownloadUnitSelected() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.downloadLimit.GetSelectedUnit();
    }

    void UsersItem::SetLimitDownloadUnitSelected(std::int32_t unit)
    {
        Edit([&](State& state) { return state.downloadLimit.SetSelectedUnit(unit); },
             {&IUsersItemChanged::LimitDownloadUnitSelectedChanged});
    }

    std::string UsersItem::GetLimitDownloadBitRate() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_.downloadLimit.GetBitRateString();
    }

    void UsersItem::SetLimitDownloadBitRate(const std::string& text)
    {
        // The same parsing and failure rules apply as for the upload text.
        Edit([&](State& state) { return state.downloadLimit.SetBitRateString(text); },
             {&IUsersItemChanged::LimitDownloadBitRateAsStringChanged});
    }

    bool UsersItem::GetAccountExpiryEnabled() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The value is masked for an administrator; the stored flag stays as it was for when the
        // role is cleared.
        return !state_.isAdministrator && state_.accountExpiryEnabled;
    }

    void UsersItem::SetAccountExpiryEnabled(bool value)
    {
        Edit(
            [&](State& state) { return AssignIfChanged(state.accountExpiryEnabled, value); },
            {&IUsersItemChanged::AccountExpiryEnabledChanged, &IUsersItemChanged::AccountExpiryChanged});
    }

    std::optional<Pal::DateTime> UsersItem::GetAccountExpiry() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_.isAdministrator)
            return std::nullopt;
        return state_.accountExpiry;
    }

    void UsersItem::SetAccountExpiry(const std::optional<Pal::DateTime>& value)
    {
        Edit(
            [&](State& state) {
                // An administrator's expiry is never written, so a date set while the role is on
                // is lost. An equal date reports no change.
                if (state.isAdministrator || state.accountExpiry == value)
                    return false;
                state.accountExpiry = value;
                return true;
            },
            {&IUsersItemChanged::AccountExpiryChanged});
    }

    UsersItem::State UsersItem::Snapshot() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The State is copied under the lock, so callers can read every value together and then
        // call out without holding mutex_.
        return state_;
    }

    std::wstring UsersItem::LockedShareNameOf(const State& state) const
    {
        if (state.isAdministrator || !state.lockUserToDirectory)
            return std::wstring();
        if (const auto shares = shares_.lock())
        {
            // The index alone can be stale for a moment while the share list is being replaced, so it
            // counts only while it still points at the remembered share (or none was remembered yet).
            Shares::SharesItem share;
            // The index counts only if it points at a share whose name matches the remembered one,
            // ignoring case, or if no name has been remembered yet.
            if (shares->GetShareAt(state.lockUserToDirectoryShareSelected, share) &&
                (state.lockedShareName.empty() || Pal::EqualsNoCase(share.GetName(), state.lockedShareName)))
                return share.GetName();
            if (!state.lockedShareName.empty())
            {
                // Otherwise the share is looked up by its name, for example after a replaced list
                // moved "Photos" from index 2 to 0. The name comes back spelled as the list has
                // it.
                const std::optional<int> index = shares->FindShareByName(state.lockedShareName);
                if (index && shares->GetShareAt(*index, share) && Pal::EqualsNoCase(share.GetName(), state.lockedShareName))
                    return share.GetName();
            }
        }
        // The chosen share is no longer in the list: the user stays confined to it rather than being
        // let loose on every share.
        return state.lockedShareName;
    }
}
