/*
 * Writes and checks the extended attribute that ties a partial file to its source. Both sides
 * build the text with PartialSourceText, so a resume check is an exact string comparison of the
 * record written earlier with the one expected now.
 */
#include "Vantorel/Core/Types/IO/PartialFileRecord.h"

#include "Pal/IO/FileClaim.h"
#include "Pal/Time/DateTimeRange.h"

#include <algorithm>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        // Far longer than any record this system writes.
        constexpr std::size_t MaximumRecordLength = 128;
    }

    const char* const PartialSourceAttribute = "user.vantorel.source";

    std::string PartialSourceText(const PartialSource& source)
    {
        return "size=" + std::to_string(source.size) + " modified=" + std::to_string(source.modifiedSeconds);
    }

    bool WritePartialSource(const Pal::IO::FileHandle& partial, const PartialSource& source)
    {
        if (!partial.IsOpen())
            return false;
        // A false result from the write means it succeeded, so it is negated to give true on
        // success.
        return !Pal::IO::WriteExtendedAttribute(partial, PartialSourceAttribute, PartialSourceText(source));
    }

    bool HasPartialSource(const Pal::IO::FileHandle& partial, const PartialSource& source)
    {
        if (!partial.IsOpen())
            return false;
        std::string record;
        if (Pal::IO::ReadExtendedAttribute(partial, PartialSourceAttribute, record, MaximumRecordLength))
            return false;
        // The comparison is exact, so a size or time that differs by even one gives other text and
        // the file is not taken.
        return record == PartialSourceText(source);
    }

    std::int64_t ListedSeconds(std::int64_t secondsSinceEpoch)
    {
        // For example, -5 gives 0, and a value past MaximumSecondsSinceEpoch gives that maximum.
        return std::clamp<std::int64_t>(secondsSinceEpoch, 0, Pal::Detail::MaximumSecondsSinceEpoch);
    }
}
