#pragma once

#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

// The orders in which a file pane can be sorted. Each is a strict weak ordering (true when the first
// record goes before the second), fit for std::sort and std::stable_sort. Paths are compared with the
// ASCII letters folded; times to the second.
namespace Vantorel::Core::Types::IO
{
    // Folders before files; then the path without case, then the path as written, then the smaller size,
    // then the earlier time.
    bool SortByNameAscending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    // SortByNameAscending with its arguments swapped.
    bool SortByNameDescending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    // Folders before files; then the smaller size, then the path without case.
    bool SortBySizeAscending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    // Files before folders; then the larger size, then the path without case (ascending).
    bool SortBySizeDescending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    // The earlier (respectively later) time; the kind does not count.
    bool SortByDateAscending(const RelativeFileInformation& a, const RelativeFileInformation& b);
    bool SortByDateDescending(const RelativeFileInformation& a, const RelativeFileInformation& b);
}
