/*
 * Tests the client's per-user store of pinned server certificates. One test calls Check directly
 * with host, port and fingerprint combinations and edits the store file by hand. The other puts a
 * transparent relay, and later an impostor, between a real ControlChannel and a FakeControlServer.
 * LogLines captures log output through a process-wide callback for the life of one object, and
 * FailureOf turns a thrown exception into its message. Relay and ConnectTo forward raw TCP bytes,
 * so the client's first connection reaches the fake server unchanged. Both tests expect a changed
 * certificate to be refused with a message naming the store file.
 */
#include "Vantorel/Core/Client/KnownServers.h"

#include "Pal/IO/File.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/SelfSignedCertificate.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/TlsSetup.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Client/ControlChannel.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/Network/ClientType.h"

#include "FakeControlServer.h"
#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using Vantorel::Core::Client::ControlChannel;
    using Vantorel::Core::Client::KnownServers;
    using Vantorel::Core::Types::Network::ClientType;

    // Two different 64-character fingerprints in upper case, so a lowercase copy can test
    // case-insensitive matching.
    const std::string FingerprintA(64, 'A');
    const std::string FingerprintB(64, 'B');

    // Collects the log lines of one test.
    class LogLines
    {
    public:
        LogLines()
        {
            // At Info level, so the pinning message reaches the callback.
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
            // Registers this object as the process-wide log target; it gets lines from every
            // thread until the destructor clears the callback.
            Pal::Logging::SetLogCallback(&Collect, this);
        }
        ~LogLines() { Pal::Logging::SetLogCallback(nullptr, nullptr); }

        bool Contains(const std::string& part) const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const std::string& line : lines_)
                if (line.find(part) != std::string::npos)
                    return true;
            return false;
        }

    private:
        static void Collect(std::int32_t /*level*/, void* context, const char* text)
        {
            auto* self = static_cast<LogLines*>(context);
            // Lines can arrive from other threads, so Collect and Contains share the mutex.
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->lines_.emplace_back(text);
        }

        mutable std::mutex mutex_;
        std::vector<std::string> lines_;
    };

    // Returns the exception's message, or an empty text when the call did not throw.
    std::string FailureOf(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        return std::string();
    }

    TEST(KnownServers, PinsOnFirstUseAndRefusesAChangedCertificateUntilItsLineIsRemoved)
    {
        const KnownServers known = KnownServers::ForCurrentUser();
        const std::string path = Pal::ToUtf8(known.GetFilePath());
        // The store is a file named vantorel.knownservers directly in the user data folder.
        EXPECT_EQ("vantorel.knownservers", std::filesystem::path(path).filename().string());
        EXPECT_EQ(Pal::ToUtf8(Vantorel::Core::Paths::GetUserDataFolder()),
                  std::filesystem::path(path).parent_path().string());

        LogLines log;
        // The first Check for an unknown host and port pins the fingerprint and logs it.
        known.Check("files.example", 30303, FingerprintA);
        EXPECT_TRUE(log.Contains("Pinned the certificate of server files.example:30303"));
        // Only its owner may change what this user trusts.
        struct stat status{};
        ASSERT_EQ(0, ::stat(path.c_str(), &status));
        // Masks off the file type bits so that only the nine permission bits are compared.
        EXPECT_EQ(0600u, status.st_mode & 0777u);

        // The same certificate passes, whatever the case of the host name or the digits.
        known.Check("FILES.example", 30303, Pal::ToLower(FingerprintA));
        // Another port or host is another server.
        known.Check("files.example", 30304, FingerprintB);
        // Both calls pin FingerprintB as new entries; the last check of the test relies on the
        // 30304 entry.
        known.Check("other.example", 30303, FingerprintB);

        // Same host and port with a different fingerprint must throw. The message must name the
        // server, both fingerprints, the way out and the file's path.
        const std::string failure = FailureOf([&] { known.Check("files.example", 30303, FingerprintB); });
        for (const std::string& part : {std::string("files.example:30303"), std::string("has changed"), FingerprintA,
                                        FingerprintB, std::string("remove the line"), path})
            EXPECT_NE(std::string::npos, failure.find(part)) << part << " in: " << failure;

        // Removing the line, as the message says, accepts the new certificate; the other lines stay.
        std::string kept;
        for (const std::string& line : Pal::IO::ReadAllLines(known.GetFilePath(), true))
            if (line.rfind("files.example 30303 ", 0) != 0)
                kept += line + "\n";
        Pal::IO::WriteAllText(known.GetFilePath(), kept);
        // No entry is left for files.example:30303, so this pins FingerprintB again instead of
        // throwing.
        known.Check("files.example", 30303, FingerprintB);
        // The 30304 entry survived the rewrite: it still refuses FingerprintA.
        EXPECT_NE(std::string::npos,
                  FailureOf([&] { known.Check("files.example", 30304, FingerprintA); }).find("has changed"));
    }

    // Copies bytes both ways between two connected descriptors until either side ends.
    void Relay(int first, int second)
    {
        // Both ends are watched for input. A hang-up or error also wakes poll, recv then returns 0
        // or less, and the relay ends.
        pollfd ends[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
        char buffer[16384];
        for (;;)
        {
            // Gives up after 20 seconds without traffic or on a poll error.
            if (::poll(ends, 2, 20000) <= 0)
                return;
            for (int i = 0; i < 2; ++i)
            {
                if ((ends[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                const ssize_t count = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
                // A short or failed send also ends the relay; MSG_NOSIGNAL keeps a closed peer
                // from raising SIGPIPE.
                if (count <= 0 || ::send(ends[1 - i].fd, buffer, static_cast<std::size_t>(count), MSG_NOSIGNAL) != count)
                    return;
            }
        }
    }

    int ConnectTo(int port)
    {
        const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect is reported as a test failure, but the descriptor is still returned.
        EXPECT_EQ(0, ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address));
        return descriptor;
    }

    TEST(KnownServers, AManInTheMiddleWithAnotherCertificateGetsNoPassword)
    {
        Pal::Network::NetworkInitializer network;
        FakeControlServer server;
        // The address the client uses; whoever sits on the path to it decides what answers there.
        auto listener = TlsTests::MakeListener();
        // The client connects to this listener, not to the server's port, so the test decides what
        // answers there.
        const int port = TlsTests::PortOf(*listener);
        const Pal::Guid applicationId = Pal::Guid::NewGuid();

        {
            // First the path is honest: the bytes reach the real server, whose certificate is pinned.
            auto relay = std::async(std::launch::async, [&] {
                auto accepted = listener->Accept(TlsTests::AcceptTimeoutSeconds);
                // Raw TCP bytes, TLS included, pass through unchanged, so the client sees the fake
                // server's own certificate.
                const int upstream = ConnectTo(server.Port());
                Relay(accepted->GetDescriptor(), upstream);
                ::close(upstream);
            });
            auto channel = ControlChannel::Create(applicationId, std::nullopt, port);
            // This login goes through the relay. It pins the fake server's certificate, which the
            // second attempt is checked against.
            channel->OpenOnControlPort("127.0.0.1", "alice", "secret", std::nullopt, ClientType::Desktop);
            EXPECT_EQ(1u, server.Count("authentication"));
            channel->Close();
            // The relay ends once Close shuts the client side; waiting frees the listener for the
            // next accept.
            ASSERT_EQ(std::future_status::ready, relay.wait_for(WaitLimit));
        }

        // Then someone on the path answers with a certificate of their own.
        const Pal::Network::PemCertificateAndKey other =
            Pal::Network::GenerateSelfSignedCertificate("Vantorel Server", 30);
        // The impostor completes the TLS handshake with its own fresh certificate. It then
        // collects whatever the client sends until the stream ends or fails.
        auto intercepted = std::async(std::launch::async, [&] {
            auto accepted = listener->Accept(TlsTests::AcceptTimeoutSeconds);
            auto stream = Pal::Network::AcceptTlsWithPemText(accepted, other.certificateText, other.keyText,
                                                             TlsTests::PeerTimeoutMilliseconds);
            std::string received;
            try
            {
                // An empty Read ends the loop; an exception ends it too and keeps what was
                // received so far.
                for (std::string piece = stream->Read(); !piece.empty(); piece = stream->Read())
                    received += piece;
            }
            catch (const std::exception&)
            {
            }
            return received;
        });

        auto channel = ControlChannel::Create(applicationId, std::nullopt, port);
        const std::string failure = FailureOf([&] {
            channel->OpenOnControlPort("127.0.0.1", "alice", "secret", std::nullopt, ClientType::Desktop);
        });
        EXPECT_NE(std::string::npos, failure.find("has changed")) << failure;
        EXPECT_NE(std::string::npos, failure.find("vantorel.knownservers")) << failure;
        // An empty capture shows the client stopped after the handshake, before sending its
        // credentials.
        EXPECT_EQ("", intercepted.get()) << "the client sent something to the impostor";
        EXPECT_EQ(Vantorel::Core::Client::ControlChannelState::Closed, channel->GetState());
        // Still one, because the refused attempt never reached the real server.
        EXPECT_EQ(1u, server.Count("authentication"));
    }
}
