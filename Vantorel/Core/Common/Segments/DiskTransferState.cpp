#include "Vantorel/Core/Common/Segments/DiskTransferState.h"

#include <utility>

namespace Vantorel::Core::Common::Segments
{
    void DiskTransferState::SetOwner(const std::optional<Pal::IO::FileOwner>& newOwner)
    {
        auto lock = Lock();
        owner = newOwner;
    }

    std::optional<Pal::IO::FileOwner> DiskTransferState::GetOwner() const
    {
        auto lock = Lock();
        return owner;
    }

    void DiskTransferState::SetRoot(std::shared_ptr<const Pal::IO::ConfinedRoot> newRoot)
    {
        auto lock = Lock();
        root = std::move(newRoot);
    }

    void DiskTransferState::ResetCounters()
    {
        filesCompleted = 0;
        bytesCompleted = 0;
    }

    void DiskTransferState::Reset()
    {
        auto lock = Lock();
        // Closing each stream before the list lets go of it keeps the order of the files.
        for (OpenStreamEntry& entry : openStreams)
        {
            if (entry.stream)
                entry.stream->Close();
        }
        openStreams.clear();
        lastUnitCutShort = false;
        owner.reset();
        root.reset();
        ResetCounters();
    }
}
