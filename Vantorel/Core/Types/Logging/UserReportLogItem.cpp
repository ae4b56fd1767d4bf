/*
 * Writes and reads one report item as an Item element with path, type, size and count attributes.
 */
#include "Vantorel/Core/Types/Logging/UserReportLogItem.h"

#include "Pal/Xml/Xml.h"
#include "Pal/Text/Format.h"

#include <stdexcept>

namespace Vantorel::Core::Types::Logging
{
    namespace
    {
        constexpr const char* ItemName = "Item";
        constexpr const char* PathName = "path";
        constexpr const char* TypeName = "type";
        constexpr const char* SizeName = "size";
        constexpr const char* CountName = "count";
    }

    void UserReportLogItem::WriteXml(const UserReportLogItem& item, tinyxml2::XMLElement* items)
    {
        Pal::Xml::ThrowIfNullElement(items);
        Pal::Xml::NewChildElement element(items, ItemName);
        Pal::Xml::SetWideStringAttribute(PathName, item.path, element.Element());
        // type is written as decimal text through std::to_string (2 becomes "2") and is read back
        // through StringToInt32, not through an integer attribute reader.
        Pal::Xml::SetStringAttribute(TypeName, std::to_string(item.type), element.Element());
        Pal::Xml::SetOptionalInt64Attribute(SizeName, item.size, element.Element());
        Pal::Xml::SetOptionalInt32Attribute(CountName, item.count, element.Element());
    }

    void UserReportLogItem::ReadXml(const tinyxml2::XMLElement* element, std::vector<UserReportLogItem>& items)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // Every attribute is read into a local before anything is appended, with type first, so a
        // failure throws and leaves items unchanged.
        const std::int32_t type = Pal::StringToInt32(Pal::Xml::GetStringAttribute(TypeName, element));
        const std::optional<std::int32_t> count = Pal::Xml::GetOptionalInt32Attribute(CountName, element);
        const std::optional<std::int64_t> size = Pal::Xml::GetOptionalInt64Attribute(SizeName, element);
        std::wstring path = Pal::Xml::GetWideStringAttribute(PathName, element);
        // path is moved into the new element, which is built by the four-argument constructor.
        items.emplace_back(std::move(path), type, size, count);
    }
}
