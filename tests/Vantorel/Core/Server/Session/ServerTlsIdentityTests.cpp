/*
 * Tests that ServerTlsIdentity takes its certificate and key from the product data folder only
 * when Load is called, never from the working directory, and that it refuses a key other users may
 * read or a pair with one file missing. The helpers run a real TLS handshake on the loopback
 * address. A client connects on another thread while the server side accepts, and the SHA-256
 * fingerprint the client sees shows which certificate the server presented.
 * TestCertificateFingerprint gives the reference fingerprint of the test credentials, used
 * directly from their PEM text.
 */
#include "Vantorel/Core/Server/Session/ServerTlsIdentity.h"

#include "Pal/Network/SslStream.h"
#include "Pal/Network/TlsSetup.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Paths.h"

#include "support/TemporaryFolder.h"
#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>

namespace
{
    using Vantorel::Core::Server::Session::ServerTlsIdentity;
    namespace fs = std::filesystem;

    // The fingerprint a client sees from a server whose handshake the callable runs.
    std::string FingerprintSeen(
        const std::function<std::unique_ptr<Pal::Network::SslStream>(std::unique_ptr<Pal::Network::Socket>&)>& accept)
    {
        auto listener = TlsTests::MakeListener();
        const int port = TlsTests::PortOf(*listener);
        // The client runs on its own thread because the handshake needs both ends at once;
        // connecting on this thread would block before Accept is reached.
        auto client = std::async(std::launch::async, [port] {
            return Pal::Network::ConnectTls("127.0.0.1", port, TlsTests::PeerTimeoutMilliseconds);
        });
        auto accepted = listener->Accept(TlsTests::AcceptTimeoutSeconds);
        // The server stream stays in scope until the return value is computed, so the connection
        // is still open while the client finishes its handshake.
        auto server = accept(accepted);
        // get() waits for the client's handshake and rethrows any failure it raised.
        return client.get()->GetPeerCertificateSha256();
    }

    std::string FingerprintSeen(const ServerTlsIdentity& identity)
    {
        return FingerprintSeen([&](std::unique_ptr<Pal::Network::Socket>& socket) {
            return identity.Accept(socket, TlsTests::PeerTimeoutMilliseconds);
        });
    }

    // The reference fingerprint comes from a handshake that loads the test PEM text directly and
    // bypasses ServerTlsIdentity.
    std::string TestCertificateFingerprint()
    {
        const TlsTests::TlsCredentials& credentials = TlsTests::GetCredentials();
        return FingerprintSeen([&](std::unique_ptr<Pal::Network::Socket>& socket) {
            return Pal::Network::AcceptTlsWithPemText(socket, credentials.certificateText, credentials.keyText,
                                                      TlsTests::PeerTimeoutMilliseconds);
        });
    }

    // Runs in a folder of its own and goes back to the previous one afterwards.
    class WorkingDirectory
    {
    public:
        // The previous folder is recorded before switching, and the destructor restores it even
        // when an ASSERT ends the test early.
        explicit WorkingDirectory(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
        ~WorkingDirectory() { fs::current_path(previous_); }

    private:
        fs::path previous_;
    };

    class ServerTlsIdentityTest : public TlsTests::TlsTest
    {
    protected:
        fs::path MachineFolder() const { return fs::path(Pal::ToUtf8(Vantorel::Core::Paths::GetProductDataFolder())); }

        // The test certificate and key, the key with the given permissions.
        void Install(const fs::path& folder, fs::perms keyPermissions) const
        {
            const TlsTests::TlsCredentials& credentials = TlsTests::GetCredentials();
            fs::create_directories(folder);
            // overwrite_existing lets a test install into a folder that already holds a pair
            // without the copy failing.
            fs::copy_file(credentials.certificatePath, folder / "vantorel.crt", fs::copy_options::overwrite_existing);
            fs::copy_file(credentials.keyPath, folder / "vantorel.key", fs::copy_options::overwrite_existing);
            // Permissions are set after the copy, so the key ends with exactly the permissions the
            // test asks for.
            fs::permissions(folder / "vantorel.key", keyPermissions);
        }

        // Read and write for the owner alone; the tests treat these key permissions as acceptable.
        static constexpr fs::perms OwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
    };

    TEST_F(ServerTlsIdentityTest, InstalledPairIsLoadedOnceAtLoad)
    {
        Install(MachineFolder(), OwnerOnly);
        ServerTlsIdentity identity;
        identity.Load();
        const std::string installed = TestCertificateFingerprint();
        EXPECT_EQ(installed, FingerprintSeen(identity));

        // A file replaced while the server runs changes nothing until the next opening.
        fs::remove(MachineFolder() / "vantorel.crt");
        fs::remove(MachineFolder() / "vantorel.key");
        EXPECT_EQ(installed, FingerprintSeen(identity));
        // With both files gone, reloading makes the identity present a different certificate from
        // the installed one.
        identity.Load();
        EXPECT_NE(installed, FingerprintSeen(identity));
    }

    TEST_F(ServerTlsIdentityTest, PairInTheWorkingDirectoryIsNeverUsed)
    {
        TestSupport::TemporaryFolder share;
        Install(share.Path(), OwnerOnly);
        WorkingDirectory inShare(share.Path());
        ServerTlsIdentity identity;
        identity.Load();
        const std::string seen = FingerprintSeen(identity);
        // A pair in the working directory is ignored, so the server presents some other
        // certificate.
        EXPECT_NE(TestCertificateFingerprint(), seen);
        // The generated pair lasts for the process.
        EXPECT_EQ(seen, FingerprintSeen(ServerTlsIdentity()));
    }

    TEST_F(ServerTlsIdentityTest, KeyOthersMayReadOrAHalfInstalledPairFailsTheLoad)
    {
        // Group read access on the key is enough to fail the load.
        Install(MachineFolder(), OwnerOnly | fs::perms::group_read);
        ServerTlsIdentity identity;
        const std::string failure = TlsTests::StreamFailure([&] { identity.Load(); });
        EXPECT_NE(std::string::npos, failure.find("may be read or written by other users")) << failure;
        EXPECT_NE(std::string::npos, failure.find("vantorel.key")) << failure;

        // After the permissions are tightened, the same identity object loads without error.
        fs::permissions(MachineFolder() / "vantorel.key", OwnerOnly);
        EXPECT_NO_THROW(identity.Load());

        // The certificate is left without its key, which counts as a pair installed only in part.
        fs::remove(MachineFolder() / "vantorel.key");
        EXPECT_NE(std::string::npos,
                  TlsTests::StreamFailure([&] { identity.Load(); }).find("installed only in part"));
    }
}
