#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Engine/IServerConfiguration.h"

#include <future>

namespace Vantorel::Engine
{
    // A server hosted in this process.
    class IServer : public IServerConfiguration
    {
    public:
        ~IServer() override = default;

        // Closes a previous run, opens the listeners and returns the future of the run.
        virtual std::future<void> Open(const Pal::Guid& serverId) = 0;
        virtual void Close() = 0;
    };
}
