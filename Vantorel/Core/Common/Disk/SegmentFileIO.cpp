#include "Vantorel/Core/Common/Disk/SegmentFileIO.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/FileClaim.h"
#include "Pal/IO/FileCreationMask.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/PathFailure.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/SegmentSize.h"
#include "Vantorel/Core/Types/IO/PartialFileRecord.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

#include <cerrno>

namespace Vantorel::Core::Common::Disk
{
    using Segments::DiskTransferState;
    using Segments::IStream;
    using Segments::OpenStreamEntry;
    using Segments::SegmentBuffer;
    using Types::Identifiers::TransferID;
    using Types::IO::AbsoluteFileInformation;

    namespace
    {
        void FillEntry(OpenStreamEntry& entry, const Channel::WorkUnit& unit, std::int64_t length, bool cutShort,
                       bool forWrite)
        {
            const AbsoluteFileInformation& file = unit.fileInformation.fileInformation;
            entry.forWrite = forWrite;
            entry.cutShort = cutShort;
            entry.finalizeWhenFinished = forWrite && !unit.continuesInNextSegment && !cutShort;
            entry.keepOpen = unit.continuesInNextSegment && !cutShort;
            const auto permissions = static_cast<std::int32_t>(file.GetPermissions());
            entry.permissions = permissions == 0 ? IStream::DefaultMode : permissions;
            entry.lastModified = file.GetLastModifiedTime();
            entry.fileSize = file.GetSize();
            entry.length = static_cast<std::int32_t>(length);
            entry.segmentOffset = unit.segmentOffset;
            entry.fileIndex = unit.fileIndex;
        }

        // Direct I/O moves whole pages. The pages past a piece's last byte lie in the gap before the
        // next piece, which belongs to no file. A piece cut short by the end of the received data is
        // written only up to its last whole page, also through the page cache, so a partial file
        // never holds bytes that were not received and a resume from its size trusts only whole
        // received pages.
        std::int64_t TransferCount(const OpenStreamEntry& entry)
        {
            if (entry.forWrite && entry.cutShort)
                return Channel::RoundDownToSegmentPage(entry.length);
            if (!entry.stream->IsUnbuffered())
                return entry.length;
            return Channel::RoundUpToSegmentPage(entry.length);
        }

        // The work units come from the channel's layout; one that does not fit its buffer would make
        // the disk side read or write memory that is not the segment's.
        void CheckUnitFits(const Channel::WorkUnit& unit, const SegmentBuffer& buffer)
        {
            if (unit.segmentOffset < 0 || unit.length < 0 || unit.segmentOffset % Channel::SegmentPageSize != 0 ||
                unit.segmentOffset + Channel::RoundUpToSegmentPage(unit.length) > buffer.GetCapacity())
            {
                Pal::Throw("Work unit lies outside the segment buffer: offset ", unit.segmentOffset, ", length ",
                           unit.length, ", capacity ", buffer.GetCapacity());
            }
        }

        std::int32_t Narrow(std::int64_t count)
        {
            return static_cast<std::int32_t>(count);
        }

        // The path of a file of the transfer relative to its root; a file outside it is never touched.
        std::wstring RelativeTo(const Pal::IO::ConfinedRoot& root, const std::wstring& path)
        {
            const std::optional<std::wstring> relative = root.RelativePathOf(path);
            if (!relative || relative->empty())
                Pal::Throw("File lies outside the transfer's folder: ", Pal::IO::QuotePath(path));
            return *relative;
        }

        Types::IO::PartialSource SourceOf(const AbsoluteFileInformation& file)
        {
            return Types::IO::PartialSource{file.GetSize(),
                                            Types::IO::ListedSeconds(file.GetLastModifiedTime().SecondsSinceEpoch())};
        }

        // One writer per partial file, across transfers, sessions and processes: the file is claimed
        // through the descriptor that writes it, until that closes after the final rename.
        void ClaimPartial(const Pal::IO::FileHandle& partial, const std::wstring& partialPath)
        {
            // Where the file system keeps no claims at all, the transfer still runs as before.
            if (Pal::IO::ClaimFile(partial) == std::errc::resource_unavailable_try_again)
                Pal::Throw("File ", Pal::IO::QuotePath(partialPath), " is being received by another transfer.");
        }

        void ClaimPartial(const IStream& stream, const std::wstring& partialPath)
        {
            if (const Pal::IO::FileHandle* partial = stream.GetHandle())
                ClaimPartial(*partial, partialPath);
        }

        // A new partial file records the source its bytes come from; where the file system cannot keep
        // the record, the file is simply never resumed.
        void RecordSource(const IStream& stream, const AbsoluteFileInformation& file)
        {
            if (const Pal::IO::FileHandle* partial = stream.GetHandle())
                static_cast<void>(Types::IO::WritePartialSource(*partial, SourceOf(file)));
        }

        // The resume offset was chosen for a partial file of this very source. What the name holds
        // now, claimed, must still be one: else another version's bytes would be finished with these.
        void CheckResumedPartial(const IStream& stream, const AbsoluteFileInformation& file,
                                 const std::wstring& partialPath)
        {
            const Pal::IO::FileHandle* partial = stream.GetHandle();
            if (partial == nullptr)
                return;
            Pal::IO::FileIdentity identity;
            if (Pal::IO::ReadFileIdentity(*partial, identity) || identity.links != 1 || !identity.ownedByProcess ||
                !Types::IO::HasPartialSource(*partial, SourceOf(file)))
                Pal::Throw("File ", Pal::IO::QuotePath(partialPath), " is no longer the partial file the transfer resumes.");
        }

        [[noreturn]] void ThrowChangedWhileSent(const std::wstring& path)
        {
            Pal::Throw("File ", Pal::IO::QuotePath(path), " changed while it was sent.");
        }

        // A source opened to be sent is the one that was listed: the receiver chose its resume offset,
        // and will record the file, by that size and time.
        std::optional<Pal::IO::FileIdentity> NoteSource(const IStream& stream, const AbsoluteFileInformation& file)
        {
            const Pal::IO::FileHandle* source = stream.GetHandle();
            if (source == nullptr)
                return std::nullopt;
            Pal::IO::FileIdentity identity;
            if (Pal::IO::ReadFileIdentity(*source, identity))
                return std::nullopt;
            // One that is shorter fails as soon as a read comes short.
            if (identity.size > file.GetSize() ||
                Types::IO::ListedSeconds(identity.modifiedSeconds) != SourceOf(file).modifiedSeconds)
                ThrowChangedWhileSent(file.GetPath());
            return identity;
        }

        // After its last byte was read, the source is still the file, with the size and time, it was
        // when it was opened; else what was sent may mix two versions.
        void CheckSourceUnchanged(const OpenStreamEntry& entry)
        {
            const Pal::IO::FileHandle* source = entry.stream->GetHandle();
            if (!entry.sourceAtOpen || source == nullptr)
                return;
            Pal::IO::FileIdentity identity;
            if (Pal::IO::ReadFileIdentity(*source, identity) || !identity.SameFileAndStamp(*entry.sourceAtOpen))
                ThrowChangedWhileSent(entry.stream->GetPath());
        }

        // While a worker finishes a file, where its notices wait to be passed on in file order.
        thread_local std::vector<SegmentFileIO::Notice>* noticeSink = nullptr;

        class ScopedNoticeSink
        {
        public:
            explicit ScopedNoticeSink(std::vector<SegmentFileIO::Notice>& notices) { noticeSink = &notices; }
            ~ScopedNoticeSink() { noticeSink = nullptr; }
            ScopedNoticeSink(const ScopedNoticeSink&) = delete;
            ScopedNoticeSink& operator=(const ScopedNoticeSink&) = delete;
        };

        using PendingNotices = std::vector<SegmentFileIO::Notice>;
    }

    void CheckContinuedFile(const IStream& stream, const std::wstring& unitPath)
    {
        const std::wstring& streamPath = stream.GetPath();
        bool matches = streamPath == unitPath;
        if (!matches)
        {
            const std::size_t lastDot = streamPath.rfind(L'.');
            matches = lastDot != std::wstring::npos && lastDot == unitPath.size() &&
                      streamPath.compare(0, lastDot, unitPath) == 0;
        }
        if (!matches)
            Pal::Throw("Continued file path name does not match.");
        if (!stream.IsOpen())
            Pal::Throw("Continued file is not already opened.");
    }

    void SeekToResumeOffset(IStream& stream, std::int64_t offset)
    {
        if (offset == 0 || stream.IsSimulated())
            return;
        if (stream.GetSize() < offset)
            Pal::Throw("Resume offset exceeds the physical size of the file.");
        stream.Seek(offset);
    }

    Pal::IO::OpenFlags SegmentFileIO::FlagsForFileSize(Pal::IO::OpenFlags directFlags, std::int64_t fileSize)
    {
        if (fileSize < DirectIoMinimumFileSize)
            return directFlags & ~Pal::IO::OpenFlags(Pal::IO::OpenFlag::Direct);
        return directFlags;
    }

    SegmentFileIO::SegmentFileIO(bool simulated, StreamFactory streamFactory, FileCallback fileCallback)
        : simulated_(simulated),
          streamFactory_(std::move(streamFactory)),
          fileCallback_(std::move(fileCallback)),
          workers_(!simulated)
    {
        if (!streamFactory_)
            Pal::ThrowNullPointer("streamFactory");
    }

    void SegmentFileIO::ReadSegment(const Channel::WorkUnits& units, SegmentBuffer& buffer, const TransferID& transferId,
                                    DiskTransferState& state)
    {
        SegmentProgress progress;
        while (!ReadSegmentTurn(units, buffer, transferId, state, progress, std::chrono::steady_clock::time_point::max()))
        {
        }
    }

    void SegmentFileIO::WriteSegment(const Channel::WorkUnits& units, SegmentBuffer& buffer,
                                     const TransferID& transferId, DiskTransferState& state)
    {
        SegmentProgress progress;
        while (!WriteSegmentTurn(units, buffer, transferId, state, progress, std::chrono::steady_clock::time_point::max()))
        {
        }
    }

    bool SegmentFileIO::ReadSegmentTurn(const Channel::WorkUnits& units, SegmentBuffer& buffer,
                                        const TransferID& transferId, DiskTransferState& state,
                                        SegmentProgress& progress, std::chrono::steady_clock::time_point waitUntil)
    {
        return SegmentTurn(false, units, buffer, transferId, state, progress, waitUntil);
    }

    bool SegmentFileIO::WriteSegmentTurn(const Channel::WorkUnits& units, SegmentBuffer& buffer,
                                         const TransferID& transferId, DiskTransferState& state,
                                         SegmentProgress& progress, std::chrono::steady_clock::time_point waitUntil)
    {
        return SegmentTurn(true, units, buffer, transferId, state, progress, waitUntil);
    }

    bool SegmentFileIO::SegmentTurn(bool forWrite, const Channel::WorkUnits& units, SegmentBuffer& buffer,
                                    const TransferID& transferId, DiskTransferState& state, SegmentProgress& progress,
                                    std::chrono::steady_clock::time_point waitUntil)
    {
        if (!progress.begun)
            BeginSegment(units, buffer, state, progress);
        SegmentSchedule::Batch batch;
        for (;;)
        {
            switch (SegmentSchedule::NextBatch(forWrite, units, buffer, progress, waitUntil, workers_.HasHelpers(), batch))
            {
            case SegmentSchedule::Next::Done:
                return true;
            case SegmentSchedule::Next::Wait:
                return false;
            case SegmentSchedule::Next::Batch:
                break;
            }
            ProcessBatch(forWrite, units, batch.ranges, buffer, batch.amount, transferId, state, progress);
            SegmentSchedule::BatchDone(forWrite, units, buffer, batch, progress);
        }
    }

    void SegmentFileIO::BeginSegment(const Channel::WorkUnits& units, const SegmentBuffer& buffer,
                                     DiskTransferState& state, SegmentProgress& progress)
    {
        // Between segments the list holds at most the file that goes on into this segment; anything
        // else was left behind by a segment that failed, and must not be written again.
        if (state.openStreams.size() > 1 || (state.openStreams.size() == 1 && !state.openStreams.front().keepOpen))
            Pal::Throw("Disk state holds the files of an unfinished segment.");
        // Every unit is checked before any file is opened.
        for (const Channel::WorkUnit& unit : units)
        {
            if (!unit.fileInformation.fileInformation.IsDirectory())
                CheckUnitFits(unit, buffer);
        }
        progress.continuesOpenFile = state.openStreams.size() == 1;
        if (progress.continuesOpenFile)
            state.openStreams.front().length = 0;
        if (!state.umask)
            state.umask = Pal::IO::ReadFileCreationMask();
        if (state.folders.size() < DiskWorkers::Count)
            state.folders.resize(DiskWorkers::Count);
        progress.begun = true;
    }

    void SegmentFileIO::ProcessBatch(bool forWrite, const Channel::WorkUnits& units,
                                     const std::vector<SegmentSchedule::UnitRange>& ranges,
                                     SegmentBuffer& buffer, std::int64_t amount, const TransferID& transferId,
                                     DiskTransferState& state, SegmentProgress& progress)
    {
        struct Item
        {
            OpenStreamEntry* entry = nullptr;
            const Channel::WorkUnit* unit = nullptr;
        };
        std::vector<Item> items;
        for (const auto& [begin, end] : ranges)
        {
            for (std::size_t index = begin; index < end; ++index)
            {
                const Channel::WorkUnit& unit = units[index];
                const AbsoluteFileInformation& file = unit.fileInformation.fileInformation;
                if (file.IsDirectory())
                {
                    if (forWrite && !simulated_)
                        CreateFolderOnce(file.GetPath(), state);
                    continue;
                }
                const std::int64_t remaining = amount - unit.segmentOffset;
                if (remaining < 0)
                    continue;
                const std::int64_t length = std::min(unit.length, remaining);
                const bool cutShort = length < unit.length;
                state.lastUnitCutShort = cutShort;

                OpenStreamEntry* entry = nullptr;
                if (progress.continuesOpenFile)
                {
                    entry = &state.openStreams.back();
                    CheckContinuedFile(*entry->stream, file.GetPath());
                }
                else
                {
                    entry = &state.openStreams.emplace_back();
                    // The folder comes first, here where one thread keeps the list of created folders.
                    if (forWrite && !simulated_)
                    {
                        const std::wstring folder = Pal::IO::GetParentDirectory(file.GetPath());
                        if (!folder.empty() && folder != L"/" && (!state.root || folder != state.root->GetPath()))
                            CreateFolderOnce(folder, state);
                    }
                }
                FillEntry(*entry, unit, length, cutShort, forWrite);
                progress.continuesOpenFile = entry->keepOpen;
                items.push_back(Item{entry, &unit});
            }
        }

        std::vector<const std::wstring*> paths;
        paths.reserve(items.size());
        for (const Item& item : items)
            paths.push_back(&item.unit->fileInformation.fileInformation.GetPath());
        const std::vector<char> mayStartRange = SegmentSchedule::WorkerRangeStarts(forWrite, paths);
        // Each file is opened, moved and finished by one worker, so it is open only while it is worked on.
        std::vector<char> finished(items.size(), 0);
        // The callback hears of the files in their order, whichever worker finished them.
        std::vector<PendingNotices> notices(items.size());
        std::exception_ptr failure;
        try
        {
            workers_.ForEach(items.size(), mayStartRange, [&](std::size_t index, std::size_t worker) {
                const ScopedNoticeSink sink(notices[index]);
                OpenStreamEntry& entry = *items[index].entry;
                const AbsoluteFileInformation& file = items[index].unit->fileInformation.fileInformation;
                if (!entry.stream)
                {
                    const std::int64_t offset = items[index].unit->fileOffset;
                    if (forWrite)
                    {
                        bool createdNew = false;
                        entry.stream = OpenStreamForWrite(file, offset, state.root.get(), createdNew);
                        entry.createdNew = createdNew;
                        entry.dataEnd = offset;
                    }
                    else
                    {
                        entry.stream = OpenStreamForRead(file, offset, state.root.get());
                        entry.sourceAtOpen = NoteSource(*entry.stream, file);
                    }
                }
                if (forWrite)
                    WritePiece(entry, buffer);
                else
                    ReadPiece(entry, buffer);
                if (!entry.keepOpen)
                {
                    FinishEntry(entry, transferId, forWrite ? state.owner : std::nullopt, state, state.folders[worker]);
                    finished[index] = 1;
                }
            });
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        for (const PendingNotices& pending : notices)
        {
            for (const Notice& notice : pending)
                NotifyFile(transferId, notice.keptName, notice.path);
        }
        // Finished files leave the list; so do entries whose file could not be opened. The files that
        // were opened stay also when another failed, so that they are closed with the state and keep
        // their partial names.
        std::unordered_map<const OpenStreamEntry*, std::size_t> indexOf;
        for (std::size_t index = 0; index < items.size(); ++index)
            indexOf.emplace(items[index].entry, index);
        for (auto entry = state.openStreams.begin(); entry != state.openStreams.end();)
        {
            const auto found = indexOf.find(&*entry);
            const bool drop = found != indexOf.end() && (finished[found->second] || !entry->stream);
            entry = drop ? state.openStreams.erase(entry) : std::next(entry);
        }
        if (failure)
            std::rethrow_exception(failure);
    }

    void SegmentFileIO::ReadPiece(OpenStreamEntry& entry, SegmentBuffer& buffer)
    {
        const std::int64_t count = TransferCount(entry);
        if (count == 0)
            return;
        std::uint8_t* at = buffer.GetData() + entry.segmentOffset;
        const std::int32_t read = entry.stream->Read(at, Narrow(count));
        // A source that shrank since it was listed would leave bytes of an earlier segment in its
        // place, and the receiver would take them for the file's data.
        if (read < entry.length)
            Pal::Throw("File is shorter than when the transfer started: ", Pal::IO::QuotePath(entry.stream->GetPath()));
        // The rest of the last page goes on the wire too; it must not carry bytes of an earlier
        // segment or transfer.
        const std::int64_t pageEnd = Channel::RoundUpToSegmentPage(entry.length);
        if (read < pageEnd)
            std::memset(at + read, 0, static_cast<std::size_t>(pageEnd - read));
    }

    void SegmentFileIO::WritePiece(OpenStreamEntry& entry, const SegmentBuffer& buffer)
    {
        const std::int64_t count = TransferCount(entry);
        if (count > 0)
            entry.stream->Write(buffer.GetData() + entry.segmentOffset, Narrow(count));
        entry.dataEnd += count;
    }

    std::unique_ptr<IStream> SegmentFileIO::NewStream()
    {
        std::unique_ptr<IStream> stream = streamFactory_();
        if (!stream)
            Pal::ThrowNullPointer("stream");
        return stream;
    }

    void SegmentFileIO::CreateFolderOnce(const std::wstring& path, DiskTransferState& state)
    {
        if (state.createdFolders.count(path) != 0)
            return;
        CreateFolder(path, state.owner, state.root.get());
        state.createdFolders.insert(path);
    }

    void SegmentFileIO::CreateFolder(const std::wstring& path, const std::optional<Pal::IO::FileOwner>& owner,
                                     const Pal::IO::ConfinedRoot* root)
    {
        if (root == nullptr)
        {
            Pal::IO::CreateDirectories(path, owner);
            return;
        }
        const std::optional<std::wstring> relative = root->RelativePathOf(path);
        if (!relative)
            Pal::Throw("File lies outside the transfer's folder: ", Pal::IO::QuotePath(path));
        if (const std::error_code error = root->CreateDirectories(*relative))
            Pal::IO::ThrowMakeDirectoryFailed(path, error);
    }

    std::unique_ptr<IStream> SegmentFileIO::OpenStreamForRead(const AbsoluteFileInformation& file, std::int64_t offset,
                                                              const Pal::IO::ConfinedRoot* root)
    {
        std::unique_ptr<IStream> stream = NewStream();
        const Pal::IO::OpenFlags flags = FlagsForFileSize(ReadFlags, file.GetSize());
        if (root != nullptr)
            stream->OpenBeneath(*root, RelativeTo(*root, file.GetPath()), flags);
        else
            stream->OpenDefaultMode(file.GetPath(), flags);
        SeekToResumeOffset(*stream, offset);
        return stream;
    }

    std::unique_ptr<IStream> SegmentFileIO::OpenStreamForWrite(const AbsoluteFileInformation& file,
                                                               std::int64_t offset, const Pal::IO::ConfinedRoot* root,
                                                               bool& createdNew)
    {
        createdNew = false;
        const std::wstring partialPath = Types::IO::ToPartialFilePath(file.GetPath());
        const Pal::IO::OpenFlags flags =
            FlagsForFileSize(offset == 0 ? NewPartialFlags : ResumedPartialFlags, file.GetSize());
        std::unique_ptr<IStream> stream = NewStream();
        if (root != nullptr)
        {
            const std::wstring relative = Types::IO::ToPartialFilePath(RelativeTo(*root, file.GetPath()));
            if (offset == 0 && !simulated_)
            {
                // A transfer from the start makes a new partial file in one open. What an earlier
                // attempt left under the name, or a link found there, goes first and is never written
                // through.
                std::error_code error = stream->CreateBeneath(*root, relative, flags);
                // What is there stays claimed by this transfer until its replacement is.
                Pal::IO::FileHandle previous;
                if (error.value() == EEXIST)
                {
                    // A partial file that another transfer writes is never taken from it.
                    if (!root->OpenFile(relative, Pal::IO::OpenFlag::ReadOnly | Pal::IO::OpenFlag::NoFollow, previous))
                        ClaimPartial(previous, partialPath);
                    Pal::IO::ConfinedStatus found;
                    if (!root->Stat(relative, found, false) && found.kind == Pal::IO::ConfinedStatus::Kind::Directory)
                    {
                        // Fails with the reason: a folder is no file to write.
                        stream->OpenBeneath(*root, relative, flags);
                    }
                    const std::error_code removeError = root->Remove(relative);
                    if (removeError && removeError.value() != ENOENT)
                        Pal::Throw("Cannot delete file ", Pal::IO::QuotePath(partialPath), ": ", removeError.message());
                    error = stream->CreateBeneath(*root, relative, flags);
                }
                if (error)
                    Pal::IO::ThrowCannotOpenFile(partialPath, error);
                ClaimPartial(*stream, partialPath);
                RecordSource(*stream, file);
                createdNew = true;
                return stream;
            }
            stream->OpenBeneath(*root, relative, flags);
            if (offset > 0 && !simulated_)
            {
                ClaimPartial(*stream, partialPath);
                CheckResumedPartial(*stream, file, partialPath);
            }
            SeekToResumeOffset(*stream, offset);
            return stream;
        }
        if (!simulated_)
        {
            // A transfer from the start replaces what an earlier attempt left. Opening with truncation
            // would do the same; deleting first also drops a partial file that another process holds.
            if (offset == 0 && Pal::IO::IsFile(partialPath))
            {
                Pal::IO::FileHandle previous;
                if (previous.TryOpen(partialPath, Pal::IO::OpenFlag::ReadOnly | Pal::IO::OpenFlag::NoFollow))
                    ClaimPartial(previous, partialPath);
                Pal::IO::DeleteFile(partialPath);
            }
        }
        stream->OpenDefaultMode(partialPath, flags);
        if (!simulated_)
        {
            ClaimPartial(*stream, partialPath);
            if (offset == 0)
                RecordSource(*stream, file);
            else
                CheckResumedPartial(*stream, file, partialPath);
        }
        SeekToResumeOffset(*stream, offset);
        return stream;
    }

    void SegmentFileIO::FinishEntry(OpenStreamEntry& entry, const TransferID& transferId,
                                    const std::optional<Pal::IO::FileOwner>& owner, DiskTransferState& state,
                                    Pal::IO::ConfinedFolderCache& folders)
    {
        IStream& stream = *entry.stream;
        if (!stream.IsOpen())
            return;
        // Whole-page writes leave a received file longer than its data until it is cut: count only
        // the file's own bytes. A file read to its end, or one that gets its final name, holds all of them.
        const bool whole = (entry.finalizeWhenFinished || !entry.forWrite) && !stream.IsSimulated() && !simulated_;
        const std::int64_t bytes = whole ? entry.fileSize : std::min(stream.GetSize(), entry.fileSize);
        if (entry.finalizeWhenFinished)
        {
            // Counted once it has its final name: one that failed to get it is not received.
            FinalizeFile(entry, transferId, owner, state, folders);
            state.bytesCompleted += bytes;
        }
        else
        {
            if (!entry.forWrite && !entry.cutShort)
                CheckSourceUnchanged(entry);
            state.bytesCompleted += bytes;
            const std::wstring path = stream.GetPath();
            stream.Close();
            NotifyFile(transferId, true, path);
        }
        // Only a received file that got its final name, or a source file read to its end, counts as
        // finished (the end record, the files a download reports): one cut short keeps its partial
        // name for a resume and is not done.
        if (entry.finalizeWhenFinished || (!entry.forWrite && !entry.cutShort))
            state.FileFinished(entry.fileIndex);
    }

    void SegmentFileIO::FinalizeFile(OpenStreamEntry& entry, const TransferID& transferId,
                                     const std::optional<Pal::IO::FileOwner>& owner, const DiskTransferState& state,
                                     Pal::IO::ConfinedFolderCache& folders)
    {
        const Pal::IO::ConfinedRoot* root = state.root.get();
        IStream& stream = *entry.stream;
        const std::wstring partialPath = stream.GetPath();
        const std::wstring finalPath = Types::IO::FromPartialFilePath(partialPath);
        const bool simulated = stream.IsSimulated() || simulated_;
        if (simulated)
        {
            stream.Close();
            return;
        }
        if (root != nullptr)
        {
            FinalizeBeneath(entry, *root, partialPath, finalPath, state.umask.value_or(022), folders);
            if (owner)
                Pal::IO::ApplyFileOwnership(finalPath);
            NotifyFile(transferId, false, finalPath);
            return;
        }
        stream.Close();

        // Whole-page writes end past the file's last byte; cut it to its length in every case, so that
        // no file gets its final name with bytes that are not its own.
        if (!Pal::IO::ResizeFile(partialPath, entry.fileSize))
            Pal::Throw("Could not set the length of file ", Pal::IO::QuotePath(partialPath));
        // A file that cannot take its final name stays partial, to be resumed, rather than be reported done.
        if (!Pal::IO::MoveFile(partialPath, finalPath))
            Pal::Throw("Could not rename file ", Pal::IO::QuotePath(partialPath), " to ", Pal::IO::QuotePath(finalPath));
        if (!Pal::IO::SetPermissions(finalPath, entry.permissions))
            PAL_LOG(Pal::Logging::Warning, "Could not set the permissions of " << Pal::IO::QuotePath(finalPath));
        const std::int64_t seconds = std::max<std::int64_t>(0, entry.lastModified.SecondsSinceEpoch());
        if (!Pal::IO::SetLastWriteTime(finalPath, seconds))
            PAL_LOG(Pal::Logging::Warning, "Could not set the modification time of " << Pal::IO::QuotePath(finalPath));
        if (owner)
            Pal::IO::ApplyFileOwnership(finalPath);
        NotifyFile(transferId, false, finalPath);
    }

    void SegmentFileIO::FinalizeBeneath(OpenStreamEntry& entry, const Pal::IO::ConfinedRoot& root,
                                        const std::wstring& partialPath, const std::wstring& finalPath,
                                        std::int32_t umask, Pal::IO::ConfinedFolderCache& folders)
    {
        IStream& stream = *entry.stream;
        // All of it through the open descriptor: whatever is swapped in at the partial name meanwhile
        // is neither cut, nor given permissions, nor renamed. A file this transfer created and wrote
        // to its exact length needs no cut.
        const bool exactLength = entry.createdNew && entry.dataEnd == entry.fileSize;
        if (!exactLength && !stream.SetLength(entry.fileSize))
            Pal::Throw("Could not set the length of file ", Pal::IO::QuotePath(partialPath));
        // A file this transfer created already has the mode it was created with, masked as the
        // permissions would be.
        const std::int32_t permissions = entry.permissions & ~umask;
        const bool hasPermissions = entry.createdNew && (Pal::IO::ConfinedRoot::NewFileMode & ~umask) == permissions;
        if (!hasPermissions && !stream.SetPermissions(permissions))
            PAL_LOG(Pal::Logging::Warning, "Could not set the permissions of " << Pal::IO::QuotePath(finalPath));
        const std::int64_t seconds = std::max<std::int64_t>(0, entry.lastModified.SecondsSinceEpoch());
        if (!stream.SetLastWriteTime(seconds))
            PAL_LOG(Pal::Logging::Warning, "Could not set the modification time of " << Pal::IO::QuotePath(finalPath));
        // A file that cannot take its final name stays partial, to be resumed, rather than be reported done.
        const std::error_code error =
            stream.RenameBeneath(root, RelativeTo(root, partialPath), RelativeTo(root, finalPath), folders);
        stream.Close();
        if (error)
        {
            Pal::Throw("Could not rename file ", Pal::IO::QuotePath(partialPath), " to ", Pal::IO::QuotePath(finalPath),
                       ": ", error.message());
        }
    }

    void SegmentFileIO::NotifyFile(const TransferID& transferId, bool keptName, const std::wstring& path)
    {
        if (noticeSink != nullptr)
        {
            noticeSink->push_back(Notice{keptName, path});
            return;
        }
        if (fileCallback_)
            fileCallback_(transferId, keptName, path);
    }
}
