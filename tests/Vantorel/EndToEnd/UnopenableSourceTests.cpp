#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::TransferPhase;

    void WriteFileAt(const std::filesystem::path& path, const std::string& content)
    {
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream.write(content.data(), static_cast<std::streamsize>(content.size()));
        ASSERT_TRUE(stream.good()) << path;
    }

    // What becomes of a file after the transfer listed it and before the sender opens it.
    struct Replacement
    {
        const char* name;
        std::function<void(const std::filesystem::path& file, const std::filesystem::path& elsewhere)> apply;
        // The file's content when it was listed.
        std::string listed;
    };

    const Replacement Replacements[] = {
        {"removed", [](const std::filesystem::path& file, const std::filesystem::path&) { std::filesystem::remove(file); },
         "listed\n"},
        {"empty and removed", [](const std::filesystem::path& file, const std::filesystem::path&) { std::filesystem::remove(file); },
         ""},
        {"replaced by a folder",
         [](const std::filesystem::path& file, const std::filesystem::path&) {
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         },
         "listed\n"},
        {"replaced by a link to a file elsewhere",
         [](const std::filesystem::path& file, const std::filesystem::path& elsewhere) {
             std::filesystem::remove(file);
             std::filesystem::create_symlink(elsewhere, file);
         },
         "listed\n"},
        {"replaced by a FIFO",
         [](const std::filesystem::path& file, const std::filesystem::path&) {
             std::filesystem::remove(file);
             ASSERT_EQ(0, ::mkfifo(file.c_str(), 0644));
         },
         "listed\n"},
    };

    // A real server with its real host on loopback and a real client, over the channel type of the
    // test. A folder of three files is sent: a small one, a large one of several segments that takes
    // seconds at the transfer's limit, and, after it, the one that the sender can no longer open when
    // its turn comes.
    class UnopenableSourceTest : public ::testing::TestWithParam<ChannelType>, public EndToEndSetUp
    {
    protected:
        UnopenableSourceTest()
        {
            host_.SetCallbacks(server_);
            run_ = server_.Open(Pal::Guid::NewGuid());
        }

        ~UnopenableSourceTest() override
        {
            client_.reset();
            server_.Close();
        }

        void Connect()
        {
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, GetParam(), std::nullopt,
                                                             std::nullopt, std::nullopt, host_.controlPort,
                                                             host_.tcpDataPort);
            ASSERT_TRUE(ConnectWhenReady(*client_, GetParam()));
        }

        void Disconnect()
        {
            client_->Disconnect();
            client_.reset();
            ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return server_.GetSessionCount() == 0; }));
        }

        // Writes the folder below root; the large file is mostly a hole, so that it costs little disk.
        void WriteFolder(const std::filesystem::path& folder, const std::string& last) const
        {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            WriteFileAt(folder / "a.txt", first_);
            WriteFileAt(folder / "m.bin", largeStart_);
            std::filesystem::resize_file(folder / "m.bin", LargeSize);
            WriteFileAt(folder / "z.txt", last);
        }

        // Waits until the receiver below folder has begun the large file: the sender has not reached
        // the last file yet.
        static bool LargeFileUnderWay(const std::filesystem::path& folder)
        {
            return ServerMainTests::WaitUntil([&]() {
                std::error_code error;
                return std::filesystem::exists(folder / "m.bin.vantorel_part", error);
            });
        }

        // The transfer failed, and the file the sender could not open is not under its final name at
        // the receiver (below folder), nor is any file that did not arrive whole.
        void ExpectFailedWithoutIt(TransferPhase phase, const std::filesystem::path& folder) const
        {
            EXPECT_EQ(TransferPhase::AbortedOrCancelled, phase) << "the transfer reports its failure";
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / "z.txt")))
                << "a file that was never sent takes no final name";
            EXPECT_FALSE(std::filesystem::exists(folder / "m.bin") && !Arrived(folder / "m.bin", Large()));
            EXPECT_FALSE(std::filesystem::exists(folder / "a.txt") && !Arrived(folder / "a.txt", first_));
        }

        std::string Large() const
        {
            std::string bytes = largeStart_;
            bytes.resize(LargeSize, '\0');
            return bytes;
        }

        // Five segments, so that the sender reaches the last file seconds after the first bytes arrive.
        static constexpr std::uintmax_t LargeSize = 160u * 1024 * 1024;
        static inline const Types::Network::OptionalBandwidth Limit =
            Types::Network::BandwidthBitsPerSecond(160 * 1000 * 1000);

        const TestSupport::TemporaryFolder& share_ = host_.share;
        const std::filesystem::path elsewhere_ = local_.Path() / "elsewhere.txt";
        const std::string first_ = "first\n";
        const std::string largeStart_ = Pattern(1024 * 1024);
        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;
    };

    TEST_P(UnopenableSourceTest, ADownloadWhoseFileTheServerCannotOpenFails)
    {
        WriteFileAt(elsewhere_, "outside the share\n");
        const std::filesystem::path back = local_.Path() / "back";
        for (const Replacement& replacement : Replacements)
        {
            SCOPED_TRACE(replacement.name);
            WriteFolder(share_.Path() / "Folder", replacement.listed);
            std::filesystem::remove_all(back);
            std::filesystem::create_directories(back);
            Connect();
            const auto download =
                client_->Download("download", L"there", L"here", L"Share", {L"Folder"}, back.wstring(), Limit, true);
            ASSERT_TRUE(LargeFileUnderWay(back / "Folder")) << "the download is under way";
            replacement.apply(share_.Path() / "Folder" / "z.txt", elsewhere_);
            ExpectFailedWithoutIt(WaitForTransferEnd(*client_, download), back / "Folder");
            Disconnect();
        }
    }

    TEST_P(UnopenableSourceTest, AnUploadWhoseFileTheClientCannotOpenFails)
    {
        WriteFileAt(elsewhere_, "elsewhere on the client\n");
        const std::filesystem::path out = local_.Path() / "out" / "Folder";
        for (const Replacement& replacement : Replacements)
        {
            SCOPED_TRACE(replacement.name);
            WriteFolder(out, replacement.listed);
            std::filesystem::remove_all(share_.Path() / "Folder");
            Connect();
            const auto upload = client_->Upload("upload", L"here", L"there", {out.wstring()}, L"Share", L"", Limit, true);
            ASSERT_TRUE(LargeFileUnderWay(share_.Path() / "Folder")) << "the upload is under way";
            replacement.apply(out / "z.txt", elsewhere_);
            ExpectFailedWithoutIt(WaitForTransferEnd(*client_, upload), share_.Path() / "Folder");
            Disconnect();
        }
    }

    INSTANTIATE_TEST_SUITE_P(OverEachChannelType, UnopenableSourceTest,
                             ::testing::Values(ChannelType::Tcp, ChannelType::Udt),
                             [](const ::testing::TestParamInfo<ChannelType>& info) {
                                 return info.param == ChannelType::Tcp ? std::string("Tcp") : std::string("Udt");
                             });
}
