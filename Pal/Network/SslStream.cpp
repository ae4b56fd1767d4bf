#include "Pal/Network/SslStream.h"

#include "Pal/Network/OpenSslPointers.h"
#include "Pal/Text/Encoding.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <utility>

namespace Pal::Network
{
    namespace
    {
        void CheckSocketGiven(const std::unique_ptr<Socket>& socket)
        {
            if (socket == nullptr)
                throw SslStreamException("Null pointer.");
        }

        // The handshake on a connection made from the context. A failure frees the connection;
        // the context goes with the caller's scope and the socket stays with the caller.
        SslConnection Handshake(const SslContext& context, const Socket& socket, bool server)
        {
            SslConnection connection = SslConnection::Create(context);
            try
            {
                connection.SetSocket(socket.GetDescriptor());
                if (server)
                    connection.Accept();
                else
                    connection.Connect();
            }
            catch (...)
            {
                connection.Destroy();
                throw;
            }
            return connection;
        }
    }

    SslStream::SslStream() : readBuffer(), socket(Socket::Create())
    {
    }

    SslStream::~SslStream()
    {
        // The TLS connection is freed after the socket is closed, so no alert can reach a descriptor
        // the system may already have handed to someone else.
        Close();
    }

    std::unique_ptr<SslStream> SslStream::Create()
    {
        return std::unique_ptr<SslStream>(new SslStream());
    }

    std::unique_ptr<SslStream> SslStream::TakeOver(std::unique_ptr<Socket>& socket, SslContext context,
                                                   SslConnection connection)
    {
        std::unique_ptr<SslStream> stream = Create();
        stream->socket = std::move(socket);
        stream->context = std::move(context);
        stream->connection = std::move(connection);
        return stream;
    }

    std::unique_ptr<SslStream> SslStream::CreateServer(std::unique_ptr<Socket>& socket,
                                                       const std::wstring& certificatePath,
                                                       const std::wstring& keyPath)
    {
        CheckSocketGiven(socket);
        SslContext context = MakeServerContextFromFiles(certificatePath, keyPath);
        SslConnection connection = Handshake(context, *socket, true);
        return TakeOver(socket, std::move(context), std::move(connection));
    }

    std::unique_ptr<SslStream> SslStream::CreateServer(std::unique_ptr<Socket>& socket,
                                                       const std::string& certificateText,
                                                       const std::string& keyText)
    {
        CheckSocketGiven(socket);
        SslContext context = MakeServerContextFromText(certificateText, keyText);
        SslConnection connection = Handshake(context, *socket, true);
        return TakeOver(socket, std::move(context), std::move(connection));
    }

    std::unique_ptr<SslStream> SslStream::CreateServer(std::unique_ptr<Socket>& socket, const SslContext& context)
    {
        CheckSocketGiven(socket);
        context.CheckServer();
        SslContext shared = context.Share();
        SslConnection connection = Handshake(shared, *socket, true);
        return TakeOver(socket, std::move(shared), std::move(connection));
    }

    std::string SslStream::GetPeerCertificateSha256() const
    {
        if (connection.GetHandle() == nullptr)
            throw SslStreamException("Not currently connected.");
        const X509Pointer certificate(SSL_get1_peer_certificate(connection.GetHandle()));
        if (certificate == nullptr)
            throw SslStreamException("The peer sent no certificate.");
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (X509_digest(certificate.get(), EVP_sha256(), digest, &length) != 1)
            throw SslStreamException("Cannot compute the peer certificate's fingerprint.");
        return ToHex(digest, length);
    }

    std::unique_ptr<SslStream> SslStream::CreateClient(std::unique_ptr<Socket>& socket)
    {
        CheckSocketGiven(socket);
        SslContext context = SslContext::Create(SslModeClient);
        SslConnection connection = Handshake(context, *socket, false);
        return TakeOver(socket, std::move(context), std::move(connection));
    }

    void SslStream::CheckValid() const
    {
        if (socket == nullptr || socket->GetDescriptor() < 0)
            throw SslStreamException("Underlying socket is not currently valid.");
    }

    void SslStream::CheckConnected() const
    {
        if (socket == nullptr || !socket->IsConnected())
            throw SslStreamException("Not currently connected.");
    }

    void SslStream::CheckValidAndConnected() const
    {
        CheckValid();
        CheckConnected();
    }

    bool SslStream::IsConnected() const
    {
        return socket != nullptr && socket->IsValid() && socket->IsConnected();
    }

    std::optional<Endpoint> SslStream::GetRemoteEndpoint() const
    {
        if (!IsConnected())
            return std::nullopt;
        return socket->GetRemoteEndpoint();
    }

    std::optional<Endpoint> SslStream::GetLocalEndpoint() const
    {
        if (!IsConnected())
            return std::nullopt;
        return socket->GetLocalEndpoint();
    }

    std::string SslStream::Read()
    {
        CheckConnected();
        const int count = connection.Read(readBuffer.data(), static_cast<int>(readBuffer.size()));
        return std::string(readBuffer.data(), static_cast<std::size_t>(count));
    }

    std::optional<std::string> SslStream::ReadUnlessTimedOut()
    {
        CheckConnected();
        const std::optional<int> count =
            connection.ReadUnlessTimedOut(readBuffer.data(), static_cast<int>(readBuffer.size()));
        if (!count)
            return std::nullopt;
        return std::string(readBuffer.data(), static_cast<std::size_t>(*count));
    }

    void SslStream::SetReceiveTimeout(int milliseconds)
    {
        CheckValidAndConnected();
        socket->SetReceiveTimeout(milliseconds);
    }

    int SslStream::Read(void* buffer, int size)
    {
        CheckConnected();
        return connection.Read(buffer, size);
    }

    void SslStream::Write(const std::string& data)
    {
        const char* next = data.data();
        std::size_t remaining = data.size();
        while (remaining > 0)
        {
            const std::size_t chunk =
                std::min(remaining, static_cast<std::size_t>(SslConnection::MaximumRecordPayload));
            CheckConnected();
            // Without partial writes a successful SSL_write has written the whole chunk.
            connection.Write(next, static_cast<int>(chunk));
            next += chunk;
            remaining -= chunk;
        }
    }

    int SslStream::Write(const void* data, int length)
    {
        CheckConnected();
        return connection.Write(data, length);
    }

    bool SslStream::Poll(int timeoutMilliseconds, PollMode mode)
    {
        CheckValidAndConnected();
        return socket->Poll(timeoutMilliseconds, mode);
    }

    bool SslStream::HasBrokenOff() const
    {
        return socket == nullptr || socket->HasBrokenOff();
    }

    void SslStream::Interrupt()
    {
        if (socket != nullptr)
            socket->Shutdown();
    }

    void SslStream::Close()
    {
        if (socket != nullptr && socket->IsValid())
            socket->Disconnect();
    }
}
