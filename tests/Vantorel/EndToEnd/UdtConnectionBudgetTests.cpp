#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Server/SessionLimits.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "EndToEndSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::TransferPhase;

    // Two sessions per user: the account's share is two UDT data connections.
    constexpr Server::SessionLimits TwoSessionsPerUser{2, 8};

    class UdtConnectionBudgetTest : public ::testing::Test, public EndToEndSetUp
    {
    protected:
        UdtConnectionBudgetTest() : EndToEndSetUp(TwoSessionsPerUser) { host_.SetCallbacks(server_); }

        ~UdtConnectionBudgetTest() override { server_.Close(); }

        std::unique_ptr<Client::RemoteClient> ConnectUdtClient()
        {
            auto client = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, ChannelType::Udt,
                                                                 std::nullopt, std::nullopt, std::nullopt,
                                                                 host_.controlPort, host_.tcpDataPort);
            return ConnectWhenReady(*client, ChannelType::Udt) ? std::move(client) : nullptr;
        }

        Server::ServerMain server_;
    };

    // A finished transfer's UDT connection gives its place back at once (a download's once its client
    // has everything), while its session lives on: the account's sessions run more UDT transfers one
    // after the other than its share.
    TEST_F(UdtConnectionBudgetTest, AnAccountRunsMoreUdtTransfersInTurnThanItsShare)
    {
        std::future<void> run = server_.Open(Pal::Guid::NewGuid());
        std::vector<std::unique_ptr<Client::RemoteClient>> sessions;
        for (int index = 0; index < 2; ++index)
        {
            sessions.push_back(ConnectUdtClient());
            ASSERT_NE(nullptr, sessions.back());
        }
        const std::string content = Pattern(64 * 1024 + 3);
        const std::filesystem::path back = local_.Path() / "back";
        std::filesystem::create_directories(back);
        // Uploads and downloads of the folders uploaded, in turn.
        for (int turn = 0; turn < 5; ++turn)
        {
            SCOPED_TRACE("transfer " + std::to_string(turn));
            Client::RemoteClient& client = *sessions[static_cast<std::size_t>(turn) % sessions.size()];
            const bool upload = turn % 2 == 0;
            const std::string name = "Folder" + std::to_string(upload ? turn : turn - 1);
            Types::Job::TransferAndSessionIDs transfer;
            std::filesystem::path arrived;
            if (upload)
            {
                local_.WriteFile("out/" + name + "/file.bin", content);
                transfer = client.Upload("upload", L"here", L"there", {(local_.Path() / "out" / name).wstring()},
                                         L"Share", L"", std::nullopt, true);
                arrived = host_.share.Path() / name / "file.bin";
            }
            else
            {
                transfer = client.Download("download", L"there", L"here", L"Share",
                                           {std::wstring(name.begin(), name.end())}, back.wstring(), std::nullopt, true);
                arrived = back / name / "file.bin";
            }
            ASSERT_FALSE(transfer.first.IsEmpty());
            ASSERT_EQ(TransferPhase::Completed, WaitForTransferEnd(client, transfer));
            EXPECT_TRUE(ServerMainTests::WaitUntil([&]() { return Arrived(arrived, content); }));
            EXPECT_TRUE(ServerMainTests::WaitUntil([&]() { return server_.GetAdmittedUdtConnectionCount() == 0; }))
                << "the finished transfer's connection kept its place";
        }
        EXPECT_EQ(2u, server_.GetSessionCount());
    }
}
