#pragma once

struct ssl_ctx_st;
struct ssl_st;

namespace TlsTests
{
    // A TLS client made directly with OpenSSL over a connected descriptor it does not own, to see
    // what a stream sends record by record.
    class RawTlsClient
    {
    public:
        explicit RawTlsClient(int descriptor);
        ~RawTlsClient();
        RawTlsClient(const RawTlsClient&) = delete;
        RawTlsClient& operator=(const RawTlsClient&) = delete;

        bool Handshake();
        // One SSL_read.
        int Read(void* buffer, int size);

    private:
        ssl_ctx_st* context = nullptr;
        ssl_st* connection = nullptr;
    };
}
