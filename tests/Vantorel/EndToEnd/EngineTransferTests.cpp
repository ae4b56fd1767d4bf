/*
 * Tests that a folder holding a small file and a multi-megabyte file goes up through an engine
 * client to an engine serving a loopback share and comes back down, once over TCP and once over
 * UDT. The fixture hands the engine to the host as its server callbacks, opens it, and builds a
 * remote client aimed at the host's control and TCP data ports. Each pass logs in, uploads, waits
 * for completion and for the files to match, downloads into a folder of its own, and checks that
 * no partial files remain. It then disconnects and clears the share so the next pass starts empty.
 */
#include "Vantorel/Engine/VantorelEngine.h"

#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"
#include "Vantorel/Engine/Client.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace
{
    using namespace EndToEndTests;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::Job::TransferAndSessionIDs;
    using Vantorel::Core::Types::Transfer::TransferPhase;
    using Vantorel::Engine::VantorelEngine;

    // An engine hosting the server on loopback through its server interface, and an engine client of
    // a remote server that reaches it on the test's ports: the path the desktop program's jobs take,
    // with the status polled through the client's posted operations.
    class EngineTransferTest : public ::testing::Test, public EndToEndSetUp
    {
    protected:
        EngineTransferTest()
        {
            host_.SetCallbacks(static_cast<Vantorel::Engine::IServer&>(engine_));
            run_ = static_cast<Vantorel::Engine::IServer&>(engine_).Open(Pal::Guid::NewGuid());
            // The UDT channel given here is only the client's default; each pass logs in over the
            // channel it names.
            client_ = std::make_shared<Vantorel::Engine::RemoteEngineClient>(
                service_, Pal::Guid::NewGuid(), false, ChannelType::Udt, std::nullopt, std::nullopt, std::nullopt,
                host_.controlPort, host_.tcpDataPort);
        }

        ~EngineTransferTest() override
        {
            // The client is released before the engine closes, so no client session outlives the
            // server it talks to.
            client_.reset();
            static_cast<Vantorel::Engine::IServer&>(engine_).Close();
        }

        VantorelEngine engine_{Pal::Guid::NewGuid()};
        std::future<void> run_;
        // Fields initialise in declaration order, so the service exists before the constructor
        // body hands it to the client.
        std::shared_ptr<Pal::TaskService> service_ = std::make_shared<Pal::TaskService>(8, "VantorelEngine");
        std::shared_ptr<Vantorel::Engine::RemoteEngineClient> client_;
    };

    TEST_F(EngineTransferTest, AFolderGoesUpAndComesBackThroughTheEngineOverEachChannelType)
    {
        const std::string small = "a small file\n";
        // 3 MiB plus 17 bytes, that is 3145745, so the size is not a whole number of mebibytes.
        const std::string large = Pattern(3 * 1024 * 1024 + 17);
        local_.WriteFile("out/Folder/small.txt", small);
        local_.WriteFile("out/Folder/inner/large.bin", large);

        for (const ChannelType channelType : {ChannelType::Tcp, ChannelType::Udt})
        {
            SCOPED_TRACE(channelType == ChannelType::Tcp ? "over TCP" : "over UDT");
            ASSERT_TRUE(ConnectWhenReady(*client_, channelType));
            const std::string folder = channelType == ChannelType::Tcp ? "Tcp" : "Udt";
            const std::filesystem::path share = host_.share.Path();
            // A separate download folder per channel keeps the second pass from finding the first
            // pass's files already in place.
            const std::filesystem::path back = local_.Path() / ("back" + folder);
            std::filesystem::create_directories(back);

            const TransferAndSessionIDs upload =
                client_->Upload("upload", L"here", L"there", {(local_.Path() / "out" / "Folder").wstring()}, L"Share",
                                L"", std::nullopt, true);
            // The upload has to run in the session the client logged in with.
            EXPECT_EQ(client_->GetSessionId(), upload.second);
            EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, upload));
            // A completed phase alone is not enough: the test polls until both files hold exactly
            // the bytes sent.
            EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
                return Arrived(share / "Folder" / "small.txt", small) &&
                       Arrived(share / "Folder" / "inner" / "large.bin", large);
            }));

            const TransferAndSessionIDs download = client_->Download(
                "download", L"there", L"here", L"Share", {L"Folder"}, back.wstring(), std::nullopt, true);
            EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client_, download));
            EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
                return Arrived(back / "Folder" / "small.txt", small) &&
                       Arrived(back / "Folder" / "inner" / "large.bin", large);
            }));
            // Neither side may keep leftover partial files once both transfers end.
            EXPECT_TRUE(PartialFilesBelow(share).empty());
            EXPECT_TRUE(PartialFilesBelow(back).empty());

            client_->Disconnect();
            // Removing the uploaded copy makes the next channel's upload fill an empty folder,
            // rather than pass on files left by this pass.
            std::filesystem::remove_all(share / "Folder");
        }
    }
}
