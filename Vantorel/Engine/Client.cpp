/*
 * Compiles the two client instantiations that the header declares extern.
 */
#include "Vantorel/Engine/Client.h"

namespace Vantorel::Engine
{
    template class Client<Core::Client::LocalClient>;
    template class Client<Core::Client::RemoteClient>;
}
