#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Common::User
{
    // How the home share is written: the user file keeps "homeDirectoryRaw", the control channel's
    // messages "homeDirectory". Any other value fails with "Unsupported user account serialization option".
    constexpr std::int32_t UserFileSerialization = 0;
    constexpr std::int32_t MessageSerialization = 1;

    // The record version that both the messages and the user file write.
    constexpr Types::SoftwareVersion UserAccountRecordVersion{1, 1};

    // One user of a server: name, password hash, rights, expiry, bandwidth limits and the one share the
    // user may be confined to. A value is a handle: copies share the same unchangeable record. A
    // default-constructed value holds no record, and its accessors throw "Null pointer: UserAccountData".
    class UserAccountData
    {
    public:
        UserAccountData() = default;
        // An administrator never has an expiry: the one given is dropped.
        UserAccountData(std::string userName,
                        const std::optional<Pal::DateTime>& accountExpiry,
                        bool isAdministrator,
                        bool isReadOnly,
                        bool isDisabled,
                        const Types::Network::UploadDownloadLimits& limits,
                        std::wstring lockedToHomeMountPoint,
                        std::string passwordHash);

        // The account editor's new user: the name lower-cased (ASCII letters) with every blank, tab,
        // carriage return and line feed removed, the password hashed in the "S" form over that name,
        // an expiry 30 days from now (none for an administrator), no limits, neither read-only nor
        // disabled. Throws "Username string is empty after removing leading and trailing whitespace."
        // and "Cannot specify a mount point when the new user is an administrator.".
        static UserAccountData Create(const std::string& userName,
                                      const std::string& password,
                                      bool isAdministrator,
                                      const std::wstring& lockedToHomeMountPoint);

        // The hash an account editor stores for a new password: the "S" form over the account's own
        // name, which is the name the server checks a password against.
        static std::string HashNewPassword(const std::string& storedUserName, const std::string& password);

        bool IsEmpty() const { return impl_ == nullptr; }

        const std::string& GetUserName() const;
        // Empty for an administrator, whatever the record was given.
        std::wstring GetLockedToHomeMountPoint() const;
        const std::optional<Pal::DateTime>& GetAccountExpiry() const;
        bool IsAdministrator() const;
        bool IsReadOnly() const;
        bool IsDisabled() const;
        // Whether GetLockedToHomeMountPoint names a share.
        bool IsLockedToHome() const;
        const Types::Network::UploadDownloadLimits& GetLimits() const;
        // Empty when the account has no hash.
        const std::string& GetPasswordHash() const;

        // Whether an expiry is set and lies before the current UTC time (whole seconds).
        bool HasExpired() const;

        // Every field, the home share as stored; expiries compare as instants to the second. Two
        // values without a record are equal.
        friend bool operator==(const UserAccountData& a, const UserAccountData& b);
        friend bool operator!=(const UserAccountData& a, const UserAccountData& b) { return !(a == b); }

        // Appends one "userAccountData" element to the parent. Booleans are written "true" or "false".
        // Every record carries "expiry" and "expiryTime"; without an expiry they hold the instant ten
        // years from now. "expiry" counts seconds since 1970 and stops at 2147483647.
        void ToXml(tinyxml2::XMLElement* parent, const Types::SoftwareVersion& version, std::int32_t option) const;

        // Builds the account of one "userAccountData" element. A record without "version" is version
        // 1.0. Versions 1.1 and later (major 1) take the expiry from "accountExpiry" and the home share
        // from "lockedToHomeMountPoint"; older ones from "expiryTime" or "expiry" and from the home
        // attribute that the option names. Absent flags are false, but a flag that is present and not
        // a boolean fails rather than unlock an account.
        static UserAccountData ReadXml(const tinyxml2::XMLElement* element, std::int32_t option);

        // Appends "userAccountDatas" with one "userAccountData" per account, in list order.
        static void WriteListXml(const std::vector<UserAccountData>& accounts,
                                 tinyxml2::XMLElement* parent,
                                 const Types::SoftwareVersion& version,
                                 std::int32_t option);

        // Every "userAccountData" element anywhere below the element, in document order. The first bad
        // record fails the whole list.
        static std::vector<UserAccountData> FromXml(const tinyxml2::XMLElement* element, std::int32_t option);

    private:
        struct Impl;
        const Impl& Get() const;

        std::shared_ptr<const Impl> impl_;
    };
}
