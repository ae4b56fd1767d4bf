#pragma once

#include "Pal/Guid.h"
#include "Pal/Network/SslStream.h"
#include "Pal/Network/TlsSetup.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

// What the tests of the server's main object, listeners and sessions share: free loopback ports, a
// control-channel client that speaks the wire format, and the request texts it sends.
namespace ServerMainTests
{
    using Vantorel::Core::Common::Rpc::ControlChannelReader;
    using Vantorel::Core::Types::Network::ClientType;

    // Every wait is bounded by this; only a broken server ever uses it up. It is generous because a
    // transfer of tens of megabytes under a sanitizer on a busy machine may take most of it.
    constexpr std::chrono::seconds WaitLimit{60};

    // Waits until the condition holds or the limit has passed; returns the condition's last value.
    inline bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Whether a loopback socket of the type could be bound to the port (0: any) just now; the port
    // bound, or 0.
    inline int BindableLoopbackPort(int type, int port)
    {
        const int descriptor = ::socket(AF_INET, type, 0);
        if (descriptor < 0)
            return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        int bound = 0;
        socklen_t length = sizeof(address);
        if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            bound = ntohs(address.sin_port);
        ::close(descriptor);
        return bound;
    }

    // A loopback port that the system had free a moment ago, of the socket type (SOCK_STREAM or
    // SOCK_DGRAM). Taken at random below the kernel's ephemeral range (32768 and up by default): a
    // port the system hands out there may be taken by any test's outgoing connection before the
    // server that asked for it binds it.
    inline int FreeLoopbackPort(int type)
    {
        static std::mutex mutex;
        static std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> ports(20000, 32767);
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            int port = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                port = ports(random);
            }
            if (BindableLoopbackPort(type, port) == port)
                return port;
        }
        return BindableLoopbackPort(type, 0);
    }

    inline int FreeTcpPort()
    {
        return FreeLoopbackPort(SOCK_STREAM);
    }

    inline int FreeUdpPort()
    {
        return FreeLoopbackPort(SOCK_DGRAM);
    }

    // Copies the test certificate and key into the machine-wide data folder as the server's
    // installed pair.
    inline void InstallTestCertificate()
    {
        const TlsTests::TlsCredentials& credentials = TlsTests::GetCredentials();
        const std::filesystem::path folder(Vantorel::Core::Paths::GetProductDataFolder());
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(credentials.certificatePath, folder / "vantorel.crt",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(credentials.keyPath, folder / "vantorel.key",
                                   std::filesystem::copy_options::overwrite_existing);
        // The server refuses a key that others could read.
        std::filesystem::permissions(folder / "vantorel.key",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // A TCP connection to the loopback port from the source address (any of 127.0.0.0/8, to act as
    // another machine), or null when it could not be made.
    inline std::unique_ptr<Pal::Network::Socket> ConnectFrom(const std::string& source, int port)
    {
        try
        {
            auto socket = Pal::Network::Socket::CreateTcp();
            socket->Open();
            sockaddr_in address{};
            address.sin_family = AF_INET;
            if (::inet_pton(AF_INET, source.c_str(), &address.sin_addr) != 1 ||
                ::bind(socket->GetDescriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
                return nullptr;
            socket->Connect("127.0.0.1", port);
            return socket;
        }
        catch (const std::exception&)
        {
            return nullptr;
        }
    }

    // The client's end of one control connection.
    class ControlClient
    {
    public:
        explicit ControlClient(std::unique_ptr<Pal::Network::SslStream> stream)
            : stream_(std::move(stream)), reader_([this]() { return stream_->Read(); })
        {
        }

        static std::unique_ptr<ControlClient> Connect(int port)
        {
            return std::make_unique<ControlClient>(
                Pal::Network::ConnectTls("127.0.0.1", port, TlsTests::PeerTimeoutMilliseconds));
        }

        // From the source address (ConnectFrom); null when the connection or its handshake failed.
        static std::unique_ptr<ControlClient> ConnectFrom(const std::string& source, int port)
        {
            std::unique_ptr<Pal::Network::Socket> socket = ServerMainTests::ConnectFrom(source, port);
            if (socket == nullptr)
                return nullptr;
            try
            {
                socket->SetReceiveTimeout(TlsTests::PeerTimeoutMilliseconds);
                return std::make_unique<ControlClient>(Pal::Network::SslStream::CreateClient(socket));
            }
            catch (const std::exception&)
            {
                return nullptr;
            }
        }

        void Send(const std::string& text) { stream_->Write(text); }
        std::string Receive() { return reader_.ReadMessage(); }
        std::string Exchange(const std::string& text)
        {
            Send(text);
            return Receive();
        }

        // Whether the server ended the connection: the next read finds its end (a read that times
        // out does not).
        bool IsClosedByServer()
        {
            try
            {
                return stream_->Read().empty();
            }
            catch (const std::exception& exception)
            {
                ADD_FAILURE() << "the read failed: " << exception.what();
                return false;
            }
        }

        Pal::Network::SslStream& Stream() { return *stream_; }

    private:
        std::unique_ptr<Pal::Network::SslStream> stream_;
        ControlChannelReader reader_;
    };

    inline std::string AuthenticationText(const std::string& userName, const std::string& password,
                                          ClientType clientType = ClientType::Desktop,
                                          const std::optional<Pal::Guid>& messageId = Pal::Guid::NewGuid())
    {
        using Vantorel::Core::Common::Rpc::AuthenticationRequest;
        return AuthenticationRequest::ToXml(AuthenticationRequest(messageId, Vantorel::Core::Types::SenderSoftwareVersion,
                                                                  userName, password, "7.7.0", clientType,
                                                                  Pal::Guid::NewGuid(), std::nullopt));
    }

    inline std::string VerifySessionText(const Pal::Guid& sessionId)
    {
        using Vantorel::Core::Common::Rpc::VerifySessionRequest;
        return VerifySessionRequest::ToXml(
            VerifySessionRequest(Pal::Guid::NewGuid(), Vantorel::Core::Types::SenderSoftwareVersion, sessionId));
    }

    inline std::string CloseControllerText(const Pal::Guid& messageId)
    {
        using Vantorel::Core::Common::Rpc::CloseControllerRequest;
        return CloseControllerRequest::ToXml(CloseControllerRequest(messageId, Vantorel::Core::Types::SenderSoftwareVersion));
    }

    // A header-only request or response of any method name.
    inline std::string MessageText(const char* kind, const char* methodName)
    {
        const Vantorel::Core::Common::Rpc::MessageHeader header(Pal::Guid::NewGuid(),
                                                                Vantorel::Core::Types::SenderSoftwareVersion, 1);
        return Vantorel::Core::Common::Rpc::WriteMessage(kind, methodName, header);
    }

    // The method element's name of a response ("exception" for a failure).
    inline std::string ResponseMethod(const std::string& response)
    {
        tinyxml2::XMLDocument document;
        return Vantorel::Core::Common::Rpc::ParsePayloadElement(response, false, &document)->Name();
    }

    // The text of an exception response; empty for any other response.
    inline std::string ExceptionMessage(const std::string& response)
    {
        tinyxml2::XMLDocument document;
        const tinyxml2::XMLElement* const element =
            Vantorel::Core::Common::Rpc::ParsePayloadElement(response, false, &document);
        try
        {
            Vantorel::Core::Common::Rpc::ThrowIfExceptionElement(element);
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        return std::string();
    }

    // The typed response of a method; an exception response throws its text.
    template <typename Response>
    Vantorel::Core::Common::Rpc::OwnedMessage<Response> ReadResponse(const std::string& response)
    {
        tinyxml2::XMLDocument document;
        return Response::FromXml(Vantorel::Core::Common::Rpc::ParsePayloadElement(response, false, &document));
    }
}
