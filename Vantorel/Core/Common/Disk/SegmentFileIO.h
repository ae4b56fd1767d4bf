#pragma once

#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Disk/SegmentSchedule.h"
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
    // files whose last byte is in the segment. Runs on the disk worker with the channel's state locked;
    // which pieces go in which turn, batch and worker is SegmentSchedule's to decide.
    //
    // When the state holds a root, every file lies beneath it and is opened, created and finished by
    // descriptor from the root: a link that leads out of it fails the transfer, a received file is
    // cut, given its permissions and time through its open descriptor and renamed within the root
    // only while its partial name still names it, and a link found at a partial name is removed,
    // never written through.
    //
    // A received file is claimed through the descriptor that writes it (see Pal::IO::ClaimFile) until
    // it is closed: a partial file another transfer holds is neither replaced nor continued ("is being
    // received by another transfer"). A new partial file records its source (PartialFileRecord.h); a
    // resumed one must still carry the record of the file being received. A source file must be as it
    // was listed when it is opened, and the same file with the same size and time after its last byte
    // is read; else it fails with "changed while it was sent".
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
        static constexpr std::int64_t DirectIoMinimumFileSize = SegmentSchedule::DirectIoMinimumFileSize;
        // The flags for a file of this size: the ones above, without Direct for a small file.
        static Pal::IO::OpenFlags FlagsForFileSize(Pal::IO::OpenFlags directFlags, std::int64_t fileSize);

        // In simulated mode nothing on disk is created, deleted, moved or changed, whatever the
        // factory makes.
        SegmentFileIO(bool simulated, StreamFactory streamFactory, FileCallback fileCallback);

        using SegmentProgress = SegmentSchedule::Progress;

        // One turn of a segment's disk work: the units whose bytes the buffer's marks make available
        // (writing: received; reading: room within the window), a batch of SegmentSchedule at a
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

        bool IsSimulated() const { return simulated_; }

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
        // Opens, moves and finishes the files of the units in ranges, amount being the segment's bytes
        // that count (the valid bytes when writing).
        void ProcessBatch(bool forWrite, const Channel::WorkUnits& units,
                          const std::vector<SegmentSchedule::UnitRange>& ranges,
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

        bool simulated_;
        StreamFactory streamFactory_;
        FileCallback fileCallback_;
        // Simulated work touches no disk: nothing to spread.
        DiskWorkers workers_;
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
