#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "Vantorel/Core/Server/Main/MainTestSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace Vantorel::Core;
    using namespace Vantorel::Core::Server::Testing;
    using Common::Channel::ChannelType;
    using Types::Network::ClientType;
    using Types::Transfer::TransferPhase;
    using ::testing::_;
    using ::testing::NiceMock;
    using ::testing::Return;

    std::string ReadWhole(const std::filesystem::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    std::string Pattern(std::size_t size)
    {
        std::string bytes(size, '\0');
        for (std::size_t index = 0; index < size; ++index)
            bytes[index] = static_cast<char>((index * 131 + index / 7) & 0xFF);
        return bytes;
    }

    // The file arrived under its final name with the expected content.
    bool Arrived(const std::filesystem::path& path, const std::string& content)
    {
        return std::filesystem::exists(path) && ReadWhole(path) == content;
    }

    // The files below the folder whose names end with the partial-file suffix.
    std::vector<std::filesystem::path> PartialFilesBelow(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> partial;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            const std::string suffix = ".vantorel_part";
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                partial.push_back(entry.path());
        }
        return partial;
    }

    // With VANTOREL_TEST_LOG set, every log line goes to standard error, to see what both sides say.
    class LogToStandardError
    {
    public:
        LogToStandardError() : enabled_(std::getenv("VANTOREL_TEST_LOG") != nullptr)
        {
            if (!enabled_)
                return;
            Pal::Logging::SetGlobalLevel(Pal::Logging::Debug);
            Pal::Logging::SetLogCallback(
                [](std::int32_t level, void*, const char* text) { std::fprintf(stderr, "[log %d] %s\n", level, text); },
                nullptr);
        }
        ~LogToStandardError()
        {
            if (enabled_)
                Pal::Logging::SetLogCallback(nullptr, nullptr);
        }
        LogToStandardError(const LogToStandardError&) = delete;
        LogToStandardError& operator=(const LogToStandardError&) = delete;

    private:
        bool enabled_;
    };

    // A real server on loopback whose one share "Share" is a temporary folder, and a real remote client
    // that talks to it over the channel type of the test.
    class UploadDownloadTest : public ::testing::TestWithParam<ChannelType>
    {
    protected:
        UploadDownloadTest() : folders_(dataRoot_)
        {
            ON_CALL(configuration_, GetInterfaces(_)).WillByDefault([](std::vector<std::string>& interfaces) {
                interfaces = {"127.0.0.1"};
            });
            ON_CALL(configuration_, GetControlPort(_)).WillByDefault(Return(controlPort_));
            ON_CALL(configuration_, GetTcpDataPort(_)).WillByDefault(Return(tcpDataPort_));
            ON_CALL(configuration_, GetUdpDataPort()).WillByDefault(Return(udpDataPort_));
            ON_CALL(userManagement_, AuthenticateUser(_, _, _, _, _, _, _))
                .WillByDefault([](const auto&, const auto&, const std::string& userName, const std::string& password,
                                  const auto&, UserAccountData& account, auto&) {
                    account = MakeAccount(userName);
                    return password == "secret";
                });
            ON_CALL(userManagement_, GetUserAccount(_, _))
                .WillByDefault([](UserAccountData& account, const std::string& userName) {
                    account = MakeAccount(userName);
                });
            ON_CALL(diskOperations_, GetShareNames(_)).WillByDefault([](std::vector<std::wstring>& names) {
                names = {L"Share"};
            });
            ON_CALL(diskOperations_, ResolveMountPoint(_, _, _))
                .WillByDefault([this](const std::wstring&, std::wstring& rootName, std::wstring& root) {
                    rootName = L"Share";
                    root = share_.WidePath();
                });
            ON_CALL(diskOperations_, GetAbsoluteItemPaths(_, _, _))
                .WillByDefault([this](std::vector<std::wstring>& paths, const std::wstring&,
                                      const std::vector<std::wstring>& relativePaths) {
                    paths.clear();
                    for (const std::wstring& relative : relativePaths)
                        paths.push_back((share_.Path() / relative).wstring());
                });
            server_.SetConfigurationCallback(&configuration_);
            server_.SetUserManagementCallback(&userManagement_);
            server_.SetDiskOperationsCallback(&diskOperations_);
            server_.SetUserReportCallback(&userReport_);
            server_.SetTransferReportCallback(&transferReport_);
        }

        ~UploadDownloadTest() override
        {
            client_.reset();
            server_.Close();
        }

        void OpenAndConnect()
        {
            run_ = server_.Open(Pal::Guid::NewGuid());
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, GetParam(), std::nullopt,
                                                             std::nullopt, std::nullopt, controlPort_, tcpDataPort_);
            ASSERT_TRUE(ServerMainTests::WaitUntil([&]() {
                try
                {
                    client_->Connect("127.0.0.1", "anna", "secret", GetParam(), ClientType::Desktop);
                    return true;
                }
                catch (const std::exception&)
                {
                    return false;
                }
            }));
        }

        // The phase the client's transfer ended in, or Preparing when it did not end in time.
        TransferPhase WaitForTransferEnd()
        {
            TransferPhase phase = TransferPhase::Preparing;
            ServerMainTests::WaitUntil([&]() {
                const std::optional<Common::Channel::OverallStatus> status = client_->GetOverallStatus();
                if (!status || status->TransferStatus() == nullptr || !status->TransferStatus()->IsFinished())
                    return false;
                phase = status->TransferStatus()->transferState;
                return true;
            });
            return phase;
        }

        void Upload(const std::filesystem::path& item,
                    const Types::Network::OptionalBandwidth& limit = Types::Network::OptionalBandwidth())
        {
            client_->Upload("upload", L"here", L"there", {item.wstring()}, L"Share", L"", limit, true);
        }

        void Download(const std::wstring& item, const std::filesystem::path& destination)
        {
            std::filesystem::create_directories(destination);
            client_->Download("download", L"there", L"here", L"Share", {item}, destination.wstring(), std::nullopt,
                              true);
        }

        LogToStandardError log_;
        Pal::Network::NetworkInitializer network_;
        TestSupport::TemporaryFolder dataRoot_;
        TestSupport::DataFolderOverride folders_;
        TestSupport::TemporaryFolder share_;
        TestSupport::TemporaryFolder local_;
        const int controlPort_ = ServerMainTests::FreeTcpPort();
        const int tcpDataPort_ = ServerMainTests::FreeTcpPort();
        const int udpDataPort_ = ServerMainTests::FreeUdpPort();
        NiceMock<MockConfigurationCallback> configuration_;
        NiceMock<MockUserManagementCallback> userManagement_;
        NiceMock<MockDiskOperationsCallback> diskOperations_;
        NiceMock<MockUserReportCallback> userReport_;
        NiceMock<MockTransferReportCallback> transferReport_;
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

        Upload(local_.Path() / "out" / "Folder");
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd()) << "the client sees the upload complete";
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(share_.Path() / "Folder" / "small.txt", small_) &&
                   Arrived(share_.Path() / "Folder" / "inner" / "large.bin", large_);
        })) << "the upload reaches the share under the files' own names";
        EXPECT_TRUE(PartialFilesBelow(share_.Path()).empty());

        const std::filesystem::path back = local_.Path() / "back";
        Download(L"Folder", back);
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd()) << "the client sees the download complete";
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(back / "Folder" / "small.txt", small_) && Arrived(back / "Folder" / "inner" / "large.bin", large_);
        })) << "the download brings the same bytes back";
        EXPECT_TRUE(PartialFilesBelow(back).empty());
    }

    // The kept bytes of a partial file are marked, unlike the source, so a transfer that starts the
    // file again instead of continuing it shows in the result.
    TEST_P(UploadDownloadTest, APartialFileOnTheReceivingSideIsContinued)
    {
        const std::size_t kept = 256 * 4096;
        const std::string marked = std::string(kept, 'K') + large_.substr(kept);
        local_.WriteFile("out/Folder/small.txt", small_);
        local_.WriteFile("out/Folder/inner/large.bin", large_);
        // One stray byte past the last whole page is not trusted: the receiver continues at the page.
        share_.WriteFile("Folder/inner/large.bin.vantorel_part", std::string(kept, 'K') + "?");
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        Upload(local_.Path() / "out" / "Folder");
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd());
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(share_.Path() / "Folder" / "small.txt", small_) &&
                   Arrived(share_.Path() / "Folder" / "inner" / "large.bin", marked);
        })) << "the server continues the partial upload";
        EXPECT_TRUE(PartialFilesBelow(share_.Path()).empty());

        // Back on the client side the same holds for a download into a folder with a partial file.
        const std::filesystem::path back = local_.Path() / "back";
        const std::string markedTwice = std::string(2 * kept, 'D') + marked.substr(2 * kept);
        local_.WriteFile("back/Folder/inner/large.bin.vantorel_part", std::string(2 * kept, 'D'));
        Download(L"Folder", back);
        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd());
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(back / "Folder" / "small.txt", small_) &&
                   Arrived(back / "Folder" / "inner" / "large.bin", markedTwice);
        })) << "the client continues the partial download";
        EXPECT_TRUE(PartialFilesBelow(back).empty());
    }

    INSTANTIATE_TEST_SUITE_P(OverEachChannelType, UploadDownloadTest,
                             ::testing::Values(ChannelType::Tcp, ChannelType::Udt),
                             [](const ::testing::TestParamInfo<ChannelType>& info) {
                                 return info.param == ChannelType::Tcp ? std::string("Tcp") : std::string("Udt");
                             });
}
