#pragma once

#include "Vantorel/Engine/ITransferQueue.h"

namespace Vantorel::Engine
{
    // Removes and destroys every job queued on the client. A queued job holds a reference to its
    // client, so a client whose work is over must drop its jobs or it would never be destroyed (and
    // never disconnect). The caller keeps its own reference to the client meanwhile.
    void DropQueuedTransfers(ITransferQueue& queue);
}
