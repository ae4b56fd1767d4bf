/*
 * Round-trips the server log and user report log messages through ToXml and FromXml. The plain log
 * request is compared byte for byte, while the log text and the report records are compared after
 * reading back. Responses that lack their required element must throw an error naming the missing
 * tag. A hand-built report document checks that percent-encoded messages and messages sent raw
 * read the same way.
 */
#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"

#include "Vantorel/Core/Common/Rpc/RpcTestSupport.h"

#include "AdministrationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        using AdministrationTests::ReceivedRequest;
        using AdministrationTests::ReceivedResponse;
        using AdministrationTests::ResponseDocument;
        using Testing::RuntimeMessage;
        using Types::Logging::ClientOperation;
        using Types::Logging::UserReportLogInformation;
        using Types::Logging::UserReportLogQuery;

        const Pal::Guid MessageId("11111111-2222-3333-4444-555555555555");
        constexpr Types::SoftwareVersion Version77(7, 7);

        // A query spanning one day, with the username and paging fields left at their defaults.
        UserReportLogQuery Range()
        {
            UserReportLogQuery query;
            query.startDate = Pal::LocalDateTime::FromDate(2018, 1, 2);
            query.endDate = Pal::LocalDateTime::FromDate(2018, 1, 3);
            return query;
        }

        std::vector<UserReportLogInformation> Records()
        {
            // A record with a message holding a percent sign and a byte total, beside one that has
            // neither, so the optional fields are covered both ways.
            UserReportLogInformation upload(Pal::DateTime::FromComponents(2018, 1, 2, 10, 0, 0, 60), "10.0.0.5", "carol",
                                            ClientOperation::Upload);
            upload.message = "100% done";
            upload.totalBytes = 42;
            return {upload, UserReportLogInformation(Pal::DateTime::FromDate(2018, 1, 2, 0), "h", "dave", ClientOperation::Logout)};
        }
    }

    TEST(ServerLogMessagesTests, TheLogTextRoundTripsWithMarkupAndLineBreaks)
    {
        // The request carries only the header, so its whole text is fixed.
        EXPECT_EQ("<data version=\"1.0\">\n    <request>\n        <getServerLogInformation messageID=\"" + MessageId.ToString() +
                      "\" protocolVersion=\"1\" softwareVersion=\"7.7\"/>\n    </request>\n</data>\n",
                  GetServerLogInformationRequest::ToXml(GetServerLogInformationRequest(MessageId, Version77)));

        // Angle brackets, an ampersand and two line breaks must all come back unchanged through
        // the response.
        const std::string payload = "[2018-01-02 10:00:00] [info] <start> & go\n[2018-01-02 10:00:01] [error] failed\n";
        const ReceivedResponse response(
            GetServerLogInformationResponse::ToXml(GetServerLogInformationResponse(MessageId, Version77, payload)));
        const auto read = GetServerLogInformationResponse::FromXml(response.element);
        EXPECT_EQ(payload, read->logPayload);
        EXPECT_EQ(MessageId, read->messageID);

        // A response without its log element throws instead of yielding an empty log.
        const ReceivedResponse missing(ResponseDocument("<getServerLogInformation/>"));
        EXPECT_EQ("serverLogInformations tag is missing in response received.",
                  RuntimeMessage([&missing] { GetServerLogInformationResponse::FromXml(missing.element); }));
    }

    TEST(ServerLogMessagesTests, TheQueryTravelsOnTheMethodElement)
    {
        const std::string text = GetUserReportLogInformationRequest::ToXml(GetUserReportLogInformationRequest(MessageId, Version77, Range()));
        // A default query writes both dates without an offset and an empty username, and the
        // element closes right after username, so no paging attribute is written while those
        // fields are unset.
        EXPECT_NE(std::string::npos, text.find("softwareVersion=\"7.7\" startDate=\"2018-01-02T00:00:00\" "
                                               "endDate=\"2018-01-03T00:00:00\" username=\"\"/>"));
        EXPECT_EQ(Range(), GetUserReportLogInformationRequest::FromXml(ReceivedRequest(text).element)->query);

        UserReportLogQuery paged = Range();
        paged.username = "carol";
        // A start position of 0 is set so that a zero value, and not only an unset one, must
        // round-trip.
        paged.positionOfFirstRecord = 0;
        paged.maximumNumberOfRecords = 50;
        const ReceivedRequest request(GetUserReportLogInformationRequest::ToXml(GetUserReportLogInformationRequest(MessageId, Version77, paged)));
        EXPECT_EQ(paged, GetUserReportLogInformationRequest::FromXml(request.element)->query);
    }

    TEST(ServerLogMessagesTests, RecordsAndTheirTotalRoundTrip)
    {
        const ReceivedResponse response(GetUserReportLogInformationResponse::ToXml(
            GetUserReportLogInformationResponse(MessageId, Version77, Records(), 7)));
        const auto read = GetUserReportLogInformationResponse::FromXml(response.element);
        EXPECT_EQ(Records(), read->userReportLogInformations);
        EXPECT_EQ("100% done", read->userReportLogInformations.at(0).message);
        // The total of 7 does not depend on the two records sent; it is written and read back
        // exactly as given.
        EXPECT_EQ(7, read->totalNumberOfRecords);

        const ReceivedResponse withoutTotal(GetUserReportLogInformationResponse::ToXml(
            GetUserReportLogInformationResponse(MessageId, Version77, {}, std::nullopt)));
        // When the total is nullopt the attribute is omitted entirely.
        EXPECT_EQ(nullptr, withoutTotal.element->Attribute("totalNumberOfRecords"));
        const auto empty = GetUserReportLogInformationResponse::FromXml(withoutTotal.element);
        EXPECT_EQ(std::nullopt, empty->totalNumberOfRecords);
        EXPECT_TRUE(empty->userReportLogInformations.empty());
    }

    TEST(ServerLogMessagesTests, AReportWhoseMessagesCameUnencodedReads)
    {
        // A server that writes its messages raw sends a bare "%" this way.
        const ReceivedResponse received(ResponseDocument(
            "<getUserReportLogInformation totalNumberOfRecords=\"3\"><userReportLogInformations>"
            "<userReportLogInformation operationDateTime=\"2018-01-02T10:00:00+01:00\" clientHost=\"h\" clientUser=\"u\" message=\"50%25 done\"/>"
            "<userReportLogInformation operationDateTime=\"2018-01-02T10:00:00+01:00\" clientHost=\"h\" clientUser=\"u\" message=\"50% done\"/>"
            "<userReportLogInformation operationDateTime=\"2018-01-02T10:00:00+01:00\" clientHost=\"h\" clientUser=\"u\" message=\"100%\"/>"
            "</userReportLogInformations></getUserReportLogInformation>"));
        const auto read = GetUserReportLogInformationResponse::FromXml(received.element);
        std::vector<std::string> messages;
        for (const auto& record : read->userReportLogInformations)
            messages.push_back(record.message);
        EXPECT_EQ(messages, (std::vector<std::string>{"50% done", "50% done", "100%"}));

        // A total alone is not enough; without the record list element the response throws.
        const ReceivedResponse missing(ResponseDocument("<getUserReportLogInformation totalNumberOfRecords=\"0\"/>"));
        EXPECT_EQ("userReportLogInformations tag is missing in response received.",
                  RuntimeMessage([&missing] { GetUserReportLogInformationResponse::FromXml(missing.element); }));
    }
}
