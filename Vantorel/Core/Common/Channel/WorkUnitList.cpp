#include "Vantorel/Core/Common/Channel/WorkUnitList.h"

#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        std::int64_t PastEndOffset(const WorkUnits& units)
        {
            if (units.empty())
                Pal::Throw("Get past end work unit list offset - empty work unit list");
            return units.back().segmentOffset + units.back().length;
        }

        void CheckFile(const Types::IO::AbsoluteFileInformationWithResumeOffset& file)
        {
            const Types::IO::AbsoluteFileInformation& information = file.fileInformation;
            if (information.GetPath().empty())
                Pal::Throw("Files must have a name.");
            if (information.GetSize() < 0)
                Pal::Throw("Files cannot not have a negative size.");
            // Both ends lay out the same bytes; an offset outside the file would give a piece of
            // negative length and shift every later file, so it is refused here rather than sent.
            if (!information.IsDirectory() && (file.resumeOffset < 0 || file.resumeOffset > information.GetSize()))
            {
                Pal::Throw("Invalid resume offset ", file.resumeOffset, " for a file of size ", information.GetSize(),
                           ": ", Pal::ToUtf8(information.GetPath()));
            }
        }
    }

    void CheckDistinctPaths(const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& files)
    {
        std::unordered_set<std::wstring> seen;
        seen.reserve(files.size());
        for (const Types::IO::AbsoluteFileInformationWithResumeOffset& file : files)
        {
            std::wstring path = file.fileInformation.GetPath();
            std::replace(path.begin(), path.end(), L'\\', L'/');
            if (!seen.insert(std::move(path)).second)
            {
                Pal::Throw("The same path is named twice in one transfer: ",
                           Pal::IO::QuotePath(file.fileInformation.GetPath()));
            }
        }
    }

    WorkUnitList::WorkUnitList(std::string transferName, const Files& fileList,
                               std::shared_ptr<const Pal::IO::ConfinedRoot> fileRoot)
        : files(fileList), name(std::move(transferName)), root(std::move(fileRoot))
    {
        Layout layout = BuildSegments(files);
        segments = std::move(layout.segments);
        resumedBytes = layout.resumedBytes;
        if (!segments.empty())
            totalPastEndOffset = static_cast<std::int64_t>(segments.size() - 1) * SegmentSize + PastEndOffset(segments.back());
    }

    WorkUnitList::WorkUnitList(WorkUnitList&& other) noexcept
        : files(std::move(other.files)),
          segments(std::move(other.segments)),
          totalPastEndOffset(other.totalPastEndOffset),
          resumedBytes(other.resumedBytes),
          name(std::move(other.name)),
          root(std::move(other.root))
    {
        other.totalPastEndOffset = 0;
        other.resumedBytes = 0;
    }

    WorkUnitList& WorkUnitList::operator=(WorkUnitList&& other) noexcept
    {
        WorkUnitList taken(std::move(other));
        Swap(taken);
        return *this;
    }

    void WorkUnitList::Swap(WorkUnitList& other) noexcept
    {
        std::swap(files, other.files);
        std::swap(segments, other.segments);
        std::swap(totalPastEndOffset, other.totalPastEndOffset);
        std::swap(resumedBytes, other.resumedBytes);
        std::swap(name, other.name);
        std::swap(root, other.root);
    }

    WorkUnitList::Layout WorkUnitList::BuildSegments(const Files& files)
    {
        Layout layout;
        std::int64_t segment = 0;
        std::int64_t offsetInSegment = 0;
        std::int64_t allocated = 0;
        std::int32_t fileIndex = 0;
        for (const auto& file : files)
        {
            CheckFile(file);
            layout.resumedBytes += file.resumeOffset;
            std::int64_t remaining = file.fileInformation.IsDirectory() ? 0 : file.fileInformation.GetSize() - file.resumeOffset;
            do
            {
                if (segment == static_cast<std::int64_t>(layout.segments.size()))
                {
                    layout.segments.emplace_back();
                    offsetInSegment = 0;
                }
                const std::int64_t room = (segment + 1) * SegmentSize - allocated;
                const std::int64_t piece = std::min(remaining, room);
                remaining -= piece;

                WorkUnit unit;
                unit.fileInformation = file;
                unit.fileOffset = file.resumeOffset;
                unit.length = piece;
                unit.segmentOffset = offsetInSegment;
                unit.fileIndex = fileIndex;
                unit.continuesInNextSegment = remaining > 0;
                layout.segments[static_cast<std::size_t>(segment)].push_back(std::move(unit));

                const std::int64_t taken = RoundUpToSegmentPage(piece);
                allocated += taken;
                offsetInSegment += taken;
                if (offsetInSegment == SegmentSize)
                    ++segment;
            } while (remaining > 0);
            ++fileIndex;
        }
        return layout;
    }

    std::int64_t WorkUnitList::GetPastEndOffset(std::int32_t sequenceNumber) const
    {
        if (sequenceNumber < 0 || sequenceNumber >= GetSegmentCount())
            Pal::Throw("Get past end offset out of range for SequenceNumber:", sequenceNumber);
        const WorkUnits& units = segments[static_cast<std::size_t>(sequenceNumber)];
        if (units.empty())
            Pal::Throw("Get past end offset - empty work unit list for segment ID: ", sequenceNumber);
        return units.back().segmentOffset + units.back().length;
    }

    const WorkUnits& WorkUnitList::GetSegmentWorkUnits(std::int32_t sequenceNumber) const
    {
        if (sequenceNumber < 0 || sequenceNumber >= GetSegmentCount())
            Pal::Throw("SequenceNumber value out of range ", sequenceNumber, ", total size ", GetSegmentCount());
        return segments[static_cast<std::size_t>(sequenceNumber)];
    }

    std::int32_t WorkUnitList::GetSegmentCount() const
    {
        return static_cast<std::int32_t>(segments.size());
    }
}
