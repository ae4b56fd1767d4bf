#include "Pal/Xml/DeferredChildren.h"

#include "Pal/Xml/Xml.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Pal::Xml::DeferredChildren;
    using Pal::Xml::NewChildElement;

    const std::vector<std::wstring> Names = {L"plain", L"quote \" and <tag> & amp", L"line\nend", L"\u00e9t\u00e9"};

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

    // A document with a header element, a list of count entries (deferred when asked) and a trailer.
    std::string Build(std::size_t count, bool defer, bool compact)
    {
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
                DeferredChildren::Add(list.Element(), count, WriteEntry);
            }
            NewChildElement trailer(root.Element(), "trailer");
        }
        return compact ? Pal::Xml::ElementToString(*document.RootElement(), true) : Pal::Xml::ToString(document);
    }

    TEST(DeferredChildrenTest, PrintsTheSameTextAsChildrenInTheDocument)
    {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}})
        {
            for (const bool compact : {false, true})
            {
                const std::string immediate = Build(count, false, compact);
                EXPECT_EQ(Build(count, true, compact), immediate) << count << " entries, compact " << compact;
                EXPECT_NE(immediate.find(count > 0 ? "<entry" : "<list/>"), std::string::npos) << immediate;
            }
        }
    }

    TEST(DeferredChildrenTest, WithoutAnInstalledOneTheChildrenAreInTheDocument)
    {
        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* list = document.NewElement("list");
        document.InsertEndChild(list);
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
        EXPECT_EQ(list->FirstChildElement(), nullptr);
        EXPECT_EQ(TestSupport::MessageOf([&] { DeferredChildren::Add(list, 1, WriteEntry); }),
                  "Element already has deferred children");
    }
}
