/*
 * Tests LogRequests, which answers the user report log query and the server log request by asking
 * the host's user report callback. Each test builds request XML from the Rpc request types, wraps
 * it with an account in RequestFor, calls a handler and parses the returned XML into the response
 * type. The tests check that query and answers pass unchanged, that empty answers still carry a
 * total, that the administrator check comes before the host is asked, and that host failures
 * become the request's failure text.
 */
#include "Vantorel/Core/Server/LogRequests.h"

#include "RequestContextSupport.h"
#include "ServerTestSupport.h"

#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"
#include "Vantorel/Core/Server/HostCallbacks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        namespace Rpc = Common::Rpc;
        using ::testing::_;
        using ::testing::DoAll;
        using ::testing::Eq;
        using ::testing::SetArgReferee;
        using ::testing::StrictMock;
        using Types::Logging::ClientOperation;
        using Types::Logging::UserReportLogInformation;
        using Types::Logging::UserReportLogQuery;

        // Sent as every request's message ID so each response can be checked to echo it.
        const Pal::Guid Message = Pal::Guid::Parse("dddddddd-0000-0000-0000-000000000010");
        // The version the fake client claims in every request.
        const Types::SoftwareVersion Current(7, 7);

        // Only the user name and paging vary between queries; std::nullopt for both paging values
        // means the client did not page.
        UserReportLogQuery Query(const std::string& username, const std::optional<std::int32_t>& position,
                                 const std::optional<std::int32_t>& maximum)
        {
            UserReportLogQuery query;
            // Fixed dates keep the Eq(query) match in the first test independent of the current
            // time.
            query.startDate = Pal::LocalDateTime::FromDate(2026, 3, 1);
            query.endDate = Pal::LocalDateTime::FromDate(2026, 3, 31);
            query.username = username;
            query.positionOfFirstRecord = position;
            query.maximumNumberOfRecords = maximum;
            return query;
        }

        // Two records that differ in every field, one with name and byte count set, so comparing
        // whole vectors catches any field lost on the way to the client.
        std::vector<UserReportLogInformation> Records()
        {
            UserReportLogInformation upload(Pal::DateTime::FromComponents(2026, 3, 2, 10, 0, 0, 60), "10.0.0.5", "carol",
                                            ClientOperation::Upload);
            upload.name = L"Photos";
            upload.totalBytes = 4096;
            return {upload,
                    UserReportLogInformation(Pal::DateTime::FromDate(2026, 3, 3, 0), "10.0.0.6", "dave",
                                             ClientOperation::Logout)};
        }

        std::string UserReportRequest(const UserReportLogQuery& query)
        {
            // Serializes the request the way a client would send it, so the handler parses real
            // XML.
            return Rpc::GetUserReportLogInformationRequest::ToXml(Rpc::GetUserReportLogInformationRequest(Message, Current, query));
        }

        std::string ServerLogRequest()
        {
            return Rpc::GetServerLogInformationRequest::ToXml(Rpc::GetServerLogInformationRequest(Message, Current));
        }

        class LogRequestsTests : public ::testing::Test
        {
        protected:
            // requests_ is built before this body installs the callback, so the handlers must look
            // the callback up when they are called.
            LogRequestsTests() { callbacks_.SetUserReportCallback(&userReport_); }

            StrictMock<MockUserReportCallback> userReport_;
            HostCallbacks callbacks_;
            LogRequests requests_{callbacks_};
            // The second argument makes the account an administrator, which both handlers require.
            const UserAccountData administrator_ = MakeAccount("root", true);
        };

        TEST_F(LogRequestsTests, TheUserReportQueryReachesTheHostUnchangedAndItsAnswerTheClient)
        {
            // Paging is the host's: whether or not the client pages, the values pass as they came.
            const std::vector<UserReportLogQuery> queries = {
                Query("", std::nullopt, std::nullopt),
                Query("carol", 0, 25),
                Query("dave", 50, 0),
                Query("ünïcode user", -1, 2147483647),
            };
            for (const UserReportLogQuery& query : queries)
            {
                SCOPED_TRACE(query.username);
                // Eq(query) requires the query to arrive equal to the one sent, including -1 and
                // 2147483647; argument 0 receives the records and argument 2 the total of 117.
                EXPECT_CALL(userReport_, GetUserReportRecords(_, Eq(query), _))
                    .WillOnce(DoAll(SetArgReferee<0>(Records()), SetArgReferee<2>(117)));
                const RequestFor request(UserReportRequest(query), administrator_);

                const auto response = ParseResponse<Rpc::GetUserReportLogInformationResponse>(
                    requests_.HandleGetUserReportLogInformation(request.Context()));

                EXPECT_EQ(response->messageID, Message);
                EXPECT_EQ(response->userReportLogInformations, Records());
                // The total comes back wrapped in an optional even though the host always supplies
                // one.
                EXPECT_EQ(response->totalNumberOfRecords, std::optional<std::int32_t>(117));
                ::testing::Mock::VerifyAndClearExpectations(&userReport_);
            }
        }

        TEST_F(LogRequestsTests, AnEmptyReportAnswersNoRecordsAndATotalOfZero)
        {
            // The mock fills neither output, so whatever the handler started with is what the
            // client gets.
            EXPECT_CALL(userReport_, GetUserReportRecords(_, _, _));
            const RequestFor request(UserReportRequest(Query("", std::nullopt, std::nullopt)), administrator_);

            const auto response = ParseResponse<Rpc::GetUserReportLogInformationResponse>(
                requests_.HandleGetUserReportLogInformation(request.Context()));

            EXPECT_TRUE(response->userReportLogInformations.empty());
            // An empty report still answers a total, 0, rather than leaving it out.
            EXPECT_EQ(response->totalNumberOfRecords, std::optional<std::int32_t>(0));
        }

        TEST_F(LogRequestsTests, TheServerLogReachesTheClientAsTheHostWroteIt)
        {
            // An empty text, one with markup, entities and quotes, and one with UTF-8 bytes must
            // each come back byte for byte, so the response's escaping has to round-trip.
            for (const std::string& text : {std::string(), std::string("line 1\nline 2 <b>&amp;</b> \"quoted\"\n"),
                                            std::string("UTF-8: \xc3\xa9t\xc3\xa9\n")})
            {
                SCOPED_TRACE(text);
                EXPECT_CALL(userReport_, GetServerLog(_)).WillOnce(SetArgReferee<0>(text));
                const RequestFor request(ServerLogRequest(), administrator_);

                const auto response = ParseResponse<Rpc::GetServerLogInformationResponse>(
                    requests_.HandleGetServerLogInformation(request.Context()));

                EXPECT_EQ(response->messageID, Message);
                EXPECT_EQ(response->logPayload, text);
                ::testing::Mock::VerifyAndClearExpectations(&userReport_);
            }
        }

        TEST_F(LogRequestsTests, OnlyAdministratorsReadTheLogsAndOthersNeverReachTheHost)
        {
            // The strict mock expects nothing: a refused request must not ask the host.
            for (const UserAccountData& account : {MakeAccount("anna"), MakeAccount("bert", false, L"Home"),
                                                   MakeAccount("cleo", false, std::wstring(), true)})
            {
                SCOPED_TRACE(account.GetUserName());
                // The refusal names the user, and the strict mock would fail the test if either
                // handler asked the host first.
                const std::string refusal = "User does not have administrative privilege: " + account.GetUserName();
                const RequestFor serverLog(ServerLogRequest(), account);
                EXPECT_EQ(FailureText([&]() { requests_.HandleGetServerLogInformation(serverLog.Context()); }), refusal);
                const RequestFor userReport(UserReportRequest(Query("", std::nullopt, std::nullopt)), account);
                EXPECT_EQ(FailureText([&]() { requests_.HandleGetUserReportLogInformation(userReport.Context()); }),
                          refusal);
            }
        }

        TEST_F(LogRequestsTests, AHostFailureFailsTheRequest)
        {
            // The host's own error text becomes the failure text unchanged.
            EXPECT_CALL(userReport_, GetServerLog(_)).WillOnce(::testing::Throw(std::runtime_error("log unreadable")));
            const RequestFor request(ServerLogRequest(), administrator_);
            EXPECT_EQ(FailureText([&]() { requests_.HandleGetServerLogInformation(request.Context()); }), "log unreadable");

            HostCallbacks withoutReport;
            // A HostCallbacks with no user report makes the handler fail with the callbacks' "not
            // been set" text; the handler is callable on a const LogRequests.
            const LogRequests requests(withoutReport);
            const RequestFor again(ServerLogRequest(), administrator_);
            EXPECT_EQ(FailureText([&]() { requests.HandleGetServerLogInformation(again.Context()); }),
                      "The user report callback has not been set");
        }
    }
}
