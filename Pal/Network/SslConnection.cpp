#include "Pal/Network/SslConnection.h"

#include "Pal/Network/OpenSslErrors.h"
#include "Pal/Network/SslContext.h"
#include "Pal/Network/SslStreamException.h"

#include <openssl/ssl.h>

#include <cerrno>
#include <utility>

namespace Pal::Network
{
    namespace
    {
        // Whether a blocking call was cut short by a signal before anything moved. The kernel never
        // restarts a socket call that has a time-out, whatever the handler asked for, so such a call
        // is made again (with the same arguments, as OpenSSL requires); a time-out that ran out is not.
        bool InterruptedBySignal(SSL* handle, int result, int callErrno)
        {
            const int error = SSL_get_error(handle, result);
            return (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) && callErrno == EINTR;
        }

        // Makes the call until it is not interrupted by a signal; its last result, and the errno it
        // left when lastErrno is given.
        template <typename Call>
        int RetryInterrupted(SSL* handle, Call&& call, int* lastErrno = nullptr)
        {
            for (;;)
            {
                errno = 0;
                const int result = call();
                const int callErrno = errno;
                if (lastErrno != nullptr)
                    *lastErrno = callErrno;
                if (result > 0 || !InterruptedBySignal(handle, result, callErrno))
                    return result;
                ClearOpenSslErrors();
            }
        }
    }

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
        if (RetryInterrupted(handle, [this] { return SSL_accept(handle); }) <= 0)
        {
            LogOpenSslFailure("SSL_accept");
            throw SslStreamException("SSL server did not accept the connection.");
        }
    }

    void SslConnection::Connect()
    {
        CheckClient();
        ClearOpenSslErrors();
        if (RetryInterrupted(handle, [this] { return SSL_connect(handle); }) <= 0)
        {
            LogOpenSslFailure("SSL_connect");
            throw SslStreamException("Cannot connect SSL client to remote server.");
        }
    }

    void SslConnection::CheckReadArguments(const void* buffer, int size) const
    {
        CheckValid();
        if (buffer == nullptr)
            throw SslStreamException("Null pointer.");
        if (size <= 0)
            throw SslStreamException("Buffer size cannot be less than or equal to zero.");
    }

    int SslConnection::Read(void* buffer, int size)
    {
        CheckReadArguments(buffer, size);
        ClearOpenSslErrors();
        const int result = RetryInterrupted(handle, [&] { return SSL_read(handle, buffer, size); });
        if (result < 0)
        {
            LogOpenSslFailure("SSL_read");
            throw SslStreamException("SSL Read failure.");
        }
        return result;
    }

    std::optional<int> SslConnection::ReadUnlessTimedOut(void* buffer, int size)
    {
        CheckReadArguments(buffer, size);
        ClearOpenSslErrors();
        int callErrno = 0;
        const int result = RetryInterrupted(handle, [&] { return SSL_read(handle, buffer, size); }, &callErrno);
        if (result < 0)
        {
            // The socket's time-out ran out: OpenSSL keeps a record begun in its own buffer and reads
            // on at the next call, as it does on a non-blocking socket.
            if (SSL_get_error(handle, result) == SSL_ERROR_WANT_READ &&
                (callErrno == EAGAIN || callErrno == EWOULDBLOCK))
            {
                ClearOpenSslErrors();
                return std::nullopt;
            }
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
        const int result = RetryInterrupted(handle, [&] { return SSL_write(handle, data, length); });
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
