// A stand-in server host for the benchmark when Vantoreld is not built: the in-process server on
// 127.0.0.1 and the given ports, one share "Bench" on the given folder, and the user "admin" with
// the default administrator password (and any user named "bench..." or "probe" with it, and the
// ordinary users "user..." and "local..."). Its callbacks are the test suite's mocks with fixed answers.

#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/Guid.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/SystemUtilities.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace Vantorel::Core::Server::Testing;
    using ::testing::_;
    using ::testing::NiceMock;
    using ::testing::Return;

    volatile std::sig_atomic_t stopRequested = 0;

    void RequestStop(int)
    {
        stopRequested = 1;
    }
}

int main(int argc, char* argv[])
{
    if (argc != 5)
    {
        std::cerr << "Usage: BenchServer SHARE_FOLDER CONTROL_PORT TCP_DATA_PORT UDP_DATA_PORT\n";
        return 2;
    }
    const int controlPort = std::stoi(argv[2]);
    const int tcpDataPort = std::stoi(argv[3]);
    const int udpDataPort = std::stoi(argv[4]);
    const std::filesystem::path share = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(share);

    NiceMock<MockConfigurationCallback> configuration;
    NiceMock<MockUserManagementCallback> userManagement;
    NiceMock<MockDiskOperationsCallback> diskOperations;
    NiceMock<MockUserReportCallback> userReport;
    NiceMock<MockTransferReportCallback> transferReport;

    ON_CALL(configuration, GetInterfaces(_)).WillByDefault([](std::vector<std::string>& interfaces) {
        interfaces = {"127.0.0.1"};
    });
    ON_CALL(configuration, GetControlPort(_)).WillByDefault(Return(controlPort));
    ON_CALL(configuration, GetTcpDataPort(_)).WillByDefault(Return(tcpDataPort));
    ON_CALL(configuration, GetUdpDataPort()).WillByDefault(Return(udpDataPort));
    // The requests' memory budget, as "vantorel.config" would set it; the default otherwise.
    if (const char* budget = std::getenv("BENCH_REQUEST_MEMORY"))
        ON_CALL(configuration, GetRequestMemoryBudget()).WillByDefault(Return(std::optional<std::uint64_t>(std::stoull(budget))));
    const auto authenticate = [](const auto&, const auto&, const std::string& userName, const std::string& password,
                                 const auto&, const auto&, UserAccountData& account, auto&) {
        // "admin", and the users of the memory benchmark ("bench0", "bench1", ... and "probe") are
        // administrators; those of the flood benchmark named "user..." and "local..." are not.
        const bool ordinary = userName.rfind("user", 0) == 0 || userName.rfind("local", 0) == 0;
        account = MakeAccount(userName, !ordinary);
        return (userName == "admin" || userName.rfind("bench", 0) == 0 || userName == "probe" || ordinary) &&
               password == "vantorel";
    };
    ON_CALL(userManagement, AuthenticateUser(_, _, _, _, _, _, _, _)).WillByDefault(authenticate);
    ON_CALL(userManagement, GetUserAccount(_, _)).WillByDefault([](UserAccountData& account, const std::string& userName) {
        account = MakeAccount(userName, true);
    });
    ON_CALL(diskOperations, GetShareNames(_)).WillByDefault([](std::vector<std::wstring>& names) { names = {L"Bench"}; });
    ON_CALL(diskOperations, ResolveMountPoint(_, _, _))
        .WillByDefault([&share](const std::wstring&, std::wstring& rootName, std::wstring& root) {
            rootName = L"Bench";
            root = share.wstring();
        });
    ON_CALL(diskOperations, GetAbsoluteItemPaths(_, _, _))
        .WillByDefault([&share](std::vector<std::wstring>& paths, const std::wstring&,
                                const std::vector<std::wstring>& relativePaths) {
            paths.clear();
            for (const std::wstring& relative : relativePaths)
                paths.push_back((share / relative).wstring());
        });

    // The server's log on standard error, when asked for (BENCH_LOG=1): why sessions ended.
    if (std::getenv("BENCH_LOG") != nullptr)
    {
        Pal::Logging::SetLogCallback([](std::int32_t level, void*, const char* text) { std::cerr << level << " " << text << "\n"; },
                                     nullptr);
        Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
    }
    // As Vantoreld does, so that the server's memory is the real server's.
    Pal::MapLargeHeapBlocksAlways();
    Pal::Network::NetworkInitializer network;
    Vantorel::Core::Server::ServerMain server;
    server.SetConfigurationCallback(&configuration);
    server.SetUserManagementCallback(&userManagement);
    server.SetDiskOperationsCallback(&diskOperations);
    server.SetUserReportCallback(&userReport);
    server.SetTransferReportCallback(&transferReport);

    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    auto run = server.Open(Pal::Guid::NewGuid());
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Close();
    return 0;
}
