#include "Pal/Network/SslContext.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Network/OpenSslErrors.h"
#include "Pal/Network/OpenSslPointers.h"
#include "Pal/Network/SslStreamException.h"
#include "Pal/RuntimeException.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>
#include <utility>

namespace Pal::Network
{
    namespace
    {
        // Without a callback OpenSSL would prompt on the terminal for the pass phrase of an
        // encrypted key and block the server; an encrypted key simply fails to load instead.
        int RefusePassword(char* /*buffer*/, int /*size*/, int /*rwflag*/, void* /*userData*/)
        {
            return -1;
        }

        BioPointer MakeMemoryBio(const std::string& text)
        {
            BIO* bio = nullptr;
            if (text.size() <= static_cast<std::size_t>(INT_MAX))
                bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
            if (bio == nullptr)
                Throw("BIO_new_mem_buf failed.");
            return BioPointer(bio);
        }

        constexpr const char* Tls12CipherList =
            "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
            "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
            "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

        bool IsRsaKey(EVP_PKEY* key)
        {
            return EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA;
        }

        // OpenSSL 3 refuses a key that does not belong to the context's certificate at the moment it
        // is installed; the mismatch is reported with the same text as the final key check.
        [[noreturn]] void ThrowKeyMismatch()
        {
            throw SslStreamException("Private key does not match the public certificate\n");
        }

        void CheckKeyMatchesCertificate(SSL_CTX* context, EVP_PKEY* key)
        {
            X509* certificate = SSL_CTX_get0_certificate(context);
            if (certificate != nullptr && X509_check_private_key(certificate, key) != 1)
            {
                LogOpenSslFailure("X509_check_private_key");
                ThrowKeyMismatch();
            }
        }
    }

    SslContext::~SslContext()
    {
        Reset();
    }

    SslContext::SslContext(SslContext&& other) noexcept
        : handle(std::exchange(other.handle, nullptr)), mode(other.mode)
    {
    }

    SslContext& SslContext::operator=(SslContext&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            handle = std::exchange(other.handle, nullptr);
            mode = other.mode;
        }
        return *this;
    }

    void SslContext::Reset() noexcept
    {
        if (handle != nullptr)
            SSL_CTX_free(handle);
        handle = nullptr;
    }

    SslContext SslContext::Create(std::int32_t mode)
    {
        ClearOpenSslErrors();
        const bool server = mode == SslModeServer;
        SslContext context;
        context.handle = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
        if (context.handle == nullptr)
        {
            LogOpenSslFailure("SSL_CTX_new");
            throw SslStreamException("Cannot create new SSL context.");
        }
        context.mode = server ? SslModeServer : SslModeClient;
        if (SSL_CTX_set_min_proto_version(context.handle, TLS1_2_VERSION) != 1)
        {
            LogOpenSslFailure("SSL_CTX_set_min_proto_version");
            throw SslStreamException("Cannot create new SSL context.");
        }
        // TLS 1.2 only with forward secrecy and authenticated encryption; TLS 1.3's own suites all
        // qualify and keep OpenSSL's default.
        if (SSL_CTX_set_cipher_list(context.handle, Tls12CipherList) != 1)
        {
            LogOpenSslFailure("SSL_CTX_set_cipher_list");
            throw SslStreamException("Cannot create new SSL context.");
        }
        SSL_CTX_set_options(context.handle, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_CIPHER_SERVER_PREFERENCE);
        SSL_CTX_set_default_passwd_cb(context.handle, &RefusePassword);
        return context;
    }

    void SslContext::CheckNotNull() const
    {
        if (handle == nullptr)
            throw SslStreamException("Context is null.");
    }

    void SslContext::CheckServer() const
    {
        CheckNotNull();
        if (mode != SslModeServer)
            throw SslStreamException("Context is not set to 'server'.");
    }

    void SslContext::EnableAutomaticEcdh()
    {
        CheckServer();
        // OpenSSL 3 always chooses the ECDH curve automatically; the call remains for clarity.
        static_cast<void>(SSL_CTX_set_ecdh_auto(handle, 1));
    }

    void SslContext::UseCertificateFile(const std::wstring& path)
    {
        CheckServer();
        if (!IO::Exists(path))
            throw SslStreamException("Server SSL certificate path invalid.");
        ClearOpenSslErrors();
        if (SSL_CTX_use_certificate_file(handle, IO::ToSystemPath(path).c_str(), SSL_FILETYPE_PEM) <= 0)
        {
            LogOpenSslFailure("SSL_CTX_use_certificate_file");
            throw SslStreamException("Could establish server SSL certificate.");
        }
    }

    void SslContext::UsePrivateKeyFile(const std::wstring& path)
    {
        CheckServer();
        if (!IO::Exists(path))
            throw SslStreamException("Private key path invalid.");
        ClearOpenSslErrors();
        // Read here rather than by SSL_CTX_use_PrivateKey_file so that a key of another certificate
        // can be told apart from a file that holds no usable key.
        BioPointer bio(BIO_new_file(IO::ToSystemPath(path).c_str(), "r"));
        KeyPointer key;
        if (bio != nullptr)
            key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, &RefusePassword, nullptr));
        if (key == nullptr)
        {
            LogOpenSslFailure("PEM_read_bio_PrivateKey");
            throw SslStreamException("Could establish the SSL private key.");
        }
        CheckKeyMatchesCertificate(handle, key.get());
        if (SSL_CTX_use_PrivateKey(handle, key.get()) <= 0)
        {
            LogOpenSslFailure("SSL_CTX_use_PrivateKey");
            throw SslStreamException("Could establish the SSL private key.");
        }
    }

    void SslContext::CheckPrivateKey() const
    {
        CheckServer();
        ClearOpenSslErrors();
        if (SSL_CTX_check_private_key(handle) <= 0)
        {
            LogOpenSslFailure("SSL_CTX_check_private_key");
            ThrowKeyMismatch();
        }
    }

    void SslContext::UseCertificateAndKeyText(const std::string& certificateText, const std::string& keyText)
    {
        CheckNotNull();
        ClearOpenSslErrors();
        const BioPointer certificateBio = MakeMemoryBio(certificateText);
        const X509Pointer certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, &RefusePassword, nullptr));
        if (certificate == nullptr)
        {
            LogOpenSslFailure("PEM_read_bio_X509");
            Throw("PEM_read_bio_X509 failed.");
        }
        if (SSL_CTX_use_certificate(handle, certificate.get()) != 1)
        {
            LogOpenSslFailure("SSL_CTX_use_certificate");
            Throw("Use certificate failed\n");
        }

        const BioPointer keyBio = MakeMemoryBio(keyText);
        const KeyPointer key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, &RefusePassword, nullptr));
        if (key == nullptr || !IsRsaKey(key.get()))
        {
            LogOpenSslFailure("PEM_read_bio_PrivateKey");
            Throw("Failed to create key bio.");
        }
        CheckKeyMatchesCertificate(handle, key.get());
        if (SSL_CTX_use_PrivateKey(handle, key.get()) != 1)
        {
            LogOpenSslFailure("SSL_CTX_use_PrivateKey");
            Throw("Use Key failed.");
        }
    }

    SslContext SslContext::Share() const
    {
        CheckNotNull();
        SSL_CTX_up_ref(handle);
        SslContext shared;
        shared.handle = handle;
        shared.mode = mode;
        return shared;
    }

    void SslContext::UseCertificateChainAndKeyText(const std::string& certificateText, const std::string& keyText)
    {
        CheckServer();
        ClearOpenSslErrors();
        const BioPointer certificateBio = MakeMemoryBio(certificateText);
        const X509Pointer certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, &RefusePassword, nullptr));
        if (certificate == nullptr || SSL_CTX_use_certificate(handle, certificate.get()) != 1)
        {
            LogOpenSslFailure("SSL_CTX_use_certificate");
            throw SslStreamException("Could establish server SSL certificate.");
        }
        // Any further certificates of the text are the chain up to the issuer.
        SSL_CTX_clear_chain_certs(handle);
        while (true)
        {
            X509Pointer issuer(PEM_read_bio_X509(certificateBio.get(), nullptr, &RefusePassword, nullptr));
            if (issuer == nullptr)
                break;
            if (SSL_CTX_add0_chain_cert(handle, issuer.get()) != 1)
            {
                LogOpenSslFailure("SSL_CTX_add0_chain_cert");
                throw SslStreamException("Could establish server SSL certificate.");
            }
            static_cast<void>(issuer.release());
        }
        ClearOpenSslErrors();

        const BioPointer keyBio = MakeMemoryBio(keyText);
        const KeyPointer key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, &RefusePassword, nullptr));
        if (key == nullptr)
        {
            LogOpenSslFailure("PEM_read_bio_PrivateKey");
            throw SslStreamException("Could establish the SSL private key.");
        }
        CheckKeyMatchesCertificate(handle, key.get());
        if (SSL_CTX_use_PrivateKey(handle, key.get()) != 1)
        {
            LogOpenSslFailure("SSL_CTX_use_PrivateKey");
            throw SslStreamException("Could establish the SSL private key.");
        }
    }

    SslContext MakeServerContextFromFiles(const std::wstring& certificatePath, const std::wstring& keyPath)
    {
        SslContext context = SslContext::Create(SslModeServer);
        context.CheckServer();
        context.EnableAutomaticEcdh();
        context.UseCertificateFile(certificatePath);
        context.UsePrivateKeyFile(keyPath);
        context.CheckPrivateKey();
        return context;
    }

    SslContext MakeServerContextFromText(const std::string& certificateText, const std::string& keyText)
    {
        SslContext context = SslContext::Create(SslModeServer);
        context.CheckServer();
        context.EnableAutomaticEcdh();
        context.UseCertificateAndKeyText(certificateText, keyText);
        context.CheckPrivateKey();
        return context;
    }
}
