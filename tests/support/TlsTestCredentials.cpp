/*
 * Creates, once per test program, an RSA key with a self-signed certificate and a second unrelated
 * key by running openssl into a temporary folder, then hands out their paths and PEM text.
 * GetCredentials builds the CredentialFiles object on its first call. That object is a
 * function-local static, so its folder, and the files in it, last until the program exits.
 */
#include "support/TlsTestCredentials.h"

#include "support/ChildProcess.h"

#include "support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace TlsTests
{
    namespace
    {
        void Run(const std::vector<std::string>& arguments)
        {
            std::string output;
            // Any nonzero exit throws, naming the openssl subcommand and its output, so a failed
            // step stops the test instead of leaving empty files.
            if (RunProgram(arguments, output) != 0)
                throw std::runtime_error("openssl " + arguments.at(1) + " failed: " + output);
        }

        std::string ReadText(const std::filesystem::path& path)
        {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }

        struct CredentialFiles
        {
            TestSupport::TemporaryFolder folder;
            TlsCredentials credentials;

            CredentialFiles()
            {
                const std::filesystem::path key = folder.Path() / "server.key";
                const std::filesystem::path certificate = folder.Path() / "server.crt";
                const std::filesystem::path otherKey = folder.Path() / "other.key";
                // The -traditional flag keeps each key in PKCS #1 form.
                Run({"openssl", "genrsa", "-traditional", "-out", key.string(), "2048"});
                Run({"openssl", "genrsa", "-traditional", "-out", otherKey.string(), "2048"});
                // Only the first key signs a certificate, so other.key matches nothing.
                Run({"openssl", "req", "-new", "-x509", "-key", key.string(), "-out", certificate.string(), "-days",
                     "30", "-subj", "/CN=some-other-host.example.invalid"});
                credentials.certificatePath = certificate.wstring();
                credentials.keyPath = key.wstring();
                credentials.otherKeyPath = otherKey.wstring();
                credentials.certificateText = ReadText(certificate);
                credentials.keyText = ReadText(key);
                credentials.otherKeyText = ReadText(otherKey);
            }
        };
    }

    const TlsCredentials& GetCredentials()
    {
        // C++ runs this initialization once, even when threads race, so every caller shares the
        // same files.
        static const std::unique_ptr<CredentialFiles> files = std::make_unique<CredentialFiles>();
        return files->credentials;
    }

    std::string NarrowPath(const std::wstring& path)
    {
        // The conversion uses the platform's native narrow encoding.
        return std::filesystem::path(path).string();
    }
}
