#pragma once

#include "Vantorel/Core/Common/Rpc/ServerAnswerException.h"

namespace Vantorel::Engine
{
    // What a remote client's operations throw for a server's "exception" answer, named here for the
    // callers above the engine.
    using ServerAnswerException = Core::Common::Rpc::ServerAnswerException;
}
