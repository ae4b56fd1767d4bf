/*
 * Builds 200,000 empty files with long non-ASCII names, then runs one real server and client on
 * loopback, once over Tcp and once over Udt. The files are uploaded into the share, listed and
 * downloaded into a fresh local folder. The user report is then read. Every wait goes through
 * WaitLong, so each stage is bounded by JobLimit. Failures in client calls are tagged with their
 * stage by Named. The fixture's destructor tears the client down before closing the server.
 */
#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/Text/Utf8.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Logging/UserReportLogInformation.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A job of the size users make: 200,000 files whose long names are not ASCII, uploaded, listed and
// downloaded through the real host, each file empty so that the messages and the file handling are
// what takes the time.
namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::TransferPhase;

    constexpr std::size_t FileCount = 200000;
    // Bounds every wait of the test; the whole test takes well under it when it works.
    constexpr std::chrono::minutes JobLimit{4};

    // 183 bytes of UTF-8 (60 characters of three bytes and three ASCII), 549 once URL-encoded, before
    // the number that makes each name its own.
    std::wstring LongName(std::size_t index)
    {
        std::wstring name;
        // Twelve rounds of five three-byte characters give 60 characters, so index 7 yields those
        // 60 followed by "-7.txt".
        for (int repeat = 0; repeat < 12; ++repeat)
            name += L"\u6587\u66f8\u30d5\u30a1\u30a4";
        return name + L"-" + std::to_wstring(index) + L".txt";
    }

    // The name as the file system holds it (UTF-8), whatever the program's locale.
    std::filesystem::path OnDisk(const std::wstring& name)
    {
        return std::filesystem::path(Pal::ToUtf8(name));
    }

    // Counts only the folder's direct entries, not those in subfolders, so the files must land
    // flat under "Many".
    std::size_t EntriesIn(const std::filesystem::path& folder)
    {
        std::size_t count = 0;
        for (auto entry = std::filesystem::directory_iterator(folder); entry != std::filesystem::directory_iterator();
             ++entry)
            ++count;
        return count;
    }

    bool WaitLong(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + JobLimit;
        // Polls every 250 ms; at the deadline the condition is checked once more, so one that
        // turns true just then still counts.
        while (!condition())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return true;
    }

    // The step's result; a failure names the step, as a whole-test failure would not.
    template <typename Step>
    auto Named(const char* name, Step step) -> decltype(step())
    {
        // The exception is rethrown with the step's name in front, e.g. "upload: " plus the
        // original text; exceptions not derived from std::exception pass through unchanged.
        try
        {
            return step();
        }
        catch (const std::exception& exception)
        {
            throw std::runtime_error(std::string(name) + ": " + exception.what());
        }
    }

    class LargeJobTest : public ::testing::TestWithParam<ChannelType>, public EndToEndSetUp
    {
    protected:
        // host_ comes from the base EndToEndSetUp, so it exists before this body runs; server_ is
        // already constructed as a member.
        LargeJobTest() { host_.SetCallbacks(server_); }

        ~LargeJobTest() override
        {
            // The client is destroyed before the server closes, so its connection ends while the
            // server still runs.
            client_.reset();
            server_.Close();
        }

        void OpenAndConnect()
        {
            // The report is read by an administrator.
            host_.host->Accounts().SetUserAccounts(
                {Common::User::UserAccountData::Create("anna", "secret", true, L"")}, true);
            // The returned future is kept in run_; the server is stopped by Close in the
            // destructor.
            run_ = server_.Open(Pal::Guid::NewGuid());
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, GetParam(), std::nullopt,
                                                             std::nullopt, std::nullopt, host_.controlPort,
                                                             host_.tcpDataPort);
            ASSERT_TRUE(ConnectWhenReady(*client_, GetParam()));
        }

        // The phase in which the transfer ended, or Preparing when it did not end in time.
        TransferPhase WaitForEnd(const Types::Job::TransferAndSessionIDs& transfer)
        {
            auto phase = TransferPhase::Preparing;
            // Only a finished status whose transfer id matches transfer.first counts, so a status
            // left over from the earlier upload cannot end the wait for the download.
            WaitLong([&]() {
                const auto status = client_->GetOverallStatus();
                if (!status || status->TransferStatus() == nullptr ||
                    status->TransferStatus()->guidId.GetGuid() != transfer.first ||
                    !status->TransferStatus()->IsFinished())
                    return false;
                phase = status->TransferStatus()->transferState;
                return true;
            });
            // Preparing is never Completed, so a transfer that does not end in time fails the
            // caller's EXPECT_EQ.
            return phase;
        }

        // Empty files, made with plain system calls: the test is about the job, not the making.
        void MakeFiles(const std::filesystem::path& folder)
        {
            std::filesystem::create_directories(folder);
            for (std::size_t index = 0; index < FileCount; ++index)
            {
                const std::string path = (folder / OnDisk(LongName(index))).string();
                // Each name is new, so O_CREAT with no data written leaves an empty file; on
                // failure ASSERT_GE returns from MakeFiles only, after naming the path.
                const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                ASSERT_GE(descriptor, 0) << path;
                ::close(descriptor);
            }
        }

        // A reference to the base's folder; it stays valid because the base object is built before
        // and destroyed after this member.
        const TestSupport::TemporaryFolder& share_ = host_.share;
        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;
    };

    TEST_P(LargeJobTest, TwoHundredThousandFilesWithLongNonAsciiNamesGoUpAreListedAndComeBack)
    {
        // The report window opens a minute before the job and closes ten minutes after it, so both
        // transfers' records fall within it.
        const Pal::DateTime start = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), -60);
        const std::filesystem::path source = local_.Path() / "out" / "Many";
        MakeFiles(source);
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        const auto upload =
            Named("upload", [&]() {
                return client_->Upload("upload", L"here", L"there", {source.wstring()}, L"Share", L"", std::nullopt, true);
            });
        EXPECT_EQ(TransferPhase::Completed, WaitForEnd(upload));
        const std::filesystem::path received = share_.Path() / "Many";
        // Arrival is counted on disk and also waits until no partial files remain, since the
        // transfer phase alone may come before the last file is in place.
        ASSERT_TRUE(WaitLong([&]() { return EntriesIn(received) == FileCount && PartialFilesBelow(received).empty(); }))
            << EntriesIn(received) << " files arrived";
        EXPECT_TRUE(std::filesystem::exists(received / OnDisk(LongName(FileCount - 1))));

        const std::vector<Types::IO::RelativeFileInformation> listing = Named("listing", [&]() {
            return client_->ListFileOrDirectory(L"Share", L"Many", 3);
        });
        ASSERT_EQ(FileCount, listing.size());
        std::set<std::wstring> listed;
        for (const auto& entry : listing)
            listed.insert(entry.GetRelativePath());
        // A set of the same size as the listing shows that no path was listed twice.
        EXPECT_EQ(FileCount, listed.size());
        EXPECT_EQ(1u, listed.count(LongName(0)));
        EXPECT_EQ(1u, listed.count(LongName(FileCount - 1)));

        const std::filesystem::path back = local_.Path() / "back";
        std::filesystem::create_directories(back);
        const auto download =
            Named("download", [&]() {
                return client_->Download("download", L"there", L"here", L"Share", {L"Many"}, back.wstring(), std::nullopt,
                                         true);
            });
        EXPECT_EQ(TransferPhase::Completed, WaitForEnd(download));
        ASSERT_TRUE(WaitLong([&]() {
            return EntriesIn(back / "Many") == FileCount && PartialFilesBelow(back).empty();
        })) << EntriesIn(back / "Many") << " files came back";
        // A name from the middle of the range, beside the first and last checked in the listing.
        EXPECT_TRUE(std::filesystem::exists(back / "Many" / OnDisk(LongName(12345))));

        // The report of both transfers reads; their 200,000 items are left out of the answer.
        const Pal::DateTime end = Pal::DateTime::AddSeconds(Pal::DateTime::Now(), 600);
        std::vector<Types::Logging::UserReportLogInformation> transfers;
        EXPECT_TRUE(WaitLong([&]() {
            // The report is fetched whole on every poll, so the kept records are cleared first to
            // avoid counting them twice.
            transfers.clear();
            for (auto& record : Named("report", [&]() {
                     return client_->GetUserReportLogInformation(start.Value(), end.Value());
                 }))
            {
                if (record.clientOperation == Types::Logging::ClientOperation::Upload ||
                    record.clientOperation == Types::Logging::ClientOperation::Download)
                    transfers.push_back(std::move(record));
            }
            return transfers.size() == 2;
        }));
        ASSERT_EQ(2u, transfers.size());
        // The report is expected in the order the transfers ran: upload first, then download.
        EXPECT_EQ(Types::Logging::ClientOperation::Upload, transfers[0].clientOperation);
        EXPECT_EQ(Types::Logging::ClientOperation::Download, transfers[1].clientOperation);
        for (const auto& record : transfers)
            EXPECT_TRUE(record.items.empty()) << record.items.size() << " items";
    }

    INSTANTIATE_TEST_SUITE_P(BothChannelTypes, LargeJobTest, ::testing::Values(ChannelType::Tcp, ChannelType::Udt),
                             [](const ::testing::TestParamInfo<ChannelType>& info) {
                                 // Gives each instance a readable suffix, so the test appears once
                                 // as Tcp and once as Udt.
                                 return info.param == ChannelType::Tcp ? std::string("Tcp") : std::string("Udt");
                             });
}
