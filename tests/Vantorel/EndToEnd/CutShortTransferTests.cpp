#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Server/IUserReportCallback.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "EndToEndSupport.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::DataTransferDirection;
    using Types::Transfer::TransferPhase;
    using Files = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;

    // The host's user report, with every transfer record the server hands it kept for the test.
    class RecordingUserReport : public Server::IUserReportCallback
    {
    public:
        struct Transfer
        {
            Types::Transfer::TransferData record;
            Files files;
        };

        explicit RecordingUserReport(Server::IUserReportCallback& host) : host_(host) {}

        void ReportLoginSuccess(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                                const std::string& clientEndpoint) override
        {
            host_.ReportLoginSuccess(userName, sessionId, clientEndpoint);
        }
        void ReportLoginDone(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                             const std::string& clientEndpoint) override
        {
            host_.ReportLoginDone(userName, sessionId, clientEndpoint);
        }
        void ReportLoginFailure(const std::string& userName, const std::string& clientEndpoint,
                                const std::string& failureText) override
        {
            host_.ReportLoginFailure(userName, clientEndpoint, failureText);
        }
        void ReportCreateDirectory(const std::wstring& fullPath, const Common::User::UserAccountData& account,
                                   const Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint) override
        {
            host_.ReportCreateDirectory(fullPath, account, sessionId, clientEndpoint);
        }
        void ReportRemove(const Types::IO::AbsoluteFileInformation& removedItem,
                          const Common::User::UserAccountData& account, const Types::Identifiers::SessionID& sessionId,
                          const std::string& clientEndpoint) override
        {
            host_.ReportRemove(removedItem, account, sessionId, clientEndpoint);
        }
        void ReportRename(const Common::User::UserAccountData& account, const Types::Identifiers::SessionID& sessionId,
                          const std::string& clientEndpoint, const std::wstring& fromPath,
                          const std::wstring& toPath) override
        {
            host_.ReportRename(account, sessionId, clientEndpoint, fromPath, toPath);
        }
        void ReportTransfer(const Types::Transfer::TransferData& transfer, const Files& files,
                            const std::string& clientEndpoint) override
        {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                transfers_.push_back(Transfer{transfer, files});
            }
            host_.ReportTransfer(transfer, files, clientEndpoint);
        }
        void GetUserReportRecords(std::vector<Types::Logging::UserReportLogInformation>& records,
                                  const Types::Logging::UserReportLogQuery& query,
                                  std::int32_t& totalNumberOfRecords) override
        {
            host_.GetUserReportRecords(records, query, totalNumberOfRecords);
        }
        void GetServerLog(std::string& log) override { host_.GetServerLog(log); }

        std::vector<Transfer> Transfers() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return transfers_;
        }

        void Clear()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            transfers_.clear();
        }

    private:
        Server::IUserReportCallback& host_;
        mutable std::mutex mutex_;
        std::vector<Transfer> transfers_;
    };

    // A real server with its real host on loopback and a real client, whose transfers of a folder
    // (two small files, then a larger one that takes seconds at the transfer's limit) are cut short
    // while the larger file is on its way: all of it is the transfer's last segment.
    class CutShortTransferTest : public ::testing::Test, public EndToEndSetUp
    {
    protected:
        CutShortTransferTest() : report_(host_.host->Report())
        {
            host_.SetCallbacks(server_);
            server_.SetUserReportCallback(&report_);
            run_ = server_.Open(Pal::Guid::NewGuid());
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, ChannelType::Tcp, std::nullopt,
                                                             std::nullopt, std::nullopt, host_.controlPort,
                                                             host_.tcpDataPort);
        }

        ~CutShortTransferTest() override
        {
            client_.reset();
            server_.Close();
        }

        // Writes the folder below root.
        void WriteFolder(const TestSupport::TemporaryFolder& root, const std::string& under) const
        {
            for (const auto& [name, content] : contents_)
                root.WriteFile(under + "/Folder/" + name, content);
        }

        Types::Job::TransferAndSessionIDs UploadUnderWay()
        {
            WriteFolder(local_, "out");
            const auto upload = client_->Upload("upload", L"here", L"there", {(local_.Path() / "out" / "Folder").wstring()},
                                                L"Share", L"", Limit, true);
            EXPECT_TRUE(SmallFilesArrived(share_.Path() / "Folder")) << "the upload is under way";
            return upload;
        }

        Types::Job::TransferAndSessionIDs DownloadUnderWay()
        {
            WriteFolder(share_, ".");
            std::filesystem::create_directories(back_);
            const auto download =
                client_->Download("download", L"there", L"here", L"Share", {L"Folder"}, back_.wstring(), Limit, true);
            EXPECT_TRUE(SmallFilesArrived(back_ / "Folder")) << "the download is under way";
            return download;
        }

        bool SmallFilesArrived(const std::filesystem::path& folder) const
        {
            return ServerMainTests::WaitUntil([&]() {
                return Arrived(folder / "a.txt", contents_[0].second) && Arrived(folder / "b.txt", contents_[1].second);
            });
        }

        // The one transfer record the user report got: cut short, naming only files whole under
        // their final names (below folder), never the last one.
        void ExpectReportedCutShort(DataTransferDirection direction, const std::filesystem::path& folder)
        {
            ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return !report_.Transfers().empty(); }))
                << "the transfer reaches the user report";
            const std::vector<RecordingUserReport::Transfer> transfers = report_.Transfers();
            ASSERT_EQ(1u, transfers.size());
            EXPECT_EQ(direction, transfers[0].record.direction);
            EXPECT_EQ(TransferPhase::AbortedOrCancelled, transfers[0].record.transferState);
            // The two that were whole before the transfer was cut short, and no other.
            EXPECT_EQ(2u, transfers[0].files.size());
            for (const auto& file : transfers[0].files)
            {
                const std::filesystem::path name = std::filesystem::path(file.fileInformation.GetPath()).filename();
                EXPECT_NE("z.bin", name) << "the last file never arrived whole";
                EXPECT_TRUE(Arrived(folder / name, name == "a.txt" ? contents_[0].second : contents_[1].second)) << name;
            }
            EXPECT_FALSE(std::filesystem::exists(folder / "z.bin")) << "a cut-short file never takes its final name";
        }

        static inline const Types::Network::OptionalBandwidth Limit = Types::Network::BandwidthBitsPerSecond(3 * 1000 * 1000);

        const TestSupport::TemporaryFolder& share_ = host_.share;
        const std::filesystem::path back_ = local_.Path() / "back";
        RecordingUserReport report_;
        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;
        // In list order. The files are small ones, whose bytes the receiver takes in chunks of a
        // quarter of a MiB: the first two are whole under their names about 0.7 s after the start,
        // and the last takes two more seconds at the limit.
        const std::vector<std::pair<std::string, std::string>> contents_ = {
            {"a.txt", "first\n"}, {"b.txt", Pattern(5000)}, {"z.bin", Pattern(960 * 1024 + 17)}};
    };

    // The record of a download is the server's: a confirmation of a transfer the session never ran,
    // a second one of a real download, and the client's byte count are not believed.
    TEST_F(CutShortTransferTest, OnlyTheSessionsOwnDownloadIsRecordedWithTheServersCount)
    {
        ASSERT_TRUE(ConnectWhenReady(*client_, ChannelType::Tcp));
        WriteFolder(share_, ".");
        std::filesystem::create_directories(back_);
        const Files listed = {Files::value_type(
            Types::IO::AbsoluteFileInformation((back_ / "Folder" / "a.txt").wstring(), 6, 0644, Pal::UtcDateTime(), false), 0)};
        Types::Transfer::TransferData forged;
        forged.transferID = Types::Identifiers::TransferID(Pal::Guid::NewGuid());
        forged.transferName = "forged";
        forged.direction = DataTransferDirection::Download;
        forged.transferState = TransferPhase::Completed;
        forged.bytes = 987654321;
        EXPECT_NE(TestSupport::MessageOf([&]() { client_->SendDownloadPart3(forged, listed); }), "<nothing thrown>");

        const auto download =
            client_->Download("download", L"there", L"here", L"Share", {L"Folder"}, back_.wstring(), std::nullopt, true);
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, download));
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return !report_.Transfers().empty(); }));
        forged.transferID = Types::Identifiers::TransferID(download.first);
        EXPECT_NE(TestSupport::MessageOf([&]() { client_->SendDownloadPart3(forged, listed); }), "<nothing thrown>");

        const std::vector<RecordingUserReport::Transfer> transfers = report_.Transfers();
        ASSERT_EQ(1u, transfers.size());
        EXPECT_EQ(download.first, transfers[0].record.transferID.GetGuid());
        std::int64_t total = 0;
        for (const auto& [name, content] : contents_)
            total += static_cast<std::int64_t>(content.size());
        EXPECT_EQ(total, transfers[0].record.bytes);
    }

    TEST_F(CutShortTransferTest, ACancelledUploadEndsCancelledInTheReportAndTheTransferState)
    {
        ASSERT_TRUE(ConnectWhenReady(*client_, ChannelType::Tcp));
        const auto upload = UploadUnderWay();
        EXPECT_TRUE(client_->CancelTransfer(upload.first));
        ExpectReportedCutShort(DataTransferDirection::Upload, share_.Path() / "Folder");
        EXPECT_EQ(TransferPhase::AbortedOrCancelled, WaitForTransferEnd(*client_, upload));
    }

    // The client's record of the download is its transfer state: it confirms the files it finished,
    // and how the download ended, to the server's user report.
    TEST_F(CutShortTransferTest, ACancelledDownloadEndsCancelledInTheReport)
    {
        ASSERT_TRUE(ConnectWhenReady(*client_, ChannelType::Tcp));
        const auto download = DownloadUnderWay();
        EXPECT_TRUE(client_->CancelTransfer(download.first));
        ExpectReportedCutShort(DataTransferDirection::Download, back_ / "Folder");
    }

    // The server ends the session (the client went, or its account was removed) and with it the
    // transfer; the record of the upload says how it ended.
    TEST_F(CutShortTransferTest, AnUploadWhoseSessionEndsIsReportedAborted)
    {
        struct Case
        {
            const char* name;
            std::function<void()> endSession;
        };
        const Case cases[] = {
            {"the client disconnects", [this]() { client_->Disconnect(); }},
            {"the server retires the session", [this]() { server_.DropBlockedSessions({}); }},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(ConnectWhenReady(*client_, ChannelType::Tcp));
            UploadUnderWay();
            c.endSession();
            ExpectReportedCutShort(DataTransferDirection::Upload, share_.Path() / "Folder");
            // The next case starts afresh.
            client_->Disconnect();
            ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return server_.GetSessionCount() == 0; }));
            std::filesystem::remove_all(share_.Path() / "Folder");
            std::filesystem::remove_all(local_.Path() / "out");
            report_.Clear();
        }
    }

    // A download whose source the server can no longer read (it shrank under the transfer) ends at
    // once on both ends: the server closes the data connection rather than leaving the client to wait
    // for bytes that never come. The client here would wait an hour on its own, so only the server's
    // close can end it within the wait.
    TEST_F(CutShortTransferTest, ADownloadWhoseSourceShrinksEndsAtOnce)
    {
        // Mostly a hole, so that it costs little disk; the pattern at its start is on its way when it is cut.
        const std::string start = Pattern(4 * 1024 * 1024);
        const std::uintmax_t size = 256u * 1024 * 1024;
        for (const ChannelType channelType : {ChannelType::Tcp, ChannelType::Udt})
        {
            SCOPED_TRACE(channelType == ChannelType::Tcp ? "TCP" : "UDT");
            share_.WriteFile("big.bin", start);
            std::filesystem::resize_file(share_.Path() / "big.bin", size);
            std::filesystem::remove_all(back_);
            std::filesystem::create_directories(back_);
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, channelType, std::nullopt,
                                                             std::nullopt, std::nullopt, host_.controlPort,
                                                             host_.tcpDataPort, std::chrono::hours(1));
            ASSERT_TRUE(ConnectWhenReady(*client_, channelType));
            const auto download = client_->Download("download", L"there", L"here", L"Share", {L"big.bin"},
                                                    back_.wstring(), Types::Network::BandwidthBitsPerSecond(64000000), true);
            ASSERT_TRUE(ServerMainTests::WaitUntil([&]() {
                const std::vector<std::filesystem::path> partial = PartialFilesBelow(back_);
                std::error_code error;
                return partial.size() == 1 && std::filesystem::file_size(partial[0], error) > 0 && !error;
            })) << "the download is under way";

            std::filesystem::resize_file(share_.Path() / "big.bin", 0);
            EXPECT_EQ(TransferPhase::AbortedOrCancelled, WaitForTransferEnd(*client_, download));
            EXPECT_FALSE(std::filesystem::exists(back_ / "big.bin")) << "a cut-short file never takes its final name";
            // What the partial file kept, for a later resume, is what the source held.
            const std::vector<std::filesystem::path> partial = PartialFilesBelow(back_);
            ASSERT_EQ(1u, partial.size());
            const std::string kept = ReadWhole(partial[0]);
            EXPECT_EQ(start.substr(0, kept.size()), kept.substr(0, start.size()));
            client_->Disconnect();
            ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return server_.GetSessionCount() == 0; }));
        }
    }
}
