#pragma once

#include "Pal/Logging/Logging.h"
#include "Pal/IO/BytesTotalAndFree.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "Vantorel/Core/Server/Main/MainTestSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// What the end-to-end tests share: file contents and checks, the log switch, and a host whose one
// share is a temporary folder, answering the server's callbacks as a real host would.
namespace EndToEndTests
{
    inline std::string ReadWhole(const std::filesystem::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    // Bytes that differ from their neighbours and do not repeat with any small period.
    inline std::string Pattern(std::size_t size)
    {
        std::string bytes(size, '\0');
        for (std::size_t index = 0; index < size; ++index)
            bytes[index] = static_cast<char>((index * 131 + index / 7) & 0xFF);
        return bytes;
    }

    // The file arrived under its final name with the expected content.
    inline bool Arrived(const std::filesystem::path& path, const std::string& content)
    {
        return std::filesystem::exists(path) && ReadWhole(path) == content;
    }

    // Connects the client as "anna" over the channel type, retrying while the server gets ready;
    // whether it connected in time.
    template <typename Client>
    bool ConnectWhenReady(Client& client, Vantorel::Core::Common::Channel::ChannelType channelType)
    {
        return ServerMainTests::WaitUntil([&]() {
            try
            {
                client.Connect("127.0.0.1", "anna", "secret", channelType,
                               Vantorel::Core::Types::Network::ClientType::Desktop);
                return true;
            }
            catch (const std::exception&)
            {
                return false;
            }
        });
    }

    // The phase the client's transfer ended in as its status polls show it, or Preparing when it did
    // not end in time.
    template <typename Client>
    Vantorel::Core::Types::Transfer::TransferPhase WaitForTransferEnd(
        Client& client, const Vantorel::Core::Types::Job::TransferAndSessionIDs& transfer)
    {
        auto phase = Vantorel::Core::Types::Transfer::TransferPhase::Preparing;
        ServerMainTests::WaitUntil([&]() {
            const auto status = client.GetOverallStatus();
            if (!status || status->TransferStatus() == nullptr ||
                status->TransferStatus()->guidId.GetGuid() != transfer.first || !status->TransferStatus()->IsFinished())
                return false;
            phase = status->TransferStatus()->transferState;
            return true;
        });
        return phase;
    }

    // The files below the folder whose names end with the partial-file suffix.
    inline std::vector<std::filesystem::path> PartialFilesBelow(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> partial;
        const std::string suffix = ".vantorel_part";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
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

    // The host of a server on loopback: user "anna" with password "secret", one share "Share" on a
    // temporary folder, the transfer report on. It records the resume offset with which the server
    // starts each file, by file name, transfer after transfer.
    class HostOfOneShare
    {
    public:
        HostOfOneShare()
        {
            using namespace Vantorel::Core::Server::Testing;
            using ::testing::_;
            using ::testing::Return;
            ON_CALL(configuration, GetInterfaces(_)).WillByDefault([](std::vector<std::string>& interfaces) {
                interfaces = {"127.0.0.1"};
            });
            ON_CALL(configuration, GetControlPort(_)).WillByDefault(Return(controlPort));
            ON_CALL(configuration, GetTcpDataPort(_)).WillByDefault(Return(tcpDataPort));
            ON_CALL(configuration, GetUdpDataPort()).WillByDefault(Return(udpDataPort));
            ON_CALL(configuration, IsTransferReportEnabled()).WillByDefault(Return(true));
            ON_CALL(userManagement, AuthenticateUser(_, _, _, _, _, _, _))
                .WillByDefault([](const auto&, const auto&, const std::string& userName, const std::string& password,
                                  const auto&, UserAccountData& account, auto&) {
                    account = MakeAccount(userName);
                    return password == "secret";
                });
            ON_CALL(userManagement, GetUserAccount(_, _))
                .WillByDefault([](UserAccountData& account, const std::string& userName) {
                    account = MakeAccount(userName);
                });
            ON_CALL(diskOperations, GetShareNames(_)).WillByDefault([](std::vector<std::wstring>& names) {
                names = {L"Share"};
            });
            ON_CALL(diskOperations, ResolveMountPoint(_, _, _))
                .WillByDefault([this](const std::wstring&, std::wstring& rootName, std::wstring& root) {
                    rootName = L"Share";
                    root = shareRoot.wstring();
                });
            ON_CALL(diskOperations, GetAbsoluteItemPaths(_, _, _))
                .WillByDefault([this](std::vector<std::wstring>& paths, const std::wstring&,
                                      const std::vector<std::wstring>& relativePaths) {
                    paths.clear();
                    for (const std::wstring& relative : relativePaths)
                        paths.push_back((shareRoot / relative).wstring());
                });
            // Only the names matter to the tests: folders are folders, files have no size or time.
            ON_CALL(diskOperations, ListDirectory(_, _, _, _, _))
                .WillByDefault([this](std::vector<Vantorel::Core::Types::IO::RelativeFileInformation>& entries,
                                      const std::wstring&, const std::wstring& relativePath, bool,
                                      Vantorel::Core::Types::IO::FileFolderTypes) {
                    entries.clear();
                    for (const auto& entry : std::filesystem::directory_iterator(shareRoot / relativePath))
                        entries.emplace_back(relativePath + L"/" + entry.path().filename().wstring(),
                                             entry.is_directory());
                });
            ON_CALL(diskOperations, GetCapacity(_)).WillByDefault(Return(Pal::IO::BytesTotalAndFree(1000, 400)));
            ON_CALL(transferReport, WriteTransferStart(_, _, _, _))
                .WillByDefault([this](const auto&, std::uint8_t, const auto& files, const std::wstring&) {
                    std::lock_guard<std::mutex> lock(startsMutex_);
                    for (const Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset& file : files)
                        starts_[std::filesystem::path(file.fileInformation.GetPath()).filename().string()].push_back(
                            file.resumeOffset);
                });
        }

        // Hands the callbacks to a server or to an engine that hosts one.
        template <typename Target>
        void SetCallbacks(Target& target)
        {
            target.SetConfigurationCallback(&configuration);
            target.SetUserManagementCallback(&userManagement);
            target.SetDiskOperationsCallback(&diskOperations);
            target.SetUserReportCallback(&userReport);
            target.SetTransferReportCallback(&transferReport);
        }

        std::vector<std::int64_t> StartsOf(const std::string& fileName)
        {
            std::lock_guard<std::mutex> lock(startsMutex_);
            return starts_[fileName];
        }

        TestSupport::TemporaryFolder share;
        // The share's folder: the temporary folder unless a test lays out its share elsewhere in it.
        std::filesystem::path shareRoot = share.Path();
        const int controlPort = ServerMainTests::FreeTcpPort();
        const int tcpDataPort = ServerMainTests::FreeTcpPort();
        const int udpDataPort = ServerMainTests::FreeUdpPort();
        ::testing::NiceMock<Vantorel::Core::Server::Testing::MockConfigurationCallback> configuration;
        ::testing::NiceMock<Vantorel::Core::Server::Testing::MockUserManagementCallback> userManagement;
        ::testing::NiceMock<Vantorel::Core::Server::Testing::MockDiskOperationsCallback> diskOperations;
        ::testing::NiceMock<Vantorel::Core::Server::Testing::MockUserReportCallback> userReport;
        ::testing::NiceMock<Vantorel::Core::Server::Testing::MockTransferReportCallback> transferReport;

    private:
        std::mutex startsMutex_;
        std::map<std::string, std::vector<std::int64_t>> starts_;
    };
}
