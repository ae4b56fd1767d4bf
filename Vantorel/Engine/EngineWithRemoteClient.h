#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Engine/IClient.h"
#include "Vantorel/Engine/VantorelEngine.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Vantorel::Engine
{
    // An engine with one remote client, for one unit of work (one watch-folder pass, one run of the
    // user-sync tool). The client's default channel type is UDT.
    struct EngineWithRemoteClient
    {
        // Asks for a client that logs in only to this machine's server (CreateLocalServerClient).
        struct LocalServerOnly
        {
        };

        EngineWithRemoteClient(const Pal::Guid& applicationId, bool isSimulated,
                               const std::optional<std::int32_t>& socketBufferSize,
                               const std::optional<std::int32_t>& maximumUdpSegmentSize,
                               const std::optional<std::int64_t>& sessionNumericValue);
        // An engine whose one client is CreateLocalServerClient's: its first open checks the listener's
        // certificate against the machine-wide one before anything is pinned or sent.
        EngineWithRemoteClient(const Pal::Guid& applicationId, LocalServerOnly);
        // Releases the client (which disconnects it and drops the jobs still queued on it), then the
        // engine goes.
        ~EngineWithRemoteClient();

        EngineWithRemoteClient(const EngineWithRemoteClient&) = delete;
        EngineWithRemoteClient& operator=(const EngineWithRemoteClient&) = delete;

        std::shared_ptr<IClient> GetClient() const { return client; }

        VantorelEngine engine;
        std::shared_ptr<IClient> client;
    };
}
