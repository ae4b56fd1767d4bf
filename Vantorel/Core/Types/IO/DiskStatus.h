#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::IO
{
    // The space of one share as a session sees it.
    struct DiskStatus
    {
        DiskStatus() = default;
        DiskStatus(std::wstring name, std::int64_t totalDiskSpace, std::int64_t freeDiskSpace)
            : name(std::move(name)), totalDiskSpace(totalDiskSpace), freeDiskSpace(freeDiskSpace)
        {
        }

        std::wstring name; // the share's display name
        std::int64_t totalDiskSpace = 0;
        std::int64_t freeDiskSpace = 0;

        friend bool operator==(const DiskStatus& a, const DiskStatus& b)
        {
            return a.name == b.name && a.totalDiskSpace == b.totalDiskSpace && a.freeDiskSpace == b.freeDiskSpace;
        }
        friend bool operator!=(const DiskStatus& a, const DiskStatus& b) { return !(a == b); }

        // Appends "diskStatus" with "name" (URL-encoded UTF-8), "totalDiskSpace" and "freeDiskSpace".
        static void WriteXml(const DiskStatus& status, tinyxml2::XMLElement* parent);
        // The element must be named "diskStatus" ("Not a disk status element: " and its name otherwise);
        // all three attributes are required.
        static DiskStatus ReadXml(const tinyxml2::XMLElement* element);

        // Appends "diskStatusList" with one "diskStatus" per entry, also when the list is empty.
        static void WriteListXml(const std::vector<DiskStatus>& list, tinyxml2::XMLElement* parent);
        // The direct "diskStatus" children of the parent's first "diskStatusList" child, in document
        // order; other children are ignored. No list fails with "Null pointer: diskStatusList".
        static std::vector<DiskStatus> ReadListXml(const tinyxml2::XMLElement* parent);
    };
}
