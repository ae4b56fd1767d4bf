/*
 * Holds one user account in an Impl that copies share. It also creates new accounts and converts
 * accounts to and from XML attributes. Create cleans and checks the name, hashes the password and
 * sets an expiry 30 days ahead. The constructor drops an administrator's expiry, and
 * GetLockedToHomeMountPoint hides an administrator's mount point. ToXml writes the current
 * attributes together with older ones so that earlier readers still find an expiry and a home
 * path. ReadXml uses the record's version to pick which of those attributes to trust. WriteListXml
 * and FromXml wrap and unwrap a list of such records.
 */
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include "Vantorel/Core/Types/UserNameRule.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Vantorel::Core::Common::User
{
    namespace
    {
        // ReadXml looks up these same names, so renaming one loses that field in every record
        // already written.
        constexpr const char* ElementName = "userAccountData";
        constexpr const char* ListElementName = "userAccountDatas";
        constexpr const char* VersionName = "version";
        constexpr const char* UserNameName = "userName";
        constexpr const char* IsAdministratorName = "isAdministrator";
        constexpr const char* IsReadOnlyName = "isReadOnly";
        constexpr const char* IsDisabledName = "isDisabled";
        constexpr const char* AccountExpiryName = "accountExpiry";
        constexpr const char* ExpiryName = "expiry";
        constexpr const char* ExpiryTimeName = "expiryTime";
        constexpr const char* PasswordHashName = "passwordHash";
        constexpr const char* IsLockedToHomeName = "isLockedToHome";
        constexpr const char* LockedToHomeMountPointName = "lockedToHomeMountPoint";
        constexpr const char* HomeDirectoryName = "homeDirectory";
        constexpr const char* HomeDirectoryRawName = "homeDirectoryRaw";

        // Readers of records without an expiry still find one ten years ahead.
        constexpr std::int64_t NoExpirySeconds = 3650LL * 24 * 60 * 60;
        // In Create this gives 30 * 86,400 = 2,592,000 seconds from now.
        constexpr std::int32_t DaysUntilNewAccountExpires = 30;

        // A record without "version" predates the versioned form.
        constexpr Types::SoftwareVersion UnversionedRecord{1, 0};

        // The option picks which attribute carries the old-form home path: user files use the raw
        // name, messages the other. Any other option throws.
        const char* HomeAttributeName(std::int32_t option)
        {
            switch (option)
            {
            case UserFileSerialization:
                return HomeDirectoryRawName;
            case MessageSerialization:
                return HomeDirectoryName;
            default:
                Pal::Throw("Unsupported user account serialization option");
            }
        }

        // Version 1.1 introduced "accountExpiry" and "lockedToHomeMountPoint".
        bool HasCurrentForm(const Types::SoftwareVersion& version)
        {
            // An unversioned record counts as 1.0 and gives false, 1.1 gives true, and any major
            // version other than 1 also gives false, so such a record is read through the old
            // attributes.
            return version.GetMajor() == 1 && version.GetMinor() > 0;
        }

        // "expiry" is a signed 32-bit count on the wire; later instants stop at its largest value
        // instead of wrapping into the past.
        std::int32_t ClampToInt32(std::int64_t seconds)
        {
            // For example, 3,000,000,000 seconds becomes 2,147,483,647, and a value below the
            // int32 minimum becomes that minimum.
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(
                seconds, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        }

        // Unlike the rest of the system's XML, account records spell their booleans out.
        void WriteFlag(const char* name, bool value, tinyxml2::XMLElement* element)
        {
            Pal::Xml::SetStringAttribute(name, value ? "true" : "false", element);
        }

        bool ReadFlag(const char* name, const tinyxml2::XMLElement* element)
        {
            // A missing flag reads as false, so a record without isDisabled loads as an enabled
            // account.
            if (!Pal::Xml::GetOptionalStringAttribute(name, element))
                return false;
            return Pal::Xml::GetBoolAttribute(name, element);
        }

        Types::SoftwareVersion ReadVersion(const tinyxml2::XMLElement* element)
        {
            const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(VersionName, element);
            // A missing version selects the old form for expiry and home path.
            return text ? Types::SoftwareVersion::Parse(*text) : UnversionedRecord;
        }

        std::optional<Pal::DateTime> ReadExpiry(const tinyxml2::XMLElement* element, bool currentForm)
        {
            if (currentForm)
            {
                const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(AccountExpiryName, element);
                if (!text)
                    return std::nullopt;
                return Pal::DateTime::Parse(*text);
            }
            // In the old form, expiryTime text wins over the integer expiry.
            if (const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(ExpiryTimeName, element))
                return Pal::DateTime::Parse(*text);
            // Seconds are counted from Pal::DateTime's default value after clamping to 32 bits.
            if (const std::optional<std::int64_t> seconds = Pal::Xml::GetOptionalInt64Attribute(ExpiryName, element))
                return Pal::DateTime::AddSeconds(Pal::DateTime(), ClampToInt32(*seconds));
            return std::nullopt;
        }

        std::wstring ReadHomeMountPoint(const tinyxml2::XMLElement* element, bool currentForm, std::int32_t option)
        {
            // An absent attribute gives an empty string, meaning not locked to home.
            if (currentForm)
                return Pal::Xml::GetWideStringAttributeOrEmpty(LockedToHomeMountPointName, element);
            const std::wstring home = Pal::Xml::GetWideStringAttributeOrEmpty(HomeAttributeName(option), element);
            // "/" gives an empty string (not locked), "/data" gives "data", and text without a
            // leading slash gives empty as well.
            if (!Pal::StartsWith(home, L'/'))
                return std::wstring();
            return home.substr(1);
        }
    }

    // Holds every field of an account; GetLockedToHomeMountPoint and the constructor filter by
    // isAdministrator before values reach callers.
    struct UserAccountData::Impl
    {
        std::string userName;
        std::optional<Pal::DateTime> accountExpiry;
        bool isAdministrator = false;
        bool isReadOnly = false;
        bool isDisabled = false;
        Types::Network::UploadDownloadLimits limits;
        std::string passwordHash;
        std::wstring lockedToHomeMountPoint;
    };

    UserAccountData::UserAccountData(std::string userName,
                                     const std::optional<Pal::DateTime>& accountExpiry,
                                     bool isAdministrator,
                                     bool isReadOnly,
                                     bool isDisabled,
                                     const Types::Network::UploadDownloadLimits& limits,
                                     std::wstring lockedToHomeMountPoint,
                                     std::string passwordHash)
    {
        auto impl = std::make_shared<Impl>();
        impl->userName = std::move(userName);
        // An administrator never keeps an expiry. ReadXml also skips reading one, so HasExpired is
        // always false for an administrator.
        if (!isAdministrator)
            impl->accountExpiry = accountExpiry;
        impl->isAdministrator = isAdministrator;
        impl->isReadOnly = isReadOnly;
        impl->isDisabled = isDisabled;
        impl->limits = limits;
        impl->passwordHash = std::move(passwordHash);
        impl->lockedToHomeMountPoint = std::move(lockedToHomeMountPoint);
        // impl_ is set only after every field is filled, so a failure above never leaves a partly
        // built Impl behind it.
        impl_ = std::move(impl);
    }

    UserAccountData UserAccountData::Create(const std::string& userName,
                                            const std::string& password,
                                            bool isAdministrator,
                                            const std::wstring& lockedToHomeMountPoint)
    {
        // Lower-casing happens before whitespace removal, so "  Bob " becomes "bob", and the
        // checks and the hash below all see that form.
        std::string cleanName = Pal::RemoveWhitespace(Pal::ToLower(userName));
        if (cleanName.empty())
            Pal::Throw("Username string is empty after removing leading and trailing whitespace.");
        // The message shows the cleaned name, not the caller's text.
        if (!Types::IsValidUserName(cleanName))
            Pal::Throw("Invalid user name '", cleanName, "': ", Types::UserNameRuleText, ".");
        // The request is refused here, whereas the constructor and GetLockedToHomeMountPoint would
        // silently ignore the mount point.
        if (isAdministrator && !lockedToHomeMountPoint.empty())
            Pal::Throw("Cannot specify a mount point when the new user is an administrator.");
        // The cleaned name goes into the digest, so Verify succeeds only with the name exactly as
        // stored.
        std::string hash = HashNewPassword(cleanName, password);
        const Pal::DateTime expiry = Pal::DateTime::Now().AddSecondsExact(DaysUntilNewAccountExpires * 24LL * 60 * 60);
        // A new account is never read-only or disabled and starts with default limits.
        return UserAccountData(std::move(cleanName), expiry, isAdministrator, false, false,
                               Types::Network::UploadDownloadLimits(), lockedToHomeMountPoint, std::move(hash));
    }

    std::string UserAccountData::HashNewPassword(const std::string& storedUserName, const std::string& password)
    {
        return PasswordHash::ComputeSha2(storedUserName, password);
    }

    const UserAccountData::Impl& UserAccountData::Get() const
    {
        // An account whose impl_ is null throws here, so every getter fails the same way instead
        // of dereferencing null.
        if (impl_ == nullptr)
            Pal::ThrowNullPointer("UserAccountData");
        return *impl_;
    }

    const std::string& UserAccountData::GetUserName() const
    {
        return Get().userName;
    }

    std::wstring UserAccountData::GetLockedToHomeMountPoint() const
    {
        const Impl& impl = Get();
        // An administrator's mount point is hidden even when Impl holds one (ReadXml can load
        // one), and IsLockedToHome and ToXml both go through this getter.
        return impl.isAdministrator ? std::wstring() : impl.lockedToHomeMountPoint;
    }

    const std::optional<Pal::DateTime>& UserAccountData::GetAccountExpiry() const
    {
        return Get().accountExpiry;
    }

    bool UserAccountData::IsAdministrator() const
    {
        return Get().isAdministrator;
    }

    bool UserAccountData::IsReadOnly() const
    {
        return Get().isReadOnly;
    }

    bool UserAccountData::IsDisabled() const
    {
        return Get().isDisabled;
    }

    bool UserAccountData::IsLockedToHome() const
    {
        return !GetLockedToHomeMountPoint().empty();
    }

    const Types::Network::UploadDownloadLimits& UserAccountData::GetLimits() const
    {
        return Get().limits;
    }

    const std::string& UserAccountData::GetPasswordHash() const
    {
        return Get().passwordHash;
    }

    bool UserAccountData::HasExpired() const
    {
        const std::optional<Pal::DateTime>& expiry = Get().accountExpiry;
        // No expiry means never expired; an expiry equal to the current instant is not yet
        // expired.
        return expiry && Pal::DateTime::IsBefore(*expiry, Pal::DateTime::UtcNow());
    }

    bool operator==(const UserAccountData& a, const UserAccountData& b)
    {
        // Two null accounts compare equal, and a null one never equals a filled one.
        if (a.impl_ == nullptr || b.impl_ == nullptr)
            return a.impl_ == b.impl_;
        const UserAccountData::Impl& x = *a.impl_;
        const UserAccountData::Impl& y = *b.impl_;
        // Compares raw Impl fields rather than getters, so a stored mount point that an
        // administrator hides still counts.
        return x.userName == y.userName && x.accountExpiry == y.accountExpiry && x.isAdministrator == y.isAdministrator &&
               x.isReadOnly == y.isReadOnly && x.isDisabled == y.isDisabled && x.limits == y.limits &&
               x.passwordHash == y.passwordHash && x.lockedToHomeMountPoint == y.lockedToHomeMountPoint;
    }

    void UserAccountData::ToXml(tinyxml2::XMLElement* parent, const Types::SoftwareVersion& version, std::int32_t option) const
    {
        Pal::Xml::ThrowIfNullElement(parent);
        // Resolved before the child element is added, so an unsupported option throws with nothing
        // appended to parent.
        const char* homeAttributeName = HomeAttributeName(option);
        const Impl& impl = Get();
        // Read through the getter, so an administrator is written with an empty home.
        const std::wstring home = GetLockedToHomeMountPoint();

        Pal::Xml::NewChildElement child(parent, ElementName);
        tinyxml2::XMLElement* element = child.Element();
        Pal::Xml::SetStringAttribute(VersionName, version.ToString(), element);
        Pal::Xml::SetStringAttribute(UserNameName, impl.userName, element);
        WriteFlag(IsAdministratorName, impl.isAdministrator, element);
        WriteFlag(IsReadOnlyName, impl.isReadOnly, element);
        WriteFlag(IsDisabledName, impl.isDisabled, element);

        if (impl.accountExpiry)
            Pal::Xml::SetStringAttribute(AccountExpiryName, impl.accountExpiry->ToIsoString(), element);
        const Pal::DateTime expiry = impl.accountExpiry ? *impl.accountExpiry
                                                        : Pal::DateTime::UtcNow().AddSecondsExact(NoExpirySeconds);
        // An expiry later than 2,147,483,647 seconds is written as that maximum, while expiryTime
        // keeps the exact instant.
        Pal::Xml::SetInt32Attribute(ExpiryName, ClampToInt32(expiry.ToUtcSeconds()), element);
        Pal::Xml::SetStringAttribute(ExpiryTimeName, expiry.ToIsoString(), element);

        Types::Network::UploadDownloadLimits::WriteXml(impl.limits, element);

        // An empty hash is left out and reads back as empty, which Authenticate treats as an
        // account without a hash.
        if (!impl.passwordHash.empty())
            Pal::Xml::SetStringAttribute(PasswordHashName, impl.passwordHash, element);
        // ReadXml never reads this flag; the lock comes back from the mount point alone.
        WriteFlag(IsLockedToHomeName, !home.empty(), element);
        // Only 1.x versions with a minor above 0 get the current-form attribute; older targets
        // rely on the home path below.
        if (HasCurrentForm(version) && !home.empty())
            Pal::Xml::SetWideStringAttribute(LockedToHomeMountPointName, home, element);
        // Always written: with no home it is just "/", which the old-form reader turns back into
        // an empty string.
        Pal::Xml::SetStringAttribute(homeAttributeName, "/" + Pal::UrlEncodeWide(home), element);
    }

    UserAccountData UserAccountData::ReadXml(const tinyxml2::XMLElement* element, std::int32_t option)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The version alone decides which expiry and home attributes are read below.
        const bool currentForm = HasCurrentForm(ReadVersion(element));
        const bool isAdministrator = ReadFlag(IsAdministratorName, element);
        std::optional<Pal::DateTime> expiry;
        if (!isAdministrator)
            expiry = ReadExpiry(element, currentForm);
        // A record without a hash loads with an empty one, and ValidateAccounts then reports it.
        std::string passwordHash = Pal::Xml::GetOptionalStringAttribute(PasswordHashName, element).value_or(std::string());
        std::wstring home = ReadHomeMountPoint(element, currentForm, option);
        const Types::Network::UploadDownloadLimits limits = Types::Network::UploadDownloadLimits::ReadXml(element);
        // A missing name loads as empty rather than throwing, and ValidateAccounts reports it.
        std::string userName = Pal::Xml::GetOptionalStringAttribute(UserNameName, element).value_or(std::string());
        // A name with NUL in it compares as another user's once it reaches the system.
        Pal::CheckNoNulCharacter(userName, UserNameName);
        // The mount point later becomes a path, so it gets the same NUL check as the name.
        Pal::CheckNoNulCharacter(home, "homeMountPoint");
        const bool isDisabled = ReadFlag(IsDisabledName, element);
        const bool isReadOnly = ReadFlag(IsReadOnlyName, element);
        return UserAccountData(std::move(userName), expiry, isAdministrator, isReadOnly, isDisabled, limits,
                               std::move(home), std::move(passwordHash));
    }

    void UserAccountData::WriteListXml(const std::vector<UserAccountData>& accounts,
                                       tinyxml2::XMLElement* parent,
                                       const Types::SoftwareVersion& version,
                                       std::int32_t option)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        // Called only for its throw on an unsupported option, before the list element is created.
        HomeAttributeName(option);
        Pal::Xml::NewChildElement list(parent, ListElementName);
        for (const UserAccountData& account : accounts)
            account.ToXml(list.Element(), version, option);
    }

    std::vector<UserAccountData> UserAccountData::FromXml(const tinyxml2::XMLElement* element, std::int32_t option)
    {
        Pal::Xml::ThrowIfNullElement(element);
        std::vector<UserAccountData> accounts;
        // Every matching record must parse: a single bad record throws and discards the whole
        // list.
        for (const tinyxml2::XMLElement* record : Pal::Xml::FindElements(element, ElementName))
            accounts.push_back(ReadXml(record, option));
        return accounts;
    }
}
