/*
 * Tests DeferredChildren. While an instance exists for a tinyxml2 document, children given to Add
 * or AddPrinted are kept outside the document and appear only in Pal::Xml's printed text. Build
 * makes one document with a header, a list of generated entries and a trailer, with the entries
 * either deferred or placed in it. The tests require Pal's printer to match tinyxml2's XMLPrinter
 * in both pretty and compact mode. Further tests cover every node kind, pieces of several MiB, a
 * document outliving its DeferredChildren, and the fallback when none is installed. The last
 * checks that an element accepts only one source of children.
 */
#include "Pal/Xml/DeferredChildren.h"

#include "Pal/Text/Encoding.h"
#include "Pal/Xml/Xml.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using Pal::Xml::DeferredChildren;
    using Pal::Xml::NewChildElement;

    // The names test escaping: a quote, angle brackets, an ampersand, a newline and non-ASCII
    // text, cycled by index modulo 4.
    const std::vector<std::wstring> Names = {L"plain", L"quote \" and <tag> & amp", L"line\nend", L"\u00e9t\u00e9"};

    // Every third index, starting at 0, also gets an inner element whose value is index times 7,
    // so the output mixes nesting depths.
    void WriteEntry(std::size_t index, tinyxml2::XMLElement* parent)
    {
        NewChildElement entry(parent, "entry");
        Pal::Xml::SetWideStringAttribute("name", Names[index % Names.size()], entry.Element());
        Pal::Xml::SetInt64Attribute("index", static_cast<std::int64_t>(index), entry.Element());
        if (index % 3 == 0)
        {
            NewChildElement inner(entry.Element(), "inner");
            Pal::Xml::SetInt64Attribute("value", static_cast<std::int64_t>(index * 7), inner.Element());
        }
    }

    // The same entry written with an element writer: printed straight, or made in the document.
    void PrintEntry(std::size_t index, Pal::Xml::ElementWriter& writer)
    {
        writer.Open("entry");
        // The name goes through UrlEncodeWide before Attribute; the first test requires the result
        // to print exactly as WriteEntry's SetWideStringAttribute does.
        writer.Attribute("name", Pal::UrlEncodeWide(Names[index % Names.size()]).c_str());
        writer.Attribute("index", std::to_string(index).c_str());
        if (index % 3 == 0)
        {
            writer.Open("inner");
            writer.Attribute("value", std::to_string(index * 7).c_str());
            writer.Close();
        }
        // Each Open is paired with a Close, and inner is closed before entry.
        writer.Close();
    }

    using Print = std::function<std::string(const tinyxml2::XMLDocument&, bool compact)>;

    // The document as tinyxml2's own printer prints it: compact prints the root element alone.
    std::string PrintedByTinyXml(const tinyxml2::XMLDocument& document, bool compact)
    {
        // A null file makes the printer build its text in memory; CStr is copied into the returned
        // string before the printer is destroyed.
        tinyxml2::XMLPrinter printer(nullptr, compact);
        if (compact)
            document.RootElement()->Accept(&printer);
        else
            document.Print(&printer);
        return printer.CStr();
    }

    std::string PrintedByPal(const tinyxml2::XMLDocument& document, bool compact)
    {
        return compact ? Pal::Xml::ElementToString(*document.RootElement(), true) : Pal::Xml::ToString(document);
    }

    // A document with a header element, a list of count entries (deferred when asked) and a trailer.
    std::string Build(std::size_t count, bool defer, bool compact, const Print& print, bool printed = false)
    {
        // deferred is declared after document, so it is destroyed first, while the document still
        // exists.
        tinyxml2::XMLDocument document;
        std::unique_ptr<DeferredChildren> deferred;
        if (defer)
            deferred = std::make_unique<DeferredChildren>(document);
        {
            NewChildElement root = NewChildElement::NewRootElement(&document, "root");
            {
                NewChildElement header(root.Element(), "header");
                Pal::Xml::SetStringAttribute("kind", "test", header.Element());
            }
            {
                NewChildElement list(root.Element(), "list");
                // printed selects the ElementWriter path; otherwise entries are built as elements
                // by WriteEntry.
                if (printed)
                    DeferredChildren::AddPrinted(list.Element(), count, PrintEntry);
                else
                    DeferredChildren::Add(list.Element(), count, WriteEntry);
            }
            NewChildElement trailer(root.Element(), "trailer");
        }
        return print(document, compact);
    }

    // 40,000 entries print several MiB: the text is put together from the blocks it was printed in.
    TEST(DeferredChildrenTest, PrintsTheSameTextAsTinyXmlWithTheChildrenInTheDocument)
    {
        // Counts run from 0, which must print an empty list, up to 40000.
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{40000}})
        {
            for (const bool compact : {false, true})
            {
                // tinyxml2's printing of plain elements is the reference for the four variants
                // below.
                const std::string expected = Build(count, false, compact, PrintedByTinyXml);
                EXPECT_EQ(expected, Build(count, true, compact, PrintedByPal)) << count << " entries, compact " << compact;
                // Pal's printer must also match on a document without deferral.
                EXPECT_EQ(expected, Build(count, false, compact, PrintedByPal)) << count << " entries, compact " << compact;
                // Children written with an element writer: printed as they are written, or made in the document.
                EXPECT_EQ(expected, Build(count, true, compact, PrintedByPal, true)) << count << " printed, compact " << compact;
                // Without an installed DeferredChildren, printed children are made into real
                // elements, so tinyxml2 itself can print them.
                EXPECT_EQ(expected, Build(count, false, compact, PrintedByTinyXml, true))
                    << count << " printed into the document, compact " << compact;
                // Guards against an empty reference: entries, or an empty list, must show in the
                // text.
                EXPECT_NE(expected.find(count > 0 ? "<entry" : "<list/>"), std::string::npos) << expected;
            }
        }
    }

    TEST(DeferredChildrenTest, PrintsEveryKindOfNodeAsTinyXmlDoes)
    {
        const std::string longText(100000, 'x');
        // The documents cover a declaration, a doctype and comments, as well as escaped and
        // single-quoted attributes, CDATA, UTF-8 and a byte-order mark. They also cover nested and
        // mixed content, surrounding spaces, and character references including a control
        // character. Finally there are 100000-character pieces, content after the root and pieces
        // of several MiB.
        const std::string documents[] = {
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r><!-- a comment --><r a=\"1\" b='x &amp; &lt;y&gt; "
            "&quot;q&quot; &apos;'>text &amp; more<![CDATA[<raw> & ]]><e/><f g=\"\xC3\xA9\">\xC3\xA9t\xC3\xA9</f>"
            "<!-- inner --></r>",
            "\xEF\xBB\xBF<r/>",
            "<r><a><b><c><d/></c></b></a>tail<a>mixed<b/>content</a></r>",
            "<r>  spaced  <a/>  </r>",
            "<r a=\"line&#10;end&#x9;tab&#13;\">&#x1F600;&#1;</r>",
            "<r a=\"" + longText + "\"><!--" + longText + "--><![CDATA[" + longText + "]]>" + longText + "</r>",
            "<r/><!-- after the root --><s>second root</s>",
            // Printed pieces larger than the blocks the text is printed in.
            "<r a=\"" + std::string(1500000, 'y') + "\">" + std::string(2500000, 'z') + "</r>",
        };
        for (const std::string& text : documents)
        {
            tinyxml2::XMLDocument document;
            // Parsed with an explicit length so the whole text, not just up to a null, is read.
            ASSERT_EQ(tinyxml2::XML_SUCCESS, document.Parse(text.c_str(), text.size())) << text;
            for (const bool compact : {false, true})
            {
                tinyxml2::XMLPrinter printer(nullptr, compact);
                document.Print(&printer);
                // ElementToString also accepts the document node itself.
                EXPECT_EQ(std::string(printer.CStr()), Pal::Xml::ElementToString(document, compact)) << text;
                // A node below the document, printed on its own.
                const tinyxml2::XMLNode* inner = document.RootElement()->FirstChild();
                // A root without children, such as <r/>, has no inner node to check.
                if (inner == nullptr)
                    continue;
                tinyxml2::XMLPrinter innerPrinter(nullptr, compact);
                inner->Accept(&innerPrinter);
                EXPECT_EQ(std::string(innerPrinter.CStr()), Pal::Xml::ElementToString(*inner, compact)) << text;
            }
        }
    }

    TEST(DeferredChildrenTest, ADocumentOutlivingItsDeferredChildrenPrintsAsItStands)
    {
        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* list = nullptr;
        {
            // The entries are deferred inside this scope and the instance is destroyed at its end,
            // before any printing.
            DeferredChildren deferred(document);
            NewChildElement root = NewChildElement::NewRootElement(&document, "root");
            NewChildElement listBuilder(root.Element(), "list");
            list = listBuilder.Element();
            DeferredChildren::Add(list, 3, WriteEntry);
        }
        // The deferred entries went with the instance: the list prints empty.
        EXPECT_EQ("<root>\n    <list/>\n</root>\n", Pal::Xml::ToString(document));

        // One installed later gives the element children of its own, not those of the one gone.
        DeferredChildren again(document);
        // A new instance does not bring back the entries of the one destroyed.
        EXPECT_EQ("<root>\n    <list/>\n</root>\n", Pal::Xml::ToString(document));
        DeferredChildren::Add(list, 1, WriteEntry);
        // Entry 0 has the first name and, as a multiple of 3, an inner value of 0 times 7.
        EXPECT_EQ("<root><list><entry name=\"plain\" index=\"0\"><inner value=\"0\"/></entry></list></root>",
                  Pal::Xml::ElementToString(*document.RootElement(), true));
    }

    TEST(DeferredChildrenTest, WithoutAnInstalledOneTheChildrenAreInTheDocument)
    {
        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* list = document.NewElement("list");
        document.InsertEndChild(list);
        // With no instance installed, Add writes the entries into the document at once.
        DeferredChildren::Add(list, 3, WriteEntry);
        std::size_t found = 0;
        for (const tinyxml2::XMLElement* entry = list->FirstChildElement("entry"); entry != nullptr;
             entry = entry->NextSiblingElement("entry"))
            ++found;
        EXPECT_EQ(found, 3u);
    }

    TEST(DeferredChildrenTest, AnInstalledOneHoldsNoChildInTheDocumentAndTakesOneSourceAnElement)
    {
        tinyxml2::XMLDocument document;
        DeferredChildren deferred(document);
        tinyxml2::XMLElement* list = document.NewElement("list");
        document.InsertEndChild(list);
        DeferredChildren::Add(list, 3, WriteEntry);
        // With an instance installed, the element holds no children until printing.
        EXPECT_EQ(list->FirstChildElement(), nullptr);
        // A second Add for the same element is refused.
        EXPECT_EQ(TestSupport::MessageOf([&] { DeferredChildren::Add(list, 1, WriteEntry); }),
                  "Element already has deferred children");
    }
}
