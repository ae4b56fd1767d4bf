/*
 * Checks writing and reading a list of shares as XML. Written puts a list under a "parent" element
 * and returns the document's text. Read parses text and hands its first element to ReadListXml.
 * Tests compare the exact output text, round-trip awkward names and paths, accept several
 * spellings of the boolean, and match the exact message each incomplete or malformed share fails
 * with.
 */
#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include "Pal/Xml/Xml.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        // Gives the exception's message, or "(no exception)", so a refusal that never happens
        // shows up as a mismatched message instead of a crash.
        std::string FailureText(const std::function<void()>& action)
        {
            try
            {
                action();
            }
            catch (const std::exception& exception)
            {
                return exception.what();
            }
            return "(no exception)";
        }

        // The inner block ends parent's lifetime before the document is turned to text.
        std::string Written(const std::vector<MountPointInformation>& shares)
        {
            tinyxml2::XMLDocument document;
            {
                Pal::Xml::NewChildElement parent(&document, "parent");
                MountPointInformation::WriteListXml(shares, parent.Element());
            }
            return Pal::Xml::ToString(document);
        }

        std::vector<MountPointInformation> Read(const std::string& text)
        {
            // A parse failure throws its own error naming the test text, so a broken test input is
            // not mistaken for a refusal from ReadListXml.
            tinyxml2::XMLDocument document;
            if (document.Parse(text.c_str()) != tinyxml2::XML_SUCCESS)
                throw std::runtime_error("test XML does not parse: " + text);
            return MountPointInformation::ReadListXml(document.FirstChildElement());
        }

        // A list of one share whose "mountPoint" carries the attributes.
        std::vector<MountPointInformation> ReadShare(const std::string& attributes)
        {
            return Read("<p><mountPointInformations><mountPointInformation><mountPoint" + attributes +
                        "/></mountPointInformation></mountPointInformations></p>");
        }

        // The three string attributes a share needs. The root path is URL-encoded, so "%2Fsrv"
        // reads back as "/srv".
        const std::string Valid = " displayName=\"D\" type=\"filesystem\" physicalRootPath=\"%2Fsrv\"";
    }

    // Display name and path are URL-encoded, with a space as %20 and a slash as %2F. The
    // attributes appear in a fixed order with isBuffered written as 1 or 0, and an empty list
    // still writes a self-closing list element.
    TEST(MountPointInformationTests, WritesEachShareInItsOwnElementWithTheAttributesInOrder)
    {
        const std::string text =
            Written({MountPointInformation(L"My Share", L"/srv/my share", true), MountPointInformation(L"B", L"/b", false, "other")});
        EXPECT_EQ("<parent>\n"
                  "    <mountPointInformations>\n"
                  "        <mountPointInformation>\n"
                  "            <mountPoint displayName=\"My%20Share\" type=\"filesystem\" "
                  "physicalRootPath=\"%2Fsrv%2Fmy%20share\" isBuffered=\"1\"/>\n"
                  "        </mountPointInformation>\n"
                  "        <mountPointInformation>\n"
                  "            <mountPoint displayName=\"B\" type=\"other\" physicalRootPath=\"%2Fb\" isBuffered=\"0\"/>\n"
                  "        </mountPointInformation>\n"
                  "    </mountPointInformations>\n"
                  "</parent>\n",
                  text);
        EXPECT_EQ("<parent>\n    <mountPointInformations/>\n</parent>\n", Written({}));
    }

    TEST(MountPointInformationTests, SharesRoundTrip)
    {
        // The percent sign, ampersand and angle brackets, and the non-ASCII name and path, test
        // the encoding both ways.
        const std::vector<MountPointInformation> shares = {
            MountPointInformation(L"Caf\u00e9 Files", L"/srv/caf\u00e9 files/\u6587\u4ef6", true),
            MountPointInformation(L"100% & <more>", L"/data/a+b", false, "archive"),
        };
        EXPECT_EQ(shares, Read(Written(shares)));
        EXPECT_TRUE(Read(Written({})).empty());
        EXPECT_EQ("filesystem", MountPointInformation().type);
    }

    TEST(MountPointInformationTests, ReadsBooleansInEveryFormAndIgnoresOtherChildren)
    {
        for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{{"1", true}, {"0", false}, {"true", true}, {"false", false}, {"7", true}})
        {
            const auto shares = ReadShare(Valid + " isBuffered=\"" + text + "\"");
            ASSERT_EQ(1u, shares.size());
            EXPECT_EQ(expected, shares[0].isBuffered) << text;
        }
        // Unknown sibling elements around the share are skipped instead of refused.
        const auto shares = Read("<p><mountPointInformations><other/><mountPointInformation><mountPoint" + Valid +
                                 " isBuffered=\"1\"/></mountPointInformation><other/></mountPointInformations></p>");
        ASSERT_EQ(1u, shares.size());
        EXPECT_EQ(MountPointInformation(L"D", L"/srv", true), shares[0]);
    }

    TEST(MountPointInformationTests, RefusesIncompleteShares)
    {
        // Each case leaves out or spoils one attribute. A missing physicalRootPath surfaces from
        // the URL decoder as a null pointer. A truncated or non-hex escape is refused with the
        // whole text quoted.
        const std::vector<std::pair<std::string, std::string>> cases = {
            {" displayName=\"D\" physicalRootPath=\"x\" isBuffered=\"1\"", "String attribute missing: type"},
            {" displayName=\"D\" type=\"t\" physicalRootPath=\"x\"", "Boolean attribute missing: isBuffered"},
            {" displayName=\"D\" type=\"t\" physicalRootPath=\"x\" isBuffered=\"yes\"", "Boolean attribute missing: isBuffered"},
            {" displayName=\"D\" type=\"t\" isBuffered=\"1\"", "Null pointer passed to UrlDecode."},
            {" type=\"t\" physicalRootPath=\"x\" isBuffered=\"1\"", "String attribute missing: displayName"},
            {" displayName=\"D\" type=\"t\" physicalRootPath=\"x%2\" isBuffered=\"1\"", "Invalid URL encoding 'x%2'"},
            {" displayName=\"D\" type=\"t\" physicalRootPath=\"x%G1\" isBuffered=\"1\"", "Invalid URL encoding 'x%G1'"},
            // A NUL would cut the path short at a folder above the share's own.
            {" displayName=\"D\" type=\"t\" physicalRootPath=\"%2Fsrv%00%2Fshare\" isBuffered=\"1\"",
             "Text contains a NUL character: physicalRootPath"},
        };
        for (const auto& [attributes, message] : cases)
            EXPECT_EQ(message, FailureText([&attributes] { ReadShare(attributes); })) << attributes;

        // An entry without its mountPoint child, or a document without the list element, is
        // refused by name.
        EXPECT_EQ("Null pointer: mountPoint",
                  FailureText([] { Read("<p><mountPointInformations><mountPointInformation/></mountPointInformations></p>"); }));
        EXPECT_EQ("Null pointer: mountPointInformations", FailureText([] { Read("<p><mountPoints/></p>"); }));
    }
}
