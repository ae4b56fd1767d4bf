/*
 * Runs a fake listener on the local control port using the test TLS credentials, while the real
 * server's certificate file holds a freshly generated, different self-signed certificate. The
 * Morvadel program, run as a child process, and the engine's local server client each connect to
 * it. Each must complete a TLS handshake, refuse the listener, send no bytes after the handshake
 * and write no known-servers entry. The fixture redirects the data folders into a temporary
 * folder, so the certificate path and known-servers file stay isolated. The listener's thread
 * counts handshakes and gathers bytes under a mutex, and Stop joins it before reading them.
 */
#include "Pal/IO/File.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/SelfSignedCertificate.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/TlsSetup.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Client/KnownServers.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Engine/LocalServerCertificate.h"
#include "Vantorel/Engine/VantorelEngine.h"

#include "support/ChildProcess.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"
#include "support/TlsTestCredentials.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A program of another local user on the control port while this machine's server is down: it has a
// certificate of its own, and whoever logs in to "the local server" must give it nothing.
namespace
{
    constexpr int ControlPort = 30303;
    constexpr const char* Password = "Adm1n-Secret";

    // Accepts every connection on the control port with its own certificate and keeps every byte that
    // arrives after the handshake, until it is stopped.
    class Impostor
    {
    public:
        // Binding happens before the thread starts, so the port is listening before any client is
        // launched.
        Impostor()
        {
            listener_->BindAndListen("127.0.0.1", ControlPort);
            thread_ = std::thread([this] { Serve(); });
        }

        // Stops and joins the thread, so Serve never runs after the members it uses are destroyed.
        ~Impostor() { Stop(); }

        Impostor(const Impostor&) = delete;
        Impostor& operator=(const Impostor&) = delete;

        // Stops accepting; returns the handshakes made and what arrived after them.
        std::pair<int, std::string> Stop()
        {
            // Serve checks this flag once per accept round, so Stop waits at most about one accept
            // timeout plus any connection in progress.
            stopping_ = true;
            if (thread_.joinable())
                thread_.join();
            std::lock_guard<std::mutex> lock(mutex_);
            return {handshakes_, received_};
        }

    private:
        void Serve()
        {
            // One second a round, bounded: a client that never comes fails the test, not the machine.
            for (int round = 0; round < 120 && !stopping_; ++round)
            {
                std::unique_ptr<Pal::Network::Socket> accepted;
                try
                {
                    // A timeout or accept error throws, and the round just moves on.
                    accepted = listener_->Accept(1);
                }
                catch (const std::exception&)
                {
                    continue;
                }
                try
                {
                    const auto& credentials = TlsTests::GetCredentials();
                    // Every handshake uses the shared test credentials, never the certificate
                    // written by the fixture.
                    auto stream = Pal::Network::AcceptTlsWithPemText(accepted, credentials.certificateText,
                                                                     credentials.keyText, 20000);
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        ++handshakes_;
                    }
                    // Until the client closes: it must say nothing at all.
                    for (int read = 0; read < 1000; ++read)
                    {
                        // An empty read ends the connection; the 1000-read bound keeps a chatty
                        // client from holding the thread forever.
                        const std::string piece = stream->Read();
                        if (piece.empty())
                            break;
                        std::lock_guard<std::mutex> lock(mutex_);
                        received_ += piece;
                    }
                }
                catch (const std::exception&)
                {
                    // The client dropped the connection.
                }
            }
        }

        std::unique_ptr<Pal::Network::Socket> listener_ = Pal::Network::Socket::CreateTcp();
        std::atomic<bool> stopping_{false};
        std::thread thread_;
        std::mutex mutex_;
        int handshakes_ = 0;        // guarded by mutex_
        std::string received_;      // guarded by mutex_
    };

    class LocalServerImpostorTest : public ::testing::Test
    {
    protected:
        LocalServerImpostorTest()
        {
            // The real server's certificate, which the impostor does not have.
            const std::wstring file = Vantorel::Core::Paths::GetServerCertificateFilePath();
            // Parent folders are created first because the redirected data folder starts empty.
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            Pal::IO::WriteAllText(file, Pal::Network::GenerateSelfSignedCertificate("Vantorel Server", 30).certificateText,
                                  Pal::IO::NewFileAccess::Shared);
        }

        // Existence of the current user's known-servers file means a client saved the listener as
        // trusted.
        bool Pinned() const
        {
            return std::filesystem::exists(
                std::filesystem::path(Vantorel::Core::Client::KnownServers::ForCurrentUser().GetFilePath()));
        }

        Pal::Network::NetworkInitializer network_;
        TestSupport::TemporaryFolder root_;
        // Members are built in declaration order, so this override is already active when
        // certificateFile_ is computed and when the constructor body writes the certificate,
        // keeping both paths inside root_.
        TestSupport::DataFolderOverride folders_{root_};
        const std::string certificateFile_ = Pal::ToUtf8(Vantorel::Core::Paths::GetServerCertificateFilePath());
    };

    TEST_F(LocalServerImpostorTest, TheToolGivesAListenerWithAnotherCertificateNothing)
    {
        // One user line with a home on "/Share"; the tool should stop at the connection, before
        // any merge.
        const std::filesystem::path source = root_.WriteFile("users.csv", "bob,4102444800,0,0,0,0,,,/Share,pw\n");
        Impostor impostor;

        std::string output;
        const int exitCode = TlsTests::RunProgram(
            {MORVADEL_PROGRAM, source.string(), "--username", "admin", "--password", Password}, output);

        // Stopped before the checks so the thread is joined and the counts are final.
        const auto [handshakes, received] = impostor.Stop();
        // The output must name the certificate file so the user knows what the listener's
        // certificate was compared with.
        EXPECT_EQ(1, exitCode) << output;
        EXPECT_NE(std::string::npos, output.find("is not this machine's Vantorel server")) << output;
        EXPECT_NE(std::string::npos, output.find(certificateFile_)) << output;
        EXPECT_GE(handshakes, 1) << "the tool never reached the listener";
        EXPECT_EQ("", received);
        EXPECT_FALSE(Pinned()) << "the listener was pinned";
    }

    TEST_F(LocalServerImpostorTest, TheEnginesLocalServerClientGivesAListenerWithAnotherCertificateNothing)
    {
        Impostor impostor;
        Vantorel::Engine::VantorelEngine engine(Pal::Guid::NewGuid());
        // Connect must throw LocalServerCertificateException naming the certificate file with an
        // empty reason; returning normally, or any other exception, fails the test.
        const auto client = engine.CreateLocalServerClient();
        try
        {
            client->Connect("localhost", "admin", Password, Vantorel::Core::Common::Channel::ChannelType::Tcp,
                            Vantorel::Core::Types::Network::ClientType::Desktop);
            ADD_FAILURE() << "the impostor was taken for the local server";
        }
        catch (const Vantorel::Engine::LocalServerCertificateException& e)
        {
            EXPECT_EQ(certificateFile_, e.GetDetails().file);
            EXPECT_TRUE(e.GetDetails().why.empty()) << e.GetDetails().why;
        }

        const auto [handshakes, received] = impostor.Stop();
        // Exactly one handshake: the client does not retry against the listener.
        EXPECT_EQ(1, handshakes);
        EXPECT_EQ("", received);
        EXPECT_FALSE(Pinned()) << "the listener was pinned";
    }
}
