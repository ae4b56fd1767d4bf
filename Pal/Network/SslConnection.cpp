#include "Pal/Network/SslConnection.h"

#include "Pal/Network/OpenSslErrors.h"
#include "Pal/Network/SslContext.h"
#include "Pal/Network/SslStreamException.h"

#include <openssl/ssl.h>

#include <utility>

namespace Pal::Network
{
    SslConnection::~SslConnection()
    {
        Free();
    }

    SslConnection::SslConnection(SslConnection&& other) noexcept
        : handle(std::exchange(other.handle, nullptr)), mode(other.mode)
    {
    }

    SslConnection& SslConnection::operator=(SslConnection&& other) noexcept
    {
        if (this != &other)
        {
            Free();
            handle = std::exchange(other.handle, nullptr);
            mode = other.mode;
        }
        return *this;
    }

    void SslConnection::Free() noexcept
    {
        // SSL_free leaves the descriptor open and writes nothing to it.
        if (handle != nullptr)
            SSL_free(handle);
        handle = nullptr;
    }

    SslConnection SslConnection::Create(const SslContext& context)
    {
        if (context.GetHandle() == nullptr)
            throw SslStreamException("Must supply a valid SSL context.");
        ClearOpenSslErrors();
        SslConnection connection;
        connection.handle = SSL_new(context.GetHandle());
        if (connection.handle == nullptr)
        {
            LogOpenSslFailure("SSL_new");
            throw SslStreamException("Cannot create new SSL session from the supplied context");
        }
        connection.mode = context.GetMode();
        return connection;
    }

    void SslConnection::CheckValid() const
    {
        if (handle == nullptr)
            throw SslStreamException("SSL context is currently invalid.");
    }

    void SslConnection::CheckServer() const
    {
        CheckValid();
        if (mode != SslModeServer)
            throw SslStreamException("Context is not set to 'server'.");
    }

    void SslConnection::CheckClient() const
    {
        CheckValid();
        if (mode != SslModeClient)
            throw SslStreamException("Context is not set to 'client'.");
    }

    void SslConnection::SetSocket(int descriptor)
    {
        CheckValid();
        ClearOpenSslErrors();
        if (SSL_set_fd(handle, descriptor) == 0)
        {
            LogOpenSslFailure("SSL_set_fd");
            throw SslStreamException("Could not set the underlying socket in the server SSL context.");
        }
    }

    void SslConnection::Accept()
    {
        CheckServer();
        ClearOpenSslErrors();
        if (SSL_accept(handle) <= 0)
        {
            LogOpenSslFailure("SSL_accept");
            throw SslStreamException("SSL server did not accept the connection.");
        }
    }

    void SslConnection::Connect()
    {
        CheckClient();
        ClearOpenSslErrors();
        if (SSL_connect(handle) <= 0)
        {
            LogOpenSslFailure("SSL_connect");
            throw SslStreamException("Cannot connect SSL client to remote server.");
        }
    }

    int SslConnection::Read(void* buffer, int size)
    {
        CheckValid();
        if (buffer == nullptr)
            throw SslStreamException("Null pointer.");
        if (size <= 0)
            throw SslStreamException("Buffer size cannot be less than or equal to zero.");
        ClearOpenSslErrors();
        const int result = SSL_read(handle, buffer, size);
        if (result < 0)
        {
            LogOpenSslFailure("SSL_read");
            throw SslStreamException("SSL Read failure.");
        }
        return result;
    }

    int SslConnection::Write(const void* data, int length)
    {
        CheckValid();
        if (data == nullptr)
            throw SslStreamException("Null pointer.");
        if (length > MaximumRecordPayload)
            throw SslStreamException("Cannot write more than 16K per call.");
        if (length < 0)
            throw SslStreamException("Data length cannot be negative.");
        // OpenSSL reports nothing to write as a failure.
        if (length == 0)
            return 0;
        ClearOpenSslErrors();
        // A result of 0 is a failure too: counting it as written would lose the chunk silently.
        const int result = SSL_write(handle, data, length);
        if (result <= 0)
        {
            LogOpenSslFailure("SSL_write");
            throw SslStreamException("SSL write error.");
        }
        return result;
    }

    void SslConnection::Shutdown()
    {
        if (handle == nullptr)
            return;
        ClearOpenSslErrors();
        if (SSL_shutdown(handle) == 0)
            SSL_shutdown(handle);
        ClearOpenSslErrors();
    }

    void SslConnection::Destroy()
    {
        Shutdown();
        Free();
    }
}
