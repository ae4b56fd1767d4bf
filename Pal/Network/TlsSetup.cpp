#include "Pal/Network/TlsSetup.h"

#include "Pal/IO/FileSystem.h"

#include <exception>

namespace Pal::Network
{
    namespace
    {
        const std::string CertificateBeginLine = "-----BEGIN CERTIFICATE-----";
        const std::string CertificateEndLine = "-----END CERTIFICATE-----";
        const std::string RsaKeyBeginLine = "-----BEGIN RSA PRIVATE KEY-----";
        const std::string RsaKeyEndLine = "-----END RSA PRIVATE KEY-----";

        bool BeginsWith(const std::string& text, const std::string& prefix)
        {
            return text.compare(0, prefix.size(), prefix) == 0;
        }

        bool EndsWith(const std::string& text, const std::string& suffix)
        {
            return text.size() >= suffix.size() &&
                   text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
        }

        bool IsFramedBy(const std::string& text, const std::string& beginLine, const std::string& endLine)
        {
            return BeginsWith(text, beginLine) || EndsWith(text, endLine);
        }

        // Runs the set-up step and hands every failure on as SslStreamException with the same text.
        template <typename Step>
        std::unique_ptr<SslStream> AsStreamFailure(Step&& step)
        {
            try
            {
                return step();
            }
            catch (const SslStreamException&)
            {
                throw;
            }
            catch (const std::exception& exception)
            {
                throw SslStreamException(exception.what());
            }
        }

        void CheckAcceptedSocket(const std::unique_ptr<Socket>& socket)
        {
            if (socket == nullptr)
                throw SslStreamException("Null pointer.");
            socket->CheckTcp();
        }

        void PrepareAcceptedSocket(Socket& socket, int receiveTimeoutMilliseconds)
        {
            socket.CheckTcp();
            socket.SetReceiveTimeout(receiveTimeoutMilliseconds);
            socket.SetNoDelay(true);
        }
    }

    std::unique_ptr<SslStream> AcceptTlsWithCertificateFiles(std::unique_ptr<Socket>& socket,
                                                             const std::wstring& certificatePath,
                                                             const std::wstring& keyPath,
                                                             int receiveTimeoutMilliseconds)
    {
        return AsStreamFailure([&] {
            CheckAcceptedSocket(socket);
            CheckCertificateAndKeyFiles(certificatePath, keyPath);
            PrepareAcceptedSocket(*socket, receiveTimeoutMilliseconds);
            return SslStream::CreateServer(socket, certificatePath, keyPath);
        });
    }

    std::unique_ptr<SslStream> AcceptTlsWithPemText(std::unique_ptr<Socket>& socket,
                                                    const std::string& certificateText,
                                                    const std::string& keyText,
                                                    int receiveTimeoutMilliseconds)
    {
        return AsStreamFailure([&] {
            CheckAcceptedSocket(socket);
            CheckPemText(certificateText, keyText);
            PrepareAcceptedSocket(*socket, receiveTimeoutMilliseconds);
            return SslStream::CreateServer(socket, certificateText, keyText);
        });
    }

    std::unique_ptr<SslStream> ConnectTls(const std::string& host, int port, int receiveTimeoutMilliseconds)
    {
        return AsStreamFailure([&] {
            if (host.empty())
                throw SslStreamException("Must specify a hostname.");
            if (port <= 0)
                throw SslStreamException("Port value cannot be negative.");
            // Closed and freed on every failure by going out of scope.
            std::unique_ptr<Socket> socket = Socket::Create();
            socket->SetProtocolTcp();
            socket->Connect(host, port);
            if (socket->GetProtocol() != SocketProtocolTcp)
                throw SslStreamException("Must supply a TCP socket.");
            socket->SetReceiveTimeout(receiveTimeoutMilliseconds);
            socket->SetNoDelay(true);
            return SslStream::CreateClient(socket);
        });
    }

    void CheckCertificateAndKeyFiles(const std::wstring& certificatePath, const std::wstring& keyPath)
    {
        if (!IO::IsFile(certificatePath))
            throw SslStreamException("Invalid certificate file path.");
        if (!IO::IsFile(keyPath))
            throw SslStreamException("Invalid key file path.");
    }

    void CheckPemText(const std::string& certificateText, const std::string& keyText)
    {
        if (!IsFramedBy(certificateText, CertificateBeginLine, CertificateEndLine))
            throw SslStreamException("Invalid certificate string.");
        if (!IsFramedBy(keyText, RsaKeyBeginLine, RsaKeyEndLine))
            throw SslStreamException("Invalid key string.");
    }
}
