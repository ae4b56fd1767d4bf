#pragma once

#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

// The orders in which a file pane can be sorted. Each is a strict weak ordering (true when the first
// record goes before the second), fit for std::sort and std::stable_sort. Paths are compared with the
// ASCII letters folded; times to the second.
namespace Vantorel::Core::Types::IO
{
    // Folders before files; then the path without case, then the path as written, then the smaller size,
    // then the earlier time.
    bool OrderByNameAscending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    // OrderByNameAscending with its arguments swapped (a plain negation would put a record before itself).
    bool OrderByNameDescending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    // Folders before files; then the smaller size, then the path without case.
    bool OrderBySizeAscending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    // Files before folders; then the larger size, then the path without case (ascending).
    bool OrderBySizeDescending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    // The earlier (respectively later) time; the kind does not count.
    bool OrderByTimeAscending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    bool OrderByTimeDescending(const RelativeFileInformation& a, const RelativeFileInformation& b);

    // The names the file pane sorts by; the same orders as above.
    inline bool SortByNameAscending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        return OrderByNameAscending(a, b);
    }
    inline bool SortByNameDescending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        return OrderByNameDescending(a, b);
    }
    inline bool SortBySizeAscending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        return OrderBySizeAscending(a, b);
    }
    inline bool SortBySizeDescending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        return OrderBySizeDescending(a, b);
    }
    inline bool SortByDateAscending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        return OrderByTimeAscending(a, b);
    }
    inline bool SortByDateDescending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        return OrderByTimeDescending(a, b);
    }
}
