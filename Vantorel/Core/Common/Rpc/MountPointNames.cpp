/*
 * Writes a list of share display names as child elements under a given element and reads them back
 * in the same order, the reader rejecting any decoded name that holds a NUL character.
 */
#include "Vantorel/Core/Common/Rpc/MountPointNames.h"

#include "Pal/Text/Text.h"
#include "Pal/Xml/Xml.h"

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        constexpr const char* ListName = "mountPoints";
        constexpr const char* EntryName = "mountPoint";
        constexpr const char* DisplayNameName = "displayName";
    }

    void WriteMountPointNames(const std::vector<std::wstring>& names, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        Pal::Xml::NewChildElement list(element, ListName);
        // Each name becomes its own entry, so order is kept and duplicate names survive the round
        // trip.
        for (const std::wstring& name : names)
        {
            Pal::Xml::NewChildElement entry(list.Element(), EntryName);
            Pal::Xml::SetWideStringAttribute(DisplayNameName, name, entry.Element());
        }
    }

    std::vector<std::wstring> ReadMountPointNames(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const tinyxml2::XMLElement* list = Pal::Xml::GetRequiredChildElement(element, ListName);
        std::vector<std::wstring> names;
        for (const tinyxml2::XMLElement* entry : Pal::Xml::FindElementsInDocument(list, EntryName))
        {
            names.push_back(Pal::Xml::GetWideStringAttribute(DisplayNameName, entry));
            // Checked after the attribute is decoded, since the value is URL-encoded and a NUL can
            // only appear once decoded; one such name fails the whole read.
            Pal::CheckNoNulCharacter(names.back(), DisplayNameName);
        }
        return names;
    }
}
