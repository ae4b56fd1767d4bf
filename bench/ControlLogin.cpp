#include "ControlLogin.h"

#include "Pal/Guid.h"
#include "Pal/Network/Socket.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

namespace BenchSupport
{
    using namespace Vantorel::Core;

    namespace
    {
        // The text of an "exception" answer's message attribute, or the answer's start when it has none.
        std::string RefusalText(const std::string& answer)
        {
            const std::size_t start = answer.find("message=\"");
            std::string text = start == std::string::npos
                                   ? answer.substr(0, 200)
                                   : answer.substr(start + 9, answer.find('"', start + 9) - start - 9);
            for (std::size_t quote = text.find("&apos;"); quote != std::string::npos; quote = text.find("&apos;"))
                text.replace(quote, 6, "'");
            return text.empty() ? "refused" : text;
        }
    }

    std::unique_ptr<Pal::Network::SslStream> ConnectFrom(const std::string& fromAddress, int port,
                                                         int timeoutMilliseconds)
    {
        std::unique_ptr<Pal::Network::Socket> socket = Pal::Network::Socket::Create();
        socket->SetProtocolTcp();
        socket->Open();
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
        if (::bind(socket->GetDescriptor(), reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
            throw std::runtime_error("cannot bind to " + fromAddress);
        socket->Connect("127.0.0.1", port);
        socket->SetReceiveTimeout(timeoutMilliseconds);
        socket->SetNoDelay(true);
        return Pal::Network::SslStream::CreateClient(socket);
    }

    ControlLogin::ControlLogin(int port, const std::string& fromAddress, const std::string& userName,
                               const std::string& password, int timeoutMilliseconds)
        : stream_(ConnectFrom(fromAddress, port, timeoutMilliseconds)), reader_([this] { return stream_->Read(); })
    {
        stream_->Write(Client::Detail::MakeRequestText<Common::Rpc::AuthenticationRequest>(
            userName, password, Types::GetSoftwareVersionString(), Types::Network::ClientType::Unattended,
            Pal::Guid::NewGuid(), std::optional<Pal::Guid>()));
        const std::string answer = reader_.ReadMessage();
        if (answer.find("<authentication") == std::string::npos)
            refusal_ = RefusalText(answer);
    }

    void ControlLogin::Close()
    {
        if (refusal_.empty())
        {
            stream_->Write(Client::Detail::MakeRequestText<Common::Rpc::CloseControllerRequest>());
            reader_.ReadMessage();
        }
        stream_->Close();
    }

    void WaitForServer(int port, const std::string& userName, const std::string& password)
    {
        std::string lastFailure;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            try
            {
                ControlLogin login(port, "127.0.0.1", userName, password, 3000);
                login.Close();
                if (login.Refusal().empty())
                    return;
                lastFailure = login.Refusal();
            }
            catch (const std::exception& exception)
            {
                lastFailure = exception.what();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        throw std::runtime_error("BenchServer did not answer: " + lastFailure);
    }
}
