#pragma once

#include <tinyxml2.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace Pal::Xml
{
    // Children that an element gets only while its document is printed, made and printed one at a
    // time where the element ends, so that a document of many like entries (a transfer's file list)
    // never holds all of them at once. The printed text is the same as with the children in the
    // document. Install one in a document before it is built; it must outlive the printing. Once it is
    // gone, the document prints as it stands, without the deferred children.
    // Writes elements and their attributes one after another, each opened, given its attributes and
    // closed (children between an element's attributes and its close): into a document, or straight
    // into the text a DeferredChildren prints, without a node made.
    class ElementWriter
    {
    public:
        virtual ~ElementWriter() = default;
        virtual void Open(const char* name) = 0;
        // The value as its text, escaped where it is printed.
        virtual void Attribute(const char* name, const char* value) = 0;
        virtual void Close() = 0;
    };

    class DeferredChildren
    {
    public:
        // Makes child number index (0 to count - 1) as a child of parent.
        using WriteChild = std::function<void(std::size_t index, tinyxml2::XMLElement* parent)>;
        // Writes child number index (0 to count - 1) with the writer.
        using PrintChild = std::function<void(std::size_t index, ElementWriter& writer)>;

        // Installs itself in the document (its user data) until destroyed.
        explicit DeferredChildren(tinyxml2::XMLDocument& document);
        ~DeferredChildren();
        DeferredChildren(const DeferredChildren&) = delete;
        DeferredChildren& operator=(const DeferredChildren&) = delete;

        // Gives the element count children made by writeChild: deferred when the element's document
        // has a DeferredChildren installed, else written at once. What writeChild uses must outlive
        // the printing of the document.
        static void Add(tinyxml2::XMLElement* element, std::size_t count, WriteChild writeChild);
        // The same for children written with an ElementWriter: deferred, they go straight into the
        // printed text, with neither a node nor a copy of their attributes made (a long list's
        // entries cost what their text does); else they are made in the document.
        static void AddPrinted(tinyxml2::XMLElement* element, std::size_t count, PrintChild printChild);

        // The text of the node with the deferred children of its document in their places.
        static std::string Print(const tinyxml2::XMLNode& node, bool compact);

        // One of the two ways of writing the children.
        struct Source
        {
            std::size_t count = 0;
            WriteChild writeChild;
            PrintChild printChild;
        };

        // The source of the element's deferred children when this one holds it, else null.
        const Source* SourceOf(const tinyxml2::XMLElement& element) const;

    private:
        static void AddSource(tinyxml2::XMLElement* element, Source source);

        tinyxml2::XMLDocument& document_;
        // Each deferred element's source. The element's user data holds the source's address as a mark
        // that is compared, never followed: it outlives this object in the document, and an element
        // made where a deleted one was has another mark.
        std::unordered_map<const tinyxml2::XMLElement*, Source> sources_;
    };
}
