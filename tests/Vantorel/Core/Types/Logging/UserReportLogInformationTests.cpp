/*
 * Checks the XML form of user report log records. It covers which attributes are written and in
 * what order, whether written lists read back equal, which fields equality covers, and how
 * messages and item paths are decoded. It also covers which absent or malformed values are filled
 * in, dropped or refused. Minimal and Full build a bare and a fully populated record. Written and
 * Read give the round trip, while ReadRecord and ReadItem wrap hand-written XML in the list
 * element ReadListXml expects.
 */
#include "Vantorel/Core/Types/Logging/UserReportLogInformation.h"

#include "Pal/Xml/Xml.h"

#include "LoggingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Core::Types::Logging
{
    namespace
    {
        using LoggingTests::AttributeNames;
        using LoggingTests::FailureText;
        using LoggingTests::Parsed;

        // The last argument is the offset in minutes, and 60 is written as +01:00, as the first
        // test checks.
        const Pal::DateTime Ten = Pal::DateTime::FromComponents(2018, 1, 17, 10, 0, 0, 60);

        UserReportLogInformation Minimal()
        {
            return UserReportLogInformation(Ten, "10.0.0.5", "carol", ClientOperation::Login);
        }

        UserReportLogInformation Full()
        {
            UserReportLogInformation record(Ten, "host.example", "carol", ClientOperation::Upload);
            record.name = L"Nightly Caf\u00e9";
            record.startTime = Pal::DateTime::FromComponents(2018, 1, 17, 9, 58, 30, 60);
            record.duration = 90;
            // This total and the first item's size lie above the 32-bit range, so the round trip
            // holds only if they are carried as 64-bit values.
            record.totalBytes = 5000000000;
            record.fromRelative = L"/local/a b";
            record.toRelative = L"/Share/a b";
            record.message = "done: 100% + more";
            // The first item has a size but no count and the second a count but no size, which
            // shows that only set values are written.
            record.items = {UserReportLogItem(L"a b/c.txt", 1, 5000000000, std::nullopt),
                            UserReportLogItem(L"a b", 2, std::nullopt, 3)};
            return record;
        }

        std::string Written(const std::vector<UserReportLogInformation>& records)
        {
            tinyxml2::XMLDocument document;
            {
                Pal::Xml::NewChildElement parent(&document, "p");
                UserReportLogInformation::WriteListXml(records, parent.Element());
            }
            return Pal::Xml::ToString(document);
        }

        std::vector<UserReportLogInformation> Read(const std::string& text)
        {
            return UserReportLogInformation::ReadListXml(Parsed(text).Element());
        }

        // One record with the four required attributes followed by the given ones and children.
        std::vector<UserReportLogInformation> ReadRecord(const std::string& attributes, const std::string& children = "")
        {
            return Read("<p><userReportLogInformations><userReportLogInformation operationDateTime=\"2018-01-17T10:00:00+01:00\" "
                        "clientHost=\"h\" clientUser=\"u\"" + attributes + ">" + children +
                        "</userReportLogInformation></userReportLogInformations></p>");
        }

        // Returns the single item of the single record. at() throws if either was not read.
        UserReportLogItem ReadItem(const std::string& attributes)
        {
            const std::vector<UserReportLogInformation> records = ReadRecord("", "<Items><Item" + attributes + "/></Items>");
            return records.at(0).items.at(0);
        }
    }

    TEST(UserReportLogInformationTests, AMinimalRecordCarriesFourAttributesAndRoundTrips)
    {
        const Parsed parsed(Written({Minimal()}));
        // Steps from p to the list element and then to the first record.
        const tinyxml2::XMLElement* record = parsed.Element()->FirstChildElement()->FirstChildElement();
        EXPECT_EQ((std::vector<std::string>{"operationDateTime", "clientHost", "clientUser", "clientOperation"}),
                  AttributeNames(record));
        EXPECT_STREQ("2018-01-17T10:00:00+01:00", record->Attribute("operationDateTime"));
        // The operation is written as its number, 1 for Login here.
        EXPECT_STREQ("1", record->Attribute("clientOperation"));
        // A minimal record writes no Items child at all.
        EXPECT_EQ(nullptr, record->FirstChildElement());
        EXPECT_EQ(std::vector<UserReportLogInformation>{Minimal()}, Read(Written({Minimal()})));
    }

    TEST(UserReportLogInformationTests, AFullRecordKeepsItsOrderAndEveryField)
    {
        const Parsed parsed(Written({Full()}));
        const tinyxml2::XMLElement* record = parsed.Element()->FirstChildElement()->FirstChildElement();
        EXPECT_EQ((std::vector<std::string>{"operationDateTime", "clientHost", "clientUser", "clientOperation", "name",
                                            "startTime", "duration", "totalBytes", "fromRelative", "toRelative", "message"}),
                  AttributeNames(record));
        // The wide name is written as percent-encoded UTF-8, with the space becoming %20.
        EXPECT_STREQ("Nightly%20Caf%C3%A9", record->Attribute("name"));
        const tinyxml2::XMLElement* item = record->FirstChildElement("Items")->FirstChildElement("Item");
        EXPECT_EQ((std::vector<std::string>{"path", "type", "size"}), AttributeNames(item));
        EXPECT_EQ((std::vector<std::string>{"path", "type", "count"}), AttributeNames(item->NextSiblingElement()));

        const std::vector<UserReportLogInformation> records = Read(Written({Full(), Minimal()}));
        ASSERT_EQ(2u, records.size());
        EXPECT_EQ(Full(), records[0]);
        // Equality leaves these two out, so they are checked on their own.
        EXPECT_EQ(Full().message, records[0].message);
        ASSERT_TRUE(records[0].StartTime().has_value());
        // Compared as ISO text, since record equality leaves startTime out.
        EXPECT_EQ(Full().startTime->ToIsoString(), records[0].StartTime()->ToIsoString());
        EXPECT_EQ(Full().duration, records[0].Duration());
        EXPECT_EQ(Full().totalBytes, records[0].TotalBytes());
        EXPECT_EQ(Minimal(), records[1]);
        // An empty list writes and reads back as an empty vector.
        EXPECT_TRUE(Read(Written({})).empty());
    }

    TEST(UserReportLogInformationTests, EqualityComparesInstantsAndLeavesStartTimeAndMessageOut)
    {
        UserReportLogInformation other = Minimal();
        // 09:00 at offset 0 is the same instant as 10:00 at offset +60 minutes, so the records
        // compare equal although their fields differ.
        other.operationDateTime = Pal::DateTime::FromComponents(2018, 1, 17, 9, 0, 0, 0);
        EXPECT_EQ(Minimal(), other);
        other.message = "different";
        other.startTime = Ten;
        EXPECT_EQ(Minimal(), other);

        UserReportLogInformation renamed = Full();
        renamed.name = L"other";
        // Name, item count and whether a duration is present each take part in equality.
        EXPECT_NE(Full(), renamed);
        UserReportLogInformation fewerItems = Full();
        fewerItems.items.pop_back();
        EXPECT_NE(Full(), fewerItems);
        UserReportLogInformation noDuration = Full();
        noDuration.duration.reset();
        EXPECT_NE(Full(), noDuration);
    }

    TEST(UserReportLogInformationTests, MessagesAreUrlDecodedOnReading)
    {
        // Percent escapes and plus signs are decoded: %25 gives a percent sign and + gives a
        // space.
        EXPECT_EQ("50% done", ReadRecord(" message=\"50%25 done\"").at(0).message);
        EXPECT_EQ("a b", ReadRecord(" message=\"a+b\"").at(0).message);
        EXPECT_EQ("plain text.", ReadRecord(" message=\"plain text.\"").at(0).message);
        // A writer that sends its messages unencoded: what is no valid encoding is kept as it came.
        EXPECT_EQ("100%", ReadRecord(" message=\"100%\"").at(0).message);
        EXPECT_EQ("50% done", ReadRecord(" message=\"50% done\"").at(0).message);
        // When decoding fails, the whole message is kept raw, so the plus in %zz+1 is not turned
        // into a space either.
        EXPECT_EQ("%zz+1", ReadRecord(" message=\"%zz+1\"").at(0).message);
    }

    TEST(UserReportLogInformationTests, ReadingFillsAbsentFieldsAndRefusesBadValues)
    {
        const UserReportLogInformation bare = ReadRecord("").at(0);
        // An absent clientOperation reads as Unknown, and absent optional fields stay empty.
        EXPECT_EQ(ClientOperation::Unknown, bare.clientOperation);
        EXPECT_EQ(L"", bare.name);
        EXPECT_FALSE(bare.startTime || bare.duration || bare.totalBytes);
        // A number outside the named operations is taken as it is, with no range check.
        EXPECT_EQ(static_cast<ClientOperation>(42), ReadRecord(" clientOperation=\"42\"").at(0).clientOperation);

        // A startTime without an offset is refused, and so is an operationDateTime that is not ISO
        // text.
        EXPECT_EQ("Could not parse ISO string.", FailureText([] { ReadRecord(" startTime=\"2018-01-17T10:00:00\""); }));
        // Numbers are read with std::stoll, whose exception messages pass through unchanged. A
        // non-number is invalid, and a 20-digit value exceeds the 64-bit range.
        EXPECT_EQ("invalid stoll argument", FailureText([] { ReadRecord(" duration=\"soon\""); }));
        EXPECT_EQ("stoll argument out of range", FailureText([] { ReadRecord(" totalBytes=\"99999999999999999999\""); }));
        EXPECT_EQ("Could not parse ISO string.", FailureText([] {
                      Read("<p><userReportLogInformations><userReportLogInformation operationDateTime=\"yesterday\" "
                           "clientHost=\"h\" clientUser=\"u\"/></userReportLogInformations></p>");
                  }));
        EXPECT_EQ("String attribute missing: clientUser", FailureText([] {
                      Read("<p><userReportLogInformations><userReportLogInformation operationDateTime=\"2018-01-17T10:00:00+01:00\" "
                           "clientHost=\"h\"/></userReportLogInformations></p>");
                  }));
        // Without the list element the whole read fails instead of returning an empty list.
        EXPECT_EQ("userReportLogInformations tag is missing in response received.", FailureText([] { Read("<p/>"); }));
    }

    TEST(UserReportLogInformationTests, ItemsReadTheirTypeAsANumber)
    {
        // type goes through std::stoi, which skips leading blanks and stops at trailing text, so "
        // -3xyz" gives -3. The path is percent-decoded.
        EXPECT_EQ(UserReportLogItem(L"a b", -3, 12, 4), ReadItem(" path=\"a%20b\" type=\" -3xyz\" size=\"12\" count=\"4\""));
        // An unreadable optional count is dropped to no value instead of failing the read.
        EXPECT_EQ(UserReportLogItem(L"p", 1, std::nullopt, std::nullopt), ReadItem(" path=\"p\" type=\"1\" count=\"many\""));
        EXPECT_EQ("String attribute missing: type", FailureText([] { ReadItem(" path=\"p\""); }));
        EXPECT_EQ("invalid stoi argument", FailureText([] { ReadItem(" path=\"p\" type=\"file\""); }));
        // 2147483648 is one above the largest 32-bit int, so stoi reports it out of range.
        EXPECT_EQ("stoi argument out of range", FailureText([] { ReadItem(" path=\"p\" type=\"2147483648\""); }));
        EXPECT_EQ("String attribute missing: path", FailureText([] { ReadItem(" type=\"1\""); }));

        // Only direct "Item" children of the first "Items" count.
        const std::vector<UserReportLogInformation> records =
            ReadRecord("", "<Items><Item path=\"a\" type=\"1\"/><Other/><Item path=\"b\" type=\"2\"/></Items><Items><Item path=\"c\" type=\"3\"/></Items>");
        // Other is skipped and the second Items element is not read, leaving only a and b.
        ASSERT_EQ(2u, records.at(0).items.size());
        EXPECT_EQ(L"b", records[0].items[1].path);
    }
}
