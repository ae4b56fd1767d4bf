#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::Logging
{
    // One file or folder of a user-report record.
    struct UserReportLogItem
    {
        UserReportLogItem() = default;
        UserReportLogItem(std::wstring path, std::int32_t type, const std::optional<std::int64_t>& size,
                          const std::optional<std::int32_t>& count)
            : path(std::move(path)), type(type), size(size), count(count)
        {
        }

        std::wstring path;
        std::int32_t type = 0; // the kind of item, as the server's host codes it
        std::optional<std::int64_t> size; // bytes
        std::optional<std::int32_t> count;

        friend bool operator==(const UserReportLogItem& a, const UserReportLogItem& b)
        {
            return a.path == b.path && a.type == b.type && a.size == b.size && a.count == b.count;
        }
        friend bool operator!=(const UserReportLogItem& a, const UserReportLogItem& b) { return !(a == b); }

        // Appends "Item" to the "Items" element: "path" (URL-encoded UTF-8), "type" in decimal, then
        // "size" and "count" when set.
        static void WriteXml(const UserReportLogItem& item, tinyxml2::XMLElement* items);
        // Reads one "Item" and appends it. "type" is required ("String attribute missing: type") and read
        // as std::stoi reads it (std::invalid_argument "invalid stoi argument", std::out_of_range "stoi
        // argument out of range"); a "count" that is not a number is absent.
        static void ReadXml(const tinyxml2::XMLElement* element, std::vector<UserReportLogItem>& items);
    };
}
