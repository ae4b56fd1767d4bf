#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"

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

    // A real server on loopback whose one share "Share" is a temporary folder, and a real remote client.
    class UploadDownloadTest : public ::testing::Test
    {
    protected:
        UploadDownloadTest() : folders_(dataRoot_)
        {
            ON_CALL(configuration_, GetInterfaces(_)).WillByDefault([](std::vector<std::string>& interfaces) {
                interfaces = {"127.0.0.1"};
            });
            ON_CALL(configuration_, GetControlPort(_)).WillByDefault(Return(controlPort_));
            ON_CALL(configuration_, GetTcpDataPort(_)).WillByDefault(Return(tcpDataPort_));
            ON_CALL(configuration_, GetUdpDataPort()).WillByDefault(Return(ServerMainTests::FreeUdpPort()));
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
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, ChannelType::Tcp, std::nullopt,
                                                             std::nullopt, std::nullopt, controlPort_, tcpDataPort_);
            ASSERT_TRUE(ServerMainTests::WaitUntil([&]() {
                try
                {
                    client_->Connect("127.0.0.1", "anna", "secret", ChannelType::Tcp, ClientType::Desktop);
                    return true;
                }
                catch (const std::exception&)
                {
                    return false;
                }
            }));
        }

        LogToStandardError log_;
        Pal::Network::NetworkInitializer network_;
        TestSupport::TemporaryFolder dataRoot_;
        TestSupport::DataFolderOverride folders_;
        TestSupport::TemporaryFolder share_;
        TestSupport::TemporaryFolder local_;
        const int controlPort_ = ServerMainTests::FreeTcpPort();
        const int tcpDataPort_ = ServerMainTests::FreeTcpPort();
        NiceMock<MockConfigurationCallback> configuration_;
        NiceMock<MockUserManagementCallback> userManagement_;
        NiceMock<MockDiskOperationsCallback> diskOperations_;
        NiceMock<MockUserReportCallback> userReport_;
        NiceMock<MockTransferReportCallback> transferReport_;
        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;
    };

    TEST_F(UploadDownloadTest, AFolderUploadedOverTcpComesBackByteIdentical)
    {
        const std::string small = "a small file\n";
        const std::string large = Pattern(3 * 1024 * 1024 + 17);
        local_.WriteFile("out/Folder/small.txt", small);
        local_.WriteFile("out/Folder/inner/large.bin", large);
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        client_->Upload("upload", L"here", L"there", {(local_.Path() / "out" / "Folder").wstring()}, L"Share", L"",
                        std::nullopt, true);
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(share_.Path() / "Folder" / "small.txt", small) &&
                   Arrived(share_.Path() / "Folder" / "inner" / "large.bin", large);
        })) << "the upload reaches the share under the files' own names";

        const std::filesystem::path back = local_.Path() / "back";
        std::filesystem::create_directories(back);
        client_->Download("download", L"there", L"here", L"Share", {L"Folder"}, back.wstring(), std::nullopt, true);
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return Arrived(back / "Folder" / "small.txt", small) && Arrived(back / "Folder" / "inner" / "large.bin", large);
        })) << "the download brings the same bytes back";
    }
}
