#include "Vantorel/Host/HostReports.h"

#include "Vantorel/Core/Common/User/UserAccountData.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using namespace HostTests;
    using Vantorel::Core::Types::Identifiers::SessionID;
    using Vantorel::Core::Types::Logging::ClientOperation;
    using Vantorel::Core::Types::Logging::UserReportLogInformation;
    using Vantorel::Core::Types::Logging::UserReportLogQuery;
    using Vantorel::Host::UserReport;

    class UserReportTest : public ::testing::Test
    {
    protected:
        std::vector<UserReportLogInformation> Query(const std::string& user, std::optional<std::int32_t> first,
                                                    std::optional<std::int32_t> maximum, std::int32_t& total,
                                                    std::int64_t fromSecondsAgo = 3600, std::int64_t toSecondsAhead = 3600)
        {
            UserReportLogQuery query;
            query.username = user;
            query.startDate = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), -fromSecondsAgo).Value();
            query.endDate = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), toSecondsAhead).Value();
            query.positionOfFirstRecord = first;
            query.maximumNumberOfRecords = maximum;
            std::vector<UserReportLogInformation> records;
            report_.GetUserReportRecords(records, query, total);
            return records;
        }

        TestSupport::TemporaryFolder folder_;
        const std::filesystem::path reportPath_ = folder_.Path() / "vantorel.userreport";
        const std::filesystem::path logPath_ = folder_.Path() / "vantoreld.log.txt";
        UserReport report_{reportPath_.wstring(), logPath_.wstring()};
    };

    TEST_F(UserReportTest, RecordsAreAppendedAndSelectedByUserDateAndPage)
    {
        const SessionID session(Pal::Guid::NewGuid());
        report_.ReportLoginSuccess("anna", session, "127.0.0.1:1");
        report_.ReportLoginFailure("bert", "10.0.0.1:2", "Invalid password\nfor 'bert'");
        report_.ReportRename(Vantorel::Core::Common::User::UserAccountData::Create("anna", "pw", false, L""), session,
                             "127.0.0.1:1", L"/a \u00e9", L"/b");
        report_.ReportLoginDone("anna", session, "127.0.0.1:1");
        // A line cut short by a crash is passed over.
        std::ofstream(reportPath_, std::ios::app) << "<userReportLogInformation operationDate";

        std::int32_t total = 0;
        std::vector<UserReportLogInformation> records = Query("", std::nullopt, std::nullopt, total);
        EXPECT_EQ(total, 4);
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[1].clientOperation, ClientOperation::LoginError);
        EXPECT_EQ(records[1].message, "Invalid password\nfor 'bert'");
        EXPECT_EQ(records[2].fromRelative, L"/a \u00e9");

        records = Query("ANNA", 1, 1, total);
        EXPECT_EQ(total, 3);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].clientOperation, ClientOperation::Rename);

        records = Query("", std::nullopt, std::nullopt, total, -60, 3600);
        EXPECT_EQ(total, 0);
        EXPECT_TRUE(records.empty());
    }

    TEST_F(UserReportTest, TheServerLogIsItsLastPartFromAWholeLine)
    {
        std::string log;
        report_.GetServerLog(log);
        EXPECT_EQ(log, "");

        std::string written;
        for (int line = 0; written.size() < 2 * UserReport::MaximumServerLogBytes; ++line)
            written += "line " + std::to_string(line) + " of the server log\n";
        std::ofstream(logPath_, std::ios::binary) << written;

        report_.GetServerLog(log);
        EXPECT_LE(log.size(), UserReport::MaximumServerLogBytes);
        EXPECT_GT(log.size(), UserReport::MaximumServerLogBytes - 100);
        EXPECT_EQ(log.rfind("line ", 0), 0u);
        EXPECT_EQ(written.substr(written.size() - log.size()), log);
    }
}
