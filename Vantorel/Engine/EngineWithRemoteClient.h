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
        EngineWithRemoteClient(const Pal::Guid& applicationId, bool isSimulated,
                               const std::optional<std::int32_t>& socketBufferSize,
                               const std::optional<std::int32_t>& maximumUdpSegmentSize,
                               const std::optional<std::int64_t>& sessionNumericValue);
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
