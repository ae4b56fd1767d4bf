#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/IO/Path.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "EndToEndSupport.h"
#include "support/ExceptionText.h"
#include "support/PartialFileMarks.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::TransferPhase;

    Types::Network::OptionalBandwidth Bits(std::int64_t bitsPerSecond)
    {
        return Types::Network::BandwidthBitsPerSecond(bitsPerSecond);
    }

    // A real server with its real host on loopback, whose one share "Share" is a temporary folder, and
    // a real remote client that talks to it over the channel type of the test.
    class UploadDownloadTest : public ::testing::TestWithParam<ChannelType>, public EndToEndSetUp
    {
    protected:
        UploadDownloadTest() { host_.SetCallbacks(server_); }

        ~UploadDownloadTest() override
        {
            client_.reset();
            server_.Close();
        }

        void OpenAndConnect()
        {
            run_ = server_.Open(Pal::Guid::NewGuid());
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, GetParam(), std::nullopt,
                                                             std::nullopt, std::nullopt, host_.controlPort,
                                                             host_.tcpDataPort);
            ASSERT_TRUE(ConnectWhenReady(*client_, GetParam()));
        }

        Types::Job::TransferAndSessionIDs Upload(const std::filesystem::path& item,
                                                 const Types::Network::OptionalBandwidth& limit =
                                                     Types::Network::OptionalBandwidth())
        {
            return client_->Upload("upload", L"here", L"there", {item.wstring()}, L"Share", L"", limit, true);
        }

        Types::Job::TransferAndSessionIDs Download(const std::wstring& item, const std::filesystem::path& destination,
                                                   const Types::Network::OptionalBandwidth& limit =
                                                       Types::Network::OptionalBandwidth())
        {
            std::filesystem::create_directories(destination);
            return client_->Download("download", L"there", L"here", L"Share", {item}, destination.wstring(), limit,
                                     true);
        }

        static bool HoldsBytes(const std::filesystem::path& path)
        {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(path, error);
            return !error && size > 0;
        }

        // The size of the file, or 0 when it cannot be read.
        static std::uintmax_t SizeOf(const std::filesystem::path& path)
        {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(path, error);
            return error ? 0 : size;
        }

        const TestSupport::TemporaryFolder& share_ = host_.share;
        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;

        const std::string small_ = "a small file\n";
        const std::string large_ = Pattern(3 * 1024 * 1024 + 17);
    };

    TEST_P(UploadDownloadTest, AFolderUploadedComesBackByteIdentical)
    {
        local_.WriteFile("out/Folder/small.txt", small_);
        local_.WriteFile("out/Folder/inner/large.bin", large_);
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        const auto upload = Upload(local_.Path() / "out" / "Folder");
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, upload)) << "the client sees the upload complete";
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(share_.Path() / "Folder" / "small.txt", small_) &&
                   Arrived(share_.Path() / "Folder" / "inner" / "large.bin", large_);
        })) << "the upload reaches the share under the files' own names";
        EXPECT_TRUE(PartialFilesBelow(share_.Path()).empty());

        // What the file view reloads once a transfer is done.
        std::vector<std::wstring> names;
        for (const auto& entry : client_->ListFileOrDirectory(L"Share", L"Folder", 3))
            names.push_back(entry.GetRelativePath());
        EXPECT_EQ(names, (std::vector<std::wstring>{L"inner", L"small.txt"}));
        const Pal::IO::BytesTotalAndFree capacity = client_->GetCapacity(L"Share");
        EXPECT_GT(capacity.GetBytesTotal(), 0);
        EXPECT_LE(capacity.GetBytesFree(), capacity.GetBytesTotal());
        // The copies keep size and time, so a sync finds nothing to send again until a file changes.
        const std::filesystem::path sent = local_.Path() / "out" / "Folder";
        const std::vector<std::wstring> items = {L"small.txt", L"inner"};
        EXPECT_TRUE(client_->ResolveFileDifference(sent.wstring(), items, L"Share", L"Folder").empty());
        local_.WriteFile("out/Folder/small.txt", small_ + "changed");
        const auto differing = client_->ResolveFileDifference(sent.wstring(), items, L"Share", L"Folder");
        ASSERT_EQ(1u, differing.size());
        EXPECT_EQ((sent / "small.txt").wstring(), differing[0].GetPath());

        const std::filesystem::path back = local_.Path() / "back";
        const auto download = Download(L"Folder", back);
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, download)) << "the client sees the download complete";
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(back / "Folder" / "small.txt", small_) && Arrived(back / "Folder" / "inner" / "large.bin", large_);
        })) << "the download brings the same bytes back";
        EXPECT_TRUE(PartialFilesBelow(back).empty());
    }

    // The kept bytes of a partial file are marked, unlike the source, so a transfer that starts the
    // file again instead of continuing it shows in the result. A partial file is continued only when
    // its record names the source being sent: one of another version (the same size, another time)
    // is started again, in both directions.
    TEST_P(UploadDownloadTest, APartialFileOnTheReceivingSideIsContinuedOnlyForTheSameSource)
    {
        const std::size_t kept = 256 * 4096;
        const std::string marked = std::string(kept, 'K') + large_.substr(kept);
        local_.WriteFile("out/Folder/small.txt", small_);
        const std::string source = local_.WriteFile("out/Folder/inner/large.bin", large_).string();
        local_.WriteFile("out/Folder/inner/stale.bin", large_);
        const std::int64_t sourceSeconds = TestSupport::ModifiedSecondsOf(source, 0);
        // One stray byte past the last whole page is not trusted: the receiver continues at the page.
        const std::string partial = share_.WriteFile("Folder/inner/large.bin.vantorel_part", std::string(kept, 'K') + "?").string();
        ASSERT_TRUE(TestSupport::MarkPartialOf(partial, static_cast<std::int64_t>(large_.size()), sourceSeconds));
        const std::string stale = share_.WriteFile("Folder/inner/stale.bin.vantorel_part", std::string(kept, 'S')).string();
        ASSERT_TRUE(TestSupport::MarkPartialOf(stale, static_cast<std::int64_t>(large_.size()), sourceSeconds - 60));
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        const auto upload = Upload(local_.Path() / "out" / "Folder");
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, upload));
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(share_.Path() / "Folder" / "small.txt", small_) &&
                   Arrived(share_.Path() / "Folder" / "inner" / "large.bin", marked);
        })) << "the server continues the partial upload";
        EXPECT_EQ(std::vector<std::int64_t>{static_cast<std::int64_t>(kept)}, host_.StartsOf("large.bin"));
        EXPECT_EQ(std::vector<std::int64_t>{0}, host_.StartsOf("small.txt"));
        EXPECT_TRUE(Arrived(share_.Path() / "Folder" / "inner" / "stale.bin", large_)) << "another version's bytes are not kept";
        EXPECT_EQ(std::vector<std::int64_t>{0}, host_.StartsOf("stale.bin"));
        EXPECT_TRUE(PartialFilesBelow(share_.Path()).empty());

        // Back on the client side the same holds for a download into a folder with a partial file.
        const std::filesystem::path back = local_.Path() / "back";
        const std::string markedTwice = std::string(2 * kept, 'D') + marked.substr(2 * kept);
        const std::int64_t sharedSeconds =
            TestSupport::ModifiedSecondsOf((share_.Path() / "Folder" / "inner" / "large.bin").string(), 0);
        ASSERT_TRUE(TestSupport::MarkPartialOf(
            local_.WriteFile("back/Folder/inner/large.bin.vantorel_part", std::string(2 * kept, 'D')).string(),
            static_cast<std::int64_t>(large_.size()), sharedSeconds));
        // A partial file of the larger version the folder held before, and one without a record.
        ASSERT_TRUE(TestSupport::MarkPartialOf(
            local_.WriteFile("back/Folder/inner/stale.bin.vantorel_part", std::string(2 * kept, 'S')).string(),
            static_cast<std::int64_t>(large_.size()) + 20 * 1024 * 1024, sharedSeconds));
        local_.WriteFile("back/Folder/small.txt.vantorel_part", std::string(4096, 'S'));
        const auto download = Download(L"Folder", back);
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, download));
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(back / "Folder" / "small.txt", small_) &&
                   Arrived(back / "Folder" / "inner" / "large.bin", markedTwice) &&
                   Arrived(back / "Folder" / "inner" / "stale.bin", large_);
        })) << "the client continues the partial download of the same source only";
        EXPECT_TRUE(PartialFilesBelow(back).empty());
    }

    // A cancelled upload leaves its unfinished file only under the partial name, and what it kept is
    // good: the next upload continues it to the source's bytes.
    TEST_P(UploadDownloadTest, ACancelledUploadIsContinuedByTheNextOne)
    {
        // The receiver writes whole segments of 32 MiB: this file takes three, and at 48 Mbit/s the
        // first is on disk after about five and a half seconds, the second about as long after it,
        // which leaves the cancel that long to arrive on a busy machine.
        const std::string huge = Pattern(64 * 1024 * 1024 + 17);
        local_.WriteFile("out/Folder/inner/huge.bin", huge);
        const std::filesystem::path partial = share_.Path() / "Folder" / "inner" / "huge.bin.vantorel_part";
        const std::filesystem::path final = share_.Path() / "Folder" / "inner" / "huge.bin";
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        const auto first = Upload(local_.Path() / "out" / "Folder", Bits(48 * 1000 * 1000));
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return HoldsBytes(partial); }))
            << "the first segment reaches the share";
        // The server, which writes the file, has closed the transfer's channel (and so its file) before
        // it answers the cancel; the client reports the end once the server does.
        EXPECT_TRUE(client_->CancelTransfer(first.first));
        EXPECT_EQ(TransferPhase::AbortedOrCancelled, WaitForTransferEnd(*client_, first));
        const std::uintmax_t lastSize = SizeOf(partial);
        EXPECT_GT(lastSize, 0u);
        EXPECT_FALSE(std::filesystem::exists(final)) << "a cancelled file never takes its final name";
        EXPECT_LT(lastSize, huge.size());

        // The job runs again in a later session, as after a restart of the client.
        client_->Disconnect();
        ASSERT_TRUE(ConnectWhenReady(*client_, GetParam()));
        const auto second = Upload(local_.Path() / "out" / "Folder");
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, second));
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() { return Arrived(final, huge); }));
        EXPECT_TRUE(PartialFilesBelow(share_.Path()).empty());
        const std::vector<std::int64_t> starts = host_.StartsOf("huge.bin");
        ASSERT_EQ(2u, starts.size());
        EXPECT_EQ(0, starts[0]);
        EXPECT_GT(starts[1], 0) << "the second upload continues the partial file";
        EXPECT_LE(starts[1], static_cast<std::int64_t>(lastSize));
    }

    // The same for a download: the client keeps only a partial file, which the next download continues.
    TEST_P(UploadDownloadTest, ACancelledDownloadIsContinuedByTheNextOne)
    {
        const std::string huge = Pattern(64 * 1024 * 1024 + 17);
        share_.WriteFile("Folder/inner/huge.bin", huge);
        const std::filesystem::path back = local_.Path() / "back";
        const std::filesystem::path partial = back / "Folder" / "inner" / "huge.bin.vantorel_part";
        const std::filesystem::path final = back / "Folder" / "inner" / "huge.bin";
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        const auto first = Download(L"Folder", back, Bits(48 * 1000 * 1000));
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return HoldsBytes(partial); }))
            << "the first segment reaches the client";
        // The client, which writes the file, has closed the transfer's channel (and so its file) once the
        // cancel returns.
        EXPECT_TRUE(client_->CancelTransfer(first.first));
        const std::uintmax_t lastSize = SizeOf(partial);
        EXPECT_GT(lastSize, 0u);
        EXPECT_FALSE(std::filesystem::exists(final)) << "a cancelled file never takes its final name";
        EXPECT_LT(lastSize, huge.size());

        client_->Disconnect();
        ASSERT_TRUE(ConnectWhenReady(*client_, GetParam()));
        const auto second = Download(L"Folder", back);
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, second));
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() { return Arrived(final, huge); }));
        EXPECT_TRUE(PartialFilesBelow(back).empty());
        const std::vector<std::int64_t> starts = host_.StartsOf("huge.bin");
        ASSERT_EQ(2u, starts.size());
        EXPECT_EQ(0, starts[0]);
        EXPECT_GT(starts[1], 0) << "the second download continues the partial file";
        EXPECT_LE(starts[1], static_cast<std::int64_t>(lastSize));
    }

    // Two sessions upload one name with different bytes: the second is refused while the first
    // writes the partial file, and the file that arrives is the first's alone.
    TEST_P(UploadDownloadTest, ASecondUploadToAPartialFileBeingWrittenIsRefused)
    {
        const std::string first = Pattern(64 * 1024 * 1024 + 17);
        const std::string second(first.size(), 'B');
        local_.WriteFile("one/Folder/huge.bin", first);
        local_.WriteFile("two/Folder/huge.bin", second);
        const std::filesystem::path partial = share_.Path() / "Folder" / "huge.bin.vantorel_part";
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);
        auto other = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, GetParam(), std::nullopt,
                                                            std::nullopt, std::nullopt, host_.controlPort,
                                                            host_.tcpDataPort);
        ASSERT_TRUE(ConnectWhenReady(*other, GetParam()));

        const auto upload = Upload(local_.Path() / "one" / "Folder", Bits(48 * 1000 * 1000));
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return SizeOf(partial) > 4096; }))
            << "the first upload writes the partial file";
        EXPECT_EQ(TestSupport::MessageOf([&]() {
                      other->Upload("upload", L"here", L"there", {(local_.Path() / "two" / "Folder").wstring()},
                                    L"Share", L"", std::nullopt, true);
                  }),
                  "File \"Folder/huge.bin.vantorel_part\" is being received by another transfer.")
            << "named beneath the share, never by where the share lies on the server";
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, upload));
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() { return Arrived(share_.Path() / "Folder" / "huge.bin", first); }));
        other.reset();
    }

    // A file rewritten in place (the same size, other bytes) while it is downloaded fails the
    // download: no file of two versions takes the final name.
    TEST_P(UploadDownloadTest, ASourceRewrittenWhileItIsDownloadedFails)
    {
        const std::string before = Pattern(64 * 1024 * 1024 + 17);
        const std::filesystem::path source = share_.WriteFile("Folder/huge.bin", before);
        const std::filesystem::path back = local_.Path() / "back";
        const std::filesystem::path partial = back / "Folder" / "huge.bin.vantorel_part";
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        const auto download = Download(L"Folder", back, Bits(48 * 1000 * 1000));
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return HoldsBytes(partial); }))
            << "the first segment reaches the client";
        {
            std::fstream rewrite(source, std::ios::in | std::ios::out | std::ios::binary);
            const std::string after(before.size(), 'N');
            rewrite.write(after.data(), static_cast<std::streamsize>(after.size()));
        }
        EXPECT_EQ(TransferPhase::AbortedOrCancelled, WaitForTransferEnd(*client_, download));
        EXPECT_FALSE(std::filesystem::exists(back / "Folder" / "huge.bin")) << "no mixed file is finished";
    }

    TEST_P(UploadDownloadTest, ASelectedLinkToAFolderElsewhereUploadsWhatItPointsTo)
    {
        const std::filesystem::path data = local_.Path() / "data";
        local_.WriteFile("data/photos/a.jpg", small_);
        local_.WriteFile("data/photos/inner/b.jpg", large_);
        local_.WriteFile("data/secret.txt", "secret");
        std::filesystem::create_directories(local_.Path() / "home");
        std::filesystem::create_directory_symlink(data / "photos", local_.Path() / "home" / "photos");
        // Inside it, one absolute link stays in the folder and one leaves it.
        std::filesystem::create_symlink(data / "photos" / "a.jpg", data / "photos" / "best.jpg");
        std::filesystem::create_symlink(data / "secret.txt", data / "photos" / "escape.txt");
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        const auto upload = Upload(local_.Path() / "home" / "photos");
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, upload));
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(share_.Path() / "photos" / "a.jpg", small_) &&
                   Arrived(share_.Path() / "photos" / "best.jpg", small_) &&
                   Arrived(share_.Path() / "photos" / "inner" / "b.jpg", large_);
        })) << "the link's target arrives under the link's name";
        EXPECT_FALSE(std::filesystem::exists(share_.Path() / "photos" / "escape.txt"));
        EXPECT_TRUE(PartialFilesBelow(share_.Path()).empty());
    }

    TEST_P(UploadDownloadTest, TwoItemsOfOneNameAreRefusedBeforeAnythingIsSent)
    {
        local_.WriteFile("x/same.txt", "from x");
        local_.WriteFile("y/same.txt", "from y");
        local_.WriteFile("x/Folder/a.txt", "a");
        local_.WriteFile("y/Folder/b.txt", "b");
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        Types::Job::TransferAndSessionIDs started;
        const auto upload = [&](const char* first, const char* second) {
            return TestSupport::MessageOf([&]() {
                started = client_->Upload("upload", L"here", L"there",
                                          {(local_.Path() / first).wstring(), (local_.Path() / second).wstring()},
                                          L"Share", L"in", Types::Network::OptionalBandwidth(), true);
            });
        };
        EXPECT_EQ(upload("x/same.txt", "y/same.txt"),
                  "Two of the items to upload arrive at the same path: \"in/same.txt\"; send them separately or rename one.");
        EXPECT_FALSE(std::filesystem::exists(share_.Path() / "in")) << "nothing of the refused upload was sent";

        // Two folders of one name arrive as one folder; their files do not collide.
        ASSERT_EQ(upload("x/Folder", "y/Folder"), "<nothing thrown>");
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, started));
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(share_.Path() / "in" / "Folder" / "a.txt", "a") &&
                   Arrived(share_.Path() / "in" / "Folder" / "b.txt", "b");
        }));
    }

    INSTANTIATE_TEST_SUITE_P(OverEachChannelType, UploadDownloadTest,
                             ::testing::Values(ChannelType::Tcp, ChannelType::Udt),
                             [](const ::testing::TestParamInfo<ChannelType>& info) {
                                 return info.param == ChannelType::Tcp ? std::string("Tcp") : std::string("Udt");
                             });
}
