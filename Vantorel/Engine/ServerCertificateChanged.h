#pragma once

#include "Vantorel/Core/Client/ServerCertificateChangedException.h"

namespace Vantorel::Engine
{
    // What a remote client's Connect throws when the server's certificate is not the one pinned for
    // it. Callers above the engine catch it by this name: the application model may include the
    // engine's headers, not the client layer's.
    using ServerCertificateChangedException = Core::Client::ServerCertificateChangedException;
}
