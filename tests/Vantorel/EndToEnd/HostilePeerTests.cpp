#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Server/ServerListeners.h"

#include "Pal/Network/Socket.h"
#include "Pal/Network/UdtSocket.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "EndToEndSupport.h"
#include "Pal/Network/Udt/UdtTestSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace Vantorel::Core;
    using namespace Vantorel::Core::Server::Testing;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::TransferPhase;
    using Clock = std::chrono::steady_clock;

    // A TCP connection to the port, once the server listens there.
    std::unique_ptr<Pal::Network::Socket> ConnectTcp(int port)
    {
        std::unique_ptr<Pal::Network::Socket> socket;
        ServerMainTests::WaitUntil([&]() {
            try
            {
                auto attempt = Pal::Network::Socket::CreateTcp();
                attempt->Connect("127.0.0.1", port);
                socket = std::move(attempt);
                return true;
            }
            catch (const std::exception&)
            {
                return false;
            }
        });
        return socket;
    }

    // A real server on loopback and real remote clients; the hostile peers speak raw sockets.
    class HostilePeerTest : public ::testing::Test, public EndToEndSetUp
    {
    protected:
        HostilePeerTest() { host_.SetCallbacks(server_); }

        ~HostilePeerTest() override { server_.Close(); }

        void Open() { run_ = server_.Open(Pal::Guid::NewGuid()); }

        std::unique_ptr<Client::RemoteClient> MakeClient(ChannelType channelType)
        {
            return std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, channelType, std::nullopt,
                                                          std::nullopt, std::nullopt, host_.controlPort,
                                                          host_.tcpDataPort);
        }

        // Uploads a folder with one small file under the name; the IDs of the transfer once the client
        // saw it complete and the file arrived, or empty IDs.
        Types::Job::TransferAndSessionIDs UploadFolder(Client::RemoteClient& client, const std::string& name)
        {
            local_.WriteFile("out/" + name + "/small.txt", small_);
            const auto upload = client.Upload("upload", L"here", L"there",
                                              {(local_.Path() / "out" / name).wstring()}, L"Share", L"", std::nullopt,
                                              true);
            const bool done = WaitForTransferEnd(client, upload) == TransferPhase::Completed &&
                              ServerMainTests::WaitUntil(
                                  [&]() { return Arrived(host_.share.Path() / name / "small.txt", small_); });
            return done ? upload : Types::Job::TransferAndSessionIDs();
        }

        // A client and the IDs of its upload.
        struct UploadedSession
        {
            std::unique_ptr<Client::RemoteClient> client;
            Types::Job::TransferAndSessionIDs upload;
        };

        // Logs a new client in over TCP and uploads a folder of the name (UploadFolder); the upload's
        // IDs are empty when either failed. The client keeps its session live.
        UploadedSession LogInAndUpload(const std::string& name)
        {
            UploadedSession session{MakeClient(ChannelType::Tcp), {}};
            const bool loggedIn = ConnectWhenReady(*session.client, ChannelType::Tcp);
            EXPECT_TRUE(loggedIn) << "the client could not log in";
            if (loggedIn)
                session.upload = UploadFolder(*session.client, name);
            return session;
        }

        Server::ServerMain server_;
        std::future<void> run_;
        const std::string small_ = "a small file\n";
    };

    // One kind of hostile peer: what it connects to and keeps doing while it is there, whether it
    // could hold up a client's data connection (or else its login), and how long after its connection
    // the server gives it up at the latest (a server that waited for that would keep the client
    // waiting as long).
    struct HostileCase
    {
        const char* name;
        ChannelType clientChannel;
        bool holdsData;
        std::chrono::milliseconds givenUpAfter;
        std::function<std::function<void()>(const HostOfOneShare& host, const std::atomic<bool>& stop)> start;
    };

    class HostilePeerCaseTest : public HostilePeerTest, public ::testing::WithParamInterface<HostileCase>
    {
    };

    // A TCP peer that connects and then says nothing; the returned function ends it.
    std::function<void()> SilentTcp(int port)
    {
        std::shared_ptr<Pal::Network::Socket> socket(ConnectTcp(port));
        EXPECT_NE(nullptr, socket);
        return [socket]() {
            if (socket)
                socket->Close();
        };
    }

    const HostileCase HostileCases[] = {
        {"SilentControlPeer", ChannelType::Tcp, false, Server::ControlLoginTimeLimit,
         [](const HostOfOneShare& host, const std::atomic<bool>&) { return SilentTcp(host.controlPort); }},
        {"ClientHelloOneByteASecond", ChannelType::Tcp, false, Server::ControlLoginTimeLimit,
         [](const HostOfOneShare& host, const std::atomic<bool>& stop) {
             std::shared_ptr<Pal::Network::Socket> socket(ConnectTcp(host.controlPort));
             EXPECT_NE(nullptr, socket);
             // The start of a TLS record that announces a ClientHello, then more of it, slowly.
             auto dripping = std::make_shared<std::future<void>>(std::async(std::launch::async, [socket, &stop]() {
                 const unsigned char hello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x03, 0x03};
                 for (int second = 0; second < 60 && !stop && socket; ++second)
                 {
                     Pal::Network::NetworkError error;
                     if (socket->Send(&hello[second % sizeof(hello)], 1, &error) < 0)
                         return;
                     std::this_thread::sleep_for(std::chrono::seconds(1));
                 }
             }));
             return std::function<void()>([socket, dripping]() {
                 dripping->wait();
                 if (socket)
                     socket->Close();
             });
         }},
        {"SilentTcpDataPeer", ChannelType::Tcp, true, Server::DataHandshakeTimeLimit,
         [](const HostOfOneShare& host, const std::atomic<bool>&) { return SilentTcp(host.tcpDataPort); }},
        {"SilentUdtDataPeer", ChannelType::Udt, true, Server::DataHandshakeTimeLimit,
         [](const HostOfOneShare& host, const std::atomic<bool>&) {
             // Its requests reach the library only while its address has a UDT transfer prepared (the
             // real client's, from the same address, lets it in): it asks meanwhile, then stays silent.
             auto socket = std::make_shared<Pal::Network::UdtSocket>();
             auto asking = std::make_shared<std::future<void>>(std::async(std::launch::async, [socket, port = host.udpDataPort]() {
                 try
                 {
                     socket->Connect("127.0.0.1", port, 10);
                 }
                 catch (const std::exception&)
                 {
                 }
             }));
             return std::function<void()>([socket, asking]() {
                 asking->wait();
                 socket->Close();
             });
         }},
    };

    TEST_P(HostilePeerCaseTest, ARealClientLogsInAndTransfersMeanwhileAndCloseDoesNotWait)
    {
        // Ends the peer however the test ends.
        struct Peer
        {
            std::atomic<bool> stop{false};
            std::function<void()> end;
            ~Peer()
            {
                stop = true;
                if (end)
                    end();
            }
        };
        const HostileCase& hostile = GetParam();
        Open();
        // Each step has a peer that came just before it (the server takes connections in the order
        // their handshakes completed: the peer's first). A server that served the step only once it had
        // given the peer up would end the step no sooner than that, however busy the machine.
        std::vector<std::unique_ptr<Peer>> peers;
        const auto peerComes = [&]() {
            const auto start = Clock::now();
            peers.push_back(std::make_unique<Peer>());
            peers.back()->end = hostile.start(host_, peers.back()->stop);
            return start;
        };
        for (const char* name : {"First", "Second"})
        {
            SCOPED_TRACE(name);
            auto client = MakeClient(hostile.clientChannel);
            auto peerStart = hostile.holdsData ? Clock::time_point() : peerComes();
            ASSERT_NO_THROW(client->Connect("127.0.0.1", "anna", "secret", hostile.clientChannel,
                                            Types::Network::ClientType::Desktop));
            if (hostile.holdsData)
                peerStart = peerComes();
            EXPECT_FALSE(UploadFolder(*client, name).first.IsEmpty());
            EXPECT_LT(Clock::now() - peerStart, hostile.givenUpAfter) << "the client waited for the peer to be given up";
        }

        // The peers are still there when the server closes.
        const auto peerStart = peerComes();
        server_.Close();
        EXPECT_LT(Clock::now() - peerStart, hostile.givenUpAfter) << "the close waited for the peer to be given up";
    }

    INSTANTIATE_TEST_SUITE_P(EachHostilePeer, HostilePeerCaseTest, ::testing::ValuesIn(HostileCases),
                             [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

    TEST_F(HostilePeerTest, ACompletedTransferRefusesAnotherDataConnection)
    {
        LogCapture log;
        Open();
        const UploadedSession session = LogInAndUpload("Folder");
        ASSERT_FALSE(session.upload.first.IsEmpty());

        // A second connection with the same identifiers must not run the transfer again.
        std::unique_ptr<Pal::Network::Socket> again = ConnectTcp(host_.tcpDataPort);
        ASSERT_NE(nullptr, again);
        Common::Channel::TributaryHandshake(session.upload.second, session.upload.first)
            .WriteTo(*again, Common::Channel::HandshakeForm());
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return log.Contains(Pal::Logging::Info, "Server data channel accept failure: Open data channel invalid "
                                                    "transfer identifier: " + session.upload.first.ToString());
        }));
    }

    // The bytes a connection receives until its peer closes it (or the wait limit passes).
    std::size_t BytesUntilClosed(Pal::Network::Socket& socket)
    {
        std::size_t total = 0;
        const auto deadline = Clock::now() + ServerMainTests::WaitLimit;
        while (Clock::now() < deadline)
        {
            if (!socket.Poll(100, Pal::Network::PollRead))
                continue;
            char buffer[65536];
            Pal::Network::NetworkError error;
            const int received = socket.Receive(buffer, sizeof(buffer), &error);
            if (received == 0 || (received < 0 && !error.IsRetryable()))
                return total;
            if (received > 0)
                total += static_cast<std::size_t>(received);
        }
        ADD_FAILURE() << "the server kept the connection open";
        return total;
    }

    // Someone who saw a user's data handshake sends it again while her transfer runs: from another
    // address, or from hers (behind the same router).
    struct ReplayCase
    {
        const char* name;
        bool upload;
        const char* from;
    };

    class ReplayedHandshakeTest : public HostilePeerTest, public ::testing::WithParamInterface<ReplayCase>
    {
    };

    TEST_P(ReplayedHandshakeTest, GetsNothingAndChangesNothing)
    {
        const ReplayCase& replay = GetParam();
        // About two seconds at the limit.
        const std::string content = Pattern(4 * 1024 * 1024 + 5);
        Open();
        auto client = MakeClient(ChannelType::Tcp);
        ASSERT_TRUE(ConnectWhenReady(*client, ChannelType::Tcp));
        Types::Job::TransferAndSessionIDs transfer;
        std::filesystem::path arrived;
        if (replay.upload)
        {
            local_.WriteFile("out/Folder/file.bin", content);
            transfer = client->Upload("upload", L"here", L"there", {(local_.Path() / "out" / "Folder").wstring()},
                                      L"Share", L"", Bits(16 * 1000 * 1000), true);
            arrived = host_.share.Path() / "Folder" / "file.bin";
        }
        else
        {
            host_.share.WriteFile("Folder/file.bin", content);
            const std::filesystem::path back = local_.Path() / "back";
            std::filesystem::create_directories(back);
            transfer = client->Download("download", L"there", L"here", L"Share", {L"Folder"}, back.wstring(),
                                        Bits(16 * 1000 * 1000), true);
            arrived = back / "Folder" / "file.bin";
        }
        ASSERT_FALSE(transfer.first.IsEmpty());
        // The client's own connection runs the transfer.
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() {
            const auto status = client->GetOverallStatus();
            return status && status->TransferStatus() != nullptr &&
                   status->TransferStatus()->transferState == TransferPhase::Transferring;
        }));

        std::unique_ptr<Pal::Network::Socket> replayed = ServerMainTests::ConnectFrom(replay.from, host_.tcpDataPort);
        ASSERT_NE(nullptr, replayed);
        Common::Channel::TributaryHandshake(transfer.second, transfer.first)
            .WriteTo(*replayed, Common::Channel::HandshakeForm());
        if (replay.upload)
        {
            // Bytes of its own for the file, as far as the server takes them.
            const std::string forged(256 * 1024, 'X');
            Pal::Network::NetworkError error;
            replayed->Send(forged.data(), static_cast<int>(forged.size()), &error);
        }
        EXPECT_EQ(0u, BytesUntilClosed(*replayed)) << "the replayed connection got part of the file";

        EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client, transfer));
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() { return Arrived(arrived, content); }))
            << "the user's transfer was changed";
    }

    INSTANTIATE_TEST_SUITE_P(
        EachDirectionAndSource, ReplayedHandshakeTest,
        ::testing::Values(ReplayCase{"DownloadFromAnotherAddress", false, "127.0.0.2"},
                          ReplayCase{"DownloadFromTheUsersAddress", false, "127.0.0.1"},
                          ReplayCase{"UploadFromAnotherAddress", true, "127.0.0.2"},
                          ReplayCase{"UploadFromTheUsersAddress", true, "127.0.0.1"}),
        [](const ::testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

    // A stranger who completes the UDT library's handshake again and again from the user's own
    // address, at the rate given, until told to stop or for two minutes at most: the second step of
    // each try carries the cookie, which depends only on the address, the port and the minute (on
    // loopback it learns it from an answer; elsewhere it computes it blind). Each try is a fresh
    // connection of the library's, and none ever sends a data-channel handshake. It never waits
    // for an answer: what comes is read between tries.
    constexpr int ForgedTriesPerSecond = 1300;

    class ForgedHandshakeStream
    {
    public:
        ForgedHandshakeStream(int port, std::uint32_t source, int triesPerSecond)
            : task_(std::async(std::launch::async, [this, port, source, triesPerSecond]() {
                  UdtTests::RawUdtPeer forger(port, source);
                  const auto start = Clock::now();
                  const auto period = std::chrono::microseconds(1000000 / triesPerSecond);
                  std::optional<std::int32_t> cookie;
                  for (std::int32_t attempt = 0; !stop_ && Clock::now() - start < std::chrono::minutes(2); ++attempt)
                  {
                      UdtTests::RawUdtPeer::Handshake request;
                      request.socketId = 0x100000 + attempt;
                      request.initialSequence = 1000 + attempt;
                      forger.Send(request);
                      if (cookie)
                      {
                          request.requestType = -1;
                          request.cookie = *cookie;
                          forger.Send(request);
                          ++tries_;
                      }
                      while (const auto answer = forger.Receive(std::chrono::milliseconds(0)))
                      {
                          if (answer->requestType == -1)
                              ++connections_;
                          else if (answer->requestType == 1)
                              cookie = answer->cookie;
                      }
                      std::this_thread::sleep_until(start + period * (attempt + 1));
                  }
              }))
        {
        }
        ~ForgedHandshakeStream() { Stop(); }
        ForgedHandshakeStream(const ForgedHandshakeStream&) = delete;
        ForgedHandshakeStream& operator=(const ForgedHandshakeStream&) = delete;

        void Stop()
        {
            stop_ = true;
            if (task_.valid())
                task_.get();
        }
        // The tries sent with a cookie, and the connections the library made of them.
        int Tries() const { return tries_; }
        int Connections() const { return connections_; }

    private:
        std::atomic<bool> stop_{false};
        std::atomic<int> tries_{0};
        std::atomic<int> connections_{0};
        std::future<void> task_;
    };

    // The user's UDT uploads and downloads go on working beside a stranger's stream of forged
    // handshakes from her address, faster than the port accepts: its connections never speak, so they
    // wait silent until newcomers push them out, count against neither her address's pace nor her
    // account's, and take none of the places of connections that sent their handshake. The library's
    // queue of ten still fills between accepts now and then, so one of her connections may find it
    // full for as long as her client tries: seven of eight transfers are the measure.
    TEST_F(HostilePeerTest, AForgedHandshakeStreamFromAUsersAddressLeavesHerUdtTransfersWorking)
    {
        Open();
        auto client = MakeClient(ChannelType::Udt);
        ASSERT_TRUE(ConnectWhenReady(*client, ChannelType::Udt));
        host_.share.WriteFile("Down/small.txt", small_);
        const std::filesystem::path back = local_.Path() / "back";
        std::filesystem::create_directories(back);

        ForgedHandshakeStream forged(host_.udpDataPort, INADDR_LOOPBACK, ForgedTriesPerSecond);
        constexpr int Transfers = 8;
        int completed = 0;
        for (int index = 0; index < Transfers; ++index)
        {
            SCOPED_TRACE("transfer " + std::to_string(index));
            if (index % 2 == 0)
            {
                completed += UploadFolder(*client, "Up" + std::to_string(index)).first.IsEmpty() ? 0 : 1;
                continue;
            }
            const std::filesystem::path folder = back / std::to_string(index);
            std::filesystem::create_directories(folder);
            const auto download = client->Download("download", L"there", L"here", L"Share", {L"Down"}, folder.wstring(),
                                                   std::nullopt, true);
            if (WaitForTransferEnd(*client, download) == TransferPhase::Completed &&
                Arrived(folder / "Down" / "small.txt", small_))
                ++completed;
        }
        forged.Stop();
        EXPECT_GE(completed, Transfers - 1) << forged.Tries() << " forged tries, " << forged.Connections()
                                        << " connections made of them";
        EXPECT_GT(forged.Connections(), 0) << "no forged try reached the library";
    }

    // A stranger's flood of data connections with random handshakes uses up the log's lines for
    // such failures; one that names a live session from a foreign address is written all the same.
    TEST_F(HostilePeerTest, ADataConnectionNamingALiveSessionIsLoggedWhateverFloodCameBefore)
    {
        LogCapture log;
        Open();
        const UploadedSession session = LogInAndUpload("Folder");
        ASSERT_FALSE(session.upload.first.IsEmpty());

        const auto strangerFailures = [&log]() {
            std::size_t count = 0;
            for (const auto& line : log.Lines())
                count += line.second.find("Session not found") != std::string::npos ? 1 : 0;
            return count;
        };
        // Well past the allowance of random ones, each taken in turn.
        for (int index = 0; index < 80; ++index)
        {
            std::unique_ptr<Pal::Network::Socket> random = ServerMainTests::ConnectFrom("127.0.0.3", host_.tcpDataPort);
            ASSERT_NE(nullptr, random);
            Common::Channel::TributaryHandshake(Pal::Guid::NewGuid(), Pal::Guid::NewGuid())
                .WriteTo(*random, Common::Channel::HandshakeForm());
            BytesUntilClosed(*random);
        }
        // Each was refused (and written or left out) before its connection was closed.
        EXPECT_EQ(60u, strangerFailures());

        std::unique_ptr<Pal::Network::Socket> foreign = ServerMainTests::ConnectFrom("127.0.0.2", host_.tcpDataPort);
        ASSERT_NE(nullptr, foreign);
        Common::Channel::TributaryHandshake(session.upload.second, session.upload.first)
            .WriteTo(*foreign, Common::Channel::HandshakeForm());
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return log.Contains(Pal::Logging::Info, "Server data channel accept failure: Data connection from 127.0.0.2 "
                                                    "for a session of 127.0.0.1 refused");
        }));
    }

    // An account's user names her own live session from another address of hers, again and again:
    // each is refused and is a live-session refusal too. The one that names someone else's session
    // from a foreign address afterwards is written all the same.
    TEST_F(HostilePeerTest, ADataConnectionNamingALiveSessionIsLoggedWhateverAnotherSessionsRefusalsCameBefore)
    {
        LogCapture log;
        Open();
        const UploadedSession flooder = LogInAndUpload("Own");
        ASSERT_FALSE(flooder.upload.first.IsEmpty());
        const UploadedSession victim = LogInAndUpload("Victims");
        ASSERT_FALSE(victim.upload.first.IsEmpty());
        ASSERT_NE(flooder.upload.second, victim.upload.second);

        // Well past any allowance one session's refusals could have, each taken in turn.
        for (int index = 0; index < 80; ++index)
        {
            std::unique_ptr<Pal::Network::Socket> named = ServerMainTests::ConnectFrom("127.0.0.3", host_.tcpDataPort);
            ASSERT_NE(nullptr, named);
            Common::Channel::TributaryHandshake(flooder.upload.second, flooder.upload.first)
                .WriteTo(*named, Common::Channel::HandshakeForm());
            BytesUntilClosed(*named);
        }
        ASSERT_TRUE(log.Contains(Pal::Logging::Info, "Server data channel accept failure: Data connection from 127.0.0.3 "
                                                     "for a session of 127.0.0.1 refused"));

        std::unique_ptr<Pal::Network::Socket> foreign = ServerMainTests::ConnectFrom("127.0.0.2", host_.tcpDataPort);
        ASSERT_NE(nullptr, foreign);
        Common::Channel::TributaryHandshake(victim.upload.second, victim.upload.first)
            .WriteTo(*foreign, Common::Channel::HandshakeForm());
        BytesUntilClosed(*foreign);
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            return log.Contains(Pal::Logging::Info, "Server data channel accept failure: Data connection from 127.0.0.2 "
                                                    "for a session of 127.0.0.1 refused");
        }));
    }

    class BlockedUserTest : public HostilePeerTest, public ::testing::WithParamInterface<ChannelType>
    {
    };

    // When the administrator blocks a user, the user's running upload stops at once: the file never
    // takes its final name.
    TEST_P(BlockedUserTest, ABlockedUsersRunningUploadStops)
    {
        // At 48 Mbit/s the whole file takes about seven seconds.
        const std::string huge = Pattern(40 * 1024 * 1024 + 17);
        local_.WriteFile("out/Folder/inner/huge.bin", huge);
        const std::filesystem::path partial = host_.share.Path() / "Folder" / "inner" / "huge.bin.vantorel_part";
        const std::filesystem::path final = host_.share.Path() / "Folder" / "inner" / "huge.bin";
        Open();
        auto client = MakeClient(GetParam());
        ASSERT_TRUE(ConnectWhenReady(*client, GetParam()));

        client->Upload("upload", L"here", L"there", {(local_.Path() / "out" / "Folder").wstring()}, L"Share", L"",
                       Bits(48 * 1000 * 1000), true);
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return std::filesystem::exists(partial); }));
        ASSERT_FALSE(std::filesystem::exists(final));

        // No account is left: anna is removed.
        server_.DropBlockedSessions({});
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() { return server_.GetSessionCount() == 0; }));
        // Well past the time the whole upload would take.
        std::this_thread::sleep_for(std::chrono::seconds(10));
        EXPECT_FALSE(std::filesystem::exists(final)) << "the blocked user's upload ran on";
        std::error_code error;
        EXPECT_LT(std::filesystem::file_size(partial, error), huge.size());
    }

    INSTANTIATE_TEST_SUITE_P(OverEachChannelType, BlockedUserTest, ::testing::Values(ChannelType::Tcp, ChannelType::Udt),
                             [](const ::testing::TestParamInfo<ChannelType>& info) {
                                 return info.param == ChannelType::Tcp ? std::string("Tcp") : std::string("Udt");
                             });
}
