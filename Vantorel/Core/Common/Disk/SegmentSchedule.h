#pragma once

#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Pal
{
    class TaskService;
}

namespace Vantorel::Core::Common::Disk
{
    // When and where the disk work of a segment runs: in turns on the disk worker, a batch of pieces
    // at a time, the files of a batch spread over a few workers. SegmentFileIO does the file work of
    // each batch; this decides which pieces go, when and on which worker. Its rules:
    // - Drained never passes filled. A write takes only pieces whose bytes the buffer's fill marks
    //   show arrived, and announces no byte as drained that is not filled (the buffer holds it to
    //   that too); a read announces as filled only whole batches it has read, and reads a piece only
    //   where the window leaves room for it.
    // - Only whole small files are written ahead. Beside the batch of the folder in hand, a write may
    //   hand files of the next folder to another worker, but only small files (read and written
    //   through the page cache) that end in this segment and whose every byte has arrived; the batch
    //   in hand then stops where they begin, and passes them once the folder in hand is done.
    // - One worker per folder. The received files of one folder in a batch go to one worker, in file
    //   order: creating and renaming in one folder from several threads at once mostly waits for the
    //   folder's lock. A read may split its files anywhere.
    // - A turn waits for the other step of its segment at most until its deadline and then yields, so
    //   that the one disk worker serves other channels' requests meanwhile.
    // Stateless but for SegmentProgress, which the caller keeps between the turns of one segment.
    class SegmentSchedule
    {
    public:
        // Where the disk work of one segment stands between its turns.
        struct Progress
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

        using UnitRange = std::pair<std::size_t, std::size_t>;

        // The pieces to work on next.
        struct Batch
        {
            // The units of the batch: the batch in hand, then those written ahead, if any.
            std::vector<UnitRange> ranges;
            // The segment's bytes that count: the valid bytes as far as they arrived when writing,
            // the payload when reading.
            std::int64_t amount = 0;
            // Where the batch in hand ends.
            std::size_t end = 0;
            // The units written ahead beside it (begin equal to end when none).
            UnitRange ahead{0, 0};
        };

        enum class Next
        {
            Batch, // a batch is ready
            Wait,  // the other step has not come far enough by the deadline: yield the turn
            Done,  // every unit is done (writing: or the received data ended before the rest)
        };

        // The next batch of a segment: at most BatchBytes (BatchUnits units), at least one unit,
        // waiting for the buffer's marks until waitUntil. aheadAllowed: writing, whether files may
        // be written ahead (there are workers beside the disk worker).
        static Next NextBatch(bool forWrite, const Channel::WorkUnits& units, const Segments::SegmentBuffer& buffer,
                              Progress& progress, std::chrono::steady_clock::time_point waitUntil, bool aheadAllowed,
                              Batch& batch);
        // After the batch's file work: moves the progress past it and announces it through the
        // buffer's marks (a read's fill, a write's drain).
        static void BatchDone(bool forWrite, const Channel::WorkUnits& units, Segments::SegmentBuffer& buffer,
                              const Batch& batch, Progress& progress);

        // Where each worker's contiguous range of a batch's files may begin: writing, only where the
        // folder changes; reading, anywhere. paths: the files of the batch, in order.
        static std::vector<char> WorkerRangeStarts(bool forWrite, const std::vector<const std::wstring*>& paths);

        // Files smaller than this go through the page cache; larger ones with direct I/O.
        static constexpr std::int64_t DirectIoMinimumFileSize = 1048576;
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

    private:
        // The units of the next folder a write may take ahead of the batch [nextUnit, end) of the
        // folder in hand: whole small files that have arrived, at most a batch of them. Empty (begin
        // equal to end) when there are none yet.
        static UnitRange AheadRange(const Channel::WorkUnits& units, std::size_t end, std::int64_t amount,
                                    Progress& progress);
    };

    // The threads that work a batch's files: the calling thread (the disk worker) and helpers of its
    // own. A segment of small files then keeps several requests at the device and several system
    // calls running instead of one after the other.
    class DiskWorkers
    {
    public:
        // Without helpers every batch runs on the calling thread.
        explicit DiskWorkers(bool withHelpers);
        DiskWorkers(DiskWorkers&&) noexcept = default;
        DiskWorkers& operator=(DiskWorkers&&) noexcept = default;

        static constexpr std::size_t Count = 4;
        // Fewer files than this per worker are not worth handing over.
        static constexpr std::size_t MinimumEntriesPerWorker = 8;

        bool HasHelpers() const { return helpers_ != nullptr; }

        // Runs work for every index below count, spread over the workers when there are enough, in
        // contiguous ranges that begin only at the indexes mayStartRange marks (and at 0); returns once
        // every index is done or has failed, and throws the failure of the lowest index. work also
        // hears which of the Count workers runs it (0 for the calling thread): no two run at once under
        // the same number.
        void ForEach(std::size_t count, const std::vector<char>& mayStartRange,
                     const std::function<void(std::size_t index, std::size_t worker)>& work);

    private:
        // Each call hands work to them and waits for it, so they never outlive a call's data.
        std::shared_ptr<Pal::TaskService> helpers_;
    };
}
