#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Server/ServerListeners.h"
#include "Vantorel/Core/Server/ListingCost.h"
#include "Vantorel/Core/Server/UdtConnectionBudget.h"
#include "Vantorel/Core/Server/Session/LoginThrottle.h"

#include "Pal/Network/Socket.h"
#include "Pal/Network/UdtSocket.h"
#include "Pal/SystemMemory.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include "MainTestSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"
#include "support/EnvironmentOverride.h"
#include "support/SilentChurn.h"
#include "support/TemporaryFolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    using namespace ServerMainTests;
    using namespace Vantorel::Core;
    using Common::Channel::TributaryHandshake;
    using Common::Rpc::AuthenticationResponse;
    using Common::Rpc::CloseControllerResponse;
    using Common::Rpc::VerifySessionResponse;
    using Server::ServerMain;
    using Server::Testing::FailureText;
    using Server::Testing::LogCapture;
    using Server::Testing::MakeAccount;
    using Server::Testing::MockConfigurationCallback;
    using Server::Testing::MockDiskOperationsCallback;
    using Server::Testing::MockTransferReportCallback;
    using Server::Testing::MockUserManagementCallback;
    using Server::Testing::MockUserReportCallback;
    using Types::Identifiers::SessionID;
    using ::testing::_;
    using ::testing::NiceMock;
    using ::testing::Return;

    std::unique_ptr<ControlClient> ConnectWhenListening(int port)
    {
        std::unique_ptr<ControlClient> client;
        WaitUntil([&]() {
            try
            {
                client = ControlClient::Connect(port);
            }
            catch (const std::exception&)
            {
            }
            return client != nullptr;
        });
        if (client == nullptr)
            ADD_FAILURE() << "nothing listens on port " << port;
        return client;
    }

    // The log lines that hold the text.
    std::size_t LinesContaining(const LogCapture& log, const std::string& text)
    {
        const auto lines = log.Lines();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const auto& line) { return line.second.find(text) != std::string::npos; }));
    }

    class ServerMainTest : public ::testing::Test
    {
    protected:
        ServerMainTest() : folders_(root_)
        {
            ON_CALL(configuration_, GetInterfaces(_)).WillByDefault([](std::vector<std::string>& interfaces) {
                interfaces = {"127.0.0.1"};
            });
            ON_CALL(configuration_, GetControlPort(_)).WillByDefault(Return(controlPort_));
            ON_CALL(configuration_, GetTcpDataPort(_)).WillByDefault(Return(tcpDataPort_));
            ON_CALL(configuration_, GetUdpDataPort()).WillByDefault(Return(udtDataPort_));
            ON_CALL(userManagement_, AuthenticateUser(_, _, _, _, _, _, _, _))
                .WillByDefault([](const auto&, const auto&, const std::string& userName, const std::string& password,
                                  const auto&, const auto&, Common::User::UserAccountData& account, auto&) {
                    account = MakeAccount(userName, userName == "root");
                    return password == "secret";
                });
            ON_CALL(userManagement_, GetUserAccount(_, _))
                .WillByDefault([](Common::User::UserAccountData& account, const std::string& userName) {
                    account = MakeAccount(userName, userName == "root");
                });
            ON_CALL(diskOperations_, GetShareNames(_)).WillByDefault([](std::vector<std::wstring>& names) {
                names = {L"Share"};
            });
            ON_CALL(userReport_, ReportLoginDone(_, _, _))
                .WillByDefault([this](const std::string& userName, const SessionID&, const std::string&) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    loginsDone_.push_back(userName);
                });
        }

        void SetCallbacks()
        {
            server_->SetConfigurationCallback(&configuration_);
            server_->SetUserManagementCallback(&userManagement_);
            server_->SetDiskOperationsCallback(&diskOperations_);
            server_->SetUserReportCallback(&userReport_);
            server_->SetTransferReportCallback(&transferReport_);
        }

        // A client logged in as the user; the server has put its session into the table.
        std::unique_ptr<ControlClient> LogIn(const std::string& userName, Pal::Guid& sessionId)
        {
            const std::size_t sessionsBefore = server_->GetSessionCount();
            std::unique_ptr<ControlClient> client = ConnectWhenListening(controlPort_);
            if (client == nullptr)
                return client;
            const auto login = ReadResponse<AuthenticationResponse>(client->Exchange(AuthenticationText(userName, "secret")));
            EXPECT_EQ(udtDataPort_, login->udpPort);
            EXPECT_EQ(std::vector<std::wstring>{L"Share"}, login->mountPointNames);
            EXPECT_EQ(serverId_, login->vantorelID);
            sessionId = login->sessionID;
            EXPECT_TRUE(WaitUntil([&]() { return server_->GetSessionCount() == sessionsBefore + 1; }));
            return client;
        }

        std::vector<std::string> LoginsDone() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return loginsDone_;
        }

        LogCapture log_;
        TestSupport::TemporaryFolder root_;
        TestSupport::DataFolderOverride folders_;
        const int controlPort_ = FreeTcpPort();
        const int tcpDataPort_ = FreeTcpPort();
        const int udtDataPort_ = FreeUdpPort();
        const Pal::Guid serverId_ = Pal::Guid::NewGuid();
        NiceMock<MockConfigurationCallback> configuration_;
        NiceMock<MockUserManagementCallback> userManagement_;
        NiceMock<MockDiskOperationsCallback> diskOperations_;
        NiceMock<MockUserReportCallback> userReport_;
        NiceMock<MockTransferReportCallback> transferReport_;
        mutable std::mutex mutex_;
        std::vector<std::string> loginsDone_;
        std::unique_ptr<ServerMain> server_ = std::make_unique<ServerMain>();
    };

    TEST_F(ServerMainTest, OpenFailuresLeaveTheServerClosed)
    {
        EXPECT_EQ("The configuration callback has not been set", FailureText([this]() { server_->Open(serverId_); }));
        EXPECT_FALSE(server_->IsOpen());

        ON_CALL(configuration_, IsTransferReportEnabled()).WillByDefault(Return(true));
        server_->SetConfigurationCallback(&configuration_);
        server_->SetUserReportCallback(&userReport_);
        EXPECT_EQ("Failed to write restart bannder to the transfer report: The transfer report callback has not been set",
                  FailureText([this]() { server_->Open(serverId_); }));
        EXPECT_FALSE(server_->IsOpen());

        // Closing a closed server does nothing.
        server_->Close();
        server_->Close();
        EXPECT_FALSE(server_->IsOpen());
    }

    TEST_F(ServerMainTest, SessionChecksAndLoginReportsNeedNoRunningServer)
    {
        const Pal::Guid unknown = Pal::Guid::NewGuid();
        EXPECT_EQ("Session not found: " + unknown.ToString(),
                  FailureText([&]() { server_->CheckSessionExists(SessionID(unknown)); }));

        // Without a user report the report is logged, never thrown.
        server_->LogLoginSuccess("anna", SessionID(unknown), "127.0.0.1:50000");
        EXPECT_TRUE(log_.Contains(Pal::Logging::Info, "Failed to report 'login success' to the user report"));
    }

    TEST_F(ServerMainTest, UdtDataPortsAreAllottedPerAddressAndKeptAcrossInterfaceUpdates)
    {
        ON_CALL(configuration_, GetInterfaces(_)).WillByDefault([](std::vector<std::string>& interfaces) {
            interfaces.clear();
        });
        SetCallbacks();
        // The address and UDT data port of every interface line of the log.
        const auto portsInLog = [&]() {
            const std::string portLabel = ", udp data port: ";
            const std::string addressLabel = ", address: ";
            std::vector<std::pair<std::string, int>> ports;
            for (const auto& entry : log_.Lines())
            {
                const std::string& text = entry.second;
                const std::size_t port = text.find(portLabel);
                const std::size_t address = text.find(addressLabel);
                if (text.rfind("    dev", 0) != 0 || port == std::string::npos || address == std::string::npos)
                    continue;
                ports.emplace_back(text.substr(address + addressLabel.size()),
                                   std::stoi(text.substr(port + portLabel.size())));
            }
            return ports;
        };

        server_->ReplaceServerIdentifier(serverId_);
        const auto first = portsInLog();
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(server_->GetInterfaces().size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(udtDataPort_ + static_cast<int>(i), first[i].second) << first[i].first;

        server_->ReplaceServerIdentifier(serverId_);
        const auto both = portsInLog();
        ASSERT_EQ(2 * first.size(), both.size());
        EXPECT_EQ(first, decltype(first)(both.begin() + static_cast<std::ptrdiff_t>(first.size()), both.end()));
    }

    TEST_F(ServerMainTest, ServesAnAuthenticatedSessionFromOpenToClose)
    {
        SetCallbacks();
        EXPECT_CALL(userReport_, ReportLoginSuccess("anna", _, _)).Times(1);
        std::future<void> stopped = server_->Open(serverId_);
        ASSERT_TRUE(server_->IsOpen());
        ASSERT_EQ(1u, server_->GetInterfaces().size());
        EXPECT_EQ("127.0.0.1", server_->GetInterfaces()[0].GetAddressText());
        EXPECT_TRUE(log_.Contains(Pal::Logging::Info, Types::BuildVersionText("Vantorel")));
        EXPECT_TRUE(log_.Contains(
            Pal::Logging::Info, "    " + server_->GetInterfaces()[0].GetName() + ", mac: loopback, control port: " +
                                    std::to_string(controlPort_) + ", tcp data port: " + std::to_string(tcpDataPort_) +
                                    ", udp data port: " + std::to_string(udtDataPort_) + ", address: 127.0.0.1"));
        EXPECT_EQ("The server is already open", FailureText([this]() { server_->ReplaceServerIdentifier(serverId_); }));

        Pal::Guid sessionId;
        std::unique_ptr<ControlClient> client = LogIn("anna", sessionId);
        ASSERT_NE(nullptr, client);

        // An unknown method, and a request the user may not make, are hidden from the client; the
        // session goes on.
        EXPECT_EQ("Internal Server Error.", ExceptionMessage(client->Exchange(MessageText("request", "fooBar"))));
        EXPECT_TRUE(log_.Contains(Pal::Logging::Warning, "RPC server action exception: Unknown RPC request: fooBar"));
        EXPECT_EQ("Internal Server Error.",
                  ExceptionMessage(client->Exchange(MessageText("request", "getUserAccountData"))));
        EXPECT_TRUE(log_.Contains(Pal::Logging::Warning,
                                  "RPC server action exception: User does not have administrative privilege: anna"));
        // A path the user sent that the server refuses is answered with what is wrong with it.
        EXPECT_EQ("Relative path cannot contain a control character.",
                  ExceptionMessage(client->Exchange(Common::Rpc::CreateDirectoryRequest::ToXml(
                      Common::Rpc::CreateDirectoryRequest(Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, L"Share",
                                                          L"line\nbreak")))));

        // Another connection may ask whether the session exists; it is answered and closed.
        {
            std::unique_ptr<ControlClient> verifier = ConnectWhenListening(controlPort_);
            ASSERT_NE(nullptr, verifier);
            EXPECT_EQ("127.0.0.1:" + std::to_string(controlPort_),
                      ReadResponse<VerifySessionResponse>(verifier->Exchange(VerifySessionText(sessionId)))->connectionCookie);
            EXPECT_TRUE(verifier->IsClosedByServer());
        }

        // Data connections that name no prepared transfer are refused, and the listeners go on.
        const Pal::Guid unknownSession = Pal::Guid::NewGuid();
        const Pal::Guid transfer = Pal::Guid::NewGuid();
        auto tcp = Pal::Network::Socket::CreateTcp();
        tcp->Connect("127.0.0.1", tcpDataPort_);
        TributaryHandshake(unknownSession, transfer).WriteTo(*tcp, Common::Channel::HandshakeForm());
        EXPECT_TRUE(WaitUntil([&]() {
            return log_.Contains(Pal::Logging::Info,
                                 "Server data channel accept failure: Session not found: " + unknownSession.ToString());
        }));
        // The UDT data port is closed to an address whose sessions have no UDT transfer prepared: its
        // connection request never reaches the library.
        Pal::Network::UdtSocket udt;
        EXPECT_THROW(udt.Connect("127.0.0.1", udtDataPort_, 1), std::exception);

        // "closeController" is answered with the header only; then the session ends and is dropped.
        const Pal::Guid messageId = Pal::Guid::NewGuid();
        const auto closed = ReadResponse<CloseControllerResponse>(client->Exchange(CloseControllerText(messageId)));
        EXPECT_EQ(messageId, closed->messageID);
        EXPECT_EQ(Types::SoftwareVersion(7, 7), closed->softwareVersion);
        EXPECT_TRUE(client->IsClosedByServer());
        EXPECT_TRUE(WaitUntil([this]() { return server_->GetSessionCount() == 0; }));
        EXPECT_TRUE(WaitUntil([this]() { return LoginsDone() == std::vector<std::string>{"anna"}; }));

        server_->Close();
        EXPECT_FALSE(server_->IsOpen());
        ASSERT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(0)));
        EXPECT_TRUE(log_.Contains(Pal::Logging::Info, "Server stopped..."));
        for (const auto& line : log_.Lines())
            EXPECT_NE(Pal::Logging::Error, line.first) << line.second;
    }

    TEST_F(ServerMainTest, ARequestThatCouldNeverFitTheServersMemoryBudgetIsRefusedWithItsReason)
    {
        // A budget of its own, from the configuration: 1 MiB, so uploads of a few hundred files.
        ON_CALL(configuration_, GetRequestMemoryBudget()).WillByDefault(Return(std::optional<std::uint64_t>(1048576)));
        SetCallbacks();
        server_->Open(serverId_);
        EXPECT_TRUE(log_.Contains(Pal::Logging::Info, "Requests in flight: at most 1 MiB of memory (configured), so a "
                                                      "file list of up to 382 entries (of 100-character paths)"));
        Pal::Guid sessionId;
        std::unique_ptr<ControlClient> client = LogIn("anna", sessionId);
        ASSERT_NE(nullptr, client);
        const auto removal = [](std::size_t paths) {
            return Client::Detail::MakeRequestText<Common::Rpc::RemoveFilesOrDirectoriesRequest>(
                std::wstring(L"Share"), std::vector<std::wstring>(paths, std::wstring(200, L'p')));
        };

        const std::string tooLarge = removal(2000);
        ASSERT_GT(Common::Rpc::MessageMemoryCostOf(tooLarge.size()), 1048576u);
        EXPECT_EQ(0u, ExceptionMessage(client->Exchange(tooLarge)).find("The request is too large for this server: "
                                                                        "reading it would take more than the 1 MiB"));
        // The session goes on, and a request that fits is read.
        const std::string fits = removal(300);
        ASSERT_GT(fits.size(), Common::Rpc::SmallMessageLimit);
        EXPECT_EQ(std::string::npos, ExceptionMessage(client->Exchange(fits)).find("too large"));
        EXPECT_NE(nullptr, ReadResponse<CloseControllerResponse>(client->Exchange(CloseControllerText(Pal::Guid::NewGuid()))));
        server_->Close();
    }

    // A request of a few bytes may name a whole share of any size: its listing is charged as the walk
    // grows, and one the server's memory could not hold is refused before it is built, keeping nothing.
    TEST_F(ServerMainTest, ADownloadsListingIsChargedAsItGrowsAndOneTooLargeForTheBudgetIsRefused)
    {
        ON_CALL(configuration_, GetRequestMemoryBudget()).WillByDefault(Return(std::optional<std::uint64_t>(1048576)));
        SetCallbacks();
        const std::filesystem::path share = root_.Path() / "share";
        for (int index = 0; index < 1000; ++index)
            root_.WriteFile("share/large/file" + std::to_string(index), "");
        for (int index = 0; index < 50; ++index)
            root_.WriteFile("share/small/file" + std::to_string(index), "");
        ASSERT_GT(Server::ListingCostOf(1000, 1000 * 15, share.wstring().size()), 1048576u);
        ASSERT_LT(Server::ListingCostOf(50, 50 * 15, share.wstring().size()), 1048576u / 2);
        ON_CALL(diskOperations_, ResolveMountPoint(_, _, _))
            .WillByDefault([&share](const std::wstring&, std::wstring& rootName, std::wstring& physicalRoot) {
                rootName = L"Share";
                physicalRoot = share.wstring();
            });
        ON_CALL(diskOperations_, GetAbsoluteItemPaths(_, _, _))
            .WillByDefault([&share](std::vector<std::wstring>& paths, const std::wstring&,
                                    const std::vector<std::wstring>& items) {
                paths.clear();
                for (const std::wstring& item : items)
                    paths.push_back((share / item).wstring());
            });
        const auto listingText = [](const std::wstring& item) {
            return Common::Rpc::DownloadPart1Request::ToXml(Common::Rpc::DownloadPart1Request(
                Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, L"Share", {item}, false));
        };
        server_->Open(serverId_);
        Pal::Guid sessionId;
        std::unique_ptr<ControlClient> client = LogIn("anna", sessionId);
        ASSERT_NE(nullptr, client);

        EXPECT_EQ("Answering this request would take more than the 1 MiB of memory that the server gives to "
                  "requests. Transfer or list fewer items at a time.",
                  ExceptionMessage(client->Exchange(listingText(L"large"))));
        // The session goes on, and a listing that fits is answered.
        const auto files = ReadResponse<Common::Rpc::DownloadPart1Response>(client->Exchange(listingText(L"small")));
        ASSERT_NE(nullptr, files);
        EXPECT_EQ(50u, files->fileInformations.size());
        EXPECT_NE(nullptr, ReadResponse<CloseControllerResponse>(client->Exchange(CloseControllerText(Pal::Guid::NewGuid()))));
        server_->Close();
    }

    // Walks of several accounts, each of which fits the budget alone but not with the others, and
    // more of them from each account's other session, are all answered in turn: none is refused
    // for the others, and none waits for its account's lane while it holds room the lane waits for.
    TEST_F(ServerMainTest, DownloadsListingsThatFitTheBudgetOnlyOneAtATimeAreAllAnswered)
    {
        const std::filesystem::path share = root_.Path() / "share";
        constexpr std::size_t Files = 500;
        for (std::size_t index = 0; index < Files; ++index)
            root_.WriteFile("share/large/file" + std::to_string(index), "");
        const std::size_t walkCost = Server::ListingCostOf(Files, Files * 15, share.wstring().size());
        ON_CALL(configuration_, GetRequestMemoryBudget())
            .WillByDefault(Return(std::optional<std::uint64_t>(walkCost * 9 / 5)));
        SetCallbacks();
        ON_CALL(diskOperations_, ResolveMountPoint(_, _, _))
            .WillByDefault([share](const std::wstring&, std::wstring& rootName, std::wstring& physicalRoot) {
                rootName = L"Share";
                physicalRoot = share.wstring();
            });
        ON_CALL(diskOperations_, GetAbsoluteItemPaths(_, _, _))
            .WillByDefault([share](std::vector<std::wstring>& paths, const std::wstring&,
                                    const std::vector<std::wstring>& items) {
                paths.clear();
                for (const std::wstring& item : items)
                    paths.push_back((share / item).wstring());
            });
        server_->Open(serverId_);
        std::vector<std::unique_ptr<ControlClient>> clients;
        for (const char* user : {"anna", "bert", "cleo", "anna", "bert", "cleo"})
        {
            Pal::Guid sessionId;
            clients.push_back(LogIn(user, sessionId));
            ASSERT_NE(nullptr, clients.back());
        }
        std::vector<std::future<std::string>> listings;
        for (const std::unique_ptr<ControlClient>& client : clients)
            listings.push_back(std::async(std::launch::async, [&client]() {
                try
                {
                    return client->Exchange(Common::Rpc::DownloadPart1Request::ToXml(Common::Rpc::DownloadPart1Request(
                        Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, L"Share", {L"large"}, false)));
                }
                catch (const std::exception& failure)
                {
                    return std::string(failure.what());
                }
            }));
        for (std::future<std::string>& listing : listings)
        {
            ASSERT_EQ(std::future_status::ready, listing.wait_for(std::chrono::seconds(60)));
            const std::string answer = listing.get();
            ASSERT_EQ(0u, answer.rfind('<', 0)) << answer;
            const auto files = ReadResponse<Common::Rpc::DownloadPart1Response>(answer);
            ASSERT_NE(nullptr, files) << ExceptionMessage(answer);
            EXPECT_EQ(Files, files->fileInformations.size());
        }
        server_->Close();
    }

    // The host's walk of a folder gives the serializer's turn back while it reads the disk, as the
    // real host's does: another user's request is answered meanwhile, and the walk's answer after it.
    TEST_F(ServerMainTest, AnotherUsersRequestIsAnsweredWhileAWalkRunsOutsideTheTurn)
    {
        SetCallbacks();
        std::promise<void> walkBegun;
        std::promise<void> otherAnswered;
        std::shared_future<void> answered = otherAnswered.get_future().share();
        bool walkSawTheAnswer = false;
        EXPECT_CALL(diskOperations_, ListDirectory(_, std::wstring(L"Share"), std::wstring(L"Folder"), false, _))
            .WillOnce([&](std::vector<Types::IO::RelativeFileInformation>& entries, const std::wstring&,
                          const std::wstring&, bool, Types::IO::FileFolderTypes) {
                walkBegun.set_value();
                walkSawTheAnswer = Common::Rpc::RunOutsideTurn(
                    [&]() { return answered.wait_for(std::chrono::seconds(30)) == std::future_status::ready; });
                entries = {Types::IO::RelativeFileInformation(L"found", false)};
            });
        server_->Open(serverId_);
        Pal::Guid annaSession;
        Pal::Guid bertSession;
        std::unique_ptr<ControlClient> anna = LogIn("anna", annaSession);
        std::unique_ptr<ControlClient> bert = LogIn("bert", bertSession);
        ASSERT_NE(nullptr, anna);
        ASSERT_NE(nullptr, bert);

        auto listing = std::async(std::launch::async, [&]() {
            return anna->Exchange(Common::Rpc::ListFileOrDirectoryRequest::ToXml(Common::Rpc::ListFileOrDirectoryRequest(
                Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, L"Share", L"Folder", false,
                Types::IO::FileFolderTypes::FilesAndDirectories, false)));
        });
        ASSERT_EQ(std::future_status::ready, walkBegun.get_future().wait_for(std::chrono::seconds(30)));
        EXPECT_EQ("getMountPoints", ResponseMethod(bert->Exchange(MessageText("request", "getMountPoints"))));
        otherAnswered.set_value();

        ASSERT_EQ(std::future_status::ready, listing.wait_for(std::chrono::seconds(30)));
        const auto listed = ReadResponse<Common::Rpc::ListFileOrDirectoryResponse>(listing.get());
        ASSERT_EQ(1u, listed->fileInformations.size());
        EXPECT_EQ(L"found", listed->fileInformations[0].GetRelativePath());
        EXPECT_TRUE(walkSawTheAnswer);
        server_->Close();
    }

    TEST_F(ServerMainTest, EveryDownloadPart2NeedsTheFilesOfItsOwnDownloadPart1)
    {
        SetCallbacks();
        const std::filesystem::path share = root_.Path() / "share";
        std::filesystem::create_directories(share);
        const std::filesystem::path file = root_.WriteFile("share/report.txt", "12345");
        ON_CALL(diskOperations_, ResolveMountPoint(_, _, _))
            .WillByDefault([&share](const std::wstring&, std::wstring& rootName, std::wstring& physicalRoot) {
                rootName = L"Share";
                physicalRoot = share.wstring();
            });
        ON_CALL(diskOperations_, GetAbsoluteItemPaths(_, _, _))
            .WillByDefault([&file](std::vector<std::wstring>& paths, const std::wstring&, const std::vector<std::wstring>&) {
                paths = {file.wstring()};
            });
        std::future<void> stopped = server_->Open(serverId_);
        Pal::Guid sessionId;
        std::unique_ptr<ControlClient> client = LogIn("anna", sessionId);
        ASSERT_NE(nullptr, client);

        const auto part2Text = []() {
            return Common::Rpc::DownloadPart2Request::ToXml(Common::Rpc::DownloadPart2Request(
                Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, "transfer", L"source", L"destination", L"Share", {},
                Common::Channel::ChannelType::Tcp, std::nullopt, 65536, true));
        };
        const std::string refusal =
            "RPC server action exception: No files to download: downloadPart1 must come before downloadPart2.";

        EXPECT_EQ("Internal Server Error.", ExceptionMessage(client->Exchange(part2Text())));
        EXPECT_TRUE(log_.Contains(Pal::Logging::Warning, refusal));

        const auto files = ReadResponse<Common::Rpc::DownloadPart1Response>(
            client->Exchange(Common::Rpc::DownloadPart1Request::ToXml(Common::Rpc::DownloadPart1Request(
                Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, L"Share", {L"report.txt"}, false))));
        ASSERT_EQ(1u, files->fileInformations.size());
        EXPECT_EQ(L"report.txt", files->fileInformations[0].GetRelativePath());
        const auto registered = ReadResponse<Common::Rpc::DownloadPart2Response>(client->Exchange(part2Text()));
        EXPECT_FALSE(registered->transferID.IsEmpty());

        // Part 1's files went to the first part 2; a second one has none.
        EXPECT_EQ("Internal Server Error.", ExceptionMessage(client->Exchange(part2Text())));
        const auto lines = log_.Lines();
        EXPECT_EQ(2, std::count(lines.begin(), lines.end(), std::make_pair(Pal::Logging::Warning, refusal)));

        server_->Close();
        EXPECT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(0)));
    }

    // Accounts prepare a UDT upload in each of their sixteen sessions until they hold every place (64,
    // or what the machine's memory holds), and none of them connects: another account's UDT upload
    // takes a place at once, since the places above the shrunken share whose connection never came are
    // taken back for it; each holder keeps its share.
    TEST_F(ServerMainTest, PlacesAboveAShareThatNeverConnectedGoToAnotherAccountWhenItAsks)
    {
        const std::size_t places = Server::UdtConnectionBudget::DefaultTotalFor(
            Pal::GetUsableMemoryBytes(), std::uint64_t{Server::UdtListenReceivePackets} *
                                             std::uint64_t{Server::UdtListenMaximumSegmentSize});
        if (places < 2)
            GTEST_SKIP() << "the machine's memory holds a single UDT data connection";
        SetCallbacks();
        const std::filesystem::path share = root_.Path() / "share";
        std::filesystem::create_directories(share);
        ON_CALL(diskOperations_, ResolveMountPoint(_, _, _))
            .WillByDefault([&share](const std::wstring&, std::wstring& rootName, std::wstring& physicalRoot) {
                rootName = L"Share";
                physicalRoot = share.wstring();
            });
        const auto uploadText = []() {
            return Common::Rpc::UploadRequest::ToXml(Common::Rpc::UploadRequest(
                Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, "transfer", L"source", L"destination", L"Share",
                {Types::IO::RelativeFileInformation(L"file.bin", 10, 0644, Pal::UtcDateTime(), false)},
                Common::Channel::ChannelType::Udt, std::nullopt, true, 65536, true));
        };
        server_->Open(serverId_);
        EXPECT_EQ(1u, LinesContaining(log_, "UDT data connections: at most " + std::to_string(places) + ", each"));

        std::vector<std::unique_ptr<ControlClient>> holders;
        std::vector<std::size_t> heldPerAccount;
        for (; holders.size() < places;)
        {
            const std::string name = "user" + std::to_string(heldPerAccount.size());
            heldPerAccount.push_back(0);
            for (int session = 0; session < 16 && holders.size() < places; ++session)
            {
                Pal::Guid sessionId;
                holders.push_back(LogIn(name, sessionId));
                ASSERT_NE(nullptr, holders.back());
                const std::string answer = holders.back()->Exchange(uploadText());
                ASSERT_EQ("", ExceptionMessage(answer)) << name << " " << session;
                ++heldPerAccount.back();
            }
        }
        EXPECT_EQ(places, server_->GetAdmittedUdtConnectionCount());

        const std::size_t newShare = std::max<std::size_t>(1, places / (heldPerAccount.size() + 1));
        std::size_t kept = 0;
        for (const std::size_t held : heldPerAccount)
            kept += std::min(held, newShare);
        Pal::Guid sessionId;
        std::unique_ptr<ControlClient> newcomer = LogIn("erin", sessionId);
        ASSERT_NE(nullptr, newcomer);
        EXPECT_EQ("", ExceptionMessage(newcomer->Exchange(uploadText())));
        EXPECT_EQ(kept + 1, server_->GetAdmittedUdtConnectionCount());
        EXPECT_EQ(0u, LinesContaining(log_, "RPC request of erin refused"));

        // Every place goes with its session.
        holders.clear();
        newcomer.reset();
        server_->Close();
        EXPECT_EQ(0u, server_->GetAdmittedUdtConnectionCount());
    }

    TEST_F(ServerMainTest, BlockedUsersLoseTheirSessionsAndEveryRunEndsWithItsSessions)
    {
        SetCallbacks();
        std::future<void> firstRun = server_->Open(serverId_);
        Pal::Guid annaSession;
        Pal::Guid bertSession;
        Pal::Guid rootSession;
        std::unique_ptr<ControlClient> anna = LogIn("anna", annaSession);
        std::unique_ptr<ControlClient> bert = LogIn("bert", bertSession);
        std::unique_ptr<ControlClient> root = LogIn("root", rootSession);
        ASSERT_NE(nullptr, anna);
        ASSERT_NE(nullptr, bert);
        ASSERT_NE(nullptr, root);

        // The administrator keeps accounts for bert (whatever the letter case) and itself only:
        // anna's session is dropped, the others stay.
        EXPECT_CALL(userManagement_, SetUserAccounts(_, true)).WillOnce(Return(12));
        using Common::Rpc::SetUserAccountDataRequest;
        const std::string change = SetUserAccountDataRequest::ToXml(SetUserAccountDataRequest(
            Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, {MakeAccount("Bert"), MakeAccount("root", true)}, true));
        EXPECT_EQ(12, ReadResponse<Common::Rpc::SetUserAccountDataResponse>(root->Exchange(change))->dataVersion);
        EXPECT_TRUE(anna->IsClosedByServer());
        EXPECT_TRUE(WaitUntil([this]() { return server_->GetSessionCount() == 2; }));
        EXPECT_NO_THROW(server_->CheckSessionExists(SessionID(bertSession)));
        EXPECT_NO_THROW(server_->CheckSessionExists(SessionID(rootSession)));
        EXPECT_TRUE(WaitUntil([this]() { return LoginsDone() == std::vector<std::string>{"anna"}; }));

        // Opening again closes the run first, with its sessions.
        std::future<void> secondRun = server_->Open(serverId_);
        EXPECT_EQ(std::future_status::ready, firstRun.wait_for(std::chrono::seconds(0)));
        EXPECT_EQ(0u, server_->GetSessionCount());
        EXPECT_TRUE(bert->IsClosedByServer());
        EXPECT_TRUE(root->IsClosedByServer());
        EXPECT_TRUE(server_->IsOpen());
        // The UDT library frees the port of the first run's listener only a few seconds after it closed.
        const std::string udtListening = "UDP data channel: listening on 127.0.0.1:" + std::to_string(udtDataPort_);
        EXPECT_TRUE(WaitUntil([&]() {
            const auto lines = log_.Lines();
            return std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.second == udtListening; }) == 2;
        }));

        // Destroying an open server closes it.
        server_.reset();
        EXPECT_EQ(std::future_status::ready, secondRun.wait_for(std::chrono::seconds(0)));
        for (const auto& line : log_.Lines())
            EXPECT_NE(Pal::Logging::Error, line.first) << line.second;
    }

    // A partial list changes only the accounts it names: the sessions are weighed against the host's
    // whole list after the change, never against the partial list itself.
    TEST_F(ServerMainTest, APartialAccountListEndsOnlyTheSessionsOfUsersTheHostNoLongerAdmits)
    {
        SetCallbacks();
        std::mutex accountsMutex;
        std::vector<Common::User::UserAccountData> hostAccounts = {MakeAccount("anna"), MakeAccount("bert"),
                                                                   MakeAccount("root", true)};
        ON_CALL(userManagement_, SetUserAccounts(_, false)).WillByDefault(Return(5));
        ON_CALL(userManagement_, GetUserAccounts(_))
            .WillByDefault([&](std::vector<Common::User::UserAccountData>& accounts) {
                std::lock_guard<std::mutex> lock(accountsMutex);
                accounts = hostAccounts;
            });
        std::future<void> run = server_->Open(serverId_);
        Pal::Guid annaSession;
        Pal::Guid bertSession;
        Pal::Guid rootSession;
        std::unique_ptr<ControlClient> anna = LogIn("anna", annaSession);
        std::unique_ptr<ControlClient> bert = LogIn("bert", bertSession);
        std::unique_ptr<ControlClient> root = LogIn("root", rootSession);
        ASSERT_NE(nullptr, anna);
        ASSERT_NE(nullptr, bert);
        ASSERT_NE(nullptr, root);

        using Common::Rpc::SetUserAccountDataRequest;
        const auto changeBert = [&]() {
            const std::string change = SetUserAccountDataRequest::ToXml(SetUserAccountDataRequest(
                Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, {MakeAccount("bert", false, L"Home")}, false));
            EXPECT_EQ(5, ReadResponse<Common::Rpc::SetUserAccountDataResponse>(root->Exchange(change))->dataVersion);
        };

        // Everyone is still an account of the host: nobody goes, the requester included. The drops
        // would run on the serializer before the next request, so an answer to it shows they did not.
        changeBert();
        EXPECT_EQ("Internal Server Error.", ExceptionMessage(anna->Exchange(MessageText("request", "fooBar"))));
        EXPECT_EQ("Internal Server Error.", ExceptionMessage(root->Exchange(MessageText("request", "fooBar"))));
        EXPECT_EQ(3u, server_->GetSessionCount());

        // Once the host no longer has anna's account, the next partial change ends her session only.
        {
            std::lock_guard<std::mutex> lock(accountsMutex);
            hostAccounts.erase(hostAccounts.begin());
        }
        changeBert();
        EXPECT_TRUE(anna->IsClosedByServer());
        EXPECT_TRUE(WaitUntil([this]() { return server_->GetSessionCount() == 2; }));
        EXPECT_NO_THROW(server_->CheckSessionExists(SessionID(bertSession)));
        EXPECT_NO_THROW(server_->CheckSessionExists(SessionID(rootSession)));
        server_->Close();
    }

    TEST_F(ServerMainTest, APortThatCannotBeBoundFailsOpenAndLeavesNothingListening)
    {
        SetCallbacks();
        auto occupant = Pal::Network::Socket::CreateTcp();
        occupant->BindAndListen("127.0.0.1", tcpDataPort_);

        const std::string failure = FailureText([this]() { server_->Open(serverId_); });
        const std::string expected = "TCP data channel: cannot listen on 127.0.0.1:" + std::to_string(tcpDataPort_) + ": ";
        EXPECT_EQ(expected, failure.substr(0, expected.size())) << failure;
        EXPECT_FALSE(server_->IsOpen());
        // The control port, bound before the failure, is free again.
        auto control = Pal::Network::Socket::CreateTcp();
        EXPECT_NO_THROW(control->BindAndListen("127.0.0.1", controlPort_));
        control->Close();

        occupant->Close();
        std::future<void> run = server_->Open(serverId_);
        EXPECT_TRUE(server_->IsOpen());
        server_->Close();
        EXPECT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(0)));
    }

    // Failed logins of one name wait longer and longer, each on its own connection: another user's
    // login meanwhile is answered without waiting for them.
    TEST_F(ServerMainTest, FailedLoginsDelayTheirNameButNotAnotherUsersLogin)
    {
        SetCallbacks();
        std::future<void> run = server_->Open(serverId_);
        const auto failLogin = [this]() {
            std::unique_ptr<ControlClient> client = ConnectWhenListening(controlPort_);
            if (client == nullptr)
                return std::string("no connection");
            return ExceptionMessage(client->Exchange(AuthenticationText("mallory", "guess")));
        };
        std::vector<std::chrono::steady_clock::duration> durations;
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ("Cannot authenticate user.", failLogin());
            durations.push_back(std::chrono::steady_clock::now() - start);
        }
        // Two failures are free, the third costs 1 s, the fourth 2 s.
        EXPECT_GE(durations[3], std::chrono::milliseconds(800));
        EXPECT_GE(durations[4], std::chrono::milliseconds(1800));
        EXPECT_TRUE(log_.Contains(Pal::Logging::Warning, "Repeated failed logins for user name 'mallory' from "
                                                         "127.0.0.1: further logins are delayed"));

        // Mallory's next attempt waits about 4 s; anna's login does not wait for it.
        const std::string waiting = "A login from 127.0.0.1 waits for its turn";
        const std::size_t waitedBefore = LinesContaining(log_, waiting);
        std::future<std::string> mallory = std::async(std::launch::async, failLogin);
        ASSERT_TRUE(WaitUntil([&]() { return LinesContaining(log_, waiting) > waitedBefore; }));
        Pal::Guid annaSession;
        std::unique_ptr<ControlClient> anna = LogIn("anna", annaSession);
        ASSERT_NE(nullptr, anna);
        EXPECT_EQ(std::future_status::timeout, mallory.wait_for(std::chrono::seconds(0)));
        EXPECT_EQ("Cannot authenticate user.", mallory.get());
        const auto lines = log_.Lines();
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                                std::make_pair(Pal::Logging::Warning,
                                               std::string("Repeated failed logins for user name 'mallory' from "
                                                           "127.0.0.1: further logins are delayed"))));
        server_->Close();
    }

    // The configured system name is read at every login. A name the server does not know fails the
    // login as the server's own fault: the password was right, so the client never hears that its
    // credentials were refused (the desktop program stops trying a password once it hears that), and the
    // reason stays in the server's report.
    TEST_F(ServerMainTest, ALoginToAServerWhoseConfiguredSystemNameIsBadIsAnsweredAsTheServersFault)
    {
        root_.WriteFile("machine-config/Pemvara/Vantorel/demo.config",
                        "<demo><ServerOperatingSystem>Plan9</ServerOperatingSystem></demo>");
        EXPECT_CALL(userReport_, ReportLoginFailure("anna", _, "Unsupported operating system string type: Plan9"));
        SetCallbacks();
        std::future<void> run = server_->Open(serverId_);
        std::unique_ptr<ControlClient> client = ConnectWhenListening(controlPort_);
        ASSERT_NE(nullptr, client);
        EXPECT_EQ("Internal Server Error.", ExceptionMessage(client->Exchange(AuthenticationText("anna", "secret"))));
        EXPECT_EQ(0u, server_->GetSessionCount());

        // Mended, the next login gets in and is told the system the file names.
        root_.WriteFile("machine-config/Pemvara/Vantorel/demo.config",
                        "<demo><ServerOperatingSystem>Darwin</ServerOperatingSystem></demo>");
        std::unique_ptr<ControlClient> again = ConnectWhenListening(controlPort_);
        ASSERT_NE(nullptr, again);
        const auto login = ReadResponse<AuthenticationResponse>(again->Exchange(AuthenticationText("anna", "secret")));
        EXPECT_EQ(Types::Network::OperatingSystemType::Darwin, login->operatingSystemType);
        server_->Close();
    }

    // A TCP connection from the loopback address to the port that says nothing; -1 when it failed.
    int SilentConnection(const std::string& from, int port)
    {
        const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<const sockaddr*>(&source), sizeof(source)) != 0 ||
            ::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0)
        {
            if (descriptor >= 0)
                ::close(descriptor);
            return -1;
        }
        return descriptor;
    }

    // True once the server has taken a connection from the address to the port and dropped it again:
    // bytes that are neither a TLS hello nor a data handshake make it give up at once.
    bool TakenAndDropped(const std::string& from, int port)
    {
        const int descriptor = SilentConnection(from, port);
        if (descriptor < 0)
            return false;
        const std::string garbage(512, 'x');
        bool dropped = ::send(descriptor, garbage.data(), garbage.size(), MSG_NOSIGNAL) > 0;
        if (dropped)
        {
            dropped = WaitUntil([descriptor]() {
                char buffer[64];
                const ssize_t received = ::recv(descriptor, buffer, sizeof(buffer), MSG_DONTWAIT);
                return received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            });
        }
        ::close(descriptor);
        return dropped;
    }

    // Closing wakes the accept loops instead of waiting for their polls to time out.
    TEST_F(ServerMainTest, AnIdleServerClosesAtOnce)
    {
        SetCallbacks();
        std::future<void> run = server_->Open(serverId_);
        const std::string udtListening = "UDP data channel: listening on 127.0.0.1:" + std::to_string(udtDataPort_);
        ASSERT_TRUE(WaitUntil([&]() { return log_.Contains(Pal::Logging::Debug, udtListening); }));
        // Each TCP loop takes a connection after this, so every poll it is in from then on started later:
        // a loop that had to wait for its poll would end a whole poll after this at the earliest, however
        // busy the machine. A woken one ends long before.
        const auto polled = std::chrono::steady_clock::now();
        ASSERT_TRUE(TakenAndDropped("127.0.0.1", controlPort_));
        ASSERT_TRUE(TakenAndDropped("127.0.0.1", tcpDataPort_));
        server_->Close();
        EXPECT_LT(std::chrono::steady_clock::now() - polled, std::chrono::milliseconds(Server::AcceptPollTimeoutMilliseconds));
        EXPECT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(0)));
    }

    // A flood's connections end before their login by the thousand: each is logged at debug level
    // only, and the pending set sums them up.
    TEST_F(ServerMainTest, AControlConnectionThatEndsBeforeItsLoginIsNoInfoLine)
    {
        SetCallbacks();
        std::future<void> run = server_->Open(serverId_);
        Pal::Guid sessionId;
        ASSERT_NE(nullptr, LogIn("anna", sessionId));
        const int descriptor = SilentConnection("127.0.0.2", controlPort_);
        ASSERT_GE(descriptor, 0);
        // A whole handshake record that holds no TLS hello, then the end.
        ASSERT_EQ(6, ::send(descriptor, "\x16\x03\x01\x00\x01x", 6, MSG_NOSIGNAL));
        ::close(descriptor);
        const auto failuresAt = [this](Pal::Logging::LogLevel level) {
            const auto lines = log_.Lines();
            return std::count_if(lines.begin(), lines.end(), [level](const auto& line) {
                return line.first == level && line.second.rfind(Server::ControlAcceptFailurePrefix, 0) == 0;
            });
        };
        ASSERT_TRUE(WaitUntil([&]() { return failuresAt(Pal::Logging::Debug) > 0; }));
        EXPECT_EQ(0, failuresAt(Pal::Logging::Info));
        server_->Close();
    }

    TEST_F(ServerMainTest, SilentConnectionsFromAFewAddressesKeepNoLoginOut)
    {
        SetCallbacks();
        std::future<void> run = server_->Open(serverId_);
        Pal::Guid sessionId;
        ASSERT_NE(nullptr, LogIn("anna", sessionId));

        // As many silent connections as may wait in total, from eight addresses, and more after them.
        const auto silentSince = std::chrono::steady_clock::now();
        std::vector<int> silent;
        for (int address = 2; address < 10; ++address)
        {
            for (std::size_t connection = 0; connection < Server::PendingConnectionsPerAddressLimit + 2; ++connection)
            {
                const int descriptor = SilentConnection("127.0.0." + std::to_string(address), controlPort_);
                ASSERT_GE(descriptor, 0);
                silent.push_back(descriptor);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        // A login from elsewhere gets in before the silent ones time out: it takes a place of theirs
        // instead of waiting for one to free, which could come no sooner than their time limit after
        // the first of them connected.
        std::unique_ptr<ControlClient> bert = ControlClient::ConnectFrom("127.0.0.100", controlPort_);
        ASSERT_NE(nullptr, bert);
        const auto login = ReadResponse<AuthenticationResponse>(bert->Exchange(AuthenticationText("bert", "secret")));
        EXPECT_FALSE(login->sessionID.IsEmpty());
        EXPECT_LT(std::chrono::steady_clock::now() - silentSince, Server::ControlLoginTimeLimit);
        for (const int descriptor : silent)
            ::close(descriptor);
        server_->Close();
    }

    // Tasks that stop when told to, or once the test ends however it ends.
    struct Attackers
    {
        std::atomic<bool> stop{false};
        std::vector<std::future<void>> tasks;

        ~Attackers()
        {
            stop = true;
            for (std::future<void>& task : tasks)
                task.wait();
        }
    };

    TEST_F(ServerMainTest, LoginsFromOneAddressGetInWhileSixtyFourAddressesThrottleAndChurn)
    {
        SetCallbacks();
        std::future<void> run = server_->Open(serverId_);
        ASSERT_NE(nullptr, ConnectWhenListening(controlPort_));

        // A quarter of the addresses fail as mallory often enough that their next logins wait for
        // their turns, and leave four such logins waiting each (one to four seconds): together as
        // many as there are places. Then every address starts silent connections that take places
        // from the others.
        constexpr int AddressCount = 64;
        constexpr int ThrottledAddressCount = 16;
        constexpr int WaitingPerAddress = 4;
        std::mutex mutex;
        std::condition_variable changed;
        int ready = 0;
        int churned = 0;
        Attackers attackers;
        for (int host = 2; host < 2 + AddressCount; ++host)
            attackers.tasks.push_back(std::async(std::launch::async, [&, host]() {
                const std::string address = "127.0.0." + std::to_string(host);
                std::vector<std::unique_ptr<ControlClient>> throttled;
                try
                {
                    for (int failure = 0; host < 2 + ThrottledAddressCount &&
                                          failure <= Server::Session::LoginThrottle::FreeFailuresPerName;
                         ++failure)
                    {
                        std::unique_ptr<ControlClient> client = ControlClient::ConnectFrom(address, controlPort_);
                        if (client != nullptr)
                            client->Exchange(AuthenticationText("mallory", "guess"));
                    }
                    for (int login = 0; host < 2 + ThrottledAddressCount && login < WaitingPerAddress; ++login)
                    {
                        throttled.push_back(ControlClient::ConnectFrom(address, controlPort_));
                        if (throttled.back() != nullptr)
                            throttled.back()->Send(AuthenticationText("mallory", "guess"));
                    }
                }
                catch (const std::exception&)
                {
                    // Let go by the server for a newcomer: the attack goes on.
                }
                {
                    // The silent connections start together, once all logins wait.
                    std::unique_lock<std::mutex> lock(mutex);
                    ++ready;
                    changed.notify_all();
                    changed.wait_for(lock, WaitLimit, [&]() { return ready == AddressCount || attackers.stop; });
                }
                // Each silent connection gives way to the next; the last stays until the end.
                int held = -1;
                for (int round = 0; round < 3 && !attackers.stop; ++round)
                {
                    const int next = SilentConnection(address, controlPort_);
                    if (held >= 0)
                        ::close(held);
                    held = next;
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++churned;
                    changed.notify_all();
                }
                for (int tick = 0; tick < 400 && !attackers.stop; ++tick)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (held >= 0)
                    ::close(held);
            }));
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, WaitLimit, [&]() { return ready == AddressCount; }));
            ASSERT_TRUE(changed.wait_for(lock, WaitLimit, [&]() { return churned == AddressCount; }));
        }

        // One address that logs in again and again (a client's retries, users behind one address)
        // gets in every time. It is of a network of its own: a newcomer from the attackers' /24 is
        // ranked with them, and would find every place held by their prompt logins.
        for (int login = 0; login < 3; ++login)
        {
            SCOPED_TRACE(login);
            std::unique_ptr<ControlClient> bert = ControlClient::ConnectFrom("127.0.1.200", controlPort_);
            ASSERT_NE(nullptr, bert);
            std::string answer;
            EXPECT_NO_THROW(answer = bert->Exchange(AuthenticationText("bert", "secret")));
            EXPECT_EQ("", ExceptionMessage(answer));
        }
        attackers.stop = true;
        server_->Close();
    }

    TEST_F(ServerMainTest, ALoginWaitingForItsTurnIsNotLetGoForConnectionsThatSendNothing)
    {
        SetCallbacks();
        EXPECT_CALL(userReport_, ReportLoginFailure(_, _, _)).Times(::testing::AnyNumber());
        EXPECT_CALL(userReport_, ReportLoginFailure("anna", _, _)).Times(0);
        // Shared, since the server may still check a password after the test's body has ended.
        const auto annaChecked = std::make_shared<std::atomic<int>>(0);
        ON_CALL(userManagement_, AuthenticateUser(_, _, "anna", _, _, _, _, _))
            .WillByDefault([annaChecked](const auto&, const auto&, const std::string& userName,
                                         const std::string& password, const auto&, const auto&,
                                         Common::User::UserAccountData& account, auto&) {
                ++*annaChecked;
                account = MakeAccount(userName);
                return password == "secret";
            });
        std::future<void> run = server_->Open(serverId_);
        ASSERT_NE(nullptr, ConnectWhenListening(controlPort_));
        const std::string address = "127.0.0.7";
        const std::string waiting = "A login from " + address + " waits for its turn";
        const std::string letGo = " was let go while it waited for its turn";

        // Failures of other names from her address make every login from there wait for its turn, which
        // comes 4 s after the last failure (and as long after a login that got in): time for rounds.
        for (int failure = 0; failure < Server::Session::LoginThrottle::FreeFailuresPerAddress + 3; ++failure)
        {
            std::unique_ptr<ControlClient> client = ControlClient::ConnectFrom(address, controlPort_);
            ASSERT_NE(nullptr, client);
            EXPECT_EQ("Cannot authenticate user.",
                      ExceptionMessage(client->Exchange(AuthenticationText("guess" + std::to_string(failure), "no"))));
        }

        // While her login waits, her address opens more silent connections than it may keep: they
        // give way to each other, never her login.
        std::unique_ptr<ControlClient> anna = ControlClient::ConnectFrom(address, controlPort_);
        ASSERT_NE(nullptr, anna);
        anna->Send(AuthenticationText("anna", "secret"));
        std::vector<int> silent;
        for (std::size_t connection = 0; connection < 3 * Server::PendingConnectionsPerAddressLimit; ++connection)
            silent.push_back(SilentConnection(address, controlPort_));
        EXPECT_EQ("", ExceptionMessage(anna->Receive()));
        for (const int descriptor : silent)
        {
            if (descriptor >= 0)
                ::close(descriptor);
        }
        server_->Close();
    }

    TEST_F(ServerMainTest, LoginsFromFreshAddressesGetInWhileHundredsOfAddressesChurn)
    {
        // Both ends of every connection are in this process.
        rlimit descriptors{};
        ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &descriptors));
        if (descriptors.rlim_cur < 4096 && descriptors.rlim_cur < descriptors.rlim_max)
        {
            descriptors.rlim_cur = std::min<rlim_t>(4096, descriptors.rlim_max);
            ::setrlimit(RLIMIT_NOFILE, &descriptors);
        }
        SetCallbacks();
        std::future<void> run = server_->Open(serverId_);
        ASSERT_NE(nullptr, ConnectWhenListening(controlPort_));

        // Five times as many addresses as there are silent places hold every one of them, and every
        // connection that goes comes back at once: more addresses than a record of recent ones
        // could hold, so that each looks like a newcomer.
        const int addresses = static_cast<int>(5 * Server::SilentConnectionLimit);
        TestSupport::SilentChurn churn(addresses, controlPort_, std::chrono::minutes(1));
        ASSERT_TRUE(WaitUntil([&]() { return churn.Ended() >= addresses; }));

        for (int login = 0; login < 8; ++login)
        {
            SCOPED_TRACE(login);
            std::unique_ptr<ControlClient> client =
                ControlClient::ConnectFrom("127.0.0." + std::to_string(100 + login), controlPort_);
            ASSERT_NE(nullptr, client);
            const std::string answer = client->Exchange(AuthenticationText("bert", "secret"));
            EXPECT_EQ("", ExceptionMessage(answer));
            client->Exchange(CloseControllerText(Pal::Guid::NewGuid()));
        }
        EXPECT_GE(churn.Ended(), addresses);
        server_->Close();
    }

    TEST_F(ServerMainTest, OrdinarySessionsFromTheServersMachineLeaveTheAdministratorsLoginsWorking)
    {
        // Of 16 sessions, 1 is kept for administrators and 1 for the server's machine.
        ON_CALL(configuration_, GetSessionLimits()).WillByDefault(Return(Server::SessionLimits{16, 16}));
        SetCallbacks();
        std::future<void> run = server_->Open(serverId_);
        ASSERT_NE(nullptr, ConnectWhenListening(controlPort_));
        const auto logIn = [this](const std::string& source, const std::string& userName) {
            std::unique_ptr<ControlClient> client = ControlClient::ConnectFrom(source, controlPort_);
            if (client == nullptr)
                return std::make_pair(std::unique_ptr<ControlClient>(), std::string("no connection"));
            const std::string refusal = ExceptionMessage(client->Exchange(AuthenticationText(userName, "secret")));
            return std::make_pair(std::move(client), refusal);
        };

        std::vector<std::unique_ptr<ControlClient>> held;
        for (int session = 0; session < 6; ++session)
        {
            auto [client, refusal] = logIn("127.0.0.9", "bob");
            ASSERT_EQ("", refusal);
            held.push_back(std::move(client));
        }
        // Eight ordinary sessions from the server's machine, and one more in its own kept slot.
        for (int session = 0; session < 9; ++session)
        {
            auto [client, refusal] = logIn("127.0.0.1", "anna");
            ASSERT_EQ("", refusal);
            held.push_back(std::move(client));
        }
        EXPECT_EQ("The server already has 15 sessions, the most it allows ordinary accounts on its own machine; 1 "
                  "more is kept for administrators. Try again later.",
                  logIn("127.0.0.1", "anna").second);
        EXPECT_EQ("The server already has 14 sessions, the most it allows ordinary accounts; 2 more are kept for "
                  "administrators and for the server's own machine. Try again later.",
                  logIn("127.0.0.9", "bob").second);

        // An administrator gets in from another machine, and once that session is over, from this one.
        auto [remote, remoteRefusal] = logIn("127.0.0.5", "root");
        EXPECT_EQ("", remoteRefusal);
        ASSERT_NE(nullptr, remote);
        remote->Exchange(CloseControllerText(Pal::Guid::NewGuid()));
        remote.reset();
        ASSERT_TRUE(WaitUntil([&]() { return server_->GetSessionCount() == 15; }));
        EXPECT_EQ("", logIn("127.0.0.1", "root").second);
        server_->Close();
    }
}
