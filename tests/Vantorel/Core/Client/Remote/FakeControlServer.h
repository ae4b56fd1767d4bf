#pragma once

#include "Pal/Guid.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SslStream.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/MessageHeader.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <tinyxml2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace RemoteClientTests
{
    // Every wait of these tests: only a stuck peer ever reaches it.
    constexpr std::chrono::seconds WaitLimit(20);

    // One request as the server received it.
    struct ReceivedRequest
    {
        std::string method;
        std::string text;
        int connection; // 1 for the first accepted connection, and so on
    };

    // What the fake server's authentication answer says.
    struct AuthenticationAnswer
    {
        Pal::Guid vantorelID = Pal::Guid::NewGuid();
        Pal::Guid sessionID = Pal::Guid::NewGuid();
        std::optional<Pal::Guid> connectionID = Pal::Guid::NewGuid();
        bool isAdministrator = false;
        bool isReadOnly = false;
        bool downloadsRequireConfirmation = false;
        Vantorel::Core::Types::Network::OperatingSystemType operatingSystemType =
            Vantorel::Core::Types::Network::OperatingSystemType::Linux;
        std::optional<Vantorel::Core::Common::Channel::ChannelType> preferredChannelType;
        std::optional<std::int32_t> udpPort;
        Vantorel::Core::Types::Network::UploadDownloadLimits limits;
        std::vector<std::wstring> mountPoints{L"Data", L"Media"};
        std::string softwareVersion = "7.7.0";
    };

    // A control-channel server on 127.0.0.1 and a port of the system's choosing, with real TLS. It
    // answers each request with the handler registered for its method: "authentication" with the
    // configured answer and "closeController" by answering and ending the connection, as a server
    // does; any other method without a handler with an exception answer. Every request is recorded.
    class FakeControlServer
    {
    public:
        // Gets the request's method element; returns the whole response document, or NoAnswer to
        // end the connection without answering.
        using Handler = std::function<std::string(const tinyxml2::XMLElement* payload)>;
        static const std::string NoAnswer;

        FakeControlServer();
        ~FakeControlServer();

        FakeControlServer(const FakeControlServer&) = delete;
        FakeControlServer& operator=(const FakeControlServer&) = delete;

        int Port() const { return port_; }

        void On(const std::string& method, Handler handler);
        // Refuses every later login with the given text.
        void RefuseAuthentication(const std::string& message = "Cannot authenticate user.");
        void SetAuthenticationAnswer(const AuthenticationAnswer& answer);
        AuthenticationAnswer GetAuthenticationAnswer() const;

        std::vector<ReceivedRequest> Requests() const;
        std::vector<std::string> Methods() const;
        std::size_t Count(const std::string& method) const;
        // The text of the last request for the method; fails the test when there is none.
        std::string LastRequest(const std::string& method) const;
        int Connections() const;

        // Closes every open connection from the server's side, as a network failure would.
        void DropConnections();

        // The response document of a message class, with the request's messageID.
        template <typename Response, typename... Arguments>
        static std::string Answer(const tinyxml2::XMLElement* payload, Arguments&&... arguments)
        {
            const Response response(Vantorel::Core::Common::Rpc::MessageHeader::ReadMessageID(payload),
                                    Vantorel::Core::Types::SoftwareVersion(7, 7),
                                    std::forward<Arguments>(arguments)...);
            return Response::ToXml(response);
        }

    private:
        void AcceptLoop();
        void Serve(std::shared_ptr<Pal::Network::SslStream> stream, int connection);
        std::string Respond(const std::string& text, int connection, bool& endConnection);

        std::unique_ptr<Pal::Network::Socket> listener_;
        int port_ = 0;
        std::atomic<bool> running_{true};

        mutable std::mutex mutex_;
        std::map<std::string, Handler> handlers_;
        AuthenticationAnswer authenticationAnswer_;
        std::optional<std::string> authenticationRefusal_;
        std::vector<ReceivedRequest> requests_;
        std::vector<std::shared_ptr<Pal::Network::SslStream>> streams_;
        std::vector<std::thread> sessions_;
        int connections_ = 0;

        std::thread acceptor_;
    };

    // The method element of a request text, parsed into the document.
    const tinyxml2::XMLElement* ParseRequestPayload(const std::string& text, tinyxml2::XMLDocument* document);

    // The value of an attribute of the request's method element, or absent.
    std::optional<std::string> RequestAttribute(const std::string& text, const char* name);
    // The same for a wide text attribute (URL-encoded UTF-8), without any check of the path it holds.
    std::wstring RequestWideAttribute(const std::string& text, const char* name);

    // Reads a request text with its message class, as the server would.
    template <typename Request>
    Vantorel::Core::Common::Rpc::OwnedMessage<Request> ReadRequest(const std::string& text)
    {
        tinyxml2::XMLDocument document;
        const tinyxml2::XMLElement* payload = ParseRequestPayload(text, &document);
        return Request::FromXml(payload);
    }
}
