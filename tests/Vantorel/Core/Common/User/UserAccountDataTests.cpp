/*
 * Tests the account record: how Create normalises a new account and hashes its password, how the
 * constructor drops the expiry and home share of an administrator, equality, expiry, and the
 * record's XML form. Reading and writing take an option choosing one of two forms, plus a format
 * version. Version 1.0 and unversioned records are read through older attributes such as "expiry"
 * and "homeDirectory", while a 1.1 record is read only from its newer ones. The shared Parsed,
 * Written, RoundTrip and FailureText helpers parse text, write a record, write it and read it
 * back, and capture an error message.
 */
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include "Pal/Time/DateTime.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"

#include "UserAccountTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    namespace
    {
        using Types::Network::BandwidthBitsPerSecond;
        using Types::Network::UploadDownloadLimits;
        using UserAccountTests::FailureText;
        using UserAccountTests::Parsed;
        using UserAccountTests::RoundTrip;
        using UserAccountTests::Written;

        constexpr Types::SoftwareVersion Version10(1, 0);
        constexpr Types::SoftwareVersion Version11(1, 1);
        // 3650 days in seconds, the span that is written for an account without an expiry.
        constexpr std::int64_t TenYears = 3650LL * 24 * 60 * 60;

        // A read-only account locked to the mount point "My Share", with an upload limit of
        // 2,000,000. The space in the name shows the percent encoding in written attributes.
        UserAccountData Confined(const std::optional<Pal::DateTime>& expiry)
        {
            return UserAccountData("carol", expiry, false, true, false,
                                   UploadDownloadLimits(BandwidthBitsPerSecond(2000000), std::nullopt), L"My Share",
                                   PasswordHash::ComputeSha2("carol", "pw"));
        }

        // The names of the element's attributes in their written order.
        std::vector<std::string> AttributeNames(const tinyxml2::XMLElement* element)
        {
            std::vector<std::string> names;
            // tinyxml2 keeps attributes in insertion order, so walking this list gives the order
            // in which they were written.
            for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
                 attribute = attribute->Next())
                names.emplace_back(attribute->Name());
            return names;
        }

        // Wraps the attribute text and the children in a userAccountData element and reads it. The
        // default child is an empty limits element, because ReadXml throws without one.
        UserAccountData ReadRecord(const std::string& attributes, std::int32_t option,
                                   const std::string& children = "<upLoadDownloadLimits/>")
        {
            const Parsed parsed("<userAccountData" + attributes + ">" + children + "</userAccountData>");
            return UserAccountData::ReadXml(parsed.Element(), option);
        }
    }

    TEST(UserAccountDataTests, CreateNormalisesTheNameAndHashesThePassword)
    {
        const Pal::DateTime before = Pal::DateTime::UtcNow();
        // Whitespace is removed everywhere in the name, including tab, CR and LF, and the name is
        // lower-cased, so "  Bob  Smith \t\r\n" becomes "bobsmith".
        const UserAccountData account = UserAccountData::Create("  Bob  Smith \t\r\n", "pa55", false, L"Home");
        const Pal::DateTime after = Pal::DateTime::UtcNow();

        EXPECT_EQ("bobsmith", account.GetUserName());
        // The hash is computed from the normalised name, not from the text as typed.
        EXPECT_EQ(PasswordHash::ComputeSha2("bobsmith", "pa55"), account.GetPasswordHash());
        EXPECT_EQ(L"Home", account.GetLockedToHomeMountPoint());
        // A non-empty mount point makes the account locked to home.
        EXPECT_TRUE(account.IsLockedToHome());
        EXPECT_FALSE(account.IsAdministrator() || account.IsReadOnly() || account.IsDisabled());
        EXPECT_EQ(UploadDownloadLimits(), account.GetLimits());
        ASSERT_TRUE(account.GetAccountExpiry().has_value());
        const std::int64_t expiry = account.GetAccountExpiry()->ToUtcSeconds();
        // A non-administrator expires 30 days after creation. Reading the clock before and after
        // Create bounds the value without depending on exact timing.
        EXPECT_GE(expiry, before.ToUtcSeconds() + 30 * 86400);
        EXPECT_LE(expiry, after.ToUtcSeconds() + 30 * 86400);
        EXPECT_FALSE(account.HasExpired());

        const UserAccountData administrator = UserAccountData::Create("Admin", "pw", true, L"");
        EXPECT_EQ("admin", administrator.GetUserName());
        // An administrator created the same way gets no expiry.
        EXPECT_FALSE(administrator.GetAccountExpiry().has_value());
    }

    TEST(UserAccountDataTests, CreateRefusesBlankNamesAndConfinedAdministrators)
    {
        // A name made only of whitespace is empty after trimming and is refused.
        EXPECT_EQ("Username string is empty after removing leading and trailing whitespace.",
                  FailureText([] { UserAccountData::Create(" \t\r\n ", "pw", false, L""); }));
        // An administrator may not be confined to a share.
        EXPECT_EQ("Cannot specify a mount point when the new user is an administrator.",
                  FailureText([] { UserAccountData::Create("root", "pw", true, L"Share"); }));        // New accounts keep to the user-name rule, whatever window or tool made them.
        EXPECT_EQ("Invalid user name 'bob/evil': use only the letters a-z and A-Z, the digits 0-9, '_' and '-'.",
                  FailureText([] { UserAccountData::Create("bob/evil", "pw", false, L""); }));
    }

    TEST(UserAccountDataTests, AdministratorsHaveNeitherExpiryNorHomeShare)
    {
        // The constructor itself discards the expiry and the mount point of an administrator, even
        // when both are passed, so an administrator never expires.
        const UserAccountData account("root", Pal::DateTime::FromDate(2030, 1, 1, 0), true, false, false,
                                      UploadDownloadLimits(), L"Share", "$S$00");
        EXPECT_FALSE(account.GetAccountExpiry().has_value());
        EXPECT_EQ(L"", account.GetLockedToHomeMountPoint());
        EXPECT_FALSE(account.IsLockedToHome());
        EXPECT_FALSE(account.HasExpired());
    }

    TEST(UserAccountDataTests, HasExpiredComparesWithTheCurrentTime)
    {
        EXPECT_TRUE(Confined(Pal::DateTime::FromDate(2001, 1, 1, 60)).HasExpired());
        EXPECT_FALSE(Confined(Pal::DateTime::UtcNow().AddSecondsExact(3600)).HasExpired());
        // An account without an expiry never expires.
        EXPECT_FALSE(Confined(std::nullopt).HasExpired());
    }

    TEST(UserAccountDataTests, AnEmptyValueRefusesItsAccessors)
    {
        // A default-constructed value is empty, and its accessors throw rather than return
        // defaults. Equality still works: two empty values are equal, and an empty value differs
        // from a real account.
        const UserAccountData empty;
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_EQ("Null pointer: UserAccountData", FailureText([&empty] { empty.GetUserName(); }));
        EXPECT_EQ(UserAccountData(), empty);
        EXPECT_NE(Confined(std::nullopt), empty);
    }

    TEST(UserAccountDataTests, EqualityComparesEveryFieldAndExpiriesAsInstants)
    {
        // 10:00 at an offset of 60 is the same instant as 09:00 at offset 0, so equality compares
        // instants, not clock fields.
        const Pal::DateTime expiry = Pal::DateTime::FromComponents(2030, 5, 1, 10, 0, 0, 60);
        const UserAccountData account = Confined(expiry);
        EXPECT_EQ(account, Confined(Pal::DateTime::FromComponents(2030, 5, 1, 9, 0, 0, 0)));

        const UploadDownloadLimits limits = account.GetLimits();
        const std::string hash = account.GetPasswordHash();
        // Each of the first eight entries differs from account in one field: name case, a missing
        // expiry, an expiry one second later, either of two flags, the limits, mount point case,
        // or the hash. The last entry is an administrator, which the constructor strips of its
        // expiry and mount point.
        const std::vector<UserAccountData> others = {
            UserAccountData("Carol", expiry, false, true, false, limits, L"My Share", hash),
            UserAccountData("carol", std::nullopt, false, true, false, limits, L"My Share", hash),
            UserAccountData("carol", expiry.AddSecondsExact(1), false, true, false, limits, L"My Share", hash),
            UserAccountData("carol", expiry, false, false, false, limits, L"My Share", hash),
            UserAccountData("carol", expiry, false, true, true, limits, L"My Share", hash),
            UserAccountData("carol", expiry, false, true, false, UploadDownloadLimits(), L"My Share", hash),
            UserAccountData("carol", expiry, false, true, false, limits, L"my share", hash),
            UserAccountData("carol", expiry, false, true, false, limits, L"My Share", hash + "0"),
            UserAccountData("carol", std::nullopt, true, true, false, limits, L"My Share", hash),
        };
        for (std::size_t i = 0; i < others.size(); ++i)
            EXPECT_NE(account, others[i]) << i;
    }

    TEST(UserAccountDataTests, AnAccountWithoutExpiryIsWrittenTenYearsAheadInTheRecordOrder)
    {
        const Pal::DateTime before = Pal::DateTime::UtcNow();
        const std::string text = Written(Confined(std::nullopt), Version11, MessageSerialization);
        const Pal::DateTime after = Pal::DateTime::UtcNow();

        const Parsed parsed(text);
        const tinyxml2::XMLElement* record = parsed.Element()->FirstChildElement("userAccountData");
        ASSERT_NE(nullptr, record);
        // The attribute order is compared as a whole, so adding or moving an attribute breaks this
        // test. The message form also repeats the mount point, with a leading slash, as
        // "homeDirectory".
        const std::vector<std::string> expected = {"version", "userName", "isAdministrator", "isReadOnly",
                                                   "isDisabled", "expiry", "expiryTime", "passwordHash",
                                                   "isLockedToHome", "lockedToHomeMountPoint", "homeDirectory"};
        EXPECT_EQ(expected, AttributeNames(record));
        EXPECT_STREQ("1.1", record->Attribute("version"));
        EXPECT_STREQ("false", record->Attribute("isAdministrator"));
        EXPECT_STREQ("true", record->Attribute("isReadOnly"));
        EXPECT_STREQ("true", record->Attribute("isLockedToHome"));
        // Text attributes are percent-encoded, so a space becomes %20.
        EXPECT_STREQ("My%20Share", record->Attribute("lockedToHomeMountPoint"));
        EXPECT_STREQ("/My%20Share", record->Attribute("homeDirectory"));
        ASSERT_NE(nullptr, record->FirstChildElement("upLoadDownloadLimits"));
        EXPECT_STREQ("2000000", record->FirstChildElement("upLoadDownloadLimits")->Attribute("uploadMaximum"));

        // With no expiry, a time ten years after writing goes into both the seconds count and the
        // ISO time, and the two agree.
        const std::int64_t expiry = std::stoll(record->Attribute("expiry"));
        EXPECT_GE(expiry, before.ToUtcSeconds() + TenYears);
        EXPECT_LE(expiry, after.ToUtcSeconds() + TenYears);
        EXPECT_EQ(expiry, Pal::DateTime::ParseIso(record->Attribute("expiryTime")).ToUtcSeconds());

        // Reading back gives no expiry, because a 1.1 record takes its expiry only from
        // "accountExpiry", which is not written here.
        EXPECT_EQ(Confined(std::nullopt), RoundTrip(Confined(std::nullopt), Version11, MessageSerialization));
    }

    TEST(UserAccountDataTests, RecordsRoundTripInBothForms)
    {
        // The three accounts cover a negative offset, an administrator with only a download limit,
        // and an empty hash with a non-ASCII mount point.
        const std::vector<UserAccountData> accounts = {
            Confined(Pal::DateTime::FromComponents(2031, 2, 3, 4, 5, 6, -300)),
            UserAccountData("root", std::nullopt, true, false, true,
                            UploadDownloadLimits(std::nullopt, BandwidthBitsPerSecond(5000000)), L"", "$M$00"),
            UserAccountData("nohash", std::nullopt, false, false, false, UploadDownloadLimits(), L"Caf\u00e9 \u6587\u4ef6", ""),
        };
        // Both forms must round-trip every account at version 1.1.
        for (const std::int32_t option : {UserFileSerialization, MessageSerialization})
        {
            for (const UserAccountData& account : accounts)
                EXPECT_EQ(account, RoundTrip(account, Version11, option)) << account.GetUserName() << " " << option;
        }
    }

    TEST(UserAccountDataTests, ExpiriesBeyondTheThirtyTwoBitCountStopAtItsLargestValue)
    {
        // 2100 lies past 2147483647 seconds, so the "expiry" count is capped while both ISO
        // attributes keep the real date. Reading the file form uses the ISO value, so the account
        // still compares equal.
        const Pal::DateTime expiry = Pal::DateTime::FromDate(2100, 1, 1, 0);
        const Parsed parsed(Written(Confined(expiry), Version11, UserFileSerialization));
        const tinyxml2::XMLElement* record = parsed.Element()->FirstChildElement();
        EXPECT_STREQ("2147483647", record->Attribute("expiry"));
        EXPECT_STREQ("2100-01-01T00:00:00+00:00", record->Attribute("expiryTime"));
        EXPECT_STREQ("2100-01-01T00:00:00+00:00", record->Attribute("accountExpiry"));
        EXPECT_EQ(Confined(expiry), UserAccountData::ReadXml(record, UserFileSerialization));

        // An old record holding only the number reads the largest 32-bit instant, never a wrapped one.
        const UserAccountData old = ReadRecord(" version=\"1.0\" userName=\"x\" expiry=\"4102444800\"", 1);
        ASSERT_TRUE(old.GetAccountExpiry().has_value());
        EXPECT_EQ(2147483647, old.GetAccountExpiry()->ToUtcSeconds());
    }

    TEST(UserAccountDataTests, VersionOneZeroTakesTheHomeShareFromTheAttributeTheOptionNames)
    {
        const UserAccountData account = Confined(Pal::DateTime::FromDate(2030, 1, 1, 0));
        for (const std::int32_t option : {UserFileSerialization, MessageSerialization})
        {
            // At version 1.0 the mount point is written only as a slash-prefixed home attribute.
            // Option 0 names it "homeDirectoryRaw" and option 1 names it "homeDirectory", and
            // reading with the same option restores the mount point.
            const Parsed parsed(Written(account, Version10, option));
            const tinyxml2::XMLElement* record = parsed.Element()->FirstChildElement();
            EXPECT_EQ(nullptr, record->Attribute("lockedToHomeMountPoint"));
            EXPECT_STREQ("/My%20Share", record->Attribute(option == 0 ? "homeDirectoryRaw" : "homeDirectory"));
            EXPECT_EQ(account, UserAccountData::ReadXml(record, option)) << option;
        }
    }

    TEST(UserAccountDataTests, OldRecordsReadTheirHomeAttribute)
    {
        struct Case
        {
            std::string attributes;
            std::int32_t option;
            std::wstring expected;
        };
        // An unversioned record's home value must start with '/', literal or encoded as %2F, and
        // the slash is removed. "/" alone means no share, a value without the slash is ignored,
        // and '+' decodes to a space. Option 0 reads only homeDirectoryRaw, and option 1 reads
        // only homeDirectory.
        const std::vector<Case> cases = {
            {" homeDirectory=\"/\"", 1, L""},
            {" homeDirectory=\"/My%20Share\"", 1, L"My Share"},
            {" homeDirectory=\"/My+Share\"", 1, L"My Share"},
            {" homeDirectory=\"%2FShare\"", 1, L"Share"},
            {" homeDirectory=\"Share\"", 1, L""},
            {" homeDirectoryRaw=\"/Raw\" homeDirectory=\"/Other\"", 0, L"Raw"},
            {" homeDirectoryRaw=\"/Raw\" homeDirectory=\"/Other\"", 1, L"Other"},
            {" homeDirectory=\"/Other\"", 0, L""},
            {"", 1, L""},
            // The current form reads only its own attribute.
            {" version=\"1.1\" homeDirectory=\"/Other\"", 1, L""},
            {" version=\"1.1\" lockedToHomeMountPoint=\"New%20One\" homeDirectory=\"/Other\"", 1, L"New One"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, ReadRecord(c.attributes, c.option).GetLockedToHomeMountPoint()) << c.attributes;
    }

    TEST(UserAccountDataTests, OldRecordsReadTheirExpiry)
    {
        struct Case
        {
            std::string attributes;
            std::optional<std::int64_t> expected;
        };
        // In an unversioned record, expiryTime wins over expiry when both are present, so the "5"
        // is ignored. An ISO time without an offset reads as UTC, so 01:00 at +01:00 and a plain
        // 00:00 give the same count.
        const std::vector<Case> cases = {
            {" expiryTime=\"2030-01-01T01:00:00+01:00\" expiry=\"5\"", 1893456000},
            {" expiryTime=\"2030-01-01T00:00:00\"", 1893456000},
            {" expiry=\"1893456000\"", 1893456000},
            {"", std::nullopt},
            // The current form ignores both and reads "accountExpiry" only.
            {" version=\"1.1\" expiry=\"1893456000\"", std::nullopt},
            {" version=\"1.1\" accountExpiry=\"2030-01-01T00:00:00+00:00\"", 1893456000},
            // An administrator's expiry is never read.
            {" isAdministrator=\"true\" expiry=\"1893456000\"", std::nullopt},
        };
        for (const Case& c : cases)
        {
            const std::optional<Pal::DateTime> expiry = ReadRecord(c.attributes, 1).GetAccountExpiry();
            ASSERT_EQ(c.expected.has_value(), expiry.has_value()) << c.attributes;
            if (expiry)
            {
                EXPECT_EQ(*c.expected, expiry->ToUtcSeconds()) << c.attributes;
            }
        }
        // A negative count is refused with a generic state error, and an unreadable ISO time gives
        // a date-format error.
        EXPECT_EQ("Invalid state.", FailureText([] { ReadRecord(" expiry=\"-5\"", 1); }));
        EXPECT_EQ("Bad date string format.", FailureText([] { ReadRecord(" version=\"1.1\" accountExpiry=\"soon\"", 1); }));
    }

    TEST(UserAccountDataTests, FlagsReadEitherFormAndRefuseAnythingElse)
    {
        // Flags accept "1" and "0" as well as "true" and "false".
        const UserAccountData account = ReadRecord(" isReadOnly=\"1\" isDisabled=\"true\" isAdministrator=\"0\"", 1);
        EXPECT_TRUE(account.IsReadOnly());
        EXPECT_TRUE(account.IsDisabled());
        EXPECT_FALSE(account.IsAdministrator());

        // Missing attributes read as an empty name, an empty hash and false flags.
        const UserAccountData bare = ReadRecord("", 1);
        EXPECT_EQ("", bare.GetUserName());
        EXPECT_EQ("", bare.GetPasswordHash());
        EXPECT_FALSE(bare.IsReadOnly() || bare.IsDisabled() || bare.IsAdministrator());

        // A disabled flag that cannot be read must not leave the account enabled.
        EXPECT_EQ("Boolean attribute missing: isDisabled", FailureText([] { ReadRecord(" isDisabled=\"yes\"", 1); }));
    }

    TEST(UserAccountDataTests, ReadingAndWritingRefuseWhatTheyCannotHandle)
    {
        // The third argument "" removes the limits child.
        EXPECT_EQ("UploadDownloadLimits missing from response", FailureText([] { ReadRecord(" userName=\"x\"", 1, ""); }));
        // Options outside the two forms are refused both when reading (2) and when writing (-1).
        // Writing an empty value throws the same null-pointer error as its accessors.
        EXPECT_EQ("Unsupported user account serialization option", FailureText([] { ReadRecord("", 2); }));
        EXPECT_EQ("Unsupported user account serialization option",
                  FailureText([] { Written(Confined(std::nullopt), Version11, -1); }));
        EXPECT_EQ("Null pointer: UserAccountData", FailureText([] { Written(UserAccountData(), Version11, 1); }));
    }

    TEST(UserAccountDataTests, ListsKeepTheirOrderAndAreFoundAtAnyDepth)
    {
        const std::vector<UserAccountData> accounts = {Confined(std::nullopt),
                                                       UserAccountData::Create("dave", "pw", false, L""),
                                                       UserAccountData::Create("erin", "pw", true, L"")};
        tinyxml2::XMLDocument document;
        {
            Pal::Xml::NewChildElement root(&document, "root");
            Pal::Xml::NewChildElement wrapper(root.Element(), "wrapper");
            // The list is written as a userAccountDatas element inside wrapper, under root.
            UserAccountData::WriteListXml(accounts, wrapper.Element(), Version11, MessageSerialization);
        }
        const tinyxml2::XMLElement* list = document.FirstChildElement("root")->FirstChildElement("wrapper")->FirstChildElement();
        EXPECT_STREQ("userAccountDatas", list->Name());
        // FromXml is given root, finds the list one level further down, and returns the accounts
        // in the order they were written.
        EXPECT_EQ(accounts, UserAccountData::FromXml(document.FirstChildElement("root"), MessageSerialization));

        tinyxml2::XMLDocument empty;
        {
            Pal::Xml::NewChildElement root(&empty, "root");
            UserAccountData::WriteListXml({}, root.Element(), Version11, UserFileSerialization);
        }
        // An empty list still writes an empty userAccountDatas element. The expected text also
        // fixes ToString's four-space indentation and trailing newline.
        EXPECT_EQ("<root>\n    <userAccountDatas/>\n</root>\n", Pal::Xml::ToString(empty));
        EXPECT_TRUE(UserAccountData::FromXml(empty.FirstChildElement(), UserFileSerialization).empty());
    }
}
