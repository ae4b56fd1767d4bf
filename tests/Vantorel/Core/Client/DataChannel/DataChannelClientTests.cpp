#include "Vantorel/Core/Client/DataChannelClient.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include "DataServer.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <functional>
#include <thread>

namespace
{
    using namespace DataChannelClientTests;
    using Vantorel::Core::Client::Detail::DataChannelClient;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::Identifiers::SessionID;
    using Vantorel::Core::Types::Identifiers::TransferID;
    using Vantorel::Core::Types::IO::AbsoluteFileInformation;
    using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;
    using Vantorel::Core::Types::IO::RelativeFileInformation;
    using Vantorel::Core::Types::IO::RelativeFileInformationWithResumeOffset;
    using Vantorel::Core::Types::Transfer::TransferStatus;

    // Fixed, non-empty ids: a default-constructed ID is refused, as the argument test shows. Two
    // transfer ids that differ let a test tell which transfer the client and server saw.
    const SessionID Session(Pal::Guid("11111111-2222-3333-4444-555555555555"));
    const TransferID FirstTransfer(Pal::Guid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));
    const TransferID SecondTransfer(Pal::Guid("9a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f0"));

    // One 5000-byte file with resume offset 0. The 5000 comes back as totalBytes in a status, and
    // it is the size the stalled download declares but never gets.
    DataChannelClient::RelativeFiles OneRelativeFile()
    {
        return {RelativeFileInformationWithResumeOffset(
            RelativeFileInformation(L"incoming.bin", 5000, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch(1600000000), false), 0)};
    }

    // Each test gets a fresh client, a fresh destination folder and initialised networking.
    class DataChannelClientTest : public ::testing::Test
    {
    protected:
        DataChannelClientTest() { client.SetConnectionSettings("127.0.0.1", "alice", ChannelType::Tcp); }

        // A download waits for data that the server never sends, so the channel stays open.
        void StartDownload(const TransferID& transferID, ChannelType type, int port, bool bare = false,
                           bool networkOrder = false)
        {
            // The same port is passed for both port arguments, and no completion callback is
            // given, so nothing reports the end of these downloads.
            client.StartDownload(transferID, Session, "transfer", L"source", L"destination", type, OneRelativeFile(),
                                 destination.WidePath(), std::nullopt, port, port, std::nullopt, bare, networkOrder,
                                 nullptr);
        }

        // Members are built in declaration order and destroyed in reverse. The client is therefore
        // torn down before the folder and the networking it uses.
        Pal::Network::NetworkInitializer network;
        TestSupport::TemporaryFolder destination;
        // Not simulated, TCP, and no socket buffer size. The settings test shows that this client
        // then reports 33554432.
        DataChannelClient client{false, ChannelType::Tcp, std::nullopt};
    };

    TEST_F(DataChannelClientTest, ConstructionAndSettings)
    {
        // The first argument sets what IsSimulated reports, and the third sets the socket buffer
        // size that is reported back.
        DataChannelClient udt(true, ChannelType::Udt, 65536);
        EXPECT_EQ(ChannelType::Udt, udt.GetChannelType());
        EXPECT_EQ(65536, udt.GetSocketBufferSize());
        EXPECT_TRUE(udt.IsSimulated());
        // Without a channel type the one in use stays.
        udt.SetConnectionSettings("server", "bob", std::nullopt);
        EXPECT_EQ(ChannelType::Udt, udt.GetChannelType());
        EXPECT_EQ("server", udt.GetHost());
        EXPECT_EQ("bob", udt.GetUserName());
        udt.SetConnectionSettings("server", "bob", ChannelType::Tcp);
        EXPECT_EQ(ChannelType::Tcp, udt.GetChannelType());

        // With no buffer size given, the client reports 33554432, which is 32 MiB.
        EXPECT_EQ(33554432, client.GetSocketBufferSize());
        EXPECT_FALSE(client.IsSimulated());
        EXPECT_FALSE(client.IsOpen());
        EXPECT_FALSE(client.IsTransferStarted());
        EXPECT_FALSE(client.GetCurrentTransferId());
        // Before any transfer has begun, the direction reads Send.
        EXPECT_EQ(DataChannelClient::NetworkDirection::Send, client.GetNetworkDirection());
        TransferStatus status;
        // With no channel open, GetStatus throws instead of returning false.
        EXPECT_EQ("Not open.", TestSupport::MessageOf([&] { client.GetStatus(status); }));
        // Nothing to apply or reset before the first transfer.
        client.SetBandwidthLimit(Vantorel::Core::Types::Network::BandwidthBitsPerSecond(1000));
        client.ResetTransferStatistics();
    }

    // Each bad argument must throw its own message, and afterwards nothing may have reached the
    // server.
    TEST_F(DataChannelClientTest, ArgumentsAreCheckedBeforeAnySocketIsTouched)
    {
        DataServer server;
        const int port = server.Port();
        const DataChannelClient::AbsoluteFiles files = {AbsoluteFileInformationWithResumeOffset(
            AbsoluteFileInformation(L"/nowhere/file", 10, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch(0), false), 0)};
        const std::wstring folder = destination.WidePath();

        struct Case
        {
            std::function<void()> call;
            std::string message;
        };
        // Each case leaves one argument empty or default and expects the message that names that
        // parameter: transfer name, file list, transfer ID, session ID or destination folder.
        const Case cases[] = {
            {[&] { client.StartUpload(FirstTransfer, Session, "", L"s", L"d", ChannelType::Tcp, files, std::nullopt, port, port, std::nullopt, false, false, nullptr); },
             "Object is not expected to be empty: transferName"},
            {[&] { client.StartUpload(FirstTransfer, Session, "t", L"s", L"d", ChannelType::Tcp, {}, std::nullopt, port, port, std::nullopt, false, false, nullptr); },
             "Object is not expected to be empty: absoluteSourceFiles"},
            {[&] { client.StartUpload(TransferID(), Session, "t", L"s", L"d", ChannelType::Tcp, files, std::nullopt, port, port, std::nullopt, false, false, nullptr); },
             "Value is not expected to be empty: transferID"},
            {[&] { client.StartUpload(FirstTransfer, SessionID(), "t", L"s", L"d", ChannelType::Tcp, files, std::nullopt, port, port, std::nullopt, false, false, nullptr); },
             "Value is not expected to be empty: sessionID"},
            {[&] { client.StartDownload(FirstTransfer, Session, "", L"s", L"d", ChannelType::Tcp, OneRelativeFile(), folder, std::nullopt, port, port, std::nullopt, false, false, nullptr); },
             "Object is not expected to be empty: transferName"},
            {[&] { client.StartDownload(FirstTransfer, Session, "t", L"s", L"d", ChannelType::Tcp, {}, folder, std::nullopt, port, port, std::nullopt, false, false, nullptr); },
             "Object is not expected to be empty: relativeSourcePaths"},
            {[&] { client.StartDownload(FirstTransfer, Session, "t", L"s", L"d", ChannelType::Tcp, OneRelativeFile(), L"", std::nullopt, port, port, std::nullopt, false, false, nullptr); },
             "Object is not expected to be empty: destinationDirectory"},
        };
        // Each call's exception text is compared with the case's expected message.
        for (const Case& c : cases)
            EXPECT_EQ(c.message, TestSupport::MessageOf(c.call));

        // A server path that leads out of the destination folder is refused too.
        const DataChannelClient::RelativeFiles escaping = {RelativeFileInformationWithResumeOffset(
            RelativeFileInformation(L"../outside.bin", 10, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch(0), false), 0)};
        // "../outside.bin" would resolve outside the destination folder, so the download is
        // refused with a RuntimeException.
        EXPECT_THROW(client.StartDownload(FirstTransfer, Session, "t", L"s", L"d", ChannelType::Tcp, escaping, folder,
                                          std::nullopt, port, port, std::nullopt, false, false, nullptr),
                     Pal::RuntimeException);

        EXPECT_FALSE(client.IsOpen());
        // A zero-timeout poll that finds nothing to read on the listener means no connection
        // attempt reached the server, so every check above ran before a socket was used.
        EXPECT_FALSE(server.listener->Poll(0, Pal::Network::PollRead));
    }

    TEST_F(DataChannelClientTest, TheHandshakeTakesTheFormTheServerVersionCallsFor)
    {
        struct Case
        {
            bool bare;
            bool networkOrder;
            std::size_t size;
        };
        // The bare form with network byte order is 40 bytes. The non-bare form is 4096 bytes in
        // either byte order.
        const Case cases[] = {{true, true, 40}, {false, true, 4096}, {false, false, 4096}};
        for (const Case& c : cases)
        {
            // A fresh server per case, so that each read holds only that case's handshake.
            DataServer server;
            StartDownload(FirstTransfer, ChannelType::Tcp, server.Port(), c.bare, c.networkOrder);
            EXPECT_TRUE(client.IsOpen());
            server.Accept(false);
            // Closing the client ends the connection, which lets ReadUntilClosed return with
            // everything the client sent.
            client.CloseDataChannel();
            EXPECT_FALSE(client.IsOpen());

            const std::vector<std::uint8_t> bytes = server.ReadUntilClosed();
            EXPECT_EQ(c.size, bytes.size());
            Vantorel::Core::Common::Channel::HandshakeForm form;
            form.bare = c.bare;
            form.networkByteOrder = c.networkOrder;
            // The bytes on the wire must equal the handshake for this session and transfer,
            // encoded in the same form.
            EXPECT_EQ(TributaryHandshake(Session.GetGuid(), FirstTransfer.GetGuid()).ToWireForm(form), bytes);
        }
    }

    TEST_F(DataChannelClientTest, OpeningAgainClosesThePreviousChannelFirst)
    {
        DataServer first;
        StartDownload(FirstTransfer, ChannelType::Tcp, first.Port());
        first.Accept();
        // Once accepted, a download counts as started and receiving.
        EXPECT_TRUE(client.IsTransferStarted());
        EXPECT_EQ(FirstTransfer, client.GetCurrentTransferId());
        EXPECT_EQ(DataChannelClient::NetworkDirection::Receive, client.GetNetworkDirection());

        DataServer second;
        StartDownload(SecondTransfer, ChannelType::Tcp, second.Port());
        // The first connection ended when the second transfer began.
        EXPECT_TRUE(first.ReadUntilClosed().empty());
        second.Accept();
        EXPECT_EQ(SecondTransfer, client.GetCurrentTransferId());
        // The second server's handshake carries the second transfer's id.
        EXPECT_EQ(SecondTransfer.GetGuid(), second.handshake->GetTransferID());

        TransferStatus status;
        // A download keeps a status: nothing has been received yet of the 5000 declared bytes.
        ASSERT_TRUE(client.GetStatus(status));
        EXPECT_EQ(SecondTransfer, status.guidId);
        EXPECT_EQ(0, status.bytesTransferred);
        EXPECT_EQ(5000, status.totalBytes);

        client.CloseDataChannel();
        EXPECT_FALSE(client.GetCurrentTransferId());
        EXPECT_FALSE(client.IsTransferStarted());
        // After the close, the client is back to the state it had before the first transfer.
        EXPECT_EQ("Not open.", TestSupport::MessageOf([&] { client.GetStatus(status); }));
    }

    TEST_F(DataChannelClientTest, AnUnknownChannelTypeFailsAfterThePreviousChannelWasClosed)
    {
        DataServer server;
        StartDownload(FirstTransfer, ChannelType::Tcp, server.Port());
        server.Accept();
        ASSERT_TRUE(client.IsOpen());

        // The value 2 is not a handled channel type, and the message carries its number.
        EXPECT_EQ("Unhandled Channel type: 2",
                  TestSupport::MessageOf([&] { StartDownload(SecondTransfer, static_cast<ChannelType>(2), server.Port()); }));
        // The failure still leaves the earlier TCP channel closed and the transfer id cleared, and
        // the server sees that connection end.
        EXPECT_FALSE(client.IsOpen());
        EXPECT_FALSE(client.GetCurrentTransferId());
        EXPECT_TRUE(server.ReadUntilClosed().empty());
    }

    TEST_F(DataChannelClientTest, StatusQueriesFromAnotherThreadMeanwhileTransfersOpenAndClose)
    {
        DataServer server;
        std::atomic<bool> done{false};
        std::atomic<int> answered{0};
        // This thread keeps calling the query methods while the main thread opens and closes six
        // transfers.
        std::thread poller([&] {
            while (!done)
            {
                TransferStatus status;
                try
                {
                    if (client.GetStatus(status))
                        ++answered;
                }
                catch (const Pal::RuntimeException&)
                {
                    // "Not open." between transfers.
                }
                client.GetNetworkDirection();
                client.GetCurrentTransferId();
                client.ResetTransferStatistics();
            }
        });
        for (int round = 0; round < 6; ++round)
        {
            // Even rounds use FirstTransfer and odd rounds use SecondTransfer, so consecutive
            // transfers differ.
            StartDownload(round % 2 == 0 ? FirstTransfer : SecondTransfer, ChannelType::Tcp, server.Port());
            server.Accept();
            // Round r waits for more than r successful status answers in total. For example, round
            // 3 needs 4, so every open transfer is queried at least once before its close.
            ASSERT_TRUE(WaitUntil([&] { return answered.load() > round; }));
            client.CloseDataChannel();
        }
        // Setting done ends the poller's loop, so the join can return.
        done = true;
        poller.join();
        EXPECT_FALSE(client.IsOpen());
    }

    TEST_F(DataChannelClientTest, OpensAndClosesFromTwoThreadsNeverMeet)
    {
        // A transfer's start on the model's thread and a disconnect on the engine's strand: the opens
        // and closes of the two threads replace and close the same sockets.
        // The listener's backlog takes every connection and its handshake; nothing needs accepting.
        auto listener = Pal::Network::Socket::CreateTcp();
        // The listener binds to any free loopback port, which is read back for the opens.
        listener->BindAndListenOnAnyPort("127.0.0.1");
        const int port = listener->GetLocalEndpoint().GetPort();
        std::atomic<bool> done{false};
        std::thread closer([&] {
            // The deadline ends the closer's loop even if the main thread never sets done.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done && std::chrono::steady_clock::now() < deadline)
            {
                client.CloseDataChannel();
                client.GetCurrentTransferId();
                std::this_thread::yield();
            }
        });

        std::string failure;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // At most 40 opens, and none started after 20 s.
        for (int round = 0; round < 40 && std::chrono::steady_clock::now() < deadline; ++round)
        {
            try
            {
                StartDownload(round % 2 == 0 ? FirstTransfer : SecondTransfer, ChannelType::Tcp, port);
            }
            catch (const std::exception& exception)
            {
                // Only the first failure is kept, for the message.
                if (failure.empty())
                    failure = exception.what();
            }
        }
        done = true;
        closer.join();
        // This last close comes after the closer has joined, so the client ends closed whatever
        // the final open left behind.
        client.CloseDataChannel();
        EXPECT_EQ("", failure) << "an open never fails because of a close on another thread";
        EXPECT_FALSE(client.IsOpen());
    }

    TEST_F(DataChannelClientTest, AFailedConnectLeavesTheClientClosed)
    {
        int unusedPort = 0;
        {
            // The server is destroyed at the end of this block, and only its port number is kept.
            DataServer gone;
            unusedPort = gone.Port();
        }
        // Connecting to that port throws a RuntimeException, and the client stays closed with no
        // transfer id.
        EXPECT_THROW(StartDownload(FirstTransfer, ChannelType::Tcp, unusedPort), Pal::RuntimeException);
        EXPECT_FALSE(client.IsOpen());
        EXPECT_FALSE(client.GetCurrentTransferId());
    }

    // A server that declares more bytes than it sends must not leave the download waiting for ever:
    // once nothing has arrived for the idle limit, the transfer fails and keeps no file under its name.
    TEST_F(DataChannelClientTest, ADownloadFailsWhenTheServerSendsNothingForTheIdleLimit)
    {
        // The fourth argument, 1500 ms, is what this test relies on to end the stalled download.
        // The 30 s bound below leaves it ample room.
        DataChannelClient impatient{false, ChannelType::Tcp, std::nullopt, std::chrono::milliseconds(1500)};
        impatient.SetConnectionSettings("127.0.0.1", "alice", ChannelType::Tcp);
        DataServer server;
        CompletionWaiter completion;
        impatient.StartDownload(FirstTransfer, Session, "transfer", L"source", L"destination", ChannelType::Tcp,
                                OneRelativeFile(), destination.WidePath(), std::nullopt, server.Port(), server.Port(),
                                std::nullopt, false, false, completion.Callback());
        server.Accept();
        // A few of the 5000 bytes declared, then silence.
        const std::vector<std::uint8_t> some(100, 0x5a);
        // Only 100 of the 5000 declared bytes are sent, so the download can only end by giving up.
        server.connection->WriteAll(some.data(), static_cast<int>(some.size()));

        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(completion.Wait());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        TransferStatus status;
        ASSERT_TRUE(impatient.GetStatus(status));
        // The transfer is finished but not Completed, and the incoming.bin check shows no file was
        // kept under the final name.
        EXPECT_TRUE(status.IsFinished());
        EXPECT_NE(Vantorel::Core::Types::Transfer::TransferPhase::Completed, status.transferState);
        EXPECT_FALSE(std::filesystem::exists(destination.Path() / "incoming.bin"));
        impatient.CloseDataChannel();
    }
}
