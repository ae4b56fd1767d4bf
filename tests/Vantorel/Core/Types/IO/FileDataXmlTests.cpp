/*
 * Tests WriteFileData and ReadFileData, which store a RelativeFileInformation as the attributes of
 * one XML element, and WriteResumeData and ReadResumeData, which store a resume index and offset.
 * Written builds a document holding one written element and returns its text, ReadFrom parses text
 * and reads its first element back, and MessageOf captures any exception text. The tests fix the
 * order and form of the attributes, round trips that include times beyond 32-bit seconds, lenient
 * reading of optional attributes, and errors for required attributes that are missing or
 * malformed.
 */
#include "Vantorel/Core/Types/IO/FileDataXml.h"

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        using Types::IO::RelativeFileInformation;
        using Types::IO::ResumeData;

        std::string Written(const RelativeFileInformation& record)
        {
            tinyxml2::XMLDocument document;
            {
                Pal::Xml::NewChildElement element(&document, "fileData");
                WriteFileData(record, element.Element());
            }
            return Pal::Xml::ToString(document);
        }

        // Parses one element from its text.
        class Parsed
        {
        public:
            explicit Parsed(const std::string& text)
            {
                // A failed parse throws, so a mistake in a test's XML shows up as such instead of
                // as a null element handed to the reader.
                if (document_.Parse(text.c_str()) != tinyxml2::XML_SUCCESS)
                    throw std::runtime_error("test XML does not parse: " + text);
            }
            const tinyxml2::XMLElement* Element() const { return document_.FirstChildElement(); }

        private:
            tinyxml2::XMLDocument document_;
        };

        RelativeFileInformation ReadFrom(const std::string& text)
        {
            return ReadFileData(Parsed(text).Element());
        }

        // Returns an empty string when nothing throws, so a later search for an expected message
        // in it fails.
        template <typename Action>
        std::string MessageOf(Action action)
        {
            try
            {
                action();
            }
            catch (const std::exception& e)
            {
                return e.what();
            }
            return std::string();
        }
    }

    TEST(FileDataXmlTests, WritesTheAttributesInTheirOrderAndForms)
    {
        // Permissions are written in plain decimal, the directory flag as 0, and the time as
        // seconds since the epoch: 2017-01-01 00:00:00 UTC gives 1483228800. The "/" encodes as
        // %2F, the space as %20, and the accented letter as two UTF-8 bytes.
        const RelativeFileInformation record(L"in/a b\u00e9.txt", 5, 438,
                                             Pal::UtcDateTime::FromComponents(2017, 1, 1, 0, 0, 0), false);
        EXPECT_EQ(Written(record), "<fileData name=\"in%2Fa%20b%C3%A9.txt\" isDirectory=\"0\" permissions=\"438\" "
                                   "size=\"5\" lastModifiedTime=\"1483228800\"/>\n");
    }

    TEST(FileDataXmlTests, RecordsRoundTrip)
    {
        const RelativeFileInformation records[] = {
            RelativeFileInformation(L"in/a b\u00e9.txt", 5, 438, Pal::UtcDateTime::FromComponents(2017, 1, 1, 0, 0, 0),
                                    false),
            // After 2038: beyond 32-bit seconds.
            RelativeFileInformation(L"\u00c5rsrapport 2040", 0, 0755,
                                    Pal::UtcDateTime::FromComponents(2040, 6, 30, 12, 34, 56), true),
            RelativeFileInformation(L"big.iso", 0x7FFFFFFFFFFFLL, 0xFFFFFFFFu, Pal::UtcDateTime(), false),
            RelativeFileInformation(L"up/..", 0, 0, Pal::UtcDateTime(), true),
        };
        for (const auto& record : records)
        {
            const auto read = ReadFrom(Written(record));
            EXPECT_EQ(read, record) << Written(record);
            // Checked separately because "up/.." must still count as a parent directory after its
            // name is encoded and decoded.
            EXPECT_EQ(read.IsParentDirectory(), record.IsParentDirectory());
        }
        EXPECT_NE(Written(records[1]).find("lastModifiedTime=\"2224672496\""), std::string::npos);
    }

    TEST(FileDataXmlTests, ReadsLenientlyWhereOptionalAndRefusesMissingRequiredAttributes)
    {
        // isDirectory="true" gives a directory, and a missing permissions attribute reads as 0.
        const auto directory = ReadFrom(R"(<fileData name="up%2F.." isDirectory="true" size="0" lastModifiedTime="0"/>)");
        EXPECT_TRUE(directory.IsDirectory());
        EXPECT_TRUE(directory.IsParentDirectory());
        EXPECT_EQ(directory.GetPermissions(), 0u);

        // Optional attributes never fail a read. For isDirectory, "7" and "true" give a directory,
        // while "false", "yes" and a missing attribute do not. For permissions, a leading space
        // and "+" are accepted, "abc" and 4294967296 (2^32) read as 0, and -1 wraps to 0xFFFFFFFF.
        const struct
        {
            const char* attributes;
            bool isDirectory;
            std::uint32_t permissions;
        } lenient[] = {
            {R"(isDirectory="7" permissions="493")", true, 493},
            {R"(isDirectory="false" permissions=" +420")", false, 420},
            {R"(isDirectory="yes" permissions="abc")", false, 0},
            {R"(permissions="4294967296")", false, 0},
            {R"(permissions="-1")", false, 0xFFFFFFFFu},
        };
        for (const auto& c : lenient)
        {
            const auto read = ReadFrom(std::string("<fileData name=\"f\" size=\"1\" lastModifiedTime=\"1\" ") +
                                       c.attributes + "/>");
            EXPECT_EQ(read.IsDirectory(), c.isDirectory) << c.attributes;
            EXPECT_EQ(read.GetPermissions(), c.permissions) << c.attributes;
        }

        // A file time written as 32 bits by an older peer can arrive negative; it never fails a listing.
        EXPECT_EQ(ReadFrom(R"(<fileData name="f" size="1" lastModifiedTime="-5"/>)").GetLastModifiedSeconds(), 0);

        // Required attributes do fail. A missing size, time or name, a non-numeric size, and a
        // 20-digit time that overflows 64 bits are all refused. 253402300800 fits in 64 bits but
        // is rejected when converted to a date. "%F" is an incomplete escape, and "%FF" decodes to
        // a byte that is never valid UTF-8.
        const struct
        {
            const char* text;
            std::string message;
        } refused[] = {
            {R"(<fileData name="f" lastModifiedTime="1"/>)", "Int64 attribute missing: size"},
            {R"(<fileData name="f" size="1"/>)", "Int64 attribute missing: lastModifiedTime"},
            {R"(<fileData size="1" lastModifiedTime="1"/>)", "String attribute missing: name"},
            {R"(<fileData name="f" size="x" lastModifiedTime="1"/>)", "stoll"},
            {R"(<fileData name="f" size="1" lastModifiedTime="99999999999999999999"/>)", "stoll"},
            {R"(<fileData name="f" size="1" lastModifiedTime="253402300800"/>)", "Invalid state."},
            {R"(<fileData name="%F" size="1" lastModifiedTime="1"/>)", "Invalid URL encoding '%F'"},
            // A path is decoded strictly: a malformed escape is refused, never taken as a byte.
            {R"(<fileData name="a%zzb" size="1" lastModifiedTime="1"/>)", "Invalid URL encoding 'a%zzb'"},
            {R"(<fileData name="%FF" size="1" lastModifiedTime="1"/>)", "bad conversion"},
        };
        for (const auto& c : refused)
        {
            const std::string message = MessageOf([&] { ReadFrom(c.text); });
            // Messages are matched by substring, since the full text of the stoll errors comes
            // from the standard library.
            EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " gave " << message;
        }
        EXPECT_THROW(ReadFileData(nullptr), Pal::RuntimeException);
    }

    TEST(FileDataXmlTests, ResumeDataRoundTripsAndNeedsItsOffset)
    {
        tinyxml2::XMLDocument document;
        {
            Pal::Xml::NewChildElement element(&document, "resumeData");
            // 8589934592 is 2^33, so the offset must be kept as a 64-bit value.
            WriteResumeData(ResumeData(3, 8589934592LL), element.Element());
        }
        EXPECT_EQ(Pal::Xml::ToString(document), "<resumeData index=\"3\" resumeOffset=\"8589934592\"/>\n");
        EXPECT_EQ(ReadResumeData(document.FirstChildElement()), ResumeData(3, 8589934592LL));

        // Only resumeOffset is required. A missing index defaults to 0, and a non-numeric index
        // also reads as 0 instead of failing.
        EXPECT_EQ(ReadResumeData(Parsed(R"(<resumeData resumeOffset="4096"/>)").Element()), ResumeData(0, 4096));
        EXPECT_EQ(ReadResumeData(Parsed(R"(<resumeData index="x" resumeOffset="0"/>)").Element()), ResumeData(0, 0));
        EXPECT_EQ(MessageOf([] { ReadResumeData(Parsed(R"(<resumeData index="1"/>)").Element()); }),
                  "Int64 attribute missing: resumeOffset");
    }
}
