#include "Vantorel/Core/Common/Channel/DataProgress.h"

#include "Vantorel/Core/Common/Channel/WorkUnitList.h"

#include <algorithm>

namespace Vantorel::Core::Common::Channel
{
    DataProgress::DataProgress(const WorkUnitList& workUnits) : units(&workUnits)
    {
        const std::int32_t count = workUnits.GetSegmentCount();
        segmentStarts.reserve(static_cast<std::size_t>(count));
        for (std::int32_t sequence = 0; sequence < count; ++sequence)
        {
            segmentStarts.push_back(total);
            for (const WorkUnit& unit : workUnits.GetSegmentWorkUnits(sequence))
                total += unit.length;
        }
    }

    std::int64_t DataProgress::At(std::int32_t sequenceNumber, std::int64_t wireOffset) const
    {
        if (units == nullptr || sequenceNumber < 0)
            return 0;
        if (sequenceNumber >= static_cast<std::int32_t>(segmentStarts.size()) || sequenceNumber >= units->GetSegmentCount())
            return total;
        std::int64_t bytes = segmentStarts[static_cast<std::size_t>(sequenceNumber)];
        for (const WorkUnit& unit : units->GetSegmentWorkUnits(sequenceNumber))
        {
            if (unit.segmentOffset >= wireOffset)
                break;
            bytes += std::min(unit.length, wireOffset - unit.segmentOffset);
        }
        return bytes;
    }
}
