#pragma once

#include <cstdint>

namespace Vantorel::Core::Common::Channel
{
    class WorkUnitList;

    // Translates a position in a transfer's stream of segments into the bytes of file data before it:
    // the pages that round each piece up, and the directories, are not progress. Built once per
    // transfer; not thread-safe (the data channel reads it under its mutex).
    class DataProgress
    {
    public:
        DataProgress() = default;
        explicit DataProgress(const WorkUnitList& workUnits);

        // The file bytes the transfer moves (without the resumed bytes).
        std::int64_t GetTotal() const { return total; }

        // The file bytes before byte wireOffset of segment sequenceNumber; GetTotal past the last
        // segment.
        std::int64_t At(std::int32_t sequenceNumber, std::int64_t wireOffset) const;

    private:
        const WorkUnitList* units = nullptr;
        std::int64_t total = 0;
    };
}
