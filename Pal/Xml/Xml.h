#pragma once

#include "Pal/Guid.h"
#include "Pal/IO/File.h"

#include <tinyxml2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Every XML document of the system is built and read through these functions: they fix the
// text form of each attribute type, the order in which elements are attached, and how documents
// are loaded, saved and printed.
namespace Pal::Xml
{
    // Creates an element and attaches it as the last child of its parent (or of the document)
    // when the builder ends, also during unwinding. Give each sibling builder its own scope: the
    // order of siblings is the order in which their builders end.
    class NewChildElement
    {
    public:
        NewChildElement(tinyxml2::XMLDocument* document, const char* name);
        NewChildElement(tinyxml2::XMLDocument* document, const std::string& name);
        NewChildElement(tinyxml2::XMLElement* parent, const char* name);
        NewChildElement(tinyxml2::XMLElement* parent, const std::string& name);
        ~NewChildElement();

        NewChildElement(const NewChildElement&) = delete;
        NewChildElement& operator=(const NewChildElement&) = delete;
        NewChildElement(NewChildElement&&) = delete;
        NewChildElement& operator=(NewChildElement&&) = delete;

        static NewChildElement NewRootElement(tinyxml2::XMLDocument* document, const char* name);
        static NewChildElement NewRootElement(tinyxml2::XMLDocument* document, const std::string& name);

        tinyxml2::XMLElement* Element() const { return element_; }

    private:
        tinyxml2::XMLDocument* document_ = nullptr;
        tinyxml2::XMLElement* parent_ = nullptr;
        tinyxml2::XMLElement* element_ = nullptr;
    };

    void ThrowIfNullElement(const tinyxml2::XMLElement* element);

    // Setters: a null element throws "Null pointer: XML element cannot be null"; an existing
    // attribute of the same name is overwritten.
    void SetInt32Attribute(const char* name, std::int32_t value, tinyxml2::XMLElement* element);
    void SetOptionalInt32Attribute(const char* name, const std::optional<std::int32_t>& value, tinyxml2::XMLElement* element);
    void SetInt64Attribute(const char* name, std::int64_t value, tinyxml2::XMLElement* element);
    void SetOptionalInt64Attribute(const char* name, const std::optional<std::int64_t>& value, tinyxml2::XMLElement* element);
    void SetBoolAttribute(const char* name, bool value, tinyxml2::XMLElement* element);
    void SetOptionalBoolAttribute(const char* name, const std::optional<bool>& value, tinyxml2::XMLElement* element);
    void SetStringAttribute(const char* name, const char* value, tinyxml2::XMLElement* element);
    void SetStringAttribute(const char* name, const std::string& value, tinyxml2::XMLElement* element);
    void SetOptionalStringAttribute(const char* name, const std::optional<std::string>& value, tinyxml2::XMLElement* element);
    void SetWideStringAttribute(const char* name, const std::wstring& value, tinyxml2::XMLElement* element);
    void SetWideStringAttributeIfNotEmpty(const char* name, const std::wstring& value, tinyxml2::XMLElement* element);
    void SetGuidAttribute(const char* name, const Pal::Guid& value, tinyxml2::XMLElement* element);
    void SetOptionalGuidAttribute(const char* name, const std::optional<Pal::Guid>& value, tinyxml2::XMLElement* element);

    // Getters: the element must not be null (callers check it).
    std::int32_t GetInt32Attribute(const char* name, const tinyxml2::XMLElement* element);
    std::optional<std::int32_t> GetOptionalInt32Attribute(const char* name, const tinyxml2::XMLElement* element);
    std::int64_t GetInt64Attribute(const char* name, const tinyxml2::XMLElement* element);
    std::optional<std::int64_t> GetOptionalInt64Attribute(const char* name, const tinyxml2::XMLElement* element);
    bool GetBoolAttribute(const char* name, const tinyxml2::XMLElement* element);
    std::optional<bool> GetOptionalBoolAttribute(const char* name, const tinyxml2::XMLElement* element);
    const char* GetStringAttribute(const char* name, const tinyxml2::XMLElement* element);
    std::optional<std::string> GetOptionalStringAttribute(const char* name, const tinyxml2::XMLElement* element);
    // A missing attribute throws "String attribute missing: " + name, like the other required getters.
    std::wstring GetWideStringAttribute(const char* name, const tinyxml2::XMLElement* element);
    std::wstring GetWideStringAttributeOrEmpty(const char* name, const tinyxml2::XMLElement* element);
    Pal::Guid GetGuidAttribute(const char* name, const tinyxml2::XMLElement* element);
    std::optional<Pal::Guid> GetOptionalGuidAttribute(const char* name, const tinyxml2::XMLElement* element);

    // The attribute text forms on their own, for values that are not attributes of one element.
    std::optional<std::int32_t> ParseInt32(const char* text);
    std::optional<bool> ParseBool(const char* text);
    // Decimal as std::stoll reads it; throws std::invalid_argument "invalid stoll argument" or
    // std::out_of_range "stoll argument out of range".
    std::int64_t ParseInt64(const char* text);

    // Every descendant element with the name, matching descendants before their ancestors.
    void CollectNodesNamed(const tinyxml2::XMLNode* start, const char* name, std::vector<tinyxml2::XMLElement*>& result);
    void CollectElementsNamed(const tinyxml2::XMLElement* start, const char* name, std::vector<tinyxml2::XMLElement*>& result);
    std::vector<tinyxml2::XMLElement*> FindElements(const tinyxml2::XMLElement* element, const char* name);
    std::vector<tinyxml2::XMLElement*> FindElementsInDocument(const tinyxml2::XMLNode* node, const char* name);
    tinyxml2::XMLElement* FindFirstElement(const tinyxml2::XMLElement* element, const char* name);
    tinyxml2::XMLElement* FindFirstElementInDocument(const tinyxml2::XMLNode* node, const char* name);
    // The first element among the node and its following siblings with the name.
    tinyxml2::XMLElement* FindSiblingElement(const tinyxml2::XMLNode* node, const char* name);
    tinyxml2::XMLElement* FindFirstElementNamed(const tinyxml2::XMLNode* node, const char* name);
    // As FindSiblingElement; when recursive, each sibling's subtree is searched before the next sibling.
    tinyxml2::XMLElement* FindElementInTree(const tinyxml2::XMLNode* node, const char* name, bool recursive);
    // The first child element with the name; none throws "Null pointer: " + name.
    tinyxml2::XMLElement* GetRequiredChildElement(const tinyxml2::XMLNode* node, const char* name);

    void LoadFile(const std::wstring& path, tinyxml2::XMLDocument& document);
    // Replaces the file atomically: a crash never leaves a truncated file behind.
    void SaveFile(const tinyxml2::XMLDocument& document, const std::wstring& path,
                  Pal::IO::NewFileAccess access = Pal::IO::NewFileAccess::Shared);
    // Both print the deferred children of the document (DeferredChildren) in their places.
    std::string ToString(const tinyxml2::XMLDocument& document);
    // Compact: no line ends or indentation between elements.
    std::string ElementToString(const tinyxml2::XMLNode& node, bool compact = false);
}
