/*
 * Writes a user-report query as attributes on the request's method element and reads it back. The
 * dates are formatted as ISO date-times on output and parsed as local date-times on input. The
 * user name is URL-encoded going out and decoded coming in. The two paging numbers travel only
 * when they are set.
 */
#include "Vantorel/Core/Types/Logging/UserReportLogQuery.h"

#include "Pal/Text/Text.h"
#include "Pal/Time/DateTimeFormat.h"
#include "Pal/Xml/Xml.h"

namespace Vantorel::Core::Types::Logging
{
    namespace
    {
        constexpr const char* StartDateName = "startDate";
        constexpr const char* EndDateName = "endDate";
        constexpr const char* UsernameName = "username";
        constexpr const char* PositionOfFirstRecordName = "positionOfFirstRecord";
        constexpr const char* MaximumNumberOfRecordsName = "maximumNumberOfRecords";

        Pal::LocalDateTime ReadDate(const char* name, const tinyxml2::XMLElement* element)
        {
            // A missing attribute throws from GetStringAttribute, and text that does not parse
            // throws from LocalDateTime::Parse.
            return Pal::LocalDateTime::Parse(Pal::Xml::GetStringAttribute(name, element));
        }
    }

    void UserReportLogQuery::WriteXml(const UserReportLogQuery& query, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        Pal::Xml::SetStringAttribute(StartDateName, Pal::FormatIsoDateTime(query.startDate), element);
        Pal::Xml::SetStringAttribute(EndDateName, Pal::FormatIsoDateTime(query.endDate), element);
        // username is written even when it is empty.
        Pal::Xml::SetStringAttribute(UsernameName, Pal::UrlEncodeString(query.username), element);
        Pal::Xml::SetOptionalInt32Attribute(PositionOfFirstRecordName, query.positionOfFirstRecord, element);
        Pal::Xml::SetOptionalInt32Attribute(MaximumNumberOfRecordsName, query.maximumNumberOfRecords, element);
    }

    UserReportLogQuery UserReportLogQuery::ReadXml(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        UserReportLogQuery query;
        // The fields are read in the reverse of the order they are written. Because the dates come
        // last, a bad date throws after the numbers and the name were read, and the query is
        // discarded with them.
        query.maximumNumberOfRecords = Pal::Xml::GetOptionalInt32Attribute(MaximumNumberOfRecordsName, element);
        query.positionOfFirstRecord = Pal::Xml::GetOptionalInt32Attribute(PositionOfFirstRecordName, element);
        const std::optional<std::string> username = Pal::Xml::GetOptionalStringAttribute(UsernameName, element);
        if (username)
            query.username = Pal::UrlDecodeString(*username);
        query.endDate = ReadDate(EndDateName, element);
        query.startDate = ReadDate(StartDateName, element);
        return query;
    }
}
