#include "Pal/Network/TlsSetup.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace Pal::Network
{
    namespace
    {
        const std::string CertificateBeginLine = "-----BEGIN CERTIFICATE-----";
        const std::string CertificateEndLine = "-----END CERTIFICATE-----";
        const std::string RsaKeyBeginLine = "-----BEGIN RSA PRIVATE KEY-----";
        const std::string RsaKeyEndLine = "-----END RSA PRIVATE KEY-----";

        bool IsFramedBy(const std::string& text, const std::string& beginLine, const std::string& endLine)
        {
            return StartsWith(text, beginLine) || EndsWith(text, endLine);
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

        // A certificate or key file is a few kilobytes; nothing bigger is read into memory.
        constexpr off_t LargestCredentialFile = 1024 * 1024;

        // The whole regular file, read through one descriptor so that what is checked is what is read.
        // With privateKey set, a file that group or others may read or write is refused.
        std::string ReadCredentialFile(const std::wstring& path, bool privateKey)
        {
            const std::string systemPath = IO::ToSystemPath(path);
            const std::string shown = ToUtf8(path);
            const int descriptor = ::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (descriptor < 0)
                throw SslStreamException("Cannot open " + shown + ": " + std::strerror(errno));
            struct Closer
            {
                int descriptor;
                ~Closer() { ::close(descriptor); }
            } closer{descriptor};
            struct stat status{};
            if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
                throw SslStreamException(shown + " is not a regular file.");
            if (privateKey && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
                throw SslStreamException("The private key file " + shown +
                                         " may be read or written by other users; allow only its owner "
                                         "(chmod 600) and start again.");
            if (status.st_size > LargestCredentialFile)
                throw SslStreamException(shown + " is too large for a certificate or key.");
            std::string text(static_cast<std::size_t>(status.st_size), '\0');
            std::size_t done = 0;
            while (done < text.size())
            {
                const ssize_t count = ::read(descriptor, text.data() + done, text.size() - done);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0)
                    throw SslStreamException("Cannot read " + shown + ".");
                done += static_cast<std::size_t>(count);
            }
            return text;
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
            socket.SetSendTimeout(receiveTimeoutMilliseconds);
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

    SslContext LoadServerContext(const std::wstring& certificatePath, const std::wstring& keyPath)
    {
        const std::string certificateText = ReadCredentialFile(certificatePath, false);
        const std::string keyText = ReadCredentialFile(keyPath, true);
        SslContext context = SslContext::Create(SslModeServer);
        context.EnableAutomaticEcdh();
        context.UseCertificateChainAndKeyText(certificateText, keyText);
        context.CheckPrivateKey();
        return context;
    }

    std::unique_ptr<SslStream> AcceptTls(std::unique_ptr<Socket>& socket, const SslContext& context,
                                         int receiveTimeoutMilliseconds)
    {
        return AsStreamFailure([&] {
            CheckAcceptedSocket(socket);
            PrepareAcceptedSocket(*socket, receiveTimeoutMilliseconds);
            return SslStream::CreateServer(socket, context);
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
