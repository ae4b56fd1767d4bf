/*
 * Checks the Pal::Xml helpers over tinyxml2: typed attribute getters and setters that parse text,
 * reject it or report it missing, the NewChildElement builder that attaches elements to a
 * document, element lookup, and saving and loading files. Attribute tests use OneAttribute, which
 * gives each case a fresh single-element document. File tests use a temporary folder and compare
 * the saved bytes with ToString. Error cases are checked by their exact exception text through
 * MessageOf, so changing a message in the helpers breaks these tests.
 */
#include "Pal/Xml/Xml.h"

#include "Pal/RuntimeException.h"
#include "support/TemporaryFolder.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

using TestSupport::MessageOf;

namespace
{
    using Pal::Xml::NewChildElement;


    // An element holding one attribute with the given raw text.
    struct OneAttribute
    {
        // A null text leaves the element with no attributes at all. This is how the tests model an
        // absent attribute, as distinct from an empty one.
        explicit OneAttribute(const char* text)
        {
            element = document.NewElement("e");
            document.InsertEndChild(element);
            if (text != nullptr)
                element->SetAttribute("a", text);
        }
        // The document owns the element, so element stays usable only while this struct lives.
        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* element = nullptr;
    };

    // Reads the whole file as raw bytes, so line ends and encoded characters are compared exactly
    // as saved.
    std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
}

TEST(XmlAttributes, BooleanTextForms)
{
    // Only numeric text and the lowercase words true and false parse. Any nonzero number such as 7
    // is true, and a leading space is skipped. Capitalised or other words, empty text, a missing
    // attribute and a number too large to parse all give nullopt.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"1", true}, {"7", true}, {" 1", true}, {"0", false}, {"-0", false}, {"true", true}, {"false", false},
        {"True", std::nullopt}, {"yes", std::nullopt}, {"", std::nullopt}, {nullptr, std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
    {
        OneAttribute xml(text);
        EXPECT_EQ(Pal::Xml::GetOptionalBoolAttribute("a", xml.element), expected) << (text ? text : "<absent>");
        // The required getter reports every unparseable case as missing, not only the absent one.
        if (!expected)
        {
            EXPECT_EQ(MessageOf([&] { Pal::Xml::GetBoolAttribute("a", xml.element); }),
                      "Boolean attribute missing: a");
        }
    }

    // Booleans are written as the digits 1 and 0, not as words.
    OneAttribute written(nullptr);
    Pal::Xml::SetBoolAttribute("t", true, written.element);
    Pal::Xml::SetBoolAttribute("f", false, written.element);
    EXPECT_STREQ(written.element->Attribute("t"), "1");
    EXPECT_STREQ(written.element->Attribute("f"), "0");
}

TEST(XmlAttributes, IntegerTextFormsAreDecimalAndRangeChecked)
{
    // Parsing is decimal and stops at the first non-digit, so 12abc gives 12 and 0x10 gives 0. A
    // leading sign and space are accepted. Values just past the int32 limits, such as 2147483648,
    // give nullopt instead of wrapping.
    const std::pair<const char*, std::optional<std::int32_t>> int32Cases[] = {
        {"12abc", 12}, {" -5", -5}, {"+3", 3}, {"0x10", 0}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto& [text, expected] : int32Cases)
    {
        OneAttribute xml(text);
        EXPECT_EQ(Pal::Xml::GetOptionalInt32Attribute("a", xml.element), expected) << text;
    }
    OneAttribute bad("abc");
    EXPECT_EQ(MessageOf([&] { Pal::Xml::GetInt32Attribute("a", bad.element); }), "Int32 attribute missing: a");
    // The 64-bit getters do not turn bad text into nullopt or the missing message. The std::stoll
    // exceptions reach the caller from both the required and the optional form.
    try
    {
        Pal::Xml::GetInt64Attribute("a", bad.element);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "invalid stoll argument");
    }
    OneAttribute huge("99999999999999999999");
    try
    {
        Pal::Xml::GetOptionalInt64Attribute("a", huge.element);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "stoll argument out of range");
    }
    // An absent attribute, unlike bad text, gives the missing message or nullopt for Int64 too.
    OneAttribute missing(nullptr);
    EXPECT_EQ(MessageOf([&] { Pal::Xml::GetInt64Attribute("a", missing.element); }), "Int64 attribute missing: a");
    EXPECT_EQ(Pal::Xml::GetOptionalInt64Attribute("a", missing.element), std::nullopt);

    // The same element is reused for writing. The extremes of both widths are written as plain
    // decimal and read back unchanged.
    Pal::Xml::SetInt64Attribute("big", -1, missing.element);
    Pal::Xml::SetInt64Attribute("max", INT64_MAX, missing.element);
    Pal::Xml::SetInt32Attribute("small", INT32_MIN, missing.element);
    EXPECT_STREQ(missing.element->Attribute("big"), "-1");
    EXPECT_STREQ(missing.element->Attribute("max"), "9223372036854775807");
    EXPECT_STREQ(missing.element->Attribute("small"), "-2147483648");
    EXPECT_EQ(Pal::Xml::GetInt64Attribute("max", missing.element), INT64_MAX);
}

TEST(XmlAttributes, OptionalsAreWrittenOnlyWhenSet)
{
    // Each setter here is given nullopt, an empty Guid or an empty wide string and must add
    // nothing, which the null FirstAttribute then proves.
    OneAttribute xml(nullptr);
    Pal::Xml::SetOptionalInt32Attribute("i", std::nullopt, xml.element);
    Pal::Xml::SetOptionalInt64Attribute("l", std::nullopt, xml.element);
    Pal::Xml::SetOptionalBoolAttribute("b", std::nullopt, xml.element);
    Pal::Xml::SetOptionalStringAttribute("s", std::nullopt, xml.element);
    Pal::Xml::SetOptionalGuidAttribute("g", Pal::Guid(), xml.element);
    Pal::Xml::SetWideStringAttributeIfNotEmpty("w", L"", xml.element);
    EXPECT_EQ(xml.element->FirstAttribute(), nullptr);
    // The OrEmpty getter turns an absent attribute into an empty string, while the plain getter
    // throws.
    EXPECT_EQ(Pal::Xml::GetWideStringAttributeOrEmpty("w", xml.element), L"");
    EXPECT_EQ(MessageOf([&] { Pal::Xml::GetWideStringAttribute("w", xml.element); }),
              "String attribute missing: w");

    Pal::Xml::SetOptionalInt32Attribute("i", 5, xml.element);
    Pal::Xml::SetOptionalStringAttribute("s", std::string("x"), xml.element);
    EXPECT_EQ(Pal::Xml::GetOptionalInt32Attribute("i", xml.element), 5);
    EXPECT_EQ(Pal::Xml::GetOptionalStringAttribute("s", xml.element), std::string("x"));
}

TEST(XmlAttributes, WideTextAndGuids)
{
    OneAttribute xml(nullptr);
    const std::wstring name = L"a b/\u00fc\U0001F600";
    // Wide text is stored as percent-encoded UTF-8. The space, the slash and each byte of the
    // non-ASCII characters become %XX escapes, and the getter decodes them back to the same wide
    // string.
    Pal::Xml::SetWideStringAttribute("w", name, xml.element);
    EXPECT_STREQ(xml.element->Attribute("w"), "a%20b%2F%C3%BC%F0%9F%98%80");
    EXPECT_EQ(Pal::Xml::GetWideStringAttribute("w", xml.element), name);

    // The Guid is parsed with braces and upper case but written without braces in lower case, and
    // the round trip still compares equal.
    const Pal::Guid guid = Pal::Guid::Parse(std::string("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    Pal::Xml::SetGuidAttribute("g", guid, xml.element);
    EXPECT_STREQ(xml.element->Attribute("g"), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Pal::Xml::GetGuidAttribute("g", xml.element), guid);
    EXPECT_EQ(Pal::Xml::GetOptionalGuidAttribute("missing", xml.element), std::nullopt);
    // Writing an empty Guid through the required setter throws, with the attribute name in the
    // message.
    EXPECT_EQ(MessageOf([&] { Pal::Xml::SetGuidAttribute("sessionID", Pal::Guid(), xml.element); }),
              "sessionID cannot be empty");
    // The required Guid getter reports an absent attribute as a null pointer. The optional getter
    // gives nullopt only for absent text and throws for text that is not a Guid.
    EXPECT_EQ(MessageOf([&] { Pal::Xml::GetGuidAttribute("missing", xml.element); }),
              "Null pointer: Attribute present in XML.");
    xml.element->SetAttribute("bad", "not-a-guid");
    EXPECT_EQ(MessageOf([&] { Pal::Xml::GetOptionalGuidAttribute("bad", xml.element); }),
              "Not a valid GUID string.");
    // Every helper taking an element rejects a null one before touching it, setters included.
    EXPECT_EQ(MessageOf([] { Pal::Xml::SetInt32Attribute("a", 1, nullptr); }),
              "Null pointer: XML element cannot be null");
}

TEST(XmlDocuments, BuildersAttachInOrderWithoutDeclaration)
{
    // The builders sit in nested scopes, so each has ended before ToString runs. The unwinding
    // test below shows that an ended builder leaves its element in the tree.
    tinyxml2::XMLDocument document;
    {
        NewChildElement data = NewChildElement::NewRootElement(&document, "data");
        Pal::Xml::SetStringAttribute("version", "1.0", data.Element());
        {
            NewChildElement first(data.Element(), "first");
            Pal::Xml::SetStringAttribute("text", "\"quoted\" & <tagged>", first.Element());
        }
        {
            NewChildElement second(data.Element(), std::string("second"));
        }
    }
    const std::string text = Pal::Xml::ToString(document);
    // The output has no XML declaration and indents children by four spaces. Empty elements close
    // with />, and the text ends with a newline. Quotes, ampersands and angle brackets in
    // attribute values are written as entities.
    EXPECT_EQ(text, "<data version=\"1.0\">\n"
                    "    <first text=\"&quot;quoted&quot; &amp; &lt;tagged&gt;\"/>\n"
                    "    <second/>\n"
                    "</data>\n");

    // Parsing the output back shows the escaping round-trips to the original attribute text.
    tinyxml2::XMLDocument parsed;
    ASSERT_EQ(parsed.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    const auto* first = Pal::Xml::FindFirstElementInDocument(&parsed, "first");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(Pal::Xml::GetStringAttribute("text", first), "\"quoted\" & <tagged>");

    // An empty tag name and a null parent element are both refused when the builder is
    // constructed.
    EXPECT_EQ(MessageOf([&] { NewChildElement bad(&document, ""); }), "Must supply an XML tag name");
    EXPECT_EQ(MessageOf([&] { NewChildElement bad(static_cast<tinyxml2::XMLElement*>(nullptr), "x"); }),
              "Null pointer: XML element cannot be null");
}

TEST(XmlDocuments, BuilderAttachesDuringUnwinding)
{
    tinyxml2::XMLDocument document;
    try
    {
        // Both builders are still open when the throw happens. Afterwards the root and its
        // unfinished child must still be in the document.
        NewChildElement root = NewChildElement::NewRootElement(&document, "root");
        NewChildElement child(root.Element(), "half");
        Pal::Throw("writer failed");
    }
    catch (const Pal::RuntimeException&)
    {
    }
    ASSERT_NE(document.FirstChildElement("root"), nullptr);
    EXPECT_NE(document.FirstChildElement("root")->FirstChildElement("half"), nullptr);
}

TEST(XmlDocuments, LookupOrder)
{
    tinyxml2::XMLDocument document;
    // The a with id 2 is nested in the a with id 1, and d is a grandchild of r, so the tree
    // exercises both search order and depth.
    ASSERT_EQ(document.Parse("<r><a id='1'><a id='2'/></a><b/><a id='3'/><c><d/></c></r>"), tinyxml2::XML_SUCCESS);
    const auto* root = document.RootElement();

    std::string ids;
    for (const auto* element : Pal::Xml::FindElements(root, "a"))
        ids += element->Attribute("id");
    EXPECT_EQ(ids, "213"); // matching descendants come before their ancestors

    // FindFirstElement follows the same order as FindElements, so the nested a comes first.
    EXPECT_STREQ(Pal::Xml::FindFirstElement(root, "a")->Attribute("id"), "2");
    EXPECT_EQ(Pal::Xml::FindFirstElement(root, "none"), nullptr);
    // FindSiblingElement looks only among the siblings of the node it is given, so d inside c is
    // not found, while FindElementInTree with the flag set does find it.
    EXPECT_EQ(Pal::Xml::FindSiblingElement(root->FirstChild(), "b"), root->FirstChildElement("b"));
    EXPECT_EQ(Pal::Xml::FindSiblingElement(root->FirstChild(), "d"), nullptr);
    EXPECT_NE(Pal::Xml::FindElementInTree(root->FirstChild(), "d", true), nullptr);
    EXPECT_EQ(Pal::Xml::FindSiblingElement(nullptr, "a"), nullptr);
    // GetRequiredChildElement throws a null-pointer message that carries the missing tag name.
    EXPECT_EQ(Pal::Xml::GetRequiredChildElement(root, "b"), root->FirstChildElement("b"));
    EXPECT_EQ(MessageOf([&] { Pal::Xml::GetRequiredChildElement(root, "request"); }), "Null pointer: request");
    EXPECT_EQ(MessageOf([] { Pal::Xml::FindElements(nullptr, "a"); }), "Null pointer: Parent XML node.");
}

TEST(XmlDocuments, SaveAndLoadFiles)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "settings.xml";

    tinyxml2::XMLDocument document;
    {
        NewChildElement root = NewChildElement::NewRootElement(&document, "settings");
        Pal::Xml::SetWideStringAttribute("folder", L"/home/ü x", root.Element());
    }
    // The saved bytes equal ToString, so SaveFile adds no declaration or other text of its own.
    Pal::Xml::SaveFile(document, path.wstring());
    EXPECT_EQ(ReadFile(path), Pal::Xml::ToString(document));
    // Saving over an existing file replaces it and leaves no temporary file behind.
    Pal::Xml::SaveFile(document, path.wstring());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    // The old file is never rewritten in place: a second name of it keeps its bytes.
    const auto oldName = folder.Path() / "previous";
    // A hard link shares the file's data. If SaveFile wrote into the existing file, the bytes read
    // through the link would change.
    std::filesystem::create_hard_link(path, oldName);
    const std::string previous = ReadFile(oldName);
    Pal::Xml::SetWideStringAttribute("folder", L"/elsewhere", document.RootElement());
    Pal::Xml::SaveFile(document, path.wstring());
    EXPECT_EQ(ReadFile(oldName), previous);
    EXPECT_EQ(ReadFile(path), Pal::Xml::ToString(document));
    std::filesystem::remove(oldName);
    // The escape is the same character as the literal used at the start, so the load below
    // compares equal to that literal.
    Pal::Xml::SetWideStringAttribute("folder", L"/home/\u00FC x", document.RootElement());
    Pal::Xml::SaveFile(document, path.wstring());

    tinyxml2::XMLDocument loaded;
    Pal::Xml::LoadFile(path.wstring(), loaded);
    EXPECT_EQ(Pal::Xml::GetWideStringAttribute("folder", loaded.RootElement()), L"/home/ü x");

    // Files written on Windows have CR LF line ends.
    const auto windows = folder.WriteFile("windows.xml", "<a x=\"1\">\r\n    <b/>\r\n</a>\r\n");
    tinyxml2::XMLDocument fromWindows;
    Pal::Xml::LoadFile(windows.wstring(), fromWindows);
    EXPECT_NE(fromWindows.RootElement()->FirstChildElement("b"), nullptr);

    const auto empty = folder.WriteFile("empty.xml", "");
    tinyxml2::XMLDocument other;
    // A missing file and an empty file give different messages. A save into a folder that does not
    // exist, or onto a name held by a folder, fails when its FILE* is opened.
    EXPECT_EQ(MessageOf([&] { Pal::Xml::LoadFile((folder.Path() / "missing.xml").wstring(), other); }),
              "File not found.");
    EXPECT_EQ(MessageOf([&] { Pal::Xml::LoadFile(empty.wstring(), other); }), "Could not load XML file.");
    EXPECT_EQ(MessageOf([&] { Pal::Xml::SaveFile(document, (folder.Path() / "no/such/dir.xml").wstring()); }),
              "Cannot open FILE*.");
    // A file that cannot be created where its folder exists: a folder holds its name.
    std::filesystem::create_directory(folder.Path() / "taken.xml");
    EXPECT_EQ(MessageOf([&] { Pal::Xml::SaveFile(document, (folder.Path() / "taken.xml").wstring()); }),
              "Cannot open FILE*.");
}

TEST(XmlDocuments, OutputParsesWithAnIndependentParser)
{
    // The test is skipped, not failed, where python3 is absent, since it needs a parser outside
    // this code.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 not available";
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "doc.xml";
    tinyxml2::XMLDocument document;
    {
        NewChildElement root = NewChildElement::NewRootElement(&document, "data");
        Pal::Xml::SetStringAttribute("text", "a\"b&c<d>'e", root.Element());
        NewChildElement child(root.Element(), "item");
        Pal::Xml::SetWideStringAttribute("name", L"x y\u00e9", child.Element());
    }
    Pal::Xml::SaveFile(document, path.wstring());
    // ElementTree exits 0 only if the attribute with quotes, ampersand and angle brackets comes
    // back unchanged and the wide name comes back in its percent-encoded form. The backslashes
    // serve both the shell and the C++ literal.
    const std::string command =
        "python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
        "sys.exit(0 if r.get('text') == 'a\\\"b&c<d>\\'e' and r.find('item').get('name') == 'x%20y%C3%A9' else 1)\" " +
        path.string();
    EXPECT_EQ(std::system(command.c_str()), 0);
}
