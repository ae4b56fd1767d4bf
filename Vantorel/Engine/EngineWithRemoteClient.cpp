/*
 * Pairs an engine with the one client it creates. Both constructors build the engine first and
 * then ask it for the client; this works because engine is declared before client. The destructor
 * releases the client from the engine, clears its queued transfers, and drops the client reference
 * while the engine still exists.
 */
#include "Vantorel/Engine/EngineWithRemoteClient.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Engine/TransferQueueCleanup.h"

#include <exception>

namespace Vantorel::Engine
{
    EngineWithRemoteClient::EngineWithRemoteClient(const Pal::Guid& applicationId, bool isSimulated,
                                                   const std::optional<std::int32_t>& socketBufferSize,
                                                   const std::optional<std::int32_t>& maximumUdpSegmentSize,
                                                   const std::optional<std::int64_t>& sessionNumericValue)
        : engine(applicationId),
          client(engine.CreateRemoteClient(isSimulated, Core::Common::Channel::ChannelType::Udt, socketBufferSize,
                                           maximumUdpSegmentSize, sessionNumericValue))
    {
    }

    EngineWithRemoteClient::EngineWithRemoteClient(const Pal::Guid& applicationId, LocalServerOnly)
        : engine(applicationId), client(engine.CreateLocalServerClient())
    {
    }

    EngineWithRemoteClient::~EngineWithRemoteClient()
    {
        if (client == nullptr)
            return;
        // Failures are only logged, because an exception escaping a destructor ends the program.
        try
        {
            engine.ReleaseClient(client);
            // The work is over: jobs left in the queue would keep the client alive after the engine.
            DropQueuedTransfers(*client);
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Releasing the engine's remote client failed: " << e.what());
        }
        // This runs whether or not the release failed.
        client.reset();
    }
}
