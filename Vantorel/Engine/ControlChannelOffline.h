#pragma once

#include "Vantorel/Core/Client/ControlChannelOfflineException.h"

namespace Vantorel::Engine
{
    // What a remote client's operation throws when its control channel was lost and could not be
    // brought back: the session is offline, not broken. Callers above the engine catch it by this name.
    using ControlChannelOfflineException = Core::Client::ControlChannelOfflineException;
}
