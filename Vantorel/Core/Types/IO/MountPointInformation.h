#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::IO
{
    // A share as the server's host configures it.
    struct MountPointInformation
    {
        static constexpr const char* FileSystemType = "filesystem";

        MountPointInformation() = default;
        MountPointInformation(std::wstring displayName, std::wstring physicalRootPath, bool isBuffered,
                              std::string type = FileSystemType)
            : displayName(std::move(displayName))
            , physicalRootPath(std::move(physicalRootPath))
            , isBuffered(isBuffered)
            , type(std::move(type))
        {
        }

        std::wstring displayName;      // the name under which clients see the share
        std::wstring physicalRootPath; // the folder on the server's disk
        bool isBuffered = false;
        std::string type = FileSystemType; // the kind of share

        friend bool operator==(const MountPointInformation& a, const MountPointInformation& b)
        {
            return a.displayName == b.displayName && a.physicalRootPath == b.physicalRootPath &&
                   a.isBuffered == b.isBuffered && a.type == b.type;
        }
        friend bool operator!=(const MountPointInformation& a, const MountPointInformation& b) { return !(a == b); }

        // Appends to the "mountPointInformation" element its one child "mountPoint", carrying
        // "displayName", "type", "physicalRootPath" and "isBuffered" in this order (both texts URL-encoded
        // UTF-8, the type as it is, the flag "1" or "0").
        static void WriteXml(const MountPointInformation& share, tinyxml2::XMLElement* element);
        // Reads the first "mountPoint" child of the "mountPointInformation" element ("Null pointer:
        // mountPoint" without one); every attribute is required. A root path holding a NUL character
        // is refused, since the operating system would cut it short at a folder above the share's own.
        static MountPointInformation ReadXml(const tinyxml2::XMLElement* element);

        // Appends "mountPointInformations" with one "mountPointInformation" per share, also when the
        // list is empty.
        static void WriteListXml(const std::vector<MountPointInformation>& shares, tinyxml2::XMLElement* parent);
        // The direct "mountPointInformation" children of the parent's first "mountPointInformations"
        // child, in document order; other children are ignored. No list fails with "Null pointer:
        // mountPointInformations".
        static std::vector<MountPointInformation> ReadListXml(const tinyxml2::XMLElement* parent);
    };
}
