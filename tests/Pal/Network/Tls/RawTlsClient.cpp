#include "RawTlsClient.h"

#include <openssl/ssl.h>

#include <stdexcept>

namespace TlsTests
{
    RawTlsClient::RawTlsClient(int descriptor)
    {
        context = SSL_CTX_new(TLS_client_method());
        if (context != nullptr)
            connection = SSL_new(context);
        if (connection == nullptr || SSL_set_fd(connection, descriptor) != 1)
        {
            SSL_free(connection);
            SSL_CTX_free(context);
            throw std::runtime_error("Cannot make a raw TLS client");
        }
    }

    RawTlsClient::~RawTlsClient()
    {
        SSL_free(connection);
        SSL_CTX_free(context);
    }

    bool RawTlsClient::Handshake()
    {
        return SSL_connect(connection) == 1;
    }

    int RawTlsClient::Read(void* buffer, int size)
    {
        return SSL_read(connection, buffer, size);
    }
}
