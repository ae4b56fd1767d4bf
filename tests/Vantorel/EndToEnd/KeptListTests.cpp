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

        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;
        const TestSupport::TemporaryFolder& share_ = host_.share;
    };

    // One session (as the desktop program uses for all its transfers) uploads a folder whose list
    // takes more than half the account's part, then downloads it twice: each transfer replaces the
    // last, which finished and stays kept, so none is refused for it.
    TEST_F(KeptListTest, ASessionRunsTransferAfterTransferOfTheSameSizeAtTheSmallestBudget)
    {
        // A share deep down, as the root is part of every path the server keeps: some 2 kB a file.
        const std::filesystem::path root = share_.Path() / std::string(200, 'r') / std::string(200, 's');
        std::filesystem::create_directories(root);
        host_.SetShareRoot(root);
        constexpr int Files = 6000;
        std::filesystem::create_directories(local_.Path() / "out" / "Folder");
        for (int index = 0; index < Files; ++index)
            std::ofstream(local_.Path() / "out" / "Folder" / ("f" + std::to_string(index)));
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        const auto upload = client_->Upload("upload", L"here", L"there", {(local_.Path() / "out" / "Folder").wstring()},
                                            L"Share", L"", Types::Network::OptionalBandwidth(), true);
        ASSERT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, upload));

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
}
