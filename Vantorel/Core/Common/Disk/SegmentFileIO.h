#pragma once

#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Segments/DiskTransferState.h"
#include "Vantorel/Core/Common/Segments/IStream.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Pal
{
    class TaskService;
}

namespace Vantorel::Core::Common::Disk
{
    // Told about every file the disk side finishes: the transfer, whether the file kept the name it was
    // opened under (true for a source file read to its end and for a received file whose data was cut
    // short; false for a received file that got its final name), and that name.
    using FileCallback = std::function<void(const Types::Identifiers::TransferID& transferId, bool keptName,
                                            const std::wstring& path)>;
    using StreamFactory = std::function<std::unique_ptr<Segments::IStream>()>;

    // The file work of one segment: which files a segment touches, opening them (received files under
    // their partial names), moving the segment's bytes between them and the buffer, and finishing the
    // files whose last byte is in the segment. Runs on the disk worker with the channel's state locked.
    //
    // When the state holds a root, every file lies beneath it and is opened, created and finished by
    // descriptor from the root: a link that leads out of it fails the transfer, a received file is
    // cut, given its permissions and time through its open descriptor and renamed within the root
    // only while its partial name still names it, and a link found at a partial name is removed,
    // never written through.
    class SegmentFileIO
    {
    public:
        // Open flags of the three kinds of file the disk side opens, for files of at least
        // DirectIoMinimumFileSize bytes.
        static constexpr Pal::IO::OpenFlags ReadFlags = Pal::IO::OpenFlag::Direct;
        static constexpr Pal::IO::OpenFlags NewPartialFlags = Pal::IO::OpenFlag::WriteOnly |
                                                              Pal::IO::OpenFlag::Create | Pal::IO::OpenFlag::Truncate |
                                                              Pal::IO::OpenFlag::Direct | Pal::IO::OpenFlag::NoFollow;
        static constexpr Pal::IO::OpenFlags ResumedPartialFlags =
            Pal::IO::OpenFlag::WriteOnly | Pal::IO::OpenFlag::Direct | Pal::IO::OpenFlag::NoFollow;

        // Smaller files go through the page cache: a cached source is then read from memory, and a
        // received file costs no device round trip before the next one, while large files keep
        // direct I/O, which streams them without filling the cache.
        static constexpr std::int64_t DirectIoMinimumFileSize = 1048576;
        // The flags for a file of this size: the ones above, without Direct for a small file.
        static Pal::IO::OpenFlags FlagsForFileSize(Pal::IO::OpenFlags directFlags, std::int64_t fileSize);

        // In simulated mode nothing on disk is created, deleted, moved or changed, whatever the
        // factory makes.
        SegmentFileIO(bool simulated, StreamFactory streamFactory, FileCallback fileCallback);

        // Where the disk work of one segment stands between its turns.
        struct SegmentProgress
        {
            bool begun = false;
            // The next file unit goes on with the file kept open: the one that goes on from the
            // previous segment, or a large file whose earlier part was the unit before.
            bool continuesOpenFile = false;
            // The first unit not yet worked on.
            std::size_t nextUnit = 0;
            // Reading: the bytes of the segment read so far.
            std::int64_t filled = 0;
            // Writing: the whole small files of the folder after the one in hand that were written
            // ahead of it, [aheadBegin, aheadEnd), when hasAhead; the drain passes them once the
            // folder in hand is done.
            bool hasAhead = false;
            std::size_t aheadBegin = 0;
            std::size_t aheadEnd = 0;
            // Writing: the units before this one, from nextUnit on, lie in the folder in hand.
            std::size_t folderScan = 0;
        };

        // One turn of a segment's disk work: the units whose bytes the buffer's marks make available
        // (writing: received; reading: room within the window), a batch of at most BatchBytes at a
        // time, each file opened, moved and finished at once. Writing, the arrived whole small files
        // of the folder after the one in hand go to another worker beside each batch. Waits for more
        // until waitUntil; true once every unit is done (or, writing, the received data ended before
        // the rest). A read announces each batch through AddFilled, a write through AddDrained (never
        // past a unit not yet written); neither ends the buffer's fill or drain.
        bool ReadSegmentTurn(const Channel::WorkUnits& units, Segments::SegmentBuffer& buffer,
                             const Types::Identifiers::TransferID& transferId, Segments::DiskTransferState& state,
                             SegmentProgress& progress, std::chrono::steady_clock::time_point waitUntil);
        bool WriteSegmentTurn(const Channel::WorkUnits& units, Segments::SegmentBuffer& buffer,
                              const Types::Identifiers::TransferID& transferId, Segments::DiskTransferState& state,
                              SegmentProgress& progress, std::chrono::steady_clock::time_point waitUntil);

        // Fills the buffer's payload with the segment's bytes from the source files, in as many turns
        // as it takes.
        void ReadSegment(const Channel::WorkUnits& units, Segments::SegmentBuffer& buffer,
                         const Types::Identifiers::TransferID& transferId, Segments::DiskTransferState& state);
        // Writes the buffer's valid bytes into the destination files, in as many turns as it takes.
        void WriteSegment(const Channel::WorkUnits& units, Segments::SegmentBuffer& buffer,
                          const Types::Identifiers::TransferID& transferId, Segments::DiskTransferState& state);

        // How far the fill of a segment may run ahead of its drain: StreamingWindow when every piece
        // belongs to a file read and written through the page cache, else LargeFileWindow.
        static std::int64_t StreamingWindowFor(const Channel::WorkUnits& units);
        // Small enough that a segment of small files holds little memory at a time on either side,
        // large enough that the network and the disk workers rarely wait for each other.
        static constexpr std::int64_t StreamingWindow = 4 * 1048576;
        // A segment with a large file's piece: room for a few parts of it on their way, so that the
        // network rarely waits for the disk (UDT slows down markedly when it has to).
        static constexpr std::int64_t LargeFileWindow = 24 * 1048576;
        static_assert(StreamingWindow <= Segments::SegmentBuffer::WidestSmallFileWindow &&
                          LargeFileWindow > Segments::SegmentBuffer::WidestSmallFileWindow,
                      "the buffer tells a small file's window from a large file's by its width");
        // The units as the disk side works them: a large file's piece cut into parts of at most
        // LargeFilePart bytes, each part but the last going on into the next one as a piece that
        // continues into the next segment does. A part is read or written as soon as its bytes or
        // its room are there, so a segment streams through the window instead of being held whole
        // on either side. The parts are whole pages, as direct I/O needs.
        static Channel::WorkUnits InParts(const Channel::WorkUnits& units);
        static constexpr std::int64_t LargeFilePart = 4 * 1048576;
        // The most bytes of pieces a turn hands to the workers at once.
        static constexpr std::int64_t BatchBytes = 256 * 1024;
        static constexpr std::size_t BatchUnits = 256;

        bool IsSimulated() const { return simulated_; }

        // How many files of a segment are opened, moved and finished at once: the disk worker and
        // helpers of its own. A segment of small files then keeps several requests at the device and
        // several system calls running instead of one after the other. Received files go to them a
        // whole folder at a time: creating and renaming in one folder from several threads at once
        // costs far more processor time in waiting for the folder's lock than it saves.
        static constexpr std::size_t DiskWorkers = 4;
        // Fewer files than this per worker are not worth handing over.
        static constexpr std::size_t MinimumEntriesPerWorker = 8;

        // A finished file, as the file callback hears of it.
        struct Notice
        {
            bool keptName = false;
            std::wstring path;
        };

    private:
        bool SegmentTurn(bool forWrite, const Channel::WorkUnits& units, Segments::SegmentBuffer& buffer,
                         const Types::Identifiers::TransferID& transferId, Segments::DiskTransferState& state,
                         SegmentProgress& progress, std::chrono::steady_clock::time_point waitUntil);
        void BeginSegment(const Channel::WorkUnits& units, const Segments::SegmentBuffer& buffer,
                          Segments::DiskTransferState& state, SegmentProgress& progress);
        // The units of the next folder a write may take ahead of the batch [nextUnit, end) of the
        // folder in hand: whole small files that have arrived, at most a batch of them. Empty (begin
        // equal to end) when there are none yet.
        std::pair<std::size_t, std::size_t> AheadRange(const Channel::WorkUnits& units, std::size_t end,
                                                       std::int64_t amount, SegmentProgress& progress) const;
        // Opens, moves and finishes the files of the units in ranges, amount being the segment's bytes
        // that count (the valid bytes when writing).
        void ProcessBatch(bool forWrite, const Channel::WorkUnits& units,
                          const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                          Segments::SegmentBuffer& buffer, std::int64_t amount,
                          const Types::Identifiers::TransferID& transferId, Segments::DiskTransferState& state,
                          SegmentProgress& progress);
        void ReadPiece(Segments::OpenStreamEntry& entry, Segments::SegmentBuffer& buffer);
        void WritePiece(Segments::OpenStreamEntry& entry, const Segments::SegmentBuffer& buffer);
        std::unique_ptr<Segments::IStream> OpenStreamForRead(const Types::IO::AbsoluteFileInformation& file,
                                                             std::int64_t offset, const Pal::IO::ConfinedRoot* root);
        std::unique_ptr<Segments::IStream> OpenStreamForWrite(const Types::IO::AbsoluteFileInformation& file,
                                                              std::int64_t offset, const Pal::IO::ConfinedRoot* root,
                                                              bool& createdNew);
        // The folder once per transfer: later calls for it do nothing.
        void CreateFolderOnce(const std::wstring& path, Segments::DiskTransferState& state);
        void CreateFolder(const std::wstring& path, const std::optional<Pal::IO::FileOwner>& owner,
                          const Pal::IO::ConfinedRoot* root);
        std::unique_ptr<Segments::IStream> NewStream();
        // folders: the calling worker's own (see DiskTransferState::folders).
        void FinishEntry(Segments::OpenStreamEntry& entry, const Types::Identifiers::TransferID& transferId,
                         const std::optional<Pal::IO::FileOwner>& owner, Segments::DiskTransferState& state,
                         Pal::IO::ConfinedFolderCache& folders);
        void FinalizeFile(Segments::OpenStreamEntry& entry, const Types::Identifiers::TransferID& transferId,
                          const std::optional<Pal::IO::FileOwner>& owner, const Segments::DiskTransferState& state,
                          Pal::IO::ConfinedFolderCache& folders);
        void FinalizeBeneath(Segments::OpenStreamEntry& entry, const Pal::IO::ConfinedRoot& root,
                             const std::wstring& partialPath, const std::wstring& finalPath, std::int32_t umask,
                             Pal::IO::ConfinedFolderCache& folders);
        void NotifyFile(const Types::Identifiers::TransferID& transferId, bool keptName, const std::wstring& path);
        // Runs work for every index below count, spread over the helpers when there are enough, in
        // contiguous ranges that begin only at the indexes mayStartRange marks (and at 0); returns once
        // every index is done or has failed, and throws the failure of the lowest index. work also
        // hears which of the DiskWorkers runs it (0 for the calling thread): no two run at once under
        // the same number.
        void ForEachEntry(std::size_t count, const std::vector<char>& mayStartRange,
                          const std::function<void(std::size_t index, std::size_t worker)>& work);

        bool simulated_;
        StreamFactory streamFactory_;
        FileCallback fileCallback_;
        // Each call hands work to them and waits for it, so they never outlive a call's data.
        std::shared_ptr<Pal::TaskService> helpers_;
    };

    // Whether a stream opened for a continuing file serves the unit's file: its path is the unit's path
    // or the unit's path followed by an extension (the file's partial name). Throws
    // "Continued file path name does not match." or, for a stream that is no longer open,
    // "Continued file is not already opened.".
    void CheckContinuedFile(const Segments::IStream& stream, const std::wstring& unitPath);

    // Positions a stream at a resume offset: nothing for offset 0 or a simulated stream; throws
    // "Resume offset exceeds the physical size of the file." when the file is shorter.
    void SeekToResumeOffset(Segments::IStream& stream, std::int64_t offset);
}
