#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/Network/Socket.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::TransferPhase;

    // The full handshake a client sends first on a data connection.
    constexpr std::size_t HandshakeBytes = 4096;

    // What went one way through the relay: its bytes, and how many of them were not zero.
    struct Carried
    {
        std::uint64_t bytes = 0;
        std::uint64_t nonZero = 0;

        Carried& operator+=(const Carried& more)
        {
            bytes += more.bytes;
            nonZero += more.nonZero;
            return *this;
        }
    };

    std::uint64_t NonZeroBytes(const char* data, std::size_t size)
    {
        // Compared a block at a time: a byte-wise scan of tens of MiB is slow under the sanitizers.
        static const std::vector<char> zeros(1 << 16, '\0');
        std::uint64_t nonZero = 0;
        for (std::size_t offset = 0; offset < size; offset += zeros.size())
        {
            const std::size_t length = std::min(zeros.size(), size - offset);
            if (std::memcmp(data + offset, zeros.data(), length) != 0)
                nonZero += static_cast<std::uint64_t>(
                    std::count_if(data + offset, data + offset + length, [](char byte) { return byte != '\0'; }));
        }
        return nonZero;
    }

    // A loopback relay in front of the server's TCP data port that looks at every byte it passes, per
    // connection and direction: what really went on the wire.
    class DataRelay
    {
    public:
        explicit DataRelay(int serverPort) : serverPort_(serverPort)
        {
            listener_ = Pal::Network::Socket::CreateTcp();
            listener_->BindAndListen("127.0.0.1", port_);
            acceptor_ = std::thread([this] { AcceptLoop(); });
        }

        ~DataRelay()
        {
            stopping_ = true;
            listener_->Close();
            acceptor_.join();
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& connection : connections_)
            {
                connection->client->Shutdown();
                connection->server->Shutdown();
            }
            for (auto& connection : connections_)
            {
                for (auto& pump : connection->pumps)
                    pump.join();
            }
        }

        DataRelay(const DataRelay&) = delete;
        DataRelay& operator=(const DataRelay&) = delete;

        int Port() const { return port_; }

        // What the connections carried since the last call: the bytes the clients sent after their
        // handshakes, and the bytes the server sent.
        struct Traffic
        {
            Carried fromClient;
            Carried fromServer;
        };
        Traffic TakeNew()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Traffic traffic;
            for (auto& connection : connections_)
            {
                std::lock_guard<std::mutex> bytesLock(connection->bytesMutex);
                traffic.fromClient += std::exchange(connection->fromClient, Carried());
                traffic.fromServer += std::exchange(connection->fromServer, Carried());
            }
            return traffic;
        }

    private:
        struct Connection
        {
            std::unique_ptr<Pal::Network::Socket> client;
            std::unique_ptr<Pal::Network::Socket> server;
            std::mutex bytesMutex;
            // Not yet passed on by TakeNew.
            Carried fromClient;
            Carried fromServer;
            std::vector<std::thread> pumps;
        };

        void AcceptLoop()
        {
            while (!stopping_)
            {
                std::unique_ptr<Pal::Network::Socket> client;
                try
                {
                    client = listener_->Accept(1);
                }
                catch (const std::exception&)
                {
                    continue;
                }
                if (!client)
                    continue;
                auto connection = std::make_shared<Connection>();
                connection->client = std::move(client);
                connection->server = Pal::Network::Socket::CreateTcp();
                connection->server->Connect("127.0.0.1", serverPort_);
                Connection& started = *connection;
                // The client's handshake is not the transfer's.
                started.pumps.emplace_back(
                    [&started] { Pump(*started.client, *started.server, started, started.fromClient, HandshakeBytes); });
                started.pumps.emplace_back(
                    [&started] { Pump(*started.server, *started.client, started, started.fromServer, 0); });
                std::lock_guard<std::mutex> lock(mutex_);
                connections_.push_back(std::move(connection));
            }
        }

        static void Pump(Pal::Network::Socket& from, Pal::Network::Socket& to, Connection& connection,
                         Carried& carried, std::size_t skipped)
        {
            std::vector<char> chunk(1 << 16);
            try
            {
                for (;;)
                {
                    Pal::Network::NetworkError error;
                    const int received = from.Receive(chunk.data(), static_cast<int>(chunk.size()), &error);
                    if (received <= 0)
                        break;
                    const std::size_t size = static_cast<std::size_t>(received);
                    const std::size_t passed = std::min(skipped, size);
                    skipped -= passed;
                    const std::uint64_t nonZero = NonZeroBytes(chunk.data() + passed, size - passed);
                    {
                        std::lock_guard<std::mutex> lock(connection.bytesMutex);
                        carried.bytes += size - passed;
                        carried.nonZero += nonZero;
                    }
                    to.WriteAll(chunk.data(), received);
                }
            }
            catch (const std::exception&)
            {
            }
            to.Shutdown();
        }

        const int serverPort_;
        const int port_ = ServerMainTests::FreeTcpPort();
        std::atomic<bool> stopping_{false};
        std::unique_ptr<Pal::Network::Socket> listener_;
        std::thread acceptor_;
        std::mutex mutex_;
        std::vector<std::shared_ptr<Connection>> connections_;
    };

    // Two users of one real host. Anna's transfers of files full of 'A' bytes, and bert's download of
    // another that fails on the server, leave the server's and the client's segment buffers full of
    // them; bert's simulated transfers, over a relay that sees every byte on the wire, must carry
    // nothing but zeros, whatever the buffers held before.
    class SimulatedIsolationTest : public ::testing::TestWithParam<ChannelType>, public EndToEndSetUp
    {
    protected:
        SimulatedIsolationTest()
        {
            host_.SetCallbacks(server_);
            // The accounts keep an administrator beside the two users.
            host_.host->Accounts().SetUserAccounts({Common::User::UserAccountData::Create("admin", "admin", true, L""),
                                                    Common::User::UserAccountData::Create("bert", "other", false, L"")},
                                                   false);
        }

        ~SimulatedIsolationTest() override
        {
            bertSimulated_.reset();
            bert_.reset();
            anna_.reset();
            server_.Close();
        }

        std::unique_ptr<Client::RemoteClient> Connected(const std::string& user, const std::string& password,
                                                        bool simulated, ChannelType channelType, int tcpDataPort)
        {
            auto client = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), simulated, channelType,
                                                                 std::nullopt, std::nullopt, std::nullopt,
                                                                 host_.controlPort, tcpDataPort);
            const bool connected = ServerMainTests::WaitUntil([&]() {
                try
                {
                    client->Connect("127.0.0.1", user, password, channelType,
                                    Types::Network::ClientType::Desktop);
                    return true;
                }
                catch (const std::exception&)
                {
                    return false;
                }
            });
            if (!connected)
                client.reset();
            return client;
        }

        // What went on the wire for one simulated transfer: until at least the file's bytes have
        // passed in its direction, or a while.
        DataRelay::Traffic TrafficOfOneTransfer(bool download, std::size_t size)
        {
            DataRelay::Traffic traffic;
            ServerMainTests::WaitUntil([&]() {
                const DataRelay::Traffic more = relay_->TakeNew();
                traffic.fromClient += more.fromClient;
                traffic.fromServer += more.fromServer;
                return (download ? traffic.fromServer.bytes : traffic.fromClient.bytes) >= size;
            });
            return traffic;
        }

        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<DataRelay> relay_;
        std::unique_ptr<Client::RemoteClient> anna_;
        std::unique_ptr<Client::RemoteClient> bert_;
        std::unique_ptr<Client::RemoteClient> bertSimulated_;
    };

    TEST_P(SimulatedIsolationTest, EverySimulatedByteOnTheWireIsZeroWhateverTheBuffersHeldBefore)
    {
        // Every size class, largest first, so that the simulated transfers reach what the real ones
        // left deep in the buffers before anything else has touched them: a file over two segments
        // (whose buffers stay resident over TCP, and give back only whole huge pages over UDT), a
        // large file's part of one segment, a small file, a piece within a page, and an empty file.
        const std::vector<std::pair<std::string, std::size_t>> files = {
            {"large.bin", 40 * 1024 * 1024 + 5},
            {"medium.bin", 3 * 1024 * 1024 + 17},
            {"small.bin", 5000},
            {"tiny.bin", 100},
            {"empty.bin", 0},
        };
        for (const auto& [name, size] : files)
            local_.WriteFile("anna/" + name, std::string(size, 'A'));
        run_ = server_.Open(Pal::Guid::NewGuid());
        relay_ = std::make_unique<DataRelay>(host_.tcpDataPort);

        // Anna's files fill the server's buffers (receiving) and, once bert has downloaded them for
        // real, his client's and the server's sending buffers.
        anna_ = Connected("anna", "secret", false, GetParam(), host_.tcpDataPort);
        ASSERT_NE(nullptr, anna_);
        const auto upload = anna_->Upload("upload", L"here", L"there", {(local_.Path() / "anna").wstring()}, L"Share",
                                          L"", std::nullopt, true);
        ASSERT_EQ(TransferPhase::Completed, WaitForTransferEnd(*anna_, upload));
        bert_ = Connected("bert", "other", false, GetParam(), host_.tcpDataPort);
        ASSERT_NE(nullptr, bert_);
        std::filesystem::create_directories(local_.Path() / "bert");
        const auto real = bert_->Download("download", L"there", L"here", L"Share", {L"anna"},
                                          (local_.Path() / "bert").wstring(), std::nullopt, true);
        ASSERT_EQ(TransferPhase::Completed, WaitForTransferEnd(*bert_, real));
        ASSERT_TRUE(Arrived(local_.Path() / "bert" / "anna" / "large.bin", std::string(files.front().second, 'A')));

        // A download that fails on the server leaves its buffers as they were when it failed: a
        // source of 'A's, mostly a hole, cut to nothing while it is on its way.
        host_.share.WriteFile("cut.bin", std::string(4 * 1024 * 1024, 'A'));
        std::filesystem::resize_file(host_.share.Path() / "cut.bin", 256u * 1024 * 1024);
        std::filesystem::create_directories(local_.Path() / "cut");
        const auto cut = bert_->Download("download", L"there", L"here", L"Share", {L"cut.bin"},
                                         (local_.Path() / "cut").wstring(), Types::Network::BandwidthBitsPerSecond(64000000),
                                         true);
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return !PartialFilesBelow(local_.Path() / "cut").empty(); }));
        std::filesystem::resize_file(host_.share.Path() / "cut.bin", 0);
        ASSERT_EQ(TransferPhase::AbortedOrCancelled, WaitForTransferEnd(*bert_, cut));

        // Both leave: the server's channels end and their buffers go back to its recycler, from
        // which the next transfers, whoever's, take them.
        anna_.reset();
        bert_.reset();
        ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return server_.GetSessionCount() == 0; }));

        // Bert's simulated client goes through the relay. Each size class on its own, down, then up.
        bertSimulated_ = Connected("bert", "other", true, ChannelType::Tcp, relay_->Port());
        ASSERT_NE(nullptr, bertSimulated_);
        for (const bool download : {true, false})
        {
            for (const auto& [name, size] : files)
            {
                SCOPED_TRACE((download ? "down " : "up ") + name);
                const std::wstring wideName(name.begin(), name.end());
                const auto transfer =
                    download ? bertSimulated_->Download("simulated", L"there", L"here", L"Share", {L"anna/" + wideName},
                                                        (local_.Path() / "simulated").wstring(), std::nullopt, true)
                             : bertSimulated_->Upload("simulated", L"here", L"there",
                                                      {(local_.Path() / "anna" / name).wstring()}, L"Share", L"",
                                                      std::nullopt, true);
                EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*bertSimulated_, transfer));
                const DataRelay::Traffic traffic = TrafficOfOneTransfer(download, size);
                EXPECT_EQ(0u, traffic.fromServer.nonZero) << "of " << traffic.fromServer.bytes << " bytes from the server";
                EXPECT_EQ(0u, traffic.fromClient.nonZero) << "of " << traffic.fromClient.bytes << " bytes from the client";
                const std::uint64_t carried = download ? traffic.fromServer.bytes : traffic.fromClient.bytes;
                EXPECT_GE(carried, size) << "the file's bytes went on the wire";
            }
        }
        // Nothing simulated reached a disk.
        EXPECT_FALSE(std::filesystem::exists(local_.Path() / "simulated" / "large.bin"));
    }

    INSTANTIATE_TEST_SUITE_P(AfterRealTransfersOverEachChannelType, SimulatedIsolationTest,
                             ::testing::Values(ChannelType::Tcp, ChannelType::Udt),
                             [](const ::testing::TestParamInfo<ChannelType>& info) {
                                 return info.param == ChannelType::Tcp ? std::string("Tcp") : std::string("Udt");
                             });
}
