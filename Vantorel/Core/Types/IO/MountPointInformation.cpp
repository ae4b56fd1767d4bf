/*
 * Reads and writes share configuration as XML. Each share is a "mountPointInformation" element
 * that holds one "mountPoint" child, whose attributes carry the fields. A list wraps these
 * elements in "mountPointInformations", and WriteListXml and ReadListXml call WriteXml and ReadXml
 * once per entry. Reading checks both text fields for NUL characters and decodes the root path
 * with a strict URL decoder.
 */
#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/UrlDecodeStrict.h"
#include "Pal/Xml/Xml.h"

#include <optional>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        // Reading and writing share these names, so the two sides always agree on the element and
        // attribute names.
        constexpr const char* ListName = "mountPointInformations";
        constexpr const char* EntryName = "mountPointInformation";
        constexpr const char* MountPointName = "mountPoint";
        constexpr const char* DisplayNameName = "displayName";
        constexpr const char* TypeName = "type";
        constexpr const char* PhysicalRootPathName = "physicalRootPath";
        constexpr const char* IsBufferedName = "isBuffered";

        // Fetches the raw text, decodes it strictly, converts it to UTF-16, then rejects any NUL
        // character. A missing attribute throws "Null pointer passed to UrlDecode.".
        std::wstring ReadPhysicalRootPath(const tinyxml2::XMLElement* element)
        {
            const std::optional<std::string> raw = Pal::Xml::GetOptionalStringAttribute(PhysicalRootPathName, element);
            if (!raw)
                Pal::Throw("Null pointer passed to UrlDecode.");
            // The path is decoded here from the raw text rather than read with
            // GetWideStringAttribute as displayName is, so that it goes through
            // Pal::UrlDecodeStrict.
            std::wstring path = Pal::ToUtf16(Pal::UrlDecodeStrict(*raw));
            Pal::CheckNoNulCharacter(path, PhysicalRootPathName);
            return path;
        }
    }

    void MountPointInformation::WriteXml(const MountPointInformation& share, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The fields go on a new "mountPoint" child, not on the element passed in.
        Pal::Xml::NewChildElement mountPoint(element, MountPointName);
        Pal::Xml::SetWideStringAttribute(DisplayNameName, share.displayName, mountPoint.Element());
        Pal::Xml::SetStringAttribute(TypeName, share.type, mountPoint.Element());
        Pal::Xml::SetWideStringAttribute(PhysicalRootPathName, share.physicalRootPath, mountPoint.Element());
        Pal::Xml::SetBoolAttribute(IsBufferedName, share.isBuffered, mountPoint.Element());
    }

    MountPointInformation MountPointInformation::ReadXml(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const tinyxml2::XMLElement* mountPoint = Pal::Xml::GetRequiredChildElement(element, MountPointName);
        // Attributes are read in the order displayName, physicalRootPath, isBuffered, type, so the
        // first one missing in that order is the one reported. This differs from the write order,
        // but attribute order plays no part in reading.
        std::wstring displayName = Pal::Xml::GetWideStringAttribute(DisplayNameName, mountPoint);
        Pal::CheckNoNulCharacter(displayName, DisplayNameName);
        std::wstring physicalRootPath = ReadPhysicalRootPath(mountPoint);
        const bool isBuffered = Pal::Xml::GetBoolAttribute(IsBufferedName, mountPoint);
        std::string type = Pal::Xml::GetStringAttribute(TypeName, mountPoint);
        // The constructor takes the type last, after the flag, unlike the XML attribute order.
        return MountPointInformation(std::move(displayName), std::move(physicalRootPath), isBuffered, std::move(type));
    }

    void MountPointInformation::WriteListXml(const std::vector<MountPointInformation>& shares, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        Pal::Xml::NewChildElement list(parent, ListName);
        for (const MountPointInformation& share : shares)
        {
            // The entry element wraps the share, and WriteXml adds the "mountPoint" child inside
            // it.
            Pal::Xml::NewChildElement entry(list.Element(), EntryName);
            WriteXml(share, entry.Element());
        }
    }

    std::vector<MountPointInformation> MountPointInformation::ReadListXml(const tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        const tinyxml2::XMLElement* list = Pal::Xml::GetRequiredChildElement(parent, ListName);
        std::vector<MountPointInformation> shares;
        // Only children named "mountPointInformation" are visited. An empty list gives an empty
        // vector, and one bad entry throws with no partial result.
        for (const tinyxml2::XMLElement* entry = list->FirstChildElement(EntryName); entry != nullptr;
             entry = entry->NextSiblingElement(EntryName))
            shares.push_back(ReadXml(entry));
        return shares;
    }
}
