#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Vantorel/Core/Common/Channel/SegmentSize.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"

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
    class WorkUnitList
    {
    public:
        using Files = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;

        // Fails with "Files must have a name." for an empty path, "Files cannot not have a negative
        // size." for a negative size, and "Invalid resume offset " ... for a file whose resume offset
        // lies outside 0 to its size. With a root, every file lies beneath it and the disk side opens,
        // creates and finishes the files by descriptor from that root.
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
        const WorkUnits& GetSegmentWorkUnits(std::int32_t sequenceNumber) const;
        std::int32_t GetSegmentCount() const;

        // Just past the last data byte with the segments laid end to end; 0 without segments.
        std::int64_t GetTotalPastEndOffset() const { return totalPastEndOffset; }
        // The sum of the files' resume offsets.
        std::int64_t GetResumedBytes() const { return resumedBytes; }
        const Files& GetFiles() const { return files; }
        // The folder beneath which the files are opened; null when they are opened by their paths.
        const std::shared_ptr<const Pal::IO::ConfinedRoot>& GetRoot() const { return root; }
        const std::string& GetName() const { return name; }
        static constexpr std::int32_t GetSegmentSize() { return SegmentSize; }

        struct Layout
        {
            std::vector<WorkUnits> segments;
            std::int64_t resumedBytes = 0;
        };
        static Layout BuildSegments(const Files& files);

    private:
        Files files;
        std::vector<WorkUnits> segments;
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
