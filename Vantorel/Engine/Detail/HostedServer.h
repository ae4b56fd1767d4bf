#pragma once

#include "Vantorel/Engine/IServer.h"

#include <memory>

namespace Vantorel::Engine::Detail
{
    // The server that an engine hosts, made on the engine's first server operation. It forwards the
    // callbacks, Open and Close to the in-process server.
    std::unique_ptr<IServer> CreateHostedServer();
}
