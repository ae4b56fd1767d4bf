/*
 * Test helpers that stand in for the server side of a data connection. DataServer listens on a
 * loopback port, accepts one client connection and reads its handshake, then either collects raw
 * bytes or runs a DataChannel over the socket. CompletionWaiter records the channel's completion
 * callback so the test thread can block until it arrives. Call Accept before ReadUntilClosed or
 * StartChannel, and StartChannel also needs the handshake that Accept reads. Every wait here gives
 * up after Patience, so a hung channel fails a test instead of stalling it.
 */
#pragma once

#include "Pal/Network/NetworkError.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketFunctions.h"
#include "Vantorel/Core/Common/Channel/DataChannel.h"
#include "Vantorel/Core/Common/Channel/StreamTributary.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Segments/ISegmentProcessor.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace DataChannelClientTests
{
    using Vantorel::Core::Common::Channel::DataChannel;
    using Vantorel::Core::Common::Channel::NetworkDirection;
    using Vantorel::Core::Common::Channel::StreamTributary;
    using Vantorel::Core::Common::Channel::TributaryHandshake;
    using Vantorel::Core::Common::Channel::WorkUnitList;
    using Vantorel::Core::Types::Transfer::TransferData;

    // Shared upper bound for WaitUntil, CompletionWaiter::Wait and ReadUntilClosed.
    constexpr auto Patience = std::chrono::seconds(60);

    // Polls the predicate every 5 ms, returning true as soon as it holds and false once Patience
    // has passed. The predicate is checked before the deadline, so a predicate that holds right at
    // the deadline still yields true.
    template <typename Predicate>
    bool WaitUntil(Predicate predicate)
    {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (!predicate())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The end-of-transfer record a data channel hands over, once.
    class CompletionWaiter
    {
    public:
        // The callback captures this, so the waiter must outlive any channel holding it;
        // DataServer declares completion before channel, so the channel is destroyed first. Each
        // call is counted, later records and file lists overwrite earlier ones, and the third
        // argument is ignored.
        DataChannel::CompletionCallback Callback()
        {
            return [this](const TransferData& record, const DataChannel::Files& files, const std::string&) {
                std::lock_guard<std::mutex> lock(mutex);
                ++calls;
                lastRecord = record;
                lastFiles = files;
                called.notify_all();
            };
        }

        // The predicate checks calls rather than relying on a notification, so a completion that
        // arrived before Wait was called still returns true at once; false after Patience.
        bool Wait()
        {
            std::unique_lock<std::mutex> lock(mutex);
            return called.wait_for(lock, Patience, [this] { return calls > 0; });
        }

        int Calls()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return calls;
        }

        // Guards calls, lastRecord and lastFiles between the callback and the test thread.
        std::mutex mutex;
        std::condition_variable called;
        int calls = 0;
        TransferData lastRecord;
        DataChannel::Files lastFiles;
    };

    // The server's end of one data connection, as far as these tests need it: it accepts the connection,
    // reads the handshake, and runs a data channel over the connection.
    class DataServer
    {
    public:
        // Binds an ephemeral port on the loopback address; Port reports which one the client must
        // connect to.
        DataServer() : listener(Pal::Network::Socket::CreateTcp())
        {
            listener->BindAndListenOnAnyPort("127.0.0.1");
        }

        ~DataServer()
        {
            // The channel first: its tributary uses the connection.
            channel.reset();
        }

        int Port() const { return listener->GetLocalEndpoint().GetPort(); }

        // Accepts the next connection; with readHandshake, reads and validates its handshake.
        void Accept(bool readHandshake = true)
        {
            // On failure ASSERT_NE returns from Accept, leaving connection null and no handshake.
            // The receive time-out makes a blocked Receive return a timed-out error, which
            // ReadUntilClosed treats as a reason to keep waiting.
            connection = listener->Accept(60);
            ASSERT_NE(nullptr, connection);
            Pal::Network::SetSocketReceiveTimeout(connection->GetDescriptor(), 5000);
            if (readHandshake)
                handshake.emplace(TributaryHandshake::Read(*connection));
        }

        // Every byte that arrives until the client closes the connection (or a time-out ends the wait).
        std::vector<std::uint8_t> ReadUntilClosed()
        {
            std::vector<std::uint8_t> bytes;
            std::uint8_t chunk[8192];
            const auto deadline = std::chrono::steady_clock::now() + Patience;
            // Timed-out receives loop again until the deadline. A count of zero or a negative
            // count with any other error ends the read, returning whatever arrived so far.
            while (std::chrono::steady_clock::now() < deadline)
            {
                Pal::Network::NetworkError error;
                const int count = connection->Receive(chunk, sizeof(chunk), &error);
                if (error.GetKind() == Pal::Network::NetworkErrorTimedOut)
                    continue;
                if (count <= 0)
                    break;
                bytes.insert(bytes.end(), chunk, chunk + count);
            }
            return bytes;
        }

        // Runs a data channel over the accepted connection, as the server does for a transfer.
        void StartChannel(NetworkDirection direction, const WorkUnitList::Files& files,
                          std::shared_ptr<Vantorel::Core::Common::Segments::ISegmentProcessor> processor, bool simulated)
        {
            // The handshake supplies the session and transfer IDs the channel must start with, so
            // Accept must have been called with readHandshake.
            ASSERT_TRUE(handshake.has_value());
            channel = DataChannel::Create(std::nullopt, std::move(processor), std::nullopt);
            // The tributary callbacks capture raw pointers, not owners, so this object's channel
            // and connection must outlive the tributary. The first callback moves the channel into
            // the Transferring phase.
            DataChannel* raw = channel.get();
            Pal::Network::Socket* socket = connection.get();
            channel->AttachTributary(
                std::make_unique<StreamTributary>(
                    [raw]() { raw->SetState(Vantorel::Core::Types::Transfer::TransferPhase::Transferring); },
                    [socket](const void* bytes, int count, Pal::Network::NetworkError* error) {
                        return socket->Send(bytes, count, error);
                    },
                    [socket](void* bytes, int count, Pal::Network::NetworkError* error) {
                        return socket->Receive(bytes, count, error);
                    },
                    std::nullopt),
                completion.Callback());
            // direction is the server's network direction. When the server receives, the client
            // uploads, so Receive maps to Upload and Send maps to Download.
            const auto transferDirection = direction == NetworkDirection::Receive
                                               ? Vantorel::Core::Types::Transfer::DataTransferDirection::Upload
                                               : Vantorel::Core::Types::Transfer::DataTransferDirection::Download;
            // The session and transfer IDs come from the client's handshake so the channel matches
            // the client's transfer; the user name, paths and empty string are fixed test values.
            channel->Start(Vantorel::Core::Types::Identifiers::SessionID(handshake->GetSessionID()), "server user",
                           L"source", L"destination", "", simulated, transferDirection, direction,
                           Vantorel::Core::Types::Identifiers::TransferID(handshake->GetTransferID()),
                           WorkUnitList("transfer", files));
        }

        std::unique_ptr<Pal::Network::Socket> listener;
        std::unique_ptr<Pal::Network::Socket> connection;
        std::optional<TributaryHandshake> handshake;
        CompletionWaiter completion;
        std::unique_ptr<DataChannel> channel;
    };
}
