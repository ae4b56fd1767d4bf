#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Types/Logging/ClientOperation.h"
#include "Vantorel/Core/Types/Logging/UserReportLogItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::Logging
{
    // One record of a server's user report: who did what, when, from where, and for transfers the
    // figures and items.
    struct UserReportLogInformation
    {
        UserReportLogInformation() = default;
        // A record with only the four fields that every record has.
        UserReportLogInformation(const Pal::DateTime& operationDateTime, std::string clientHost, std::string clientUser,
                                 ClientOperation clientOperation);

        Pal::DateTime operationDateTime;
        std::string clientHost;
        std::string clientUser;
        ClientOperation clientOperation = ClientOperation::Unknown; // carried without a range test
        std::wstring name;                // of the transfer or item; may be empty
        std::optional<Pal::DateTime> startTime;
        std::optional<std::int64_t> duration;
        std::optional<std::int64_t> totalBytes;
        std::wstring fromRelative; // may be empty
        std::wstring toRelative;   // may be empty
        std::string message;       // free text; may be empty
        std::vector<UserReportLogItem> items;

        // The optional figures of a transfer's record.
        const std::optional<Pal::DateTime>& StartTime() const { return startTime; }
        const std::optional<std::int64_t>& Duration() const { return duration; }
        const std::optional<std::int64_t>& TotalBytes() const { return totalBytes; }

        // operationDateTime compares as an instant; startTime and message are not compared.
        friend bool operator==(const UserReportLogInformation& a, const UserReportLogInformation& b);
        friend bool operator!=(const UserReportLogInformation& a, const UserReportLogInformation& b) { return !(a == b); }

        // Appends "userReportLogInformation": "operationDateTime", "clientHost", "clientUser" and
        // "clientOperation" always, every other field only when set or not empty, then an "Items" child
        // when there are items. The message is written URL-encoded like the other texts, so that a "%"
        // or "+" in it reaches the reader unchanged.
        static void WriteXml(const UserReportLogInformation& record, tinyxml2::XMLElement* parent);
        // Reads one "userReportLogInformation" and appends it. Dates must parse ("Could not parse ISO
        // string."); the message is URL-decoded, but one that is no valid encoding ("50% done", "100%")
        // came unencoded from its writer and is kept as it is.
        static void ReadXml(const tinyxml2::XMLElement* element, std::vector<UserReportLogInformation>& records);

        // Appends "userReportLogInformations" with one record per entry, also when the list is empty.
        static void WriteListXml(const std::vector<UserReportLogInformation>& records, tinyxml2::XMLElement* parent);
        // The direct "userReportLogInformation" children of the parent's first "userReportLogInformations";
        // without it, "userReportLogInformations tag is missing in response received.".
        static std::vector<UserReportLogInformation> ReadListXml(const tinyxml2::XMLElement* parent);
    };
}
