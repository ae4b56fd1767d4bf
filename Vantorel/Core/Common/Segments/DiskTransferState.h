#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/FileClaim.h"
#include "Pal/IO/FileOwner.h"
#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Core/Common/Segments/IStream.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Vantorel::Core::Common::Segments
{
    // One file the disk side has open for the current segment.
    struct OpenStreamEntry
    {
        std::unique_ptr<IStream> stream;
        // The file's index in the transfer's file list.
        std::int32_t fileIndex = 0;
        // Where the file's bytes of the current segment start in the buffer, and how many there are.
        std::int64_t segmentOffset = 0;
        std::int32_t length = 0;
        // The file's size from its file information.
        std::int64_t fileSize = 0;
        bool forWrite = false;
        // A received file whose last byte is in this segment: it gets its final name when finished.
        bool finalizeWhenFinished = false;
        // The permission bits the finished file gets.
        std::int32_t permissions = IStream::DefaultMode;
        Pal::UtcDateTime lastModified;
        // The file goes on in the next segment.
        bool keepOpen = false;
        // The segment's valid data ended inside this file's piece.
        bool cutShort = false;
        // The file was created by this transfer and holds exactly the bytes written to it, up to
        // dataEnd: then it needs no cut before it gets its final name.
        bool createdNew = false;
        std::int64_t dataEnd = 0;
        // A source file's identity, size and time when it was opened: one that differs after its last
        // byte was read changed while it was sent.
        std::optional<Pal::IO::FileIdentity> sourceAtOpen;
    };

    // The disk side's state of one data channel: owned by the channel, handed to every disk request of
    // that channel, reset by the channel when it closes.
    //
    // A disk request holds Lock() for the whole of its disk work and Reset() takes it too, so a reset
    // never overlaps disk work of the channel. The channel shares the state with its queued requests
    // (std::shared_ptr), so a request that runs after the channel has gone still finds it.
    class DiskTransferState
    {
    public:
        DiskTransferState() = default;
        // Closes the streams still open; their files keep their partial names.
        ~DiskTransferState() = default;
        DiskTransferState(const DiskTransferState&) = delete;
        DiskTransferState& operator=(const DiskTransferState&) = delete;

        std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(mutex_); }

        // Sets the owner (under the lock).
        void SetOwner(const std::optional<Pal::IO::FileOwner>& newOwner);
        std::optional<Pal::IO::FileOwner> GetOwner() const;
        // Sets the root beneath which the files are opened (under the lock); another root forgets the
        // folders created beneath the one before.
        void SetRoot(std::shared_ptr<const Pal::IO::ConfinedRoot> newRoot);

        // Both counters to 0 and no file finished; needs no lock.
        void ResetCounters();

        // Counts the file at the index of the transfer's list as finished; any disk worker may call
        // it, without the lock.
        void FileFinished(std::int32_t fileIndex);
        // The list indexes of the files finished since the counters were last reset, ascending.
        // Folders are never among them.
        std::vector<std::int32_t> GetFinishedFiles() const;

        // Waits for disk work of the channel in hand, then closes every stream still open (its file
        // keeps its partial name, so a later transfer can resume it), empties the list, clears the
        // cut-short flag, the created folders, the folders held, the owner and the root, counts the
        // reset, and sets both counters to 0.
        void Reset();

        // Only read and changed under Lock().
        // The last unit placed by the disk side was cut short by the end of the valid data.
        bool lastUnitCutShort = false;
        // The files opened for the current segment; between segments at most one, the file that continues.
        std::list<OpenStreamEntry> openStreams;
        // An owner for created folders and finished files; only its presence matters here.
        std::optional<Pal::IO::FileOwner> owner;
        // The folder the transfer's files lie beneath, opened and finished by descriptor from it;
        // null when the files are opened by their paths.
        std::shared_ptr<const Pal::IO::ConfinedRoot> root;
        // The folders this transfer has created or found (full paths), so that each is made once.
        std::unordered_set<std::wstring> createdFolders;
        // The process's file-creation mask, read once per transfer.
        std::optional<std::int32_t> umask;
        // One per disk worker (by the worker's place among them), each the folder of the file that
        // worker finished last beneath the root, so that consecutive files of one folder open it
        // once. A worker uses only its own; they are emptied with the root and on reset.
        std::vector<Pal::IO::ConfinedFolderCache> folders;
        // How many times the state was reset: disk work that spans several turns of the disk worker
        // goes on only while this is unchanged, so it never continues into another transfer.
        std::uint64_t resets = 0;

        // Progress; read without the lock (status queries never wait for the disk).
        std::atomic<std::int32_t> filesCompleted{0};
        // The sum of the sizes of the files finished so far.
        std::atomic<std::int64_t> bytesCompleted{0};

    private:
        mutable std::mutex mutex_;
        // Guards finishedFiles_ alone, so that naming the finished files never waits for disk work.
        mutable std::mutex finishedMutex_;
        std::vector<std::int32_t> finishedFiles_;
    };
}
