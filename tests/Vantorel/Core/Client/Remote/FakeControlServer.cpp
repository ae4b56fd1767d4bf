/*
 * Runs a TLS control-channel server inside the test process. The constructor opens a listener and
 * starts an accept thread, which completes the TLS handshake on each incoming socket and starts
 * one serving thread per connection. Each serving thread reads whole messages, passes them to
 * Respond, and writes back what it returns. Respond records every request, then uses a registered
 * handler, the built-in authentication or closeController answer, or an exception answer.
 * Handlers, authentication settings, the request log, open streams and serving threads all sit
 * under one mutex, so tests can change settings while connections are live.
 */
#include "FakeControlServer.h"

#include "Pal/Network/TlsSetup.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"

#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <exception>

namespace RemoteClientTests
{
    using namespace Vantorel::Core::Common::Rpc;

    // Respond compares a handler's answer with this by value, so any handler answer equal to it
    // ends the connection after that request.
    const std::string FakeControlServer::NoAnswer;

    FakeControlServer::FakeControlServer()
    {
        listener_ = TlsTests::MakeListener();
        port_ = TlsTests::PortOf(*listener_);
        // Started last, because AcceptLoop uses listener_ at once; port_ is already set, so Port()
        // is valid as soon as the constructor returns.
        acceptor_ = std::thread([this]() { AcceptLoop(); });
    }

    FakeControlServer::~FakeControlServer()
    {
        // AcceptLoop sees this within one 50 ms poll, and each Serve loop sees it after its
        // current message.
        running_ = false;
        // Joined before anything else, so no new session thread can be appended to sessions_ while
        // the loop below walks it.
        acceptor_.join();
        // Interrupts reads that would otherwise keep serving threads waiting on a silent client,
        // so the joins below can return.
        DropConnections();
        for (std::thread& session : sessions_)
            session.join();
    }

    void FakeControlServer::On(const std::string& method, Handler handler)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces any earlier handler for the same method. Respond copies the handler under the
        // lock, so a replacement applies only to requests read afterwards.
        handlers_[method] = std::move(handler);
    }

    void FakeControlServer::RefuseAuthentication(const std::string& message)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays in force until SetAuthenticationAnswer clears it. A handler registered for
        // authentication still takes precedence in Respond.
        authenticationRefusal_ = message;
    }

    void FakeControlServer::SetAuthenticationAnswer(const AuthenticationAnswer& answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        authenticationAnswer_ = answer;
        // Setting an answer also lifts any refusal, so later logins get this answer.
        authenticationRefusal_.reset();
    }

    AuthenticationAnswer FakeControlServer::GetAuthenticationAnswer() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return authenticationAnswer_;
    }

    std::vector<ReceivedRequest> FakeControlServer::Requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy, so callers can iterate without the lock while serving threads keep
        // appending.
        return requests_;
    }

    std::vector<std::string> FakeControlServer::Methods() const
    {
        std::vector<std::string> methods;
        for (const ReceivedRequest& request : Requests())
            methods.push_back(request.method);
        return methods;
    }

    std::size_t FakeControlServer::Count(const std::string& method) const
    {
        std::size_t count = 0;
        for (const ReceivedRequest& request : Requests())
            count += request.method == method ? 1 : 0;
        return count;
    }

    std::string FakeControlServer::LastRequest(const std::string& method) const
    {
        const std::vector<ReceivedRequest> requests = Requests();
        // Walks backwards so that, when there are several requests for the method, the most recent
        // one is returned.
        for (auto request = requests.rbegin(); request != requests.rend(); ++request)
        {
            if (request->method == method)
                return request->text;
        }
        // Marks the test failed without aborting it; the caller gets an empty text and the test
        // goes on.
        ADD_FAILURE() << "no \"" << method << "\" request was received";
        return std::string();
    }

    int FakeControlServer::Connections() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return connections_;
    }

    void FakeControlServer::DropConnections()
    {
        std::vector<std::shared_ptr<Pal::Network::SslStream>> streams;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The list is copied under the lock so that Interrupt runs without holding mutex_.
            streams = streams_;
        }
        // Interrupted, not closed: the serving threads still read them, and release them when done.
        for (const auto& stream : streams)
            stream->Interrupt();
    }

    void FakeControlServer::AcceptLoop()
    {
        const TlsTests::TlsCredentials& credentials = TlsTests::GetCredentials();
        while (running_)
        {
            try
            {
                // Polls in 50 ms slices so that running_ is checked often and the destructor's
                // join returns promptly.
                if (!listener_->Poll(50, Pal::Network::PollRead))
                    continue;
                std::unique_ptr<Pal::Network::Socket> accepted = listener_->Accept(1);
                std::shared_ptr<Pal::Network::SslStream> stream = Pal::Network::AcceptTlsWithPemText(
                    accepted, credentials.certificateText, credentials.keyText, TlsTests::PeerTimeoutMilliseconds);
                // Numbering, recording the stream and starting the thread happen under one lock.
                // This keeps connection numbers in accept order (first is 1) and keeps sessions_
                // consistent for the destructor.
                std::lock_guard<std::mutex> lock(mutex_);
                const int connection = ++connections_;
                streams_.push_back(stream);
                sessions_.emplace_back([this, stream, connection]() { Serve(stream, connection); });
            }
            catch (const std::exception&)
            {
                // A failed handshake ends that connection only.
            }
        }
    }

    void FakeControlServer::Serve(std::shared_ptr<Pal::Network::SslStream> stream, int connection)
    {
        // ReadMessage gets its input only through this callback, so an interrupted or failed Read
        // surfaces as an exception in the loop below.
        ControlChannelReader reader([stream]() { return stream->Read(); });
        try
        {
            bool endConnection = false;
            // Ends after closeController, after a handler returns NoAnswer, or on shutdown; a read
            // or write error ends it through the catch.
            while (running_ && !endConnection)
            {
                const std::string answer = Respond(reader.ReadMessage(), connection, endConnection);
                if (!answer.empty())
                    stream->Write(answer);
            }
        }
        catch (const std::exception&)
        {
            // The client went, or the test dropped the connection.
        }
        // Reached on every exit path, including after an exception.
        stream->Close();
    }

    std::string FakeControlServer::Respond(const std::string& text, int connection, bool& endConnection)
    {
        // The document owns the parsed tree, so payload, and any handler's use of it, is valid
        // only during this call.
        tinyxml2::XMLDocument document;
        const tinyxml2::XMLElement* payload = ParseRequestPayload(text, &document);
        const std::string method = payload->Name();

        Handler handler;
        AuthenticationAnswer login;
        std::optional<std::string> refusal;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before answering, so a request is counted even if its handler throws or the
            // answer is an exception.
            requests_.push_back(ReceivedRequest{method, text, connection});
            const auto found = handlers_.find(method);
            if (found != handlers_.end())
                handler = found->second;
            login = authenticationAnswer_;
            refusal = authenticationRefusal_;
        }

        // A registered handler overrides the built-in answers, including those for authentication
        // and closeController.
        if (handler)
        {
            std::string answer = handler(payload);
            endConnection = answer == NoAnswer;
            return answer;
        }
        if (method == AuthenticationResponse::MethodName)
        {
            if (refusal)
                return MakeExceptionResponse(*refusal);
            // Arguments follow the response constructor after the messageID and version that
            // Answer supplies.
            return Answer<AuthenticationResponse>(payload, login.vantorelID, login.downloadsRequireConfirmation,
                                                  login.operatingSystemType, login.preferredChannelType,
                                                  login.softwareVersion, login.udpPort, login.limits,
                                                  login.connectionID, login.isAdministrator, login.isReadOnly,
                                                  login.mountPoints, login.sessionID);
        }
        if (method == CloseControllerResponse::MethodName)
        {
            // Serve checks this only after writing the answer, so the client still receives it.
            endConnection = true;
            return Answer<CloseControllerResponse>(payload);
        }
        return MakeExceptionResponse("Unknown RPC request: " + method);
    }

    const tinyxml2::XMLElement* ParseRequestPayload(const std::string& text, tinyxml2::XMLDocument* document)
    {
        return ParsePayloadElement(text, true, document);
    }

    std::optional<std::string> RequestAttribute(const std::string& text, const char* name)
    {
        tinyxml2::XMLDocument document;
        // The document lives only for this call; the attribute value is returned as its own
        // string.
        return Pal::Xml::GetOptionalStringAttribute(name, ParseRequestPayload(text, &document));
    }

    std::wstring RequestWideAttribute(const std::string& text, const char* name)
    {
        tinyxml2::XMLDocument document;
        return Pal::Xml::GetWideStringAttributeOrEmpty(name, ParseRequestPayload(text, &document));
    }
}
