/*
 * Checks that mount point names are written under a mountPoints child element, each name
 * percent-encoded from UTF-8 in its own mountPoint element and in list order, and that reading
 * returns the same list. It also checks that an empty list is written as an empty element, and
 * that a missing list element or a null element throws.
 */
#include "Vantorel/Core/Common/Rpc/MountPointNames.h"

#include "Pal/Xml/Xml.h"
#include "RpcTestSupport.h"

#include <gtest/gtest.h>

namespace Vantorel::Core::Common::Rpc
{
    using Testing::RuntimeMessage;

    namespace
    {
        // The document owns the root "m" element, so the pointer stays valid only while this
        // struct lives.
        struct OneElement
        {
            OneElement()
            {
                element = document.NewElement("m");
                document.InsertEndChild(element);
            }

            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* element = nullptr;
        };
    }

    TEST(MountPointNamesTests, NamesTravelEncodedAndInOrder)
    {
        OneElement e;
        // The names include a space, a slash, non-ASCII letters and an ampersand, all of which
        // must be percent-encoded.
        const std::vector<std::wstring> names = {L"Projects", L"My Files/\u00e9t\u00e9", L"a&b"};
        WriteMountPointNames(names, e.element);
        // Each é becomes its UTF-8 bytes %C3%A9, and "/" and "&" are encoded too, so no raw markup
        // characters reach the attribute.
        EXPECT_EQ("<m>\n    <mountPoints>\n        <mountPoint displayName=\"Projects\"/>\n"
                  "        <mountPoint displayName=\"My%20Files%2F%C3%A9t%C3%A9\"/>\n"
                  "        <mountPoint displayName=\"a%26b\"/>\n    </mountPoints>\n</m>\n",
                  Pal::Xml::ElementToString(*e.element));
        EXPECT_EQ(names, ReadMountPointNames(e.element));
    }

    TEST(MountPointNamesTests, EmptyListIsAChildlessElement)
    {
        OneElement e;
        WriteMountPointNames({}, e.element);
        EXPECT_EQ("<m>\n    <mountPoints/>\n</m>\n", Pal::Xml::ElementToString(*e.element));
        EXPECT_TRUE(ReadMountPointNames(e.element).empty());
    }

    TEST(MountPointNamesTests, MissingListAndNullElementFail)
    {
        OneElement e;
        // A fresh element has no mountPoints child, so reading throws; writing needs a non-null
        // target element.
        EXPECT_EQ("Null pointer: mountPoints", RuntimeMessage([&] { ReadMountPointNames(e.element); }));
        EXPECT_EQ("Null pointer: XML element cannot be null", RuntimeMessage([] { WriteMountPointNames({L"x"}, nullptr); }));
    }
}
