#pragma once

#include "Pal/Time/DateTimeBase.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::Logging
{
    // The filter of a user-report request. What the positions and the maximum select is the server
    // host's business; the messages carry them unchanged.
    struct UserReportLogQuery
    {
        Pal::LocalDateTime startDate;
        Pal::LocalDateTime endDate;
        std::string username; // UTF-8; empty for every user
        std::optional<std::int32_t> positionOfFirstRecord;
        std::optional<std::int32_t> maximumNumberOfRecords;

        friend bool operator==(const UserReportLogQuery& a, const UserReportLogQuery& b)
        {
            return a.startDate == b.startDate && a.endDate == b.endDate && a.username == b.username &&
                   a.positionOfFirstRecord == b.positionOfFirstRecord &&
                   a.maximumNumberOfRecords == b.maximumNumberOfRecords;
        }
        friend bool operator!=(const UserReportLogQuery& a, const UserReportLogQuery& b) { return !(a == b); }

        // Sets on the method element "startDate" and "endDate" ("YYYY-MM-DDThh:mm:ss"), "username"
        // (URL-encoded), then the two numbers when set.
        static void WriteXml(const UserReportLogQuery& query, tinyxml2::XMLElement* element);
        // Both dates are required ("String attribute missing: ", or "Could not recover value from ISO
        // 8601 string." for a text that does not parse); a missing user name is empty; a number that
        // is missing or not a number is absent.
        static UserReportLogQuery ReadXml(const tinyxml2::XMLElement* element);
    };
}
