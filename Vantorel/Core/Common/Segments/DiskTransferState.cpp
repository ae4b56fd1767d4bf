/*
 * Holds the locking around the shared disk state: mutex_, taken through Lock(), guards the owner,
 * root and folder records, while finishedMutex_ guards only the finished-file list, so progress
 * queries never wait for disk work. The progress counters are atomics changed without either lock.
 * Reset takes finishedMutex_ through ResetCounters while it holds mutex_.
 */
#include "Vantorel/Core/Common/Segments/DiskTransferState.h"

#include <algorithm>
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
        // Pointers are compared, so a different root object forgets the created and cached folders
        // even when it names the same folder.
        if (newRoot != root)
        {
            createdFolders.clear();
            folders.clear();
        }
        root = std::move(newRoot);
    }

    void DiskTransferState::ResetCounters()
    {
        filesCompleted = 0;
        bytesCompleted = 0;
        std::lock_guard<std::mutex> lock(finishedMutex_);
        finishedFiles_.clear();
    }

    void DiskTransferState::FileFinished(std::int32_t fileIndex)
    {
        {
            std::lock_guard<std::mutex> lock(finishedMutex_);
            finishedFiles_.push_back(fileIndex);
        }
        // The index is listed before the count rises, so a reader may briefly find one more index
        // than filesCompleted.
        filesCompleted += 1;
    }

    std::vector<std::int32_t> DiskTransferState::GetFinishedFiles() const
    {
        std::vector<std::int32_t> finished;
        {
            std::lock_guard<std::mutex> lock(finishedMutex_);
            // Only the copy is taken under the lock; it is sorted after release, so FileFinished
            // never waits on the sort.
            finished = finishedFiles_;
        }
        // Disk workers finish the files of one segment side by side, in any order.
        std::sort(finished.begin(), finished.end());
        return finished;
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
        createdFolders.clear();
        folders.clear();
        umask.reset();
        ++resets;
        owner.reset();
        root.reset();
        ResetCounters();
    }
}
