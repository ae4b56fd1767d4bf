/*
 * Shared helpers for the network tests. LogCapture sends the logging callback into a locked list
 * of level and text records while it lives. MakeListener and MakeConnectedPair build loopback TCP
 * sockets. FailureText runs a call that must throw Pal::RuntimeException and returns the
 * exception's text. LogCapture replaces whatever callback was set and its destructor clears it
 * rather than restoring it, so a nested capture leaves no callback set once it ends.
 */
#pragma once

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Socket.h"
#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace NetworkTests
{
    // Collects every log record while it lives, at every level.
    class LogCapture
    {
    public:
        LogCapture()
        {
            // The level in force is saved so the destructor can put it back; Debug is set so debug
            // records reach the callback too.
            previousLevel = Pal::Logging::GlobalLevel();
            Pal::Logging::SetGlobalLevel(Pal::Logging::Debug);
            Pal::Logging::SetLogCallback(&LogCapture::Collect, this);
        }

        ~LogCapture()
        {
            // The callback is cleared before the level is restored, so Collect gets no record once
            // this object begins to go away.
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            Pal::Logging::SetGlobalLevel(previousLevel);
        }

        // Copying is removed because the callback's context is this object's address; a copy would
        // never receive records.
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        bool Contains(Pal::Logging::LogLevel level, const std::string& text) const
        {
            // The lock pairs with the one in Collect, which runs on whichever thread logs.
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& record : records)
            {
                // Both the level and the whole text must match; a substring does not count.
                if (record.first == level && record.second == text)
                    return true;
            }
            return false;
        }

        std::vector<std::string> TextsStartingWith(const std::string& prefix) const
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::vector<std::string> texts;
            for (const auto& record : records)
            {
                // compare(0, n, prefix) checks the first n characters; a record shorter than the
                // prefix compares unequal, and an empty prefix matches every record.
                if (record.second.compare(0, prefix.size(), prefix) == 0)
                    texts.push_back(record.second);
            }
            return texts;
        }

    private:
        // Has the signature given to SetLogCallback; context is the LogCapture registered in the
        // constructor.
        static void Collect(std::int32_t level, void* context, const char* text)
        {
            auto* self = static_cast<LogCapture*>(context);
            std::lock_guard<std::mutex> lock(self->mutex);
            // The level is stored as the raw int, which Contains compares against a LogLevel
            // enumerator.
            self->records.emplace_back(level, text);
        }

        Pal::Logging::LogLevel previousLevel;
        mutable std::mutex mutex;
        std::vector<std::pair<int, std::string>> records;
    };

    // A listening socket on 127.0.0.1 and a system-chosen port.
    inline std::unique_ptr<Pal::Network::Socket> MakeListener()
    {
        auto listener = Pal::Network::Socket::CreateTcp();
        // The system picks the port; callers read it back with GetLocalEndpoint().GetPort().
        listener->BindAndListenOnAnyPort("127.0.0.1");
        return listener;
    }

    // Both ends of one loopback connection.
    struct ConnectedPair
    {
        // Kept alive with the pair; tests compare the server's local endpoint with it.
        std::unique_ptr<Pal::Network::Socket> listener;
        std::unique_ptr<Pal::Network::Socket> client;
        std::unique_ptr<Pal::Network::Socket> server;
    };

    inline ConnectedPair MakeConnectedPair()
    {
        ConnectedPair pair;
        pair.listener = MakeListener();
        pair.client = Pal::Network::Socket::CreateTcp();
        pair.client->Connect("127.0.0.1", pair.listener->GetLocalEndpoint().GetPort());
        // Connecting before accepting works on one thread because the listening socket queues the
        // finished connection until Accept takes it; 10 is Accept's wait argument.
        pair.server = pair.listener->Accept(10);
        return pair;
    }

    // The failure text of a call that must throw Pal::RuntimeException.
    template <typename Call>
    std::string FailureText(Call&& call)
    {
        try
        {
            call();
        }
        catch (const Pal::RuntimeException& exception)
        {
            return exception.what();
        }
        // Reached only when the call returned normally: the test is marked failed, and the empty
        // text makes any comparison with an expected message fail too. Exceptions of other types
        // are not caught here.
        ADD_FAILURE() << "no Pal::RuntimeException was thrown";
        return std::string();
    }
}
