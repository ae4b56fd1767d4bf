/*
 * Turns a segment number and an offset within it into file bytes done, by asking the work-unit
 * layout, with fixed answers before the first and past the last segment.
 */
#include "Vantorel/Core/Common/Channel/DataProgress.h"

#include "Vantorel/Core/Common/Channel/WorkUnitList.h"

#include <algorithm>

namespace Vantorel::Core::Common::Channel
{
    // Keeps only a pointer to the list, which must outlive this object.
    DataProgress::DataProgress(const WorkUnitList& workUnits)
        : units(&workUnits), total(workUnits.DataBytesBefore(workUnits.GetTotalPastEndOffset()))
    {
    }

    std::int64_t DataProgress::At(std::int32_t sequenceNumber, std::int64_t wireOffset) const
    {
        // A default-built progress, or a negative sequence, reports nothing done.
        if (units == nullptr || sequenceNumber < 0)
            return 0;
        // Past the last segment, the total is returned.
        if (sequenceNumber >= units->GetSegmentCount())
            return total;
        // Asked for on every status query: worked out from the layout, without building the
        // segment's units.
        return units->DataBytesBefore(static_cast<std::int64_t>(sequenceNumber) * WorkUnitList::GetSegmentSize() +
                                      std::max<std::int64_t>(0, wireOffset));
    }
}
