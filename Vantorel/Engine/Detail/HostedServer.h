#pragma once

#include "Vantorel/Engine/IServer.h"

#include <memory>

namespace Vantorel::Engine::Detail
{
    // The server that an engine hosts, made on the engine's first server operation: the in-process
    // server, to which the callbacks, Open and Close are forwarded.
    std::unique_ptr<IServer> CreateHostedServer();
}
