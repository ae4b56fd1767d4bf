/*
 * Decides which units of a segment the disk worker reads or writes next, and spreads a batch's
 * files over helper threads. NextBatch waits, until a deadline, on the buffer's fill marks when
 * writing or on window room when reading. It then picks units from Progress::nextUnit on and, when
 * writing, a range of whole small files of the next folder. After the caller's file work,
 * BatchDone advances the Progress kept between turns and moves the buffer's drain or fill mark.
 * DiskWorkers::ForEach runs a batch's entries on the calling thread and its helpers, in ranges
 * that, when writing, begin only where the folder changes.
 */
#include "Vantorel/Core/Common/Disk/SegmentSchedule.h"

#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Common/Channel/SegmentSize.h"

#include <algorithm>
#include <exception>
#include <future>

namespace Vantorel::Core::Common::Disk
{
    using Segments::SegmentBuffer;
    using Types::IO::AbsoluteFileInformation;

    namespace
    {
        // Whether two paths name entries of one folder, by their text.
        bool SameFolder(const std::wstring& a, const std::wstring& b)
        {
            // Two paths share a folder when their last slash or backslash sits at the same place
            // and the text before it matches; two bare names without any separator also count as
            // one folder. Example: "a/x" and "a/y" match at 1 with prefix "a", while "ab/x" and
            // "a/xy" differ in position.
            const std::size_t aSlash = a.find_last_of(L"/\\");
            const std::size_t bSlash = b.find_last_of(L"/\\");
            return aSlash == bSlash && (aSlash == std::wstring::npos || a.compare(0, aSlash, b, 0, bSlash) == 0);
        }

        std::chrono::milliseconds TimeLeft(std::chrono::steady_clock::time_point waitUntil)
        {
            const auto now = std::chrono::steady_clock::now();
            if (waitUntil <= now)
                return std::chrono::milliseconds(0);
            // No deadline at all: the wait is handed out in 24-hour slices instead of a span
            // computed from max(), and the callers' loops ask again after each slice.
            if (waitUntil == std::chrono::steady_clock::time_point::max())
                return std::chrono::milliseconds(std::chrono::hours(24));
            // Rounded up so that a remaining fraction of a millisecond still waits 1 ms; truncated
            // to 0, it would make the callers return Next::Wait before the deadline has passed.
            return std::chrono::ceil<std::chrono::milliseconds>(waitUntil - now);
        }
    }

    // A single non-folder piece of a file of at least DirectIoMinimumFileSize bytes is enough for
    // the wide window; an empty list gets the narrow one.
    std::int64_t SegmentSchedule::StreamingWindowFor(const Channel::WorkUnits& units)
    {
        for (const Channel::WorkUnit& unit : units)
        {
            const AbsoluteFileInformation& file = unit.fileInformation.fileInformation;
            if (!file.IsDirectory() && file.GetSize() >= DirectIoMinimumFileSize)
                return LargeFileWindow;
        }
        return StreamingWindow;
    }

    Channel::WorkUnits SegmentSchedule::InParts(const Channel::WorkUnits& units)
    {
        Channel::WorkUnits parts;
        parts.reserve(units.size());
        for (const Channel::WorkUnit& unit : units)
        {
            const AbsoluteFileInformation& file = unit.fileInformation.fileInformation;
            // Folders, small files and pieces of at most LargeFilePart bytes pass unchanged, so a
            // piece of exactly 4 MiB is not cut.
            if (file.IsDirectory() || file.GetSize() < DirectIoMinimumFileSize || unit.length <= LargeFilePart)
            {
                parts.push_back(unit);
                continue;
            }
            // Example: a 10 MiB piece at segment offset S becomes parts of 4, 4 and 2 MiB at S,
            // S+4 MiB and S+8 MiB. The first two are marked as continuing; the last keeps the flag
            // copied from the piece, so a piece that went on into the next segment still does.
            for (std::int64_t done = 0; done < unit.length; done += LargeFilePart)
            {
                Channel::WorkUnit& part = parts.emplace_back(unit);
                part.length = std::min(LargeFilePart, unit.length - done);
                part.segmentOffset = unit.segmentOffset + done;
                if (done + part.length < unit.length)
                    part.continuesInNextSegment = true;
            }
        }
        return parts;
    }

    SegmentSchedule::Next SegmentSchedule::NextBatch(bool forWrite, const Channel::WorkUnits& units,
                                                     const SegmentBuffer& buffer, Progress& progress,
                                                     std::chrono::steady_clock::time_point waitUntil,
                                                     bool aheadAllowed, Batch& batch)
    {
        if (progress.nextUnit >= units.size())
            return Next::Done;
        const Channel::WorkUnit& next = units[progress.nextUnit];
        // Writing: the bytes received so far. Reading: the segment's payload.
        std::int64_t amount = buffer.GetPayloadSize();
        bool received = false;
        if (forWrite)
        {
            // Writing waits until the first unit's bytes have all arrived or the fill has ended;
            // each wait is bounded by what remains of the deadline, and a passed deadline yields
            // the turn.
            const std::int64_t nextEnd = next.segmentOffset + next.length;
            Segments::SegmentFill fill = buffer.GetFill();
            while (!fill.ended && fill.filled < nextEnd)
            {
                const auto wait = TimeLeft(waitUntil);
                if (wait.count() == 0)
                    return Next::Wait;
                fill = buffer.WaitFilled(nextEnd, wait);
            }
            // Once the fill is over, the valid bytes are what counts, as when the segment is
            // written after it arrived whole.
            amount = fill.ended ? std::min(fill.filled, buffer.GetValidBytes()) : fill.filled;
            received = fill.ended;
            // Only possible once the fill has ended, since while it goes on filled has reached
            // nextEnd. A unit starting past the received bytes means the data stopped before it.
            // One that starts within them but ends beyond is still taken as the batch's first.
            if (next.segmentOffset > amount)
                return Next::Done;
        }
        else
        {
            // Reading needs room up to the first unit's page-rounded end; the zero-timeout call
            // only polls, and the timed call waits before the next poll.
            const std::int64_t nextPageEnd = next.segmentOffset + Channel::RoundUpToSegmentPage(next.length);
            while (!buffer.WaitForRoom(nextPageEnd, std::chrono::milliseconds(0)))
            {
                const auto wait = TimeLeft(waitUntil);
                if (wait.count() == 0)
                    return Next::Wait;
                buffer.WaitForRoom(nextPageEnd, wait);
            }
            if (next.segmentOffset > amount)
                return Next::Done;
        }

        // The batch: the units whose bytes are there (writing) or whose room is (reading).
        std::size_t end = progress.nextUnit;
        std::int64_t batchBytes = 0;
        // The first unit is always taken; each further one only while the batch holds fewer than
        // BatchBytes and BatchUnits. The byte test comes before the unit is added, so the last
        // unit may overshoot: with 200 KiB units, the second is taken at 200 KiB and the third
        // refused at 400 KiB.
        while (end < units.size() &&
               (end == progress.nextUnit || (batchBytes < BatchBytes && end - progress.nextUnit < BatchUnits)))
        {
            // What was written ahead is not written again.
            if (progress.hasAhead && end == progress.aheadBegin)
                break;
            const Channel::WorkUnit& unit = units[end];
            if (unit.segmentOffset > amount)
                break;
            const std::int64_t pageEnd = unit.segmentOffset + Channel::RoundUpToSegmentPage(unit.length);
            if (end != progress.nextUnit)
            {
                // While data still arrives, a later unit whose last byte has not come ends the
                // batch. When reading, a later unit whose page-rounded end has no room yet does
                // the same.
                if (forWrite && !received && unit.segmentOffset + unit.length > amount)
                    break;
                if (!forWrite && !buffer.WaitForRoom(pageEnd, std::chrono::milliseconds(0)))
                    break;
            }
            batchBytes += unit.length;
            ++end;
            // The part that goes on ends its batch: the next part continues its entry.
            if (unit.continuesInNextSegment)
                break;
        }
        // The batch in hand is the first range and the ahead range, when not empty, the second;
        // end records where the batch in hand stops, apart from the ahead units.
        batch.ranges.assign(1, UnitRange{progress.nextUnit, end});
        batch.amount = amount;
        batch.end = end;
        // Files are created and renamed one folder at a time; the next folder's files that have
        // arrived go to another worker meanwhile.
        batch.ahead = forWrite && aheadAllowed ? AheadRange(units, end, amount, progress) : UnitRange{end, end};
        if (batch.ahead.first != batch.ahead.second)
            batch.ranges.push_back(batch.ahead);
        return Next::Batch;
    }

    void SegmentSchedule::BatchDone(bool forWrite, const Channel::WorkUnits& units, SegmentBuffer& buffer,
                                    const Batch& batch, Progress& progress)
    {
        // aheadBegin keeps the start of the first ahead range; later ahead ranges only move
        // aheadEnd.
        if (batch.ahead.first != batch.ahead.second)
        {
            if (!progress.hasAhead)
                progress.aheadBegin = batch.ahead.first;
            progress.hasAhead = true;
            progress.aheadEnd = batch.ahead.second;
        }
        // When the batch in hand reaches the units written ahead, they are skipped as done.
        // Example: batch [0,3) with ahead [5,8) leaves nextUnit at 3; the next batch stops at 5,
        // which jumps nextUnit to 8.
        progress.nextUnit = batch.end;
        if (progress.hasAhead && batch.end == progress.aheadBegin)
        {
            progress.nextUnit = progress.aheadEnd;
            progress.hasAhead = false;
        }
        // The mark follows the last unit before nextUnit, page-rounded and clipped to capacity.
        // Since nextUnit stays before units written ahead, the drain passes them only once the
        // folder in hand is done. In the example above, it drains to unit 2's end, then to unit
        // 7's.
        const Channel::WorkUnit& last = units[progress.nextUnit - 1];
        const std::int64_t batchEnd =
            std::min<std::int64_t>(last.segmentOffset + Channel::RoundUpToSegmentPage(last.length), buffer.GetCapacity());
        if (forWrite)
        {
            // The rest of the last piece's page may still be arriving: the buffer drains no further
            // than it is filled.
            buffer.AddDrained(batchEnd);
        }
        else
        {
            // max keeps the fill mark from moving back.
            progress.filled = std::max(progress.filled, batchEnd);
            buffer.AddFilled(progress.filled);
        }
    }

    SegmentSchedule::UnitRange SegmentSchedule::AheadRange(const Channel::WorkUnits& units, std::size_t end,
                                                           std::int64_t amount, Progress& progress)
    {
        // A unit may go ahead only if it is not a folder, its file is below
        // DirectIoMinimumFileSize, it ends in this segment and all its bytes lie within amount.
        const auto isWholeSmallFile = [&](const Channel::WorkUnit& unit) {
            const AbsoluteFileInformation& file = unit.fileInformation.fileInformation;
            return !file.IsDirectory() && file.GetSize() < DirectIoMinimumFileSize && !unit.continuesInNextSegment &&
                   unit.segmentOffset + unit.length <= amount;
        };
        const auto pathOf = [&](std::size_t index) -> const std::wstring& {
            return units[index].fileInformation.fileInformation.GetPath();
        };
        const UnitRange none{end, end};
        // Nothing goes ahead unless units remain and the batch in hand ends with a whole small
        // file.
        if (end == 0 || end >= units.size() || !isWholeSmallFile(units[end - 1]))
            return none;
        // With units already ahead, the next ahead range starts where the last one ended, without
        // a folder scan.
        std::size_t begin = progress.aheadEnd;
        if (!progress.hasAhead)
        {
            // The first unit past the folder in hand, among the units that have arrived.
            std::size_t index = std::max(end, progress.folderScan);
            while (index < units.size() && units[index].segmentOffset + units[index].length <= amount &&
                   SameFolder(pathOf(index), pathOf(end - 1)))
                ++index;
            progress.folderScan = index;
            // Past the end, not arrived yet, or no whole small file: nothing goes ahead.
            if (index >= units.size() || !isWholeSmallFile(units[index]))
                return none;
            begin = index;
        }
        std::size_t aheadEnd = begin;
        std::int64_t bytes = 0;
        // The ahead range grows while its units are whole small files in the folder of its first
        // unit, up to BatchBytes and BatchUnits, testing bytes before each unit as NextBatch does.
        while (aheadEnd < units.size() && bytes < BatchBytes && aheadEnd - begin < BatchUnits &&
               isWholeSmallFile(units[aheadEnd]) && SameFolder(pathOf(aheadEnd), pathOf(begin)))
        {
            bytes += units[aheadEnd].length;
            ++aheadEnd;
        }
        return {begin, aheadEnd};
    }

    std::vector<char> SegmentSchedule::WorkerRangeStarts(bool forWrite, const std::vector<const std::wstring*>& paths)
    {
        // Reading: any index may start a range. Writing: index 0 and each index whose folder
        // differs from the previous one, so a folder's files stay on one worker. Example: a/1,
        // a/2, b/1 give 1, 0, 1.
        std::vector<char> mayStartRange(paths.size(), 1);
        if (forWrite)
        {
            for (std::size_t index = 1; index < paths.size(); ++index)
                mayStartRange[index] = !SameFolder(*paths[index], *paths[index - 1]);
        }
        return mayStartRange;
    }

    DiskWorkers::DiskWorkers(bool withHelpers)
    {
        if (withHelpers)
            helpers_ = std::make_shared<Pal::TaskService>(Count - 1, "DiskSegmentHelper");
    }

    void DiskWorkers::ForEach(std::size_t count, const std::vector<char>& mayStartRange,
                              const std::function<void(std::size_t index, std::size_t worker)>& work)
    {
        // Each run stops at its first failure; the failure of the lowest index is the one thrown.
        const auto runRange = [&work](std::size_t begin, std::size_t end,
                                      std::size_t worker) -> std::pair<std::size_t, std::exception_ptr> {
            for (std::size_t index = begin; index < end; ++index)
            {
                try
                {
                    work(index, worker);
                }
                catch (...)
                {
                    return {index, std::current_exception()};
                }
            }
            return {end, nullptr};
        };
        // Example: 20 entries with helpers give min(4, 20/8) = 2 runs; with fewer than 16 there is
        // at most one run, and everything stays on the calling thread.
        const std::size_t runs = helpers_ ? std::min<std::size_t>(Count, count / MinimumEntriesPerWorker) : std::size_t{1};

        // Contiguous ranges of about even size, each beginning where a range may begin.
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        // size is count divided by runs, rounded up, and each range only grows forward to an
        // allowed start, so there are never more ranges than runs and worker numbers stay below
        // Count. Example: 20 entries, size 10, where only 14 may start a range after 0, give
        // [0,14) and [14,20).
        const std::size_t size = runs <= 1 ? count : (count + runs - 1) / runs;
        for (std::size_t begin = 0; begin < count;)
        {
            std::size_t end = std::min(count, begin + std::max<std::size_t>(size, 1));
            while (end < count && !mayStartRange[end])
                ++end;
            ranges.emplace_back(begin, end);
            begin = end;
        }
        if (ranges.size() <= 1)
        {
            const auto result = runRange(0, count, 0);
            if (result.second)
                std::rethrow_exception(result.second);
            return;
        }

        // The first range on the calling thread, the others on the helpers.
        std::vector<std::future<std::pair<std::size_t, std::exception_ptr>>> others;
        // If Enqueue throws, handedOver stays at the first range no helper took.
        std::size_t handedOver = 1;
        try
        {
            for (; handedOver < ranges.size(); ++handedOver)
            {
                // Named copies: a lambda may not capture structured bindings.
                const std::size_t begin = ranges[handedOver].first;
                const std::size_t end = ranges[handedOver].second;
                const std::size_t worker = handedOver;
                others.push_back(helpers_->Enqueue([runRange, begin, end, worker] { return runRange(begin, end, worker); }));
            }
        }
        catch (const std::exception&)
        {
            // Helpers that no longer take work leave the rest to this thread.
        }
        // The calling thread works the first range as worker 0, then, unless it failed, every
        // range no helper took, through to count.
        std::pair<std::size_t, std::exception_ptr> first = runRange(ranges[0].first, ranges[0].second, 0);
        if (!first.second && handedOver < ranges.size())
            first = runRange(ranges[handedOver].first, count, 0);
        for (auto& other : others)
        {
            // Every range is waited for, so nothing still works on the segment once this returns.
            std::pair<std::size_t, std::exception_ptr> result;
            try
            {
                // A failure of get itself is ranked at index count, after every failure of a work
                // item.
                result = other.get();
            }
            catch (...)
            {
                result = {count, std::current_exception()};
            }
            // Keeps the failure of the lowest index: if the first range fails at 3 and another at
            // 15, the one at 3 is thrown.
            if (result.second && (!first.second || result.first < first.first))
                first = result;
        }
        if (first.second)
            std::rethrow_exception(first.second);
    }
}
