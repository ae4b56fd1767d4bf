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

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using Vantorel::Core::Client::ControlChannel;
    using Vantorel::Core::Client::KnownServers;
    using Vantorel::Core::Types::Network::ClientType;

    const std::string FingerprintA(64, 'A');
    const std::string FingerprintB(64, 'B');

    // Collects the log lines of one test.
    class LogLines
    {
    public:
        LogLines()
        {
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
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
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->lines_.emplace_back(text);
        }

        mutable std::mutex mutex_;
        std::vector<std::string> lines_;
    };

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
        EXPECT_EQ("vantorel.knownservers", std::filesystem::path(path).filename().string());
        EXPECT_EQ(Pal::ToUtf8(Vantorel::Core::Paths::GetUserDataFolder()),
                  std::filesystem::path(path).parent_path().string());

        LogLines log;
        known.Check("files.example", 30303, FingerprintA);
        EXPECT_TRUE(log.Contains("Pinned the certificate of server files.example:30303"));
        // Only its owner may change what this user trusts.
        struct stat status{};
        ASSERT_EQ(0, ::stat(path.c_str(), &status));
        EXPECT_EQ(0600u, status.st_mode & 0777u);

        // The same certificate passes, whatever the case of the host name or the digits.
        known.Check("FILES.example", 30303, Pal::ToLower(FingerprintA));
        // Another port or host is another server.
        known.Check("files.example", 30304, FingerprintB);
        known.Check("other.example", 30303, FingerprintB);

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
        known.Check("files.example", 30303, FingerprintB);
        EXPECT_NE(std::string::npos,
                  FailureOf([&] { known.Check("files.example", 30304, FingerprintA); }).find("has changed"));
    }

    TEST(KnownServers, AManInTheMiddleWithAnotherCertificateGetsNoPassword)
    {
        Pal::Network::NetworkInitializer network;
        const Pal::Guid applicationId = Pal::Guid::NewGuid();
        int port = 0;
        {
            // The real server: the first connection pins its certificate.
            FakeControlServer server;
            port = server.Port();
            auto channel = ControlChannel::Create(applicationId, std::nullopt, port);
            channel->OpenOnControlPort("127.0.0.1", "alice", "secret", std::nullopt, ClientType::Desktop);
            EXPECT_EQ(1u, server.Count("authentication"));
            channel->Close();
        }

        // Someone else answers on the same address with a certificate of their own.
        const Pal::Network::PemCertificateAndKey other =
            Pal::Network::GenerateSelfSignedCertificate("Vantorel Server", 30);
        // The real server's last connection may still be closing on that port for a moment.
        std::unique_ptr<Pal::Network::Socket> listener;
        const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
        while (listener == nullptr)
        {
            try
            {
                listener = Pal::Network::Socket::CreateTcp();
                listener->BindAndListen("127.0.0.1", port);
            }
            catch (const std::exception&)
            {
                listener.reset();
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the port stayed taken";
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        auto intercepted = std::async(std::launch::async, [&] {
            auto accepted = listener->Accept(TlsTests::AcceptTimeoutSeconds);
            auto stream = Pal::Network::AcceptTlsWithPemText(accepted, other.certificateText, other.keyText,
                                                             TlsTests::PeerTimeoutMilliseconds);
            std::string received;
            try
            {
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
        EXPECT_EQ("", intercepted.get()) << "the client sent something to the impostor";
        EXPECT_EQ(Vantorel::Core::Client::ControlChannelState::Closed, channel->GetState());
    }
}
