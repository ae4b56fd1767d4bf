#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Vantorel/Core/Common/Channel/SegmentSize.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/TransferSize.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::Channel
{
    // One piece of one file in one segment.
    struct WorkUnit
    {
        Types::IO::AbsoluteFileInformationWithResumeOffset fileInformation;
        // Where the disk side opens the file: always the file's resume offset, also for a piece that
        // continues the file from the previous segment (that one is served by the stream already open).
        std::int64_t fileOffset = 0;
        // Data bytes of the piece.
        std::int64_t length = 0;
        // Start of the piece in the segment buffer; a multiple of SegmentPageSize.
        std::int64_t segmentOffset = 0;
        std::int32_t fileIndex = 0;
        bool continuesInNextSegment = false;
    };

    using WorkUnits = std::vector<WorkUnit>;

    // A transfer's files cut into segments of at most SegmentSize bytes. Both ends build it from the
    // same files and resume offsets and must get the same layout: nothing of it is ever sent.
    //
    // The files lie end to end, each starting on a page boundary; a segment's units are worked out
    // when asked for, so the list holds one position per file and nothing per segment.
    class WorkUnitList
    {
    public:
        using Files = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;

        // The most bytes one transfer may lay out (1 PiB): a size or total beyond it is no real file
        // and is refused before anything is allocated for it.
        static constexpr std::int64_t MaximumTransferBytes = Types::IO::MaximumTransferBytes;

        // Fails with "Files must have a name." for an empty path, "Files cannot not have a negative
        // size." for a negative size, "Invalid resume offset " ... for a file whose resume offset
        // lies outside 0 to its size, and "Transfer too large: " ... when a file or all of them
        // together exceed MaximumTransferBytes. With a root, every file lies beneath it and the disk
        // side opens, creates and finishes the files by descriptor from that root.
        WorkUnitList(std::string name, const Files& files,
                     std::shared_ptr<const Pal::IO::ConfinedRoot> root = nullptr);

        WorkUnitList(WorkUnitList&& other) noexcept;
        WorkUnitList& operator=(WorkUnitList&& other) noexcept;
        WorkUnitList(const WorkUnitList&) = delete;
        WorkUnitList& operator=(const WorkUnitList&) = delete;
        void Swap(WorkUnitList& other) noexcept;

        // The last unit's segmentOffset plus its length; the segment's wire byte count is this value
        // rounded up to SegmentPageSize.
        std::int64_t GetPastEndOffset(std::int32_t sequenceNumber) const;
        WorkUnits GetSegmentWorkUnits(std::int32_t sequenceNumber) const;
        std::int32_t GetSegmentCount() const { return segmentCount; }

        // Just past the last data byte with the segments laid end to end; 0 without segments.
        std::int64_t GetTotalPastEndOffset() const { return totalPastEndOffset; }
        // The file data bytes before a position of the segments laid end to end (the pages that round
        // each piece up and the directories hold none); every data byte for a position at or past the end.
        std::int64_t DataBytesBefore(std::int64_t position) const;
        // The sum of the files' resume offsets.
        std::int64_t GetResumedBytes() const { return resumedBytes; }
        const Files& GetFiles() const { return files; }
        // The folder beneath which the files are opened; null when they are opened by their paths.
        const std::shared_ptr<const Pal::IO::ConfinedRoot>& GetRoot() const { return root; }
        const std::string& GetName() const { return name; }
        // Once no segment is laid out or read any more (the run completed): forgets the files'
        // positions, and the files too unless keepFiles. The name, the totals and the counts stay.
        void DropLayout(bool keepFiles);
        // The heap of the files' positions, while they are kept.
        std::size_t LayoutHeldBytes() const;
        static constexpr std::int32_t GetSegmentSize() { return SegmentSize; }

    private:
        // Where file i's bytes start when the segments lie end to end.
        std::int64_t Start(std::size_t file) const { return starts[file]; }
        std::int64_t DataLength(std::size_t file) const;
        // The first and the last segment that hold a unit of the file.
        std::int64_t FirstSegment(std::size_t file) const;
        std::int64_t LastSegment(std::size_t file) const;
        bool HasSegment(std::int32_t sequenceNumber) const;

        Files files;
        std::vector<std::int64_t> starts;
        // The data bytes of the files before each file.
        std::vector<std::int64_t> dataBefore;
        std::int32_t segmentCount = 0;
        std::int64_t totalPastEndOffset = 0;
        std::int64_t resumedBytes = 0;
        std::string name;
        std::shared_ptr<const Pal::IO::ConfinedRoot> root;
    };

    // Refuses a list that names one path twice (separators compared as one): the second file would
    // replace the first one's partial file, and the first would get its final name with wrong bytes.
    // Throws "The same path is named twice in one transfer: " followed by the quoted path. Each end
    // runs it on a list built from what its peer sent, before the list's transfer starts.
    void CheckDistinctPaths(const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& files);
}
