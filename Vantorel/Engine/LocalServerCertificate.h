#pragma once

#include "Vantorel/Core/Client/LocalServerCertificateException.h"

namespace Vantorel::Engine
{
    // What Connect of a client made by CreateLocalServerClient throws when the listener on this
    // machine's control port is not this machine's server, named here for the callers above the engine.
    using LocalServerCertificateException = Core::Client::LocalServerCertificateException;
}
