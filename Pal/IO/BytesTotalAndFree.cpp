/*
 * Builds a volume's space counts and throws before construction completes when either count is
 * negative or free exceeds total.
 */
#include "Pal/IO/BytesTotalAndFree.h"

#include "Pal/RuntimeException.h"

namespace Pal::IO
{
    BytesTotalAndFree::BytesTotalAndFree(std::int64_t bytesTotal, std::int64_t bytesFree)
        : bytesTotal_(bytesTotal), bytesFree_(bytesFree)
    {
        if (bytesFree < 0)
            Throw("Cannot have a negative number of free bytes.");
        if (bytesTotal < 0)
            Throw("Cannot have a negative number of total bytes.");
        // Equal counts pass, since a volume with nothing used has free equal to total.
        if (bytesFree > bytesTotal)
            Throw("Number of free bytes cannot exceed the total number of bytes.");
    }
}
