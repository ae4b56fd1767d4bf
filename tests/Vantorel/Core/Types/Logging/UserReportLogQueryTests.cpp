/*
 * Checks UserReportLogQuery's XML form. The date range is written as local times without an
 * offset, the user name is percent-encoded, and the two paging numbers appear only when set, in a
 * fixed order. Reading returns an equal query and treats absent or unreadable optional values as
 * unset. It refuses a date without a time and a missing end date.
 */
#include "Vantorel/Core/Types/Logging/UserReportLogQuery.h"

#include "Pal/Xml/Xml.h"

#include "LoggingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Core::Types::Logging
{
    namespace
    {
        using LoggingTests::AttributeNames;
        using LoggingTests::FailureText;
        using LoggingTests::Parsed;

        UserReportLogQuery Sample()
        {
            UserReportLogQuery query;
            query.startDate = Pal::LocalDateTime::FromComponents(2018, 1, 2, 0, 0, 0);
            query.endDate = Pal::LocalDateTime::FromComponents(2018, 1, 31, 23, 59, 59);
            // The name holds a multi-byte UTF-8 character and a space, and both must be
            // percent-encoded when written.
            query.username = "j\xC3\xBCrgen smith";
            return query;
        }

        std::string Written(const UserReportLogQuery& query)
        {
            tinyxml2::XMLDocument document;
            {
                Pal::Xml::NewChildElement element(&document, "getUserReportLogInformation");
                UserReportLogQuery::WriteXml(query, element.Element());
            }
            return Pal::Xml::ToString(document);
        }
    }

    TEST(UserReportLogQueryTests, WritesTheDatesWithoutOffsetAndTheNumbersOnlyWhenSet)
    {
        // The exact text shows that without paging only the three attributes appear, with no
        // offset on either date.
        EXPECT_EQ("<getUserReportLogInformation startDate=\"2018-01-02T00:00:00\" endDate=\"2018-01-31T23:59:59\" "
                  "username=\"j%C3%BCrgen%20smith\"/>\n",
                  Written(Sample()));
        UserReportLogQuery paged = Sample();
        paged.positionOfFirstRecord = 20;
        paged.maximumNumberOfRecords = 10;
        const Parsed parsed(Written(paged));
        // The paging attributes follow username in this order and read back into an equal query.
        EXPECT_EQ((std::vector<std::string>{"startDate", "endDate", "username", "positionOfFirstRecord", "maximumNumberOfRecords"}),
                  AttributeNames(parsed.Element()));
        EXPECT_EQ(paged, UserReportLogQuery::ReadXml(parsed.Element()));
        EXPECT_EQ(Sample(), UserReportLogQuery::ReadXml(Parsed(Written(Sample())).Element()));
    }

    TEST(UserReportLogQueryTests, ReadsLenientlyWhereOptionalAndRefusesBadDates)
    {
        const UserReportLogQuery query = UserReportLogQuery::ReadXml(
            Parsed("<q startDate=\"2018-01-02T00:00:00\" endDate=\"2018-01-03T00:00:00\" maximumNumberOfRecords=\"all\"/>").Element());
        EXPECT_EQ("", query.username);
        EXPECT_EQ(std::nullopt, query.positionOfFirstRecord);
        EXPECT_EQ(std::nullopt, query.maximumNumberOfRecords);

        // A date without its time part is refused, and endDate is required.
        EXPECT_EQ("Could not recover value from ISO 8601 string.",
                  FailureText([] { UserReportLogQuery::ReadXml(Parsed("<q startDate=\"2018-01-02\" endDate=\"2018-01-03T00:00:00\"/>").Element()); }));
        EXPECT_EQ("String attribute missing: endDate",
                  FailureText([] { UserReportLogQuery::ReadXml(Parsed("<q startDate=\"2018-01-02T00:00:00\"/>").Element()); }));
    }
}
