#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"
#include "Vantorel/Host/ServerSettings.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::TransferPhase;

    // The smallest memory a server gives to requests: its account part of kept file lists holds one
    // list of the folder below, not two.
    class KeptListTest : public ::testing::Test, public EndToEndSetUp
    {
    protected:
        KeptListTest() : EndToEndSetUp({}, Vantorel::Host::MinimumRequestMemoryBudget) { host_.SetCallbacks(server_); }

        ~KeptListTest() override
        {
            client_.reset();
            server_.Close();
        }

        void OpenAndConnect()
        {
            run_ = server_.Open(Pal::Guid::NewGuid());
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, ChannelType::Tcp, std::nullopt,
                                                             std::nullopt, std::nullopt, host_.controlPort,
                                                             host_.tcpDataPort);
            ASSERT_TRUE(ConnectWhenReady(*client_, ChannelType::Tcp));
        }

        // Under a share root of two names of that length (the root is part of every path the server
        // keeps), uploads a folder of that many empty files in a new session, to its end.
        void UploadEmptyFiles(std::size_t rootNameLength, int files)
        {
            const std::filesystem::path root =
                share_.Path() / std::string(rootNameLength, 'r') / std::string(rootNameLength, 's');
            std::filesystem::create_directories(root);
            host_.SetShareRoot(root);
            std::filesystem::create_directories(local_.Path() / "out" / "Folder");
            for (int index = 0; index < files; ++index)
                std::ofstream(local_.Path() / "out" / "Folder" / ("f" + std::to_string(index)));
            OpenAndConnect();
            ASSERT_NE(nullptr, client_);
            const auto upload = client_->Upload("upload", L"here", L"there",
                                                {(local_.Path() / "out" / "Folder").wstring()}, L"Share", L"",
                                                Types::Network::OptionalBandwidth(), true);
            ASSERT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, upload));
        }

        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;
        const TestSupport::TemporaryFolder& share_ = host_.share;
    };

    // One session (as the desktop program uses for all its transfers) uploads a folder whose list
    // takes more than half the account's part, then downloads it twice: each transfer's list is judged
    // net of the last, so none is refused for it.
    TEST_F(KeptListTest, ASessionRunsTransferAfterTransferOfTheSameSizeAtTheSmallestBudget)
    {
        // Some 2 kB a file.
        ASSERT_NO_FATAL_FAILURE(UploadEmptyFiles(200, 6000));

        for (const char* back : {"back", "again"})
        {
            const std::filesystem::path destination = local_.Path() / back;
            std::filesystem::create_directories(destination);
            const auto download = client_->Download("download", L"there", L"here", L"Share", {L"Folder"},
                                                    destination.wstring(), Types::Network::OptionalBandwidth(), true);
            ASSERT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, download)) << back;
            EXPECT_TRUE(std::filesystem::exists(destination / "Folder" / "f5999")) << back;
        }
    }

    // A session's next list is never refused for its last one, even when each list comes near the
    // account's part: twelve thousand files upload, and the same session downloads that folder.
    TEST_F(KeptListTest, ASessionDownloadsTheFolderItUploadedWhenEachListIsNearTheAccountsPart)
    {
        ASSERT_NO_FATAL_FAILURE(UploadEmptyFiles(120, 12000));
        // The account's part of kept lists is a quarter of the budget.
        const std::uint64_t accountPart = Vantorel::Host::MinimumRequestMemoryBudget / 4;

        const std::filesystem::path destination = local_.Path() / "back";
        std::filesystem::create_directories(destination);
        const auto download = client_->Download("download", L"there", L"here", L"Share", {L"Folder"},
                                                destination.wstring(), Types::Network::OptionalBandwidth(), true);
        ASSERT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, download));
        EXPECT_TRUE(std::filesystem::exists(destination / "Folder" / "f11999"));
        EXPECT_LE(server_.GetKeptRequestMemory(), accountPart);
    }

    // Once a run has completed, its list's charge goes but for what its report still reads: nothing
    // of an upload's (it was reported as it ended), the files of a download until its client's
    // confirmation names them in the user report. The status of each still tells the whole transfer.
    TEST_F(KeptListTest, ACompletedTransferKeepsOnlyWhatItsReportReadsAndTheReportStaysWhole)
    {
        constexpr int Files = 300;
        const std::string content = Pattern(1000);
        std::filesystem::create_directories(local_.Path() / "out" / "Folder");
        for (int index = 0; index < Files; ++index)
            std::ofstream(local_.Path() / "out" / "Folder" / ("kept" + std::to_string(index))) << content;
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        const auto upload = client_->Upload("upload", L"here", L"there", {(local_.Path() / "out" / "Folder").wstring()},
                                            L"Share", L"", Types::Network::OptionalBandwidth(), true);
        ASSERT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, upload));
        EXPECT_TRUE(ServerMainTests::WaitUntil([this]() { return server_.GetKeptRequestMemory() == 0; }));
        const auto uploaded = client_->GetOverallStatus();
        ASSERT_TRUE(uploaded && uploaded->TransferStatus() != nullptr);
        EXPECT_EQ(TransferPhase::Completed, uploaded->TransferStatus()->transferState);
        EXPECT_EQ(std::int64_t{Files} * 1000, uploaded->TransferStatus()->bytesTransferred);
        EXPECT_EQ(std::int64_t{Files} * 1000, uploaded->TransferStatus()->totalBytes);

        const std::filesystem::path destination = local_.Path() / "back";
        std::filesystem::create_directories(destination);
        const auto download = client_->Download("download", L"there", L"here", L"Share", {L"Folder"},
                                                destination.wstring(), Types::Network::OptionalBandwidth(), true);
        ASSERT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, download));
        // The files named twice in the user report: by the upload and by the download.
        const auto reported = [this]() {
            const std::string report = ReadWhole(std::filesystem::path(host_.host->Files().userReport));
            std::size_t named = 0;
            for (int index = 0; index < Files; ++index)
            {
                const std::string name = "kept" + std::to_string(index) + "\"";
                const std::size_t first = report.find(name);
                named += first != std::string::npos && report.find(name, first + 1) != std::string::npos ? 1 : 0;
            }
            return named;
        };
        // The client confirms the download once it has ended; the server reports it then, with
        // every file.
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() { return reported() == Files; })) << reported();
        EXPECT_TRUE(Arrived(destination / "Folder" / "kept299", content));
        EXPECT_TRUE(ServerMainTests::WaitUntil([this]() { return server_.GetKeptRequestMemory() == 0; }));
    }
}
