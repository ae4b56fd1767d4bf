/*
 * Writes and reads disk status records as XML. Each record is a diskStatus element with name,
 * totalDiskSpace and freeDiskSpace attributes, and a list is those elements under a single
 * diskStatusList child. Reading checks the element name before taking its attributes through the
 * Pal::Xml helpers.
 */
#include "Vantorel/Core/Types/IO/DiskStatus.h"

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"

#include <string_view>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        constexpr const char* ElementName = "diskStatus";
        constexpr const char* ListElementName = "diskStatusList";
        constexpr const char* NameName = "name";
        constexpr const char* TotalDiskSpaceName = "totalDiskSpace";
        constexpr const char* FreeDiskSpaceName = "freeDiskSpace";
    }

    void DiskStatus::WriteXml(const DiskStatus& status, tinyxml2::XMLElement* parent)
    {
        // A null parent is rejected before any child is added.
        Pal::Xml::ThrowIfNullElement(parent);
        Pal::Xml::NewChildElement element(parent, ElementName);
        Pal::Xml::SetWideStringAttribute(NameName, status.name, element.Element());
        Pal::Xml::SetInt64Attribute(TotalDiskSpaceName, status.totalDiskSpace, element.Element());
        Pal::Xml::SetInt64Attribute(FreeDiskSpaceName, status.freeDiskSpace, element.Element());
    }

    DiskStatus DiskStatus::ReadXml(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // Any other element is refused with its name in the message rather than read as a disk
        // status.
        if (std::string_view(element->Name()) != ElementName)
            Pal::Throw("Not a disk status element: ", element->Name());
        const std::int64_t total = Pal::Xml::GetInt64Attribute(TotalDiskSpaceName, element);
        const std::int64_t free = Pal::Xml::GetInt64Attribute(FreeDiskSpaceName, element);
        return DiskStatus(Pal::Xml::GetWideStringAttribute(NameName, element), total, free);
    }

    void DiskStatus::WriteListXml(const std::vector<DiskStatus>& list, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        Pal::Xml::NewChildElement listElement(parent, ListElementName);
        // One child per status, in list order; an empty list still writes the empty list element.
        for (const DiskStatus& status : list)
            WriteXml(status, listElement.Element());
    }

    std::vector<DiskStatus> DiskStatus::ReadListXml(const tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        // A parent without a diskStatusList child is refused here by the required-child lookup.
        const tinyxml2::XMLElement* listElement = Pal::Xml::GetRequiredChildElement(parent, ListElementName);
        std::vector<DiskStatus> list;
        // Only children named diskStatus are visited and others are skipped; a list element
        // without any yields an empty vector.
        for (const tinyxml2::XMLElement* entry = listElement->FirstChildElement(ElementName); entry != nullptr;
             entry = entry->NextSiblingElement(ElementName))
            list.push_back(ReadXml(entry));
        return list;
    }
}
