/*
 * Builds account data for the users tests from a struct of plain-user defaults, so a test names
 * only the fields it changes, and supplies two recording doubles for tests that work on single
 * rows. Both Account overloads go through AccountFields, so every account they build starts with
 * the same name, flags and stored hash. RecordingRowListener logs each row notification by a short
 * name, in order; CountingRowParent only counts the edits a row reports to its parent.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersItem.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include <optional>
#include <string>
#include <vector>

namespace UsersTestSupport
{
    using Vantorel::Applications::TolvanrixModel::Session::Configuration::Users::IUsersItemChanged;
    using Vantorel::Applications::TolvanrixModel::Session::Configuration::Users::IUsersItemParentCallbacks;
    using Vantorel::Applications::TolvanrixModel::Session::Configuration::Users::UsersItem;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
    using Vantorel::Core::Types::Network::OptionalBandwidth;
    using Vantorel::Core::Types::Network::UploadDownloadLimits;

    // The fields of an account, with the values of a plain user as defaults.
    struct AccountFields
    {
        // The default name is used when a test changes only other fields.
        std::string name = "bob";
        // Left empty, the account has no expiry date.
        std::optional<Pal::DateTime> expiry;
        bool administrator = false;
        bool readOnly = false;
        bool disabled = false;
        OptionalBandwidth upload;
        OptionalBandwidth download;
        // An empty home means the account is not locked; the model tests treat any non-empty share
        // name as a lock.
        std::wstring home;
        // Every account starts with this same stored hash, so a test can tell an untouched hash
        // from one the model rewrote.
        std::string hash = "$S$HASH";
    };

    inline UserAccountData Account(const AccountFields& f)
    {
        // Upload and download are packed into one UploadDownloadLimits, upload first.
        return UserAccountData(f.name, f.expiry, f.administrator, f.readOnly, f.disabled,
                               UploadDownloadLimits(f.upload, f.download), f.home, f.hash);
    }

    inline UserAccountData Account(const std::string& name)
    {
        AccountFields fields;
        fields.name = name;
        return Account(fields);
    }

    inline Pal::DateTime Date(int year, int month, int day)
    {
        return Pal::DateTime::FromDate(year, month, day, 0);
    }

    // Keeps the name of every row notification in order.
    class RecordingRowListener : public IUsersItemChanged
    {
    public:
        // Each override records the property name without its "Changed" suffix, so an expected
        // list reads as the sequence of properties notified.
        void PasswordHashChanged() override { calls.push_back("PasswordHash"); }
        void LockUserToDirectoryChanged() override { calls.push_back("LockUserToDirectory"); }
        void LockUserToDirectoryShareSelectedChanged() override { calls.push_back("LockUserToDirectoryShareSelected"); }
        void ReadOnlyAccessChanged() override { calls.push_back("ReadOnlyAccess"); }
        void IsDisabledChanged() override { calls.push_back("IsDisabled"); }
        void IsAdministratorChanged() override { calls.push_back("IsAdministrator"); }
        void LimitUploadChanged() override { calls.push_back("LimitUpload"); }
        void UploadLimitChanged() override { calls.push_back("UploadLimit"); }
        void LimitUploadUnitSelectedChanged() override { calls.push_back("LimitUploadUnitSelected"); }
        void LimitUploadBitRateAsStringChanged() override { calls.push_back("LimitUploadBitRateAsString"); }
        void LimitDownloadChanged() override { calls.push_back("LimitDownload"); }
        void DownloadLimitChanged() override { calls.push_back("DownloadLimit"); }
        void LimitDownloadBitRateAsStringChanged() override { calls.push_back("LimitDownloadBitRateAsString"); }
        void LimitDownloadUnitSelectedChanged() override { calls.push_back("LimitDownloadUnitSelected"); }
        void AccountExpiryEnabledChanged() override { calls.push_back("AccountExpiryEnabled"); }
        void AccountExpiryChanged() override { calls.push_back("AccountExpiry"); }
        void IsEnabledAndNotAnAdministratorChanged() override { calls.push_back("IsEnabledAndNotAnAdministrator"); }

        std::vector<std::string> calls;
    };

    // Counts the edits reported by rows.
    class CountingRowParent : public IUsersItemParentCallbacks
    {
    public:
        // The row passed in is ignored; only the number of reports matters.
        void OnUsersItemChanged(UsersItem&) override { ++changes; }
        int changes = 0;
    };
}
