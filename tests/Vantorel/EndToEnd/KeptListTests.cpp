#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"
#include "Vantorel/Host/ServerSettings.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Job::TransferAndSessionIDs;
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
            client_ = Connected();
        }

        // A new session of the account; null when it could not connect.
        std::unique_ptr<Client::RemoteClient> Connected() const
        {
            auto client = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, ChannelType::Tcp,
                                                                 std::nullopt, std::nullopt, std::nullopt,
                                                                 host_.controlPort, host_.tcpDataPort);
            if (!ConnectWhenReady(*client, ChannelType::Tcp))
                return nullptr;
            return client;
        }

        // That many empty files in a new folder.
        static void WriteEmptyFiles(const std::filesystem::path& folder, int files)
        {
            std::filesystem::create_directories(folder);
            for (int index = 0; index < files; ++index)
                std::ofstream(folder / ("f" + std::to_string(index)));
        }

        // How the client's upload of the folder into the share's root ended; Preparing when it was
        // refused (the reason is a test failure) or did not end in time.
        static TransferPhase UploadToItsEnd(Client::RemoteClient& client, const std::filesystem::path& folder)
        {
            try
            {
                const auto upload = client.Upload("upload", L"here", L"there", {folder.wstring()}, L"Share", L"",
                                                  Types::Network::OptionalBandwidth(), true);
                return WaitForTransferEnd(client, upload);
            }
            catch (const std::exception& refused)
            {
                ADD_FAILURE() << refused.what();
                return TransferPhase::Preparing;
            }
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

    // A run that ends before its last byte (cancelled, or failed as its source shrank under it) lets
    // go of its list as soon as it has ended, as a completed one does: another session of the account
    // then keeps a list as large (the account's part holds one such list, not two), and the same
    // session runs its next transfer. A download keeps its files' records until its client confirms
    // what it received, which it does for an ended download too.
    TEST_F(KeptListTest, ARunThatIsCancelledOrFailsLetsGoOfItsListOnceItHasEnded)
    {
        struct Case
        {
            const char* name;
            bool upload;
            // The client's status shows how the transfer ended (no status of a cancelled download is kept).
            bool endShownToClient;
            // Ends the run under way: the transfer and where its source's large file lies.
            std::function<void(Client::RemoteClient&, const TransferAndSessionIDs&, const std::filesystem::path&)> end;
        };
        const auto cancel = [](Client::RemoteClient& client, const TransferAndSessionIDs& transfer,
                               const std::filesystem::path&) { EXPECT_TRUE(client.CancelTransfer(transfer.first)); };
        const auto shrink = [](Client::RemoteClient&, const TransferAndSessionIDs&, const std::filesystem::path& large) {
            std::filesystem::resize_file(large, 0);
        };
        const std::vector<Case> cases = {
            {"UploadCancelled", true, true, cancel},
            {"UploadWhoseSourceShrinks", true, true, shrink},
            {"DownloadCancelled", false, false, cancel},
            {"DownloadWhoseSourceShrinks", false, true, shrink},
        };
        // Some 2 kB a file kept under this root: more than half the account's part.
        constexpr int Files = 6000;
        const std::filesystem::path root = share_.Path() / std::string(200, 'r') / std::string(200, 's');
        std::filesystem::create_directories(root);
        host_.SetShareRoot(root);
        const std::filesystem::path again = local_.Path() / "again" / "Again";
        WriteEmptyFiles(again, Files);
        run_ = server_.Open(Pal::Guid::NewGuid());

        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The source: the empty files and one large file, mostly a hole, that keeps the run going
            // at its limit for many seconds.
            const std::filesystem::path source = (c.upload ? local_.Path() / "out" : root) / c.name;
            const std::filesystem::path destination = c.upload ? root : local_.Path() / "back";
            WriteEmptyFiles(source, Files);
            const std::filesystem::path large = source / "large.bin";
            std::ofstream(large) << Pattern(4 * 1024 * 1024);
            std::filesystem::resize_file(large, 256u * 1024 * 1024);
            std::filesystem::create_directories(destination);
            std::unique_ptr<Client::RemoteClient> session = Connected();
            ASSERT_NE(nullptr, session);

            const Types::Network::OptionalBandwidth limit = Types::Network::BandwidthBitsPerSecond(64000000);
            const TransferAndSessionIDs transfer =
                c.upload ? session->Upload("upload", L"here", L"there", {source.wstring()}, L"Share", L"", limit, true)
                         : session->Download("download", L"there", L"here", L"Share",
                                             {std::filesystem::path(c.name).wstring()}, destination.wstring(), limit, true);
            ASSERT_TRUE(ServerMainTests::WaitUntil([&]() {
                if (!std::filesystem::exists(destination / c.name))
                    return false;
                const std::vector<std::filesystem::path> partial = PartialFilesBelow(destination / c.name);
                std::error_code error;
                return partial.size() == 1 && std::filesystem::file_size(partial[0], error) > 0 && !error;
            })) << "the large file is on its way";
            c.end(*session, transfer, large);
            if (c.endShownToClient)
            {
                EXPECT_EQ(TransferPhase::AbortedOrCancelled, WaitForTransferEnd(*session, transfer));
            }
            EXPECT_TRUE(ServerMainTests::WaitUntil([this]() { return server_.GetKeptRequestMemory() == 0; }))
                << server_.GetKeptRequestMemory() << " bytes still kept";

            std::unique_ptr<Client::RemoteClient> other = Connected();
            ASSERT_NE(nullptr, other);
            EXPECT_EQ(TransferPhase::Completed, UploadToItsEnd(*other, again));
            std::filesystem::remove_all(root / "Again");
            EXPECT_EQ(TransferPhase::Completed, UploadToItsEnd(*session, again));
            std::filesystem::remove_all(root / "Again");
            session->Disconnect();
            other->Disconnect();
            ASSERT_TRUE(ServerMainTests::WaitUntil([this]() { return server_.GetSessionCount() == 0; }));
        }
    }
}
