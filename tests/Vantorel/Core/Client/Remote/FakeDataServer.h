#pragma once

#include "Pal/Network/NetworkError.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketFunctions.h"
#include "Vantorel/Core/Common/Channel/DataChannel.h"
#include "Vantorel/Core/Common/Channel/StreamTributary.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"

#include "FakeControlServer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace RemoteClientTests
{
    // Waits until the condition holds or WaitLimit has passed; returns the condition.
    template <typename Condition>
    bool WaitFor(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // The server's end of a transfer's data connection on 127.0.0.1 and a port of the system's
    // choosing: it accepts one connection, reads the handshake as it arrives (remembering its size and
    // byte order), and can run a real data channel over the connection with a disk segment processor,
    // as the server does.
    class FakeDataServer
    {
    public:
        using Files = Vantorel::Core::Common::Channel::WorkUnitList::Files;

        FakeDataServer() : listener_(Pal::Network::Socket::CreateTcp())
        {
            listener_->BindAndListenOnAnyPort("127.0.0.1");
        }

        ~FakeDataServer()
        {
            // The channel first: its tributary uses the connection.
            channel_.reset();
        }

        FakeDataServer(const FakeDataServer&) = delete;
        FakeDataServer& operator=(const FakeDataServer&) = delete;

        int Port() const { return listener_->GetLocalEndpoint().GetPort(); }

        // Accepts the next connection and reads its handshake; false when no connection came in time.
        bool Accept()
        {
            channel_.reset();
            connection_ = listener_->Accept(WaitLimit.count());
            if (connection_ == nullptr)
                return false;
            Pal::Network::SetSocketReceiveTimeout(connection_->GetDescriptor(), 5000);
            std::vector<std::uint8_t> bytes;
            Pal::Network::Socket& socket = *connection_;
            handshake = Vantorel::Core::Common::Channel::TributaryHandshake::Read([&](void* buffer, int length) {
                socket.ReadAll(buffer, length);
                const auto* read = static_cast<const std::uint8_t*>(buffer);
                bytes.insert(bytes.end(), read, read + length);
            });
            handshakeSize = static_cast<int>(bytes.size());
            const auto& swapped = Vantorel::Core::Common::Channel::TributaryHandshake::SwappedFormatMarker.GetBytes();
            networkByteOrder = bytes.size() >= swapped.size() && std::memcmp(bytes.data(), swapped.data(), swapped.size()) == 0;
            return true;
        }

        // Whether the client closed the connection within the wait limit (any data it sends is dropped).
        bool WaitForClose()
        {
            std::uint8_t chunk[65536];
            const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
            while (std::chrono::steady_clock::now() < deadline)
            {
                Pal::Network::NetworkError error;
                const int count = connection_->Receive(chunk, sizeof(chunk), &error);
                if (error.GetKind() == Pal::Network::NetworkErrorTimedOut)
                    continue;
                if (count <= 0)
                    return true;
            }
            return false;
        }

        // Runs a data channel over the accepted connection: Send reads the files from disk and sends
        // them, Receive writes what arrives to the files.
        void Serve(Vantorel::Core::Common::Channel::NetworkDirection direction, const Files& files)
        {
            using namespace Vantorel::Core;
            channel_ = Common::Channel::DataChannel::Create(std::nullopt, Common::Disk::DiskSegmentProcessor::Create(false, nullptr),
                                                            std::nullopt);
            Common::Channel::DataChannel* channel = channel_.get();
            Pal::Network::Socket* socket = connection_.get();
            channel_->AttachTributary(
                std::make_unique<Common::Channel::StreamTributary>(
                    [channel]() { channel->SetState(Types::Transfer::TransferPhase::Transferring); },
                    [socket](const void* bytes, int count, Pal::Network::NetworkError* error) {
                        return socket->Send(bytes, count, error);
                    },
                    [socket](void* bytes, int count, Pal::Network::NetworkError* error) {
                        return socket->Receive(bytes, count, error);
                    },
                    std::nullopt),
                [this](const Types::Transfer::TransferData& record, const Files&, const std::string&) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ended_ = record;
                });
            const auto transferDirection = direction == Common::Channel::NetworkDirection::Receive
                                               ? Types::Transfer::DataTransferDirection::Upload
                                               : Types::Transfer::DataTransferDirection::Download;
            channel_->Start(Types::Identifiers::SessionID(handshake->GetSessionID()), "server", L"source",
                            L"destination", "", false, transferDirection, direction,
                            Types::Identifiers::TransferID(handshake->GetTransferID()),
                            Common::Channel::WorkUnitList("transfer", files));
        }

        // The end record of a receiving run, once it has ended.
        std::optional<Vantorel::Core::Types::Transfer::TransferData> Ended() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return ended_;
        }

        // Whether the server's data channel has finished its run.
        bool IsDone() const { return channel_ != nullptr && !channel_->IsRunning(); }

        std::optional<Vantorel::Core::Common::Channel::TributaryHandshake> handshake;
        int handshakeSize = 0;
        bool networkByteOrder = false;

    private:
        std::unique_ptr<Pal::Network::Socket> listener_;
        std::unique_ptr<Pal::Network::Socket> connection_;
        std::unique_ptr<Vantorel::Core::Common::Channel::DataChannel> channel_;
        mutable std::mutex mutex_;
        std::optional<Vantorel::Core::Types::Transfer::TransferData> ended_;
    };
}
