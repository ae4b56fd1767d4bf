#include "Vantorel/Engine/TransferQueueCleanup.h"

namespace Vantorel::Engine
{
    void DropQueuedTransfers(ITransferQueue& queue)
    {
        // Bounded by the count taken first: a job that would not leave cannot hold the caller here.
        for (std::uint32_t remaining = queue.GetTransferCount(); remaining > 0; --remaining)
        {
            Core::Types::Job::IUploadDownload* job = nullptr;
            if (!queue.TryGetFirstTransfer(&job))
                return;
            queue.RemoveTransfer(job);
        }
    }
}
