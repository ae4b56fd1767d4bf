/*
 * Tests the XML form of DiskStatus lists. WriteListXml adds a diskStatusList child holding one
 * diskStatus element per entry, with the name percent-encoded as UTF-8 and both sizes written as
 * decimal integers, and ReadListXml reads them back. The tests also fix which children are read
 * and the exact failure text for malformed input, captured through FailureText.
 */
#include "Vantorel/Core/Types/IO/DiskStatus.h"

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Messages/MessageTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

namespace Vantorel::Core::Types::IO
{
    using Common::Rpc::Testing::FailureText;

    namespace
    {
        // Parsed keeps the document alive as long as root points into it. root is null when the
        // text has no root element.
        struct Parsed
        {
            explicit Parsed(const std::string& text)
            {
                document.Parse(text.c_str());
                root = document.RootElement();
            }

            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* root = nullptr;
        };
    }

    TEST(DiskStatusTests, ListRoundTripsWithEncodedNames)
    {
        // 4000000000000 does not fit in 32 bits, so the sizes must survive as 64-bit values. "&"
        // and the space encode as %26 and %20, and each accented letter becomes its two UTF-8
        // bytes.
        const std::vector<DiskStatus> list{DiskStatus(L"Projects & more", 4000000000000LL, 1), DiskStatus(L"\u00e9t\u00e9", 0, 0)};
        tinyxml2::XMLDocument document;
        Pal::Xml::NewChildElement root(&document, "parent");
        DiskStatus::WriteListXml(list, root.Element());
        EXPECT_EQ("<parent>\n    <diskStatusList>\n"
                  "        <diskStatus name=\"Projects%20%26%20more\" totalDiskSpace=\"4000000000000\" freeDiskSpace=\"1\"/>\n"
                  "        <diskStatus name=\"%C3%A9t%C3%A9\" totalDiskSpace=\"0\" freeDiskSpace=\"0\"/>\n"
                  "    </diskStatusList>\n</parent>\n",
                  Pal::Xml::ElementToString(*root.Element()));
        EXPECT_EQ(list, DiskStatus::ReadListXml(root.Element()));

        tinyxml2::XMLDocument empty;
        Pal::Xml::NewChildElement emptyRoot(&empty, "parent");
        // An empty list still writes an empty diskStatusList element.
        DiskStatus::WriteListXml({}, emptyRoot.Element());
        EXPECT_EQ("<parent>\n    <diskStatusList/>\n</parent>\n", Pal::Xml::ElementToString(*emptyRoot.Element()));
    }

    TEST(DiskStatusTests, OnlyDirectChildrenOfTheListAreRead)
    {
        // Reading skips elements with other names and ignores a diskStatus nested in another
        // element. The " 9x" value still reads as 9, because leading space is skipped and parsing
        // stops at the first non-digit.
        const Parsed parsed("<p><diskStatusList><other/><diskStatus name=\"a\" totalDiskSpace=\"2\" freeDiskSpace=\"1\"/>"
                            "<wrapper><diskStatus name=\"b\" totalDiskSpace=\"2\" freeDiskSpace=\"1\"/></wrapper>"
                            "<diskStatus name=\"c\" totalDiskSpace=\" 9x\" freeDiskSpace=\"3\"/></diskStatusList></p>");
        EXPECT_EQ((std::vector<DiskStatus>{DiskStatus(L"a", 2, 1), DiskStatus(L"c", 9, 3)}), DiskStatus::ReadListXml(parsed.root));
    }

    TEST(DiskStatusTests, ReadFailures)
    {
        // With no diskStatusList child the read fails, and the message names the missing list.
        EXPECT_EQ("Null pointer: diskStatusList", FailureText([] { DiskStatus::ReadListXml(Parsed("<p/>").root); }));
        EXPECT_EQ("Not a disk status element: disk", FailureText([] {
                      DiskStatus::ReadXml(Parsed("<disk name=\"a\" totalDiskSpace=\"2\" freeDiskSpace=\"1\"/>").root);
                  }));
        EXPECT_EQ("Int64 attribute missing: freeDiskSpace",
                  FailureText([] { DiskStatus::ReadXml(Parsed("<diskStatus name=\"a\" totalDiskSpace=\"2\"/>").root); }));
        EXPECT_EQ("String attribute missing: name", FailureText([] {
                      DiskStatus::ReadXml(Parsed("<diskStatus totalDiskSpace=\"2\" freeDiskSpace=\"1\"/>").root);
                  }));
        // A value with no leading digit is refused, unlike the " 9x" value read above.
        EXPECT_EQ("invalid stoll argument", FailureText([] {
                      DiskStatus::ReadXml(Parsed("<diskStatus name=\"a\" totalDiskSpace=\"x\" freeDiskSpace=\"1\"/>").root);
                  }));
        EXPECT_EQ("Null pointer: XML element cannot be null", FailureText([] { DiskStatus::WriteListXml({}, nullptr); }));
    }
}
