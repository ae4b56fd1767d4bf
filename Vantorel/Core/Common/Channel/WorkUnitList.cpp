#include "Vantorel/Core/Common/Channel/WorkUnitList.h"

#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        void CheckFile(const Types::IO::AbsoluteFileInformationWithResumeOffset& file)
        {
            const Types::IO::AbsoluteFileInformation& information = file.fileInformation;
            if (information.GetPath().empty())
                Pal::Throw("Files must have a name.");
            if (information.GetSize() < 0)
                Pal::Throw("Files cannot not have a negative size.");
            if (information.GetSize() > WorkUnitList::MaximumTransferBytes)
                Pal::Throw("Transfer too large: a file of ", information.GetSize(), " bytes exceeds the limit of ",
                           WorkUnitList::MaximumTransferBytes, ": ", Pal::ToUtf8(information.GetPath()));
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
        // Either separator names the same path. The names are ordered by a hash of each, and only
        // names of equal hash are compared, so a list of many files holds no second copy of their
        // names and costs little more than one pass over them. A peer that makes many names of one
        // hash only brings back the ordering of those names by comparison.
        const auto separatorFree = [](wchar_t c) { return c == L'\\' ? L'/' : c; };
        const auto pathOf = [&files](std::size_t index) -> const std::wstring& {
            return files[index].fileInformation.GetPath();
        };
        const auto less = [&](std::size_t left, std::size_t right) {
            const std::wstring& a = pathOf(left);
            const std::wstring& b = pathOf(right);
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](wchar_t x, wchar_t y) {
                return separatorFree(x) < separatorFree(y);
            });
        };
        const auto hashOf = [&](const std::wstring& path) {
            std::uint64_t hash = 14695981039346656037ULL;
            for (const wchar_t c : path)
            {
                hash ^= static_cast<std::uint32_t>(separatorFree(c));
                hash *= 1099511628211ULL;
            }
            return hash;
        };
        std::vector<std::pair<std::uint64_t, std::size_t>> keys(files.size());
        for (std::size_t index = 0; index < keys.size(); ++index)
            keys[index] = {hashOf(pathOf(index)), index};
        std::sort(keys.begin(), keys.end());

        // The first repeat in list order is the one named.
        std::optional<std::size_t> repeat;
        std::vector<std::size_t> sameHash;
        for (std::size_t begin = 0; begin < keys.size();)
        {
            std::size_t end = begin + 1;
            while (end < keys.size() && keys[end].first == keys[begin].first)
                ++end;
            if (end - begin > 1)
            {
                // In list order, so that among equal names the later ones follow the first.
                sameHash.clear();
                for (std::size_t position = begin; position < end; ++position)
                    sameHash.push_back(keys[position].second);
                std::stable_sort(sameHash.begin(), sameHash.end(), less);
                for (std::size_t position = 1; position < sameHash.size(); ++position)
                {
                    if (!less(sameHash[position - 1], sameHash[position]) && (!repeat || sameHash[position] < *repeat))
                        repeat = sameHash[position];
                }
            }
            begin = end;
        }
        if (repeat)
            Pal::Throw("The same path is named twice in one transfer: ", Pal::IO::QuotePath(pathOf(*repeat)));
    }

    WorkUnitList::WorkUnitList(std::string transferName, const Files& fileList,
                               std::shared_ptr<const Pal::IO::ConfinedRoot> fileRoot)
        : files(fileList), name(std::move(transferName)), root(std::move(fileRoot))
    {
        starts.reserve(files.size());
        dataBefore.reserve(files.size());
        // Every file starts where the previous one's last page ends; none of this can overflow, as
        // each file and the running total stay within MaximumTransferBytes.
        std::int64_t position = 0;
        std::int64_t data = 0;
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            CheckFile(files[i]);
            resumedBytes += files[i].resumeOffset;
            starts.push_back(position);
            dataBefore.push_back(data);
            data += DataLength(i);
            position += RoundUpToSegmentPage(DataLength(i));
            if (position > MaximumTransferBytes)
                Pal::Throw("Transfer too large: its files exceed the limit of ", MaximumTransferBytes, " bytes");
        }
        if (!files.empty())
        {
            segmentCount = static_cast<std::int32_t>(LastSegment(files.size() - 1) + 1);
            totalPastEndOffset = static_cast<std::int64_t>(segmentCount - 1) * SegmentSize + GetPastEndOffset(segmentCount - 1);
        }
    }

    WorkUnitList::WorkUnitList(WorkUnitList&& other) noexcept
        : files(std::move(other.files)),
          starts(std::move(other.starts)),
          dataBefore(std::move(other.dataBefore)),
          segmentCount(other.segmentCount),
          totalPastEndOffset(other.totalPastEndOffset),
          resumedBytes(other.resumedBytes),
          name(std::move(other.name)),
          root(std::move(other.root))
    {
        other.segmentCount = 0;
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
        std::swap(starts, other.starts);
        std::swap(dataBefore, other.dataBefore);
        std::swap(segmentCount, other.segmentCount);
        std::swap(totalPastEndOffset, other.totalPastEndOffset);
        std::swap(resumedBytes, other.resumedBytes);
        std::swap(name, other.name);
        std::swap(root, other.root);
    }

    std::int64_t WorkUnitList::DataLength(std::size_t file) const
    {
        const auto& entry = files[file];
        return entry.fileInformation.IsDirectory() ? 0 : entry.fileInformation.GetSize() - entry.resumeOffset;
    }

    std::int64_t WorkUnitList::FirstSegment(std::size_t file) const
    {
        return Start(file) / SegmentSize;
    }

    std::int64_t WorkUnitList::LastSegment(std::size_t file) const
    {
        // A file without data still has its one unit, in the segment where it starts (a new one when
        // the previous file filled a segment exactly).
        const std::int64_t length = DataLength(file);
        return length == 0 ? FirstSegment(file) : (Start(file) + length - 1) / SegmentSize;
    }

    bool WorkUnitList::HasSegment(std::int32_t sequenceNumber) const
    {
        return sequenceNumber >= 0 && sequenceNumber < segmentCount;
    }

    WorkUnits WorkUnitList::GetSegmentWorkUnits(std::int32_t sequenceNumber) const
    {
        if (!HasSegment(sequenceNumber))
            Pal::Throw("SequenceNumber value out of range ", sequenceNumber, ", total size ", segmentCount);
        const std::int64_t segmentStart = static_cast<std::int64_t>(sequenceNumber) * SegmentSize;
        const std::int64_t segmentEnd = segmentStart + SegmentSize;
        // The first file with a unit in this segment: the last segments of the files never decrease.
        std::size_t lower = 0;
        std::size_t upper = files.size();
        while (lower < upper)
        {
            const std::size_t middle = lower + (upper - lower) / 2;
            if (LastSegment(middle) < sequenceNumber)
                lower = middle + 1;
            else
                upper = middle;
        }
        WorkUnits units;
        for (std::size_t i = lower; i < files.size() && FirstSegment(i) <= sequenceNumber; ++i)
        {
            const std::int64_t dataEnd = Start(i) + DataLength(i);
            const std::int64_t pieceStart = std::max(Start(i), segmentStart);
            const std::int64_t pieceEnd = std::min(dataEnd, segmentEnd);
            WorkUnit unit;
            unit.fileInformation = files[i];
            unit.fileOffset = files[i].resumeOffset;
            unit.length = pieceEnd - pieceStart;
            unit.segmentOffset = pieceStart - segmentStart;
            unit.fileIndex = static_cast<std::int32_t>(i);
            unit.continuesInNextSegment = dataEnd > segmentEnd;
            units.push_back(std::move(unit));
        }
        return units;
    }

    std::int64_t WorkUnitList::GetPastEndOffset(std::int32_t sequenceNumber) const
    {
        if (!HasSegment(sequenceNumber))
            Pal::Throw("Get past end offset out of range for SequenceNumber:", sequenceNumber);
        // The last file with a unit in this segment.
        const std::int64_t segmentStart = static_cast<std::int64_t>(sequenceNumber) * SegmentSize;
        std::size_t lower = 0;
        std::size_t upper = files.size();
        while (lower < upper)
        {
            const std::size_t middle = lower + (upper - lower) / 2;
            if (FirstSegment(middle) <= sequenceNumber)
                lower = middle + 1;
            else
                upper = middle;
        }
        const std::size_t last = lower - 1;
        const std::int64_t dataEnd = std::min(Start(last) + DataLength(last), segmentStart + SegmentSize);
        return dataEnd - segmentStart;
    }

    std::int64_t WorkUnitList::DataBytesBefore(std::int64_t position) const
    {
        // The last file that starts before the position.
        const auto after = std::lower_bound(starts.begin(), starts.end(), position);
        if (after == starts.begin())
            return 0;
        const auto file = static_cast<std::size_t>(after - starts.begin() - 1);
        return dataBefore[file] + std::min(DataLength(file), position - Start(file));
    }

    void WorkUnitList::DropLayout(bool keepFiles)
    {
        std::vector<std::int64_t>().swap(starts);
        std::vector<std::int64_t>().swap(dataBefore);
        if (!keepFiles)
            Files().swap(files);
    }

    std::size_t WorkUnitList::LayoutHeldBytes() const
    {
        return (starts.capacity() + dataBefore.capacity()) * sizeof(std::int64_t);
    }
}
