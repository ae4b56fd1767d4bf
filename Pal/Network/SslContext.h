#pragma once

#include <cstdint>
#include <string>

struct ssl_ctx_st;
typedef struct ssl_ctx_st SSL_CTX;

namespace Pal::Network
{
    enum SslMode : std::int32_t
    {
        SslModeClient = 0,
        SslModeServer = 1
    };

    // An owned OpenSSL context, server or client. Failures throw SslStreamException unless said
    // otherwise.
    class SslContext
    {
    public:
        SslContext() = default;
        ~SslContext();
        SslContext(SslContext&& other) noexcept;
        SslContext& operator=(SslContext&& other) noexcept;
        SslContext(const SslContext&) = delete;
        SslContext& operator=(const SslContext&) = delete;

        // Mode 1 makes a server context, any other mode a client context. Both negotiate TLS 1.2
        // or later (TLS 1.2 only with ECDHE and AES-GCM or ChaCha20-Poly1305), and a peer that ends the connection without a close-notify alert ends the stream
        // like one that sends it. The client verifies no certificate and sends no server name.
        static SslContext Create(std::int32_t mode);

        void CheckNotNull() const;
        void CheckServer() const;
        void EnableAutomaticEcdh();
        // The path must exist; the certificate and the key are PEM.
        void UseCertificateFile(const std::wstring& path);
        void UsePrivateKeyFile(const std::wstring& path);
        void CheckPrivateKey() const;
        // The first certificate of the text and its RSA private key (PEM, unencrypted); these
        // failures are RuntimeExceptions.
        void UseCertificateAndKeyText(const std::string& certificateText, const std::string& keyText);

        // The certificate (any further certificates of the text form its chain) and its private key of
        // any type, PEM and unencrypted; failures throw SslStreamException.
        void UseCertificateChainAndKeyText(const std::string& certificateText, const std::string& keyText);

        // Another owner of the same OpenSSL context: streams made from one loaded server context share
        // its certificate and key. OpenSSL's context is safe to use from several threads at once.
        SslContext Share() const;

        SSL_CTX* GetHandle() const { return handle; }
        std::int32_t GetMode() const { return mode; }

    private:
        void Reset() noexcept;

        SSL_CTX* handle = nullptr;
        std::int32_t mode = SslModeClient;
    };

    // A server context with the certificate and key of the two PEM files, checked to belong together.
    SslContext MakeServerContextFromFiles(const std::wstring& certificatePath, const std::wstring& keyPath);
    // The same from PEM text held in memory.
    SslContext MakeServerContextFromText(const std::string& certificateText, const std::string& keyText);
}
