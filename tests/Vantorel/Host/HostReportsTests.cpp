/*
 * Tests three parts of the host's reporting. UserReport writes one XML record per line to a report
 * file and answers queries by user, date range and page, with a total of all matches.
 * RefusedLogins limits how many refused-login records each address and each period may write, and
 * sums the rest. TransferReport writes a plain text line for each transfer event. The UserReport
 * tests write through its Report methods, then read the file back or query it, and they reopen it
 * to exercise background indexing. The RefusedLogins tests call Admit, AdmitSum and TakeEnded with
 * explicit time points, while other tests inject a clock to push a day or many threads through the
 * same limits.
 */
#include "Vantorel/Host/HostReports.h"

#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <chrono>
#include <tinyxml2.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
        // Asks report_ for the records of a window around now and returns them. The total of all
        // matching records is passed back through total. Leaving first and maximum as nullopt asks
        // for no paging.
        std::vector<UserReportLogInformation> Query(const std::string& user, std::optional<std::int32_t> first,
                                                    std::optional<std::int32_t> maximum, std::int32_t& total,
                                                    std::int64_t fromSecondsAgo = 3600, std::int64_t toSecondsAhead = 3600)
        {
            UserReportLogQuery query;
            query.username = user;
            // A negative fromSecondsAgo moves the start into the future. For example, -60 puts the
            // start a minute ahead of now, so records written a moment ago fall before the window.
            query.startDate = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), -fromSecondsAgo).Value();
            query.endDate = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), toSecondsAhead).Value();
            query.positionOfFirstRecord = first;
            query.maximumNumberOfRecords = maximum;
            std::vector<UserReportLogInformation> records;
            // total counts every match, while records holds only the page. Paging keeps the total
            // unchanged, as the tests below check.
            report_.GetUserReportRecords(records, query, total);
            return records;
        }

        // The records of the hour around now in a reopened report. Its old part is indexed in the
        // background, and an answer waits for that at most UserReport::ScanWait: on a loaded machine the
        // first answers may hold only the records the scan has reached, so it is asked again (each
        // asking waits) until at least the expected number are there, for two minutes at most.
        static std::vector<UserReportLogInformation> RecordsOnceIndexed(UserReport& report, std::int32_t expected,
                                                                        std::int32_t& total)
        {
            // No username is set here, so the query is not narrowed to one user.
            UserReportLogQuery query;
            query.startDate = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), -3600).Value();
            query.endDate = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), 3600).Value();
            std::vector<UserReportLogInformation> records;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            // The loop stops once total reaches expected or the deadline passes. After a timeout
            // the last partial answer is returned, so the test's own assertions report the
            // shortfall instead of hanging.
            do
            {
                // Cleared before each asking, so the returned list comes only from the last
                // answer.
                records.clear();
                report.GetUserReportRecords(records, query, total);
            } while (total < expected && std::chrono::steady_clock::now() < deadline);
            return records;
        }

        // Members are initialised in declaration order. The folder must exist before the two paths
        // are taken from it, and the paths must exist before report_ opens them.
        TestSupport::TemporaryFolder folder_;
        const std::filesystem::path reportPath_ = folder_.Path() / "vantorel.userreport";
        const std::filesystem::path logPath_ = folder_.Path() / "vantoreld.log.txt";
        UserReport report_{reportPath_.wstring(), logPath_.wstring()};
    };

    TEST_F(UserReportTest, RecordsAreAppendedAndSelectedByUserDateAndPage)
    {
        const SessionID session(Pal::Guid::NewGuid());
        // Four records follow: a login, a refused login, a rename and the matching logout.
        report_.ReportLoginSuccess("anna", session, "127.0.0.1:1");
        // The message holds a line end and quotes. It must come back unchanged even though each
        // record is kept on one line of the file.
        report_.ReportLoginFailure("bert", "10.0.0.1:2", "Invalid password\nfor 'bert'");
        // A non-ASCII path checks that wide text survives the round trip through the file.
        report_.ReportRename(Vantorel::Core::Common::User::UserAccountData::Create("anna", "pw", false, L""), session,
                             "127.0.0.1:1", L"/a \u00e9", L"/b");
        report_.ReportLoginDone("anna", session, "127.0.0.1:1");
        // A line cut short by a crash is passed over.
        std::ofstream(reportPath_, std::ios::app) << "<userReportLogInformation operationDate";

        std::int32_t total = 0;
        // An empty username selects every user. The cut-off line is not counted, so the total is
        // the four complete records.
        std::vector<UserReportLogInformation> records = Query("", std::nullopt, std::nullopt, total);
        EXPECT_EQ(total, 4);
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[1].clientOperation, ClientOperation::LoginError);
        EXPECT_EQ(records[1].message, "Invalid password\nfor 'bert'");
        EXPECT_EQ(records[2].fromRelative, L"/a \u00e9");

        // The user name is matched without regard to case. anna owns Login, Rename and Logout, so
        // the total is 3. A first position of 1 with a maximum of 1 returns only the second of
        // them, Rename, which shows positions start at zero.
        records = Query("ANNA", 1, 1, total);
        EXPECT_EQ(total, 3);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].clientOperation, ClientOperation::Rename);

        // The window runs from one minute ahead of now to an hour ahead, so it excludes every
        // record just written.
        records = Query("", std::nullopt, std::nullopt, total, -60, 3600);
        EXPECT_EQ(total, 0);
        EXPECT_TRUE(records.empty());
    }

    TEST_F(UserReportTest, ATransferIsOneLineWithEveryFileInOrder)
    {
        // Names that the XML writer must escape, and enough files that the items are printed apart
        // from the record's document.
        std::vector<Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset> files;
        // The names hold quotes, angle brackets, a line end, non-ASCII letters and a plain path.
        // index % 4 cycles through them, and the appended index makes every path distinct.
        const std::vector<std::wstring> names = {L"/share/a \"b\" <c>", L"/share/line\nend", L"/share/\u00e9t\u00e9",
                                                 L"/share/d/e"};
        for (std::size_t index = 0; index < 300; ++index)
        {
            const std::wstring path = names[index % names.size()] + std::to_wstring(index);
            // Each size is index * 4096, so each item's size differs and a reordering of the items
            // would be caught.
            files.emplace_back(Vantorel::Core::Types::IO::AbsoluteFileInformation(
                                   path, static_cast<std::int64_t>(index) * 4096, 0644, Pal::UtcDateTime(), false),
                               0);
        }
        Vantorel::Core::Types::Transfer::TransferData transfer;
        transfer.userName = "anna";
        transfer.transferName = "photos";
        transfer.bytes = 12345;
        report_.ReportTransfer(transfer, files, "127.0.0.1:1");
        // A transfer with no files still makes a record of its own.
        report_.ReportTransfer(transfer, {}, "127.0.0.1:1");

        std::ifstream stream(reportPath_);
        const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        // Exactly two line ends for two transfers shows that the line ends inside file paths were
        // escaped rather than written raw.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

        std::int32_t total = 0;
        const std::vector<UserReportLogInformation> records = Query("anna", std::nullopt, std::nullopt, total);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].clientOperation, ClientOperation::Upload);
        EXPECT_EQ(records[0].name, L"photos");
        EXPECT_EQ(records[0].totalBytes, 12345);
        // Every item comes back, in the order the files were given.
        ASSERT_EQ(records[0].items.size(), files.size());
        for (std::size_t index = 0; index < files.size(); ++index)
        {
            EXPECT_EQ(records[0].items[index].path, files[index].fileInformation.GetPath()) << index;
            EXPECT_EQ(records[0].items[index].size, files[index].fileInformation.GetSize()) << index;
        }
        EXPECT_TRUE(records[1].items.empty());

        // The line is the one the record's own writer makes with every item in its document.
        tinyxml2::XMLDocument document;
        // Builds the line the report should hold. WriteXml puts the record under a holder element,
        // and the record's element is printed with tinyxml2's compact printer (second argument
        // true), which emits no line breaks or indentation.
        tinyxml2::XMLElement* const holder = document.NewElement("r");
        document.InsertEndChild(holder);
        UserReportLogInformation::WriteXml(records[0], holder);
        tinyxml2::XMLPrinter printer(nullptr, true);
        holder->FirstChildElement()->Accept(&printer);
        // The file's first line must equal that compact printing of the record as it was read
        // back.
        EXPECT_EQ(text.substr(0, text.find('\n')), std::string(printer.CStr()));
    }

    TEST_F(UserReportTest, TheServerLogIsItsLastPartFromAWholeLine)
    {
        std::string log;
        // No log file has been written yet, and the answer is the empty string.
        report_.GetServerLog(log);
        EXPECT_EQ(log, "");

        std::string written;
        // Appends short numbered lines until the text is at least twice MaximumServerLogBytes, so
        // only a tail can be returned.
        for (int line = 0; written.size() < 2 * UserReport::MaximumServerLogBytes; ++line)
            written += "line " + std::to_string(line) + " of the server log\n";
        // Written in binary so that byte counts in the file match written exactly.
        std::ofstream(logPath_, std::ios::binary) << written;

        report_.GetServerLog(log);
        // Each line is well under 100 bytes. Cutting back to the start of a whole line therefore
        // loses less than 100 bytes below the maximum.
        EXPECT_LE(log.size(), UserReport::MaximumServerLogBytes);
        EXPECT_GT(log.size(), UserReport::MaximumServerLogBytes - 100);
        // The answer begins at the start of a line, not partway into one.
        EXPECT_EQ(log.rfind("line ", 0), 0u);
        // The answer is exactly the last bytes of what was written.
        EXPECT_EQ(written.substr(written.size() - log.size()), log);
    }

    // Transfers of the given number of files, whose paths are about 100 bytes each.
    void ReportTransfers(UserReport& report, std::size_t transfers, std::size_t filesEach)
    {
        std::vector<Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset> files;
        for (std::size_t index = 0; index < filesEach; ++index)
            files.emplace_back(Vantorel::Core::Types::IO::AbsoluteFileInformation(
                                   L"/share/" + std::wstring(80, L'\u00e9') + std::to_wstring(index), 1, 0644,
                                   Pal::UtcDateTime(), false),
                               0);
        Vantorel::Core::Types::Transfer::TransferData transfer;
        transfer.userName = "anna";
        for (std::size_t number = 0; number < transfers; ++number)
        {
            transfer.transferName = "t" + std::to_string(number);
            report.ReportTransfer(transfer, files, "127.0.0.1:1");
        }
    }

    TEST_F(UserReportTest, AnAnswerIsBoundedInBytesAndLeavesLongItemListsOut)
    {
        // One transfer of 20,000 files: its record comes without the list, and the report still reads.
        ReportTransfers(report_, 1, 20000);
        ReportTransfers(report_, 1, 3);
        std::int32_t total = 0;
        std::vector<UserReportLogInformation> records = Query("", std::nullopt, std::nullopt, total);
        ASSERT_EQ(2u, records.size());
        EXPECT_EQ(L"t0", records[0].name);
        EXPECT_TRUE(records[0].items.empty());
        // The three-file transfer keeps its items.
        EXPECT_EQ(3u, records[1].items.size());

        // Records whose lists are just short enough to come along fill the answer's bytes; the total
        // counts them all.
        // (An item takes about 530 bytes of the line.)
        const std::size_t filesEach = UserReport::MaximumItemListBytes / 600;
        // Together, these transfers' lists come to about 1.77 times MaximumAnswerBytes, so a
        // single answer cannot hold them all.
        const std::size_t transfers = 2 * UserReport::MaximumAnswerBytes / UserReport::MaximumItemListBytes;
        ReportTransfers(report_, transfers, filesEach);
        // Position 2 skips the two earlier records. The total still counts every match, including
        // records the byte bound leaves out.
        records = Query("", 2, std::nullopt, total);
        EXPECT_EQ(static_cast<std::int32_t>(transfers + 2), total);
        // At about 0.88 of the list limit per record, roughly 0.56 of the transfers fit in the
        // answer's bytes. That is fewer than all of them and more than a third.
        EXPECT_LT(records.size(), transfers);
        EXPECT_GT(records.size(), transfers / 3);
        for (const UserReportLogInformation& record : records)
            EXPECT_EQ(filesEach, record.items.size());
    }

    TEST_F(UserReportTest, AReportFromBeforeTheStartIsIndexedAndNewRecordsFollowIt)
    {
        const SessionID session(Pal::Guid::NewGuid());
        report_.ReportLoginSuccess("anna", session, "127.0.0.1:1");
        // The 20,000-file record makes one very long line that indexing must step past.
        ReportTransfers(report_, 1, 20000);
        report_.ReportLoginDone("anna", session, "127.0.0.1:1");
        // A line cut short by a crash, and the line end that a restarted host's first record follows.
        std::ofstream(reportPath_, std::ios::app) << "<userReportLogInformation operationDate\n";

        // A second UserReport on the same file stands for a host that restarts. Its old records
        // are indexed in the background.
        UserReport restarted(reportPath_.wstring(), logPath_.wstring());
        // A message containing a percent sign must be stored and read back as written.
        restarted.ReportLoginFailure("bert", "10.0.0.1:2", "50% done");
        std::int32_t total = 0;
        // Four records are expected: the three old complete records and the new refusal. The
        // cut-off line is skipped.
        const std::vector<UserReportLogInformation> records = RecordsOnceIndexed(restarted, 4, total);
        std::vector<ClientOperation> operations;
        for (const UserReportLogInformation& record : records)
            operations.push_back(record.clientOperation);
        // Records from before the restart come first, in file order, followed by the new one.
        EXPECT_EQ(operations, (std::vector<ClientOperation>{ClientOperation::Login, ClientOperation::Upload,
                                                            ClientOperation::Logout, ClientOperation::LoginError}));
        EXPECT_EQ(4, total);
        ASSERT_EQ(4u, records.size());
        EXPECT_EQ("50% done", records[3].message);
        EXPECT_EQ("bert", records[3].clientUser);
    }

    TEST_F(UserReportTest, OverLongTextsOfAnEarlierBuildsRecordAreCutAsTheyAreRead)
    {
        report_.ReportLoginFailure("someone", "10.0.0.1:2", "refused");
        // The record as a build without limits wrote it: a refused login's name of 64 KiB, a long text.
        std::string line = ReadWhole(reportPath_);
        const std::string hugeName(64 * 1024, 'm');
        // Turns the record into one an earlier build could have written, with a 64 KiB name and a
        // 100,000-character message.
        line.replace(line.find("someone"), 7, hugeName);
        line.replace(line.find("refused"), 7, std::string(100000, 't'));
        {
            // Rewrites the file in binary as just this one line.
            std::ofstream(reportPath_, std::ios::trunc | std::ios::binary) << line;
        }

        UserReport restarted(reportPath_.wstring(), logPath_.wstring());
        std::int32_t total = 0;
        const std::vector<UserReportLogInformation> records = RecordsOnceIndexed(restarted, 1, total);
        ASSERT_EQ(1u, records.size());
        // The name is cut to NameAttributeLimit bytes while the old line is read.
        EXPECT_EQ(hugeName.substr(0, Vantorel::Core::Common::Rpc::NameAttributeLimit), records[0].clientUser);
        // The message is cut as well, to the length this assertion names.
        EXPECT_EQ(Vantorel::Core::Common::Rpc::TextAttributeLimit / 3, records[0].message.size());
    }

    // The lines of the transfer report without their times.
    std::vector<std::string> TransferLines(const std::filesystem::path& path)
    {
        // Drops everything up to and including the first space, which is the time. A line with no
        // space gives npos + 1, which is 0, so the whole line is kept.
        std::vector<std::string> lines;
        std::ifstream stream(path, std::ios::binary);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line.substr(line.find(' ') + 1));
        return lines;
    }

    TEST_F(UserReportTest, RefusedLoginsFromPeersGrowTheReportOnlyByABoundedAmount)
    {
        const std::filesystem::path path = folder_.Path() / "refused.userreport";
        const std::string hugeName(64 * 1024, 'm');
        {
            // The inner block ends before the file is measured and reread. The report is destroyed
            // first.
            UserReport report(path.wstring(), logPath_.wstring());
            // One address that tries a thousand times with a huge name, and many addresses once each.
            for (int attempt = 0; attempt < 1000; ++attempt)
                report.ReportLoginFailure(hugeName, "10.0.0.1:" + std::to_string(1000 + attempt),
                                          "Too many failed logins: " + hugeName);
            for (int address = 2; address < 200; ++address)
                report.ReportLoginFailure("guess", "10.0.1." + std::to_string(address) + ":5000", "Cannot validate user.");
        }
        // Even with 64 KiB names repeated a thousand times, the file stays under 32 KiB.
        EXPECT_LT(std::filesystem::file_size(path), 32u * 1024u);

        UserReport reread(path.wstring(), logPath_.wstring());
        UserReportLogQuery query;
        query.username = "";
        query.startDate = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), -3600).Value();
        query.endDate = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), 3600).Value();
        std::vector<UserReportLogInformation> records;
        std::int32_t total = 0;
        reread.GetUserReportRecords(records, query, total);
        // The refusals recorded in full, the sum of the address that came again, the sum of all others.
        ASSERT_EQ(records.size(), Vantorel::Host::RefusedLogins::FullRecordsPerWindow + 2);
        EXPECT_EQ(records[0].clientUser, hugeName.substr(0, Vantorel::Host::RefusedLogins::MaximumNameBytes));
        EXPECT_LE(records[0].message.size(), Vantorel::Host::RefusedLogins::MaximumTextBytes);
        bool summed = false;
        bool othersSummed = false;
        for (const UserReportLogInformation& record : records)
        {
            EXPECT_EQ(record.clientOperation, ClientOperation::LoginError);
            summed = summed || (record.clientHost == "10.0.0.1" && record.message.rfind("999 more refused logins", 0) == 0);
            othersSummed = othersSummed || (record.clientHost.empty() && record.message.rfind("179 more", 0) == 0);
        }
        EXPECT_TRUE(summed);
        EXPECT_TRUE(othersSummed);
    }

    // The message of the one record a line of the report holds (a failure when it holds another count).
    std::string MessageOfRecordLine(const std::string& line)
    {
        tinyxml2::XMLDocument document;
        // Each line must parse by itself as an XML document.
        if (document.Parse(line.c_str(), line.size()) != tinyxml2::XML_SUCCESS)
        {
            ADD_FAILURE() << "not one XML element: " << line;
            return {};
        }
        std::vector<UserReportLogInformation> records;
        // ReadXml reads the records held under the root element. A line is expected to hold
        // exactly one.
        UserReportLogInformation::ReadXml(document.RootElement(), records);
        if (records.size() != 1)
        {
            ADD_FAILURE() << records.size() << " records in one line";
            return {};
        }
        return records.front().message;
    }

    // A fresh record of refused logins, and the moment its clock starts from.
    class RefusedLoginsTest : public ::testing::Test
    {
    protected:
        using RefusedLogins = Vantorel::Host::RefusedLogins;

        // Each test gets a fresh RefusedLogins with no windows or periods under way.
        RefusedLogins refused;
        // Taken once. The tests pass explicit offsets from it, so real time passing does not
        // change what they see.
        const RefusedLogins::Clock::time_point start = RefusedLogins::Clock::now();
    };

    // A record of so many bytes, as RefusedLogins::Admit asks for it.
    std::function<std::size_t()> RecordOf(std::size_t bytes)
    {
        // Admit takes the record's size as a callable, so the record only has to be built when it
        // may be written.
        return [bytes]() { return bytes; };
    }

    // For a refusal that is summed: its record is never made.
    std::size_t NeverMade()
    {
        // Passed to Admit where the refusal is expected to be summed. Any call to it shows that a
        // record was built that would never be written.
        ADD_FAILURE() << "the record of a summed refusal was made";
        return 0;
    }

    TEST_F(RefusedLoginsTest, EachAddressGetsOneFullRecordPerWindowAndTheRestIsSummed)
    {
        const auto Bytes = RecordOf(300);
        // An address's first refusal in a window is written in full.
        EXPECT_TRUE(refused.Admit("10.0.0.1", "anna", Bytes, start));
        // Later refusals from the same address in that window are summed, and their record size is
        // never asked for.
        EXPECT_FALSE(refused.Admit("10.0.0.1", "bert", NeverMade, start));
        EXPECT_FALSE(refused.Admit("10.0.0.1", "carl", NeverMade, start));
        for (std::size_t address = 2; address <= RefusedLogins::FullRecordsPerWindow; ++address)
            EXPECT_TRUE(refused.Admit("10.0.0." + std::to_string(address), "dora", Bytes, start));
        EXPECT_FALSE(refused.Admit("10.0.9.9", "eve", NeverMade, start)) << "beyond the full records of the window";
        // Halfway through the window nothing has ended, so there is nothing to take.
        EXPECT_TRUE(refused.TakeEnded(start + RefusedLogins::Window / 2).empty());

        const std::vector<RefusedLogins::Sum> sums = refused.TakeEnded(start + RefusedLogins::Window);
        ASSERT_EQ(sums.size(), 2u);
        EXPECT_EQ(sums[0].address, "10.0.0.1");
        EXPECT_EQ(sums[0].count, 2u);
        EXPECT_EQ(sums[0].lastUserName, "carl");
        EXPECT_EQ(sums[1].address, "");
        EXPECT_EQ(sums[1].count, 1u);
        // A new window starts over.
        EXPECT_TRUE(refused.Admit("10.0.0.1", "anna", Bytes, start + RefusedLogins::Window));
        // Only a full record was written in the new window, so there is no sum to take.
        EXPECT_TRUE(refused.TakeEnded(start + RefusedLogins::Window, true).empty());
    }

    TEST_F(UserReportTest, ADayOfRefusedLoginsFromAHundredAddressesGrowsTheReportByAFewMegabytesAtMost)
    {
        using Vantorel::Host::RefusedLogins;
        const std::filesystem::path path = folder_.Path() / "day.userreport";
        // A clock that the refusals move on: a day passes in a moment.
        RefusedLogins::Clock::time_point now = RefusedLogins::Clock::now();
        const RefusedLogins::Clock::time_point end = now + std::chrono::hours(24);
        std::uint64_t refusals = 0;
        {
            // The third argument gives the report its clock.
            UserReport report(path.wstring(), logPath_.wstring(), [&now]() { return now; });
            // Each of 100 addresses is refused every 20 s, with the longest name and text a record keeps.
            const std::string name(2 * RefusedLogins::MaximumNameBytes, '<');
            const std::string text(2 * RefusedLogins::MaximumTextBytes, '"');
            // Steps of 200 ms over 24 hours give 432,000 refusals. address cycles through 100
            // values, so each address comes back every 100 steps, which is every 20 s.
            for (; now < end; now += std::chrono::milliseconds(200))
            {
                const int address = static_cast<int>(refusals % 100);
                report.ReportLoginFailure(name, "10.0." + std::to_string(address) + ".1:40000", text);
                ++refusals;
            }
        }
        const std::uintmax_t size = std::filesystem::file_size(path);
        // The whole day stays below 4 MiB.
        EXPECT_LT(size, 4u * 1024u * 1024u) << refusals << " refusals";
        // Every hour fills its room but for less than a record of these (4 KiB at most).
        EXPECT_GT(size, 24u * (RefusedLogins::BytesPerPeriod - 4 * 1024)) << "every hour has its room";

        // Every refusal is counted: in full, in a minute's sum or in an hour's.
        std::ifstream stream(path, std::ios::binary);
        std::uint64_t counted = 0;
        std::size_t hourSums = 0;
        for (std::string line; std::getline(stream, line);)
        {
            const std::string message = MessageOfRecordLine(line);
            // Sum records begin with their count followed by " more refused login". Matching
            // without the final s covers both one login and many.
            const std::size_t more = message.find(" more refused login");
            if (more == std::string::npos)
                ++counted;
            else
                counted += std::stoull(message.substr(0, more));
            // Each hour ends with one sum for the hour, 24 over the day.
            hourSums += message.find("within the hour") != std::string::npos ? 1 : 0;
        }
        // Full records count one each and sums count their number. Together they account for every
        // refusal made.
        EXPECT_EQ(refusals, counted);
        EXPECT_EQ(24u, hourSums);
    }

    TEST_F(RefusedLoginsTest, BeyondAPeriodsRoomRefusalsAndWindowSumsJoinThePeriodsSum)
    {
        // A record that leaves 100 bytes of the period's room.
        EXPECT_TRUE(refused.Admit("10.0.0.1", "anna", RecordOf(RefusedLogins::BytesPerPeriod - 100), start));
        // Same address within the window, so it is summed regardless of room.
        EXPECT_FALSE(refused.Admit("10.0.0.1", "bert", RecordOf(50), start));
        // A 101-byte record does not fit in the 100 bytes left, so this refusal joins the period's
        // sum.
        EXPECT_FALSE(refused.Admit("10.0.0.2", "carl", RecordOf(101), start))
            << "its record does not fit in what is left";
        // The window's sum is written only if its record fits too.
        const std::vector<RefusedLogins::Sum> windowSums = refused.TakeEnded(start + RefusedLogins::Window);
        ASSERT_EQ(windowSums.size(), 1u);
        // Its 101-byte record does not fit either, so bert's sum joins the period's sum.
        EXPECT_FALSE(refused.AdmitSum(windowSums[0], 101));
        // What fits is written, to the last byte of the room.
        EXPECT_TRUE(refused.Admit("10.0.0.3", "dora", RecordOf(60), start + RefusedLogins::Window));
        EXPECT_FALSE(refused.Admit("10.0.0.3", "dirk", RecordOf(10), start + RefusedLogins::Window));
        // 40 bytes fit exactly, and the room is now 0.
        EXPECT_TRUE(refused.Admit("10.0.0.4", "emil", RecordOf(40), start + RefusedLogins::Window));
        // Not even one byte is left.
        EXPECT_FALSE(refused.Admit("10.0.0.5", "fred", RecordOf(1), start + RefusedLogins::Window));
        // With no room left at all, the window's sums join the period's at once.
        EXPECT_TRUE(refused.TakeEnded(start + 2 * RefusedLogins::Window).empty());

        // At the period's end, one sum with an empty address counts carl, bert's sum, fred and
        // dirk's sum: 4 in all.
        const std::vector<RefusedLogins::Sum> sums = refused.TakeEnded(start + RefusedLogins::Period);
        ASSERT_EQ(sums.size(), 1u);
        EXPECT_TRUE(sums[0].ofPeriod);
        EXPECT_EQ(sums[0].address, "");
        EXPECT_EQ(sums[0].count, 4u) << "carl, bert's sum, fred and dirk's sum";
        EXPECT_EQ(sums[0].lastUserName, "dirk");
        // The period's own sum is admitted even at a full period's size, because it is written
        // beside the room rather than out of it.
        EXPECT_TRUE(refused.AdmitSum(sums[0], RefusedLogins::BytesPerPeriod)) << "beside the room";
        // The next period has its room again.
        EXPECT_TRUE(
            refused.Admit("10.0.0.1", "anna", RecordOf(RefusedLogins::BytesPerPeriod), start + RefusedLogins::Period));
    }

    // Sessions refused at the same moment each check the hour's room and take their part of it in one
    // step: together they never write more of it than it holds, and every refusal is counted.
    TEST_F(UserReportTest, RefusedLoginsRecordedByManySessionsAtOnceNeverOvershootTheHoursRoom)
    {
        using Vantorel::Host::RefusedLogins;
        const std::filesystem::path path = folder_.Path() / "concurrent.userreport";
        constexpr int Sessions = 8;
        constexpr int RefusalsPerSession = 40;
        const RefusedLogins::Clock::time_point start = RefusedLogins::Clock::now();
        // Every 32 refusals a new minute begins, all within the hour.
        std::atomic<int> clockReads{0};
        {
            UserReport report(path.wstring(), logPath_.wstring(), [&]() {
                // The clock returns start plus one Window for every 32 reads. fetch_add keeps the
                // count exact across the threads that read it.
                return start + RefusedLogins::Window * (clockReads.fetch_add(1) / 32);
            });
            const std::string name(2 * RefusedLogins::MaximumNameBytes, '<');
            const std::string text(2 * RefusedLogins::MaximumTextBytes, '"');
            std::mutex mutex;
            std::condition_variable go;
            bool started = false;
            std::vector<std::thread> sessions;
            for (int session = 0; session < Sessions; ++session)
            {
                // Each thread waits for started, so all sessions begin refusing at once.
                sessions.emplace_back([&, session]() {
                    {
                        std::unique_lock<std::mutex> lock(mutex);
                        go.wait(lock, [&]() { return started; });
                    }
                    for (int refusal = 0; refusal < RefusalsPerSession; ++refusal)
                        report.ReportLoginFailure(name, "10." + std::to_string(session) + "." +
                                                            std::to_string(refusal) + ".1:40000",
                                                  text);
                });
            }
            {
                // started is set under the mutex before notify_all. A thread that has not yet
                // waited sees it through the wait's predicate and does not block.
                std::lock_guard<std::mutex> lock(mutex);
                started = true;
            }
            go.notify_all();
            // Every thread is joined before the block ends and report is destroyed.
            for (std::thread& session : sessions)
                session.join();
        }

        std::ifstream stream(path, std::ios::binary);
        std::uint64_t counted = 0;
        std::size_t roomBytes = 0;
        std::size_t largestRecord = 0;
        std::size_t hourSums = 0;
        for (std::string line; std::getline(stream, line);)
        {
            const std::string message = MessageOfRecordLine(line);
            const std::size_t more = message.find(" more refused login");
            // Full records count one each and sums count their number.
            counted += more == std::string::npos ? 1 : std::stoull(message.substr(0, more));
            // The hour's sum is written beside the room, so it is left out of the bytes measured
            // against it.
            if (message.find("within the hour") != std::string::npos)
            {
                ++hourSums;
                continue;
            }
            // Adds 1 for the line end that getline drops.
            roomBytes += line.size() + 1;
            largestRecord = std::max(largestRecord, line.size() + 1);
        }
        EXPECT_EQ(static_cast<std::uint64_t>(Sessions * RefusalsPerSession), counted);
        // Together, the full records and window sums stay within the hour's room. Adding one more
        // record of the largest size would pass it, which shows the room was filled.
        EXPECT_LE(roomBytes, RefusedLogins::BytesPerPeriod);
        EXPECT_GT(roomBytes + largestRecord, RefusedLogins::BytesPerPeriod) << "the refusals filled the room";
        EXPECT_EQ(1u, hourSums) << "the rest is summed at the hour's end";
    }

    TEST_F(RefusedLoginsTest, EndpointsGiveTheirAddress)
    {
        // The port is dropped. A bracketed IPv6 endpoint loses its brackets. Text without a port
        // is kept whole, including a bare IPv6 address with its colons.
        EXPECT_EQ(RefusedLogins::AddressOf("10.0.0.1:5000"), "10.0.0.1");
        EXPECT_EQ(RefusedLogins::AddressOf("[::1]:5000"), "::1");
        EXPECT_EQ(RefusedLogins::AddressOf("::1"), "::1");
        EXPECT_EQ(RefusedLogins::AddressOf("10.0.0.1"), "10.0.0.1");
    }

    TEST(TransferReportTest, EveryEventIsOneLineAndAReportReplacedMeanwhileGetsTheLinesThatFollow)
    {
        TestSupport::TemporaryFolder folder;
        const std::filesystem::path path = folder.Path() / "vantoreld.transfers.txt";
        Vantorel::Host::TransferReport report(path.wstring());
        const Vantorel::Core::Types::Identifiers::TransferID transfer(Pal::Guid::NewGuid());
        const std::string id = transfer.GetGuid().ToString();
        // The banner line reads "Server started".
        report.WriteRestartBanner();
        // One line gives the direction, share and file count. Each file then gets its own indented
        // line with its resume offset.
        report.WriteTransferStart(
            transfer, 0,
            {Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset(
                 Vantorel::Core::Types::IO::AbsoluteFileInformation(L"/share/a.txt"), 0),
             Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset(
                 Vantorel::Core::Types::IO::AbsoluteFileInformation(L"/share/two\nlines \u00e9.txt"), 4096)},
            L"Share");
        // Passing false writes "received"; passing true below writes "finished".
        report.WriteTransferEntry(transfer, false, L"/share/a.txt");
        EXPECT_EQ(TransferLines(path),
                  (std::vector<std::string>{"Server started", id + " upload into 'Share', 2 files",
                                            id + "   /share/a.txt from byte 0",
                                            id + "   /share/two lines \xc3\xa9.txt from byte 4096",
                                            id + " received /share/a.txt"}));
        // The file is created readable and writable by its owner only, mode 0600.
        struct stat status = {};
        ASSERT_EQ(0, ::stat(path.c_str(), &status));
        EXPECT_EQ(0600u, status.st_mode & 0777);

        // Rotated by an administrator while the host runs.
        std::filesystem::rename(path, folder.Path() / "old.txt");
        // The next entry goes to a new file at the original path. The moved file keeps its five
        // earlier lines.
        report.WriteTransferEntry(transfer, true, L"/share/two\nlines \u00e9.txt");
        EXPECT_EQ(TransferLines(path), (std::vector<std::string>{id + " finished /share/two lines \xc3\xa9.txt"}));
        EXPECT_EQ(5u, TransferLines(folder.Path() / "old.txt").size());
    }
}
