/*
 * Reads and writes typed attributes of tinyxml2 elements, builds elements that join the tree when
 * their guard ends, finds elements by name, and loads and saves documents. Setters write numbers
 * with std::to_chars, booleans as "1" and "0", wide strings URL-encoded and GUIDs as their text,
 * and the getters read these back. The optional getters give nothing for an absent attribute.
 * Setters reject a null element, while getters expect one. Saving and printing both go through
 * DeferredChildren::Print, so deferred children appear in the text.
 */
#include "Pal/Xml/Xml.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/ScopedFile.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Text/Numbers.h"
#include "Pal/Xml/DeferredChildren.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace Pal::Xml
{
    namespace
    {
        // Gives an element that is in no tree until inserted. A null or empty name throws before
        // tinyxml2 is asked.
        tinyxml2::XMLElement* CreateElement(tinyxml2::XMLDocument* document, const char* name)
        {
            if (name == nullptr || *name == '\0')
                Throw("Must supply an XML tag name");
            tinyxml2::XMLElement* element = document->NewElement(name);
            if (element == nullptr)
                Throw("Could not create new XML element for ", name);
            return element;
        }

        std::string Int32Text(std::int32_t value)
        {
            // 16 bytes hold the longest int32 text, "-2147483648" (11 characters), so to_chars
            // cannot run out of room and result.ptr ends the digits.
            char buffer[16];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            return std::string(buffer, result.ptr);
        }
    }

    std::int64_t ParseInt64(const char* text)
    {
        // The standard library's own texts differ between platforms; peers and logs expect these.
        const Pal::IntegerReading reading =
            Pal::ReadInteger(text == nullptr ? std::string_view() : std::string_view(text),
                             std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
        // Only a text with no readable number is invalid_argument; every other error from
        // ReadInteger becomes out_of_range. A null text is read as an empty one.
        if (reading.error == std::errc::invalid_argument)
            throw std::invalid_argument("invalid stoll argument");
        if (reading.error != std::errc())
            throw std::out_of_range("stoll argument out of range");
        return reading.value;
    }

    // The element is made now but joins the document only when this object is destroyed, so
    // attributes and children set meanwhile are already in place. A null document throws.
    NewChildElement::NewChildElement(tinyxml2::XMLDocument* document, const char* name)
        : document_(document)
    {
        CheckNotNull(document, "document");
        element_ = CreateElement(document, name);
    }

    NewChildElement::NewChildElement(tinyxml2::XMLDocument* document, const std::string& name)
        : NewChildElement(document, name.c_str())
    {
    }

    // The element is made in the parent's document, and the destructor appends it as the parent's
    // last child.
    NewChildElement::NewChildElement(tinyxml2::XMLElement* parent, const char* name) : parent_(parent)
    {
        ThrowIfNullElement(parent);
        element_ = CreateElement(parent->GetDocument(), name);
    }

    NewChildElement::NewChildElement(tinyxml2::XMLElement* parent, const std::string& name)
        : NewChildElement(parent, name.c_str())
    {
    }

    // Elements join in the order their guards are destroyed, not made. Two guards alive in one
    // scope end in reverse order, so the later one is inserted first, while a nested child's guard
    // ends before its parent's.
    NewChildElement::~NewChildElement()
    {
        if (parent_ != nullptr)
            parent_->InsertEndChild(element_);
        else
            document_->InsertEndChild(element_);
    }

    // The returned prvalue is not copied, so there is one guard, and the element joins the
    // document once, when the caller's object ends.
    NewChildElement NewChildElement::NewRootElement(tinyxml2::XMLDocument* document, const char* name)
    {
        return NewChildElement(document, name);
    }

    NewChildElement NewChildElement::NewRootElement(tinyxml2::XMLDocument* document, const std::string& name)
    {
        return NewChildElement(document, name.c_str());
    }

    void ThrowIfNullElement(const tinyxml2::XMLElement* element)
    {
        if (element == nullptr)
            ThrowNullPointer("XML element cannot be null");
    }

    void SetInt32Attribute(const char* name, std::int32_t value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        // Plain decimal, e.g. -5 as "-5", which ParseInt32 reads back.
        element->SetAttribute(name, Int32Text(value).c_str());
    }

    void SetOptionalInt32Attribute(const char* name, const std::optional<std::int32_t>& value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        if (value)
            SetInt32Attribute(name, *value, element);
    }

    void SetInt64Attribute(const char* name, std::int64_t value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        // 24 bytes hold the longest int64 text, "-9223372036854775808" (20 characters).
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        element->SetAttribute(name, std::string(buffer, result.ptr).c_str());
    }

    void SetOptionalInt64Attribute(const char* name, const std::optional<std::int64_t>& value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        if (value)
            SetInt64Attribute(name, *value, element);
    }

    void SetBoolAttribute(const char* name, bool value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        // ParseBool reads these back through ParseInt32, where any nonzero number is true.
        element->SetAttribute(name, value ? "1" : "0");
    }

    void SetOptionalBoolAttribute(const char* name, const std::optional<bool>& value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        if (value)
            SetBoolAttribute(name, *value, element);
    }

    void SetStringAttribute(const char* name, const char* value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        element->SetAttribute(name, value);
    }

    void SetStringAttribute(const char* name, const std::string& value, tinyxml2::XMLElement* element)
    {
        SetStringAttribute(name, value.c_str(), element);
    }

    void SetOptionalStringAttribute(const char* name, const std::optional<std::string>& value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        if (value)
            SetStringAttribute(name, value->c_str(), element);
    }

    void SetWideStringAttribute(const char* name, const std::wstring& value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        // URL-encoded so that any wide text fits an attribute. GetWideStringAttribute decodes it
        // again.
        element->SetAttribute(name, Pal::UrlEncodeWide(value).c_str());
    }

    void SetWideStringAttributeIfNotEmpty(const char* name, const std::wstring& value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        // An empty value leaves the attribute absent, which GetWideStringAttributeOrEmpty reads
        // back as the empty string.
        if (!value.empty())
            SetWideStringAttribute(name, value, element);
    }

    void SetGuidAttribute(const char* name, const Pal::Guid& value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        // An empty GUID is refused here, while SetOptionalGuidAttribute skips it without writing
        // anything.
        if (value.IsEmpty())
            Throw(name, " cannot be empty");
        element->SetAttribute(name, value.ToString().c_str());
    }

    void SetOptionalGuidAttribute(const char* name, const std::optional<Pal::Guid>& value, tinyxml2::XMLElement* element)
    {
        ThrowIfNullElement(element);
        if (value && !value->IsEmpty())
            SetGuidAttribute(name, *value, element);
    }

    std::optional<std::int32_t> ParseInt32(const char* text)
    {
        // Whatever follows the digits is ignored; an out-of-range number is no integer (rather than
        // wrapping).
        if (text == nullptr)
            return std::nullopt;
        // "2147483648" is beyond INT32_MAX, so it gives nothing, and GetInt32Attribute then
        // reports the attribute as missing.
        const auto value = Pal::ReadIntegerOrNothing(text, INT32_MIN, INT32_MAX);
        if (!value)
            return std::nullopt;
        return static_cast<std::int32_t>(*value);
    }

    std::optional<bool> ParseBool(const char* text)
    {
        if (text == nullptr)
            return std::nullopt;
        // A number is tried first, so "0" is false and "7" or "-1" is true. Only then are the
        // exact, case-sensitive words "true" and "false" accepted, so "True" gives nothing.
        if (const auto number = ParseInt32(text))
            return *number != 0;
        const std::string_view view(text);
        if (view == "true")
            return true;
        if (view == "false")
            return false;
        return std::nullopt;
    }

    std::int32_t GetInt32Attribute(const char* name, const tinyxml2::XMLElement* element)
    {
        const auto value = GetOptionalInt32Attribute(name, element);
        // A present but unreadable value, such as "abc", also lands here and is reported as
        // missing.
        if (!value)
            Throw("Int32 attribute missing: ", name);
        return *value;
    }

    std::optional<std::int32_t> GetOptionalInt32Attribute(const char* name, const tinyxml2::XMLElement* element)
    {
        // The element must not be null: the getters, unlike the setters, do not pass it through
        // ThrowIfNullElement.
        return ParseInt32(element->Attribute(name));
    }

    std::int64_t GetInt64Attribute(const char* name, const tinyxml2::XMLElement* element)
    {
        const char* text = element->Attribute(name);
        if (text == nullptr)
            Throw("Int64 attribute missing: ", name);
        // Unlike the Int32 getter, a malformed value throws ParseInt64's std::invalid_argument or
        // std::out_of_range instead of being reported as missing.
        return ParseInt64(text);
    }

    std::optional<std::int64_t> GetOptionalInt64Attribute(const char* name, const tinyxml2::XMLElement* element)
    {
        const char* text = element->Attribute(name);
        if (text == nullptr)
            return std::nullopt;
        // A present but unreadable value throws here rather than giving nothing.
        return ParseInt64(text);
    }

    bool GetBoolAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        const auto value = GetOptionalBoolAttribute(name, element);
        // An unreadable value such as "yes" is reported as missing, like an absent one.
        if (!value)
            Throw("Boolean attribute missing: ", name);
        return *value;
    }

    std::optional<bool> GetOptionalBoolAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        return ParseBool(element->Attribute(name));
    }

    const char* GetStringAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        const char* text = element->Attribute(name);
        if (text == nullptr)
            Throw("String attribute missing: ", name);
        // The pointer is the element's own text, not a copy, so it lasts only while that attribute
        // is unchanged.
        return text;
    }

    std::optional<std::string> GetOptionalStringAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        const char* text = element->Attribute(name);
        if (text == nullptr)
            return std::nullopt;
        return std::string(text);
    }

    std::wstring GetWideStringAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        // Undoes SetWideStringAttribute's encoding. Path attributes use the strict decoder of
        // PathAttributes.cpp instead.
        return Pal::UrlDecodeToWide(std::string(GetStringAttribute(name, element)));
    }

    std::wstring GetWideStringAttributeOrEmpty(const char* name, const tinyxml2::XMLElement* element)
    {
        const char* text = element->Attribute(name);
        if (text == nullptr)
            return std::wstring();
        return Pal::UrlDecodeToWide(std::string(text));
    }

    Pal::Guid GetGuidAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        const char* text = element->Attribute(name);
        // A missing GUID throws a null-pointer error, not the "missing" message that the other
        // getters throw.
        if (text == nullptr)
            ThrowNullPointer("Attribute present in XML.");
        Pal::Guid::CheckString(std::string(text));
        return Pal::Guid::Parse(std::string(text));
    }

    std::optional<Pal::Guid> GetOptionalGuidAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        if (element->Attribute(name) == nullptr)
            return std::nullopt;
        // Only absence gives nothing; a present but malformed GUID still throws from
        // GetGuidAttribute.
        return GetGuidAttribute(name, element);
    }

    void CollectNodesNamed(const tinyxml2::XMLNode* start, const char* name, std::vector<tinyxml2::XMLElement*>& result)
    {
        // The start node itself is never matched, only nodes below it. Recursion goes through
        // every kind of node, but only elements can match.
        if (start == nullptr)
            ThrowNullPointer("Parent XML node.");
        // Post-order: matches inside a child come before the child itself.
        for (const tinyxml2::XMLNode* child = start->FirstChild(); child != nullptr; child = child->NextSibling())
        {
            // For <a><b><b/></b></a> collected from a, the inner b is appended before the outer
            // one.
            CollectNodesNamed(child, name, result);
            const tinyxml2::XMLElement* element = child->ToElement();
            if (element != nullptr && std::string_view(element->Name()) == name)
                result.push_back(const_cast<tinyxml2::XMLElement*>(element));
        }
    }

    void CollectElementsNamed(const tinyxml2::XMLElement* start, const char* name, std::vector<tinyxml2::XMLElement*>& result)
    {
        // An element is a node, so this is the same walk as CollectNodesNamed.
        CollectNodesNamed(start, name, result);
    }

    std::vector<tinyxml2::XMLElement*> FindElements(const tinyxml2::XMLElement* element, const char* name)
    {
        std::vector<tinyxml2::XMLElement*> result;
        CollectElementsNamed(element, name, result);
        return result;
    }

    std::vector<tinyxml2::XMLElement*> FindElementsInDocument(const tinyxml2::XMLNode* node, const char* name)
    {
        std::vector<tinyxml2::XMLElement*> result;
        CollectNodesNamed(node, name, result);
        return result;
    }

    tinyxml2::XMLElement* FindFirstElement(const tinyxml2::XMLElement* element, const char* name)
    {
        // Collection is post-order, so a nested match comes first: in <r><x><x/></x></r> the inner
        // x is returned. The whole subtree is walked even when the match is near the top.
        const auto all = FindElements(element, name);
        return all.empty() ? nullptr : all.front();
    }

    tinyxml2::XMLElement* FindFirstElementInDocument(const tinyxml2::XMLNode* node, const char* name)
    {
        const auto all = FindElementsInDocument(node, name);
        return all.empty() ? nullptr : all.front();
    }

    tinyxml2::XMLElement* FindSiblingElement(const tinyxml2::XMLNode* node, const char* name)
    {
        // Checks the node itself and then its following siblings, never their children.
        return FindElementInTree(node, name, false);
    }

    tinyxml2::XMLElement* FindFirstElementNamed(const tinyxml2::XMLNode* node, const char* name)
    {
        // The same search as FindSiblingElement: it does not look below node or its siblings.
        return FindSiblingElement(node, name);
    }

    tinyxml2::XMLElement* FindElementInTree(const tinyxml2::XMLNode* node, const char* name, bool recursive)
    {
        // Pre-order, so unlike FindFirstElement the outer of two nested matches is found. The
        // search covers node and each sibling after it, never those before it.
        for (; node != nullptr; node = node->NextSibling())
        {
            const tinyxml2::XMLElement* element = node->ToElement();
            if (element != nullptr && std::string_view(element->Name()) == name)
                return const_cast<tinyxml2::XMLElement*>(element);
            if (recursive)
            {
                // A node's children and their siblings are searched before the node's next
                // sibling, which keeps the order depth-first.
                if (tinyxml2::XMLElement* found = FindElementInTree(node->FirstChild(), name, true))
                    return found;
            }
        }
        return nullptr;
    }

    tinyxml2::XMLElement* GetRequiredChildElement(const tinyxml2::XMLNode* node, const char* name)
    {
        // Only direct children are looked at, and the first with the name is returned. A null node
        // or a missing child throws with the name as the message.
        const tinyxml2::XMLElement* child = node == nullptr ? nullptr : node->FirstChildElement(name);
        if (child == nullptr)
            ThrowNullPointer(name);
        return const_cast<tinyxml2::XMLElement*>(child);
    }

    void LoadFile(const std::wstring& path, tinyxml2::XMLDocument& document)
    {
        // This check comes first so that a missing file gets its own message. Any tinyxml2 load
        // error gives one common message.
        if (!Pal::IO::IsFile(path))
            Throw("File not found.");
        // Binary mode, so the bytes reach tinyxml2 without newline translation.
        const Pal::IO::ScopedFile file(path, L"rb");
        if (document.LoadFile(file.Get()) != tinyxml2::XML_SUCCESS)
            Throw("Could not load XML file.");
    }

    void SaveFile(const tinyxml2::XMLDocument& document, const std::wstring& path, Pal::IO::NewFileAccess access)
    {
        const std::wstring folder = Pal::IO::GetParentDirectory(path);
        // An empty parent means a bare file name, which needs no folder check. A missing folder
        // gives the same message as a file that cannot be created.
        if (!folder.empty() && !Pal::IO::IsDirectory(folder))
            Throw("Cannot open FILE*.");
        try
        {
            // The whole text, deferred children included, is built in memory before anything is
            // written. A std::exception thrown while printing also ends as "Could not save XML
            // file.".
            Pal::IO::WriteAllText(path, ToString(document), access);
        }
        catch (const Pal::IO::FileCreationError&)
        {
            // This handler comes before the std::exception one, so a FileCreationError keeps its
            // own message even if it derives from std::exception.
            Throw("Cannot open FILE*.");
        }
        catch (const std::exception&)
        {
            Throw("Could not save XML file.");
        }
    }

    std::string ToString(const tinyxml2::XMLDocument& document)
    {
        // Documents are always printed in the indented, non-compact mode.
        return DeferredChildren::Print(document, false);
    }

    std::string ElementToString(const tinyxml2::XMLNode& node, bool compact)
    {
        return DeferredChildren::Print(node, compact);
    }
}
