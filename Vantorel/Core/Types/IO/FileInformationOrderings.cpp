/*
 * Provides the comparison functions used to sort relative file records. The name and size orders
 * start with the kind of entry (directory or file) and then break ties with further keys. The time
 * orders compare whole seconds only, so records modified in the same second are equivalent and
 * std::sort may leave them in any order.
 */
#include "Vantorel/Core/Types/IO/FileInformationOrderings.h"

#include "Pal/Text/Text.h"

namespace Vantorel::Core::Types::IO
{
    // Each ordering compares one key after another, so that records equal in every key are equivalent
    // and the whole stays a strict weak ordering.
    bool OrderByNameAscending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        if (a.IsDirectory() != b.IsDirectory())
            return a.IsDirectory();
        // Case-folded comparison comes first, so "a.txt" sorts before "B.txt". The exact
        // comparison then keeps "A.txt" and "a.txt" from being equivalent.
        if (const int folded = Pal::CompareNoCase(a.GetRelativePath(), b.GetRelativePath()); folded != 0)
            return folded < 0;
        if (const int exact = Pal::Compare(a.GetRelativePath(), b.GetRelativePath()); exact != 0)
            return exact < 0;
        if (a.GetSize() != b.GetSize())
            return a.GetSize() < b.GetSize();
        return a.GetLastModifiedSeconds() < b.GetLastModifiedSeconds();
    }

    bool OrderByNameDescending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        // Swapping the arguments keeps the order irreflexive: comparing a record with itself gives
        // false in both directions.
        return OrderByNameAscending(b, a);
    }

    bool OrderBySizeAscending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        if (a.IsDirectory() != b.IsDirectory())
            return a.IsDirectory();
        if (a.GetSize() != b.GetSize())
            return a.GetSize() < b.GetSize();
        // Only the folded path breaks a size tie, so "A" and "a" of equal size and kind are
        // equivalent here.
        return Pal::CompareNoCase(a.GetRelativePath(), b.GetRelativePath()) < 0;
    }

    bool OrderBySizeDescending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        // When the kinds differ, a goes first only if b is the folder, which puts files first.
        if (a.IsDirectory() != b.IsDirectory())
            return b.IsDirectory();
        if (a.GetSize() != b.GetSize())
            return a.GetSize() > b.GetSize();
        return Pal::CompareNoCase(a.GetRelativePath(), b.GetRelativePath()) < 0;
    }

    bool OrderByTimeAscending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        // The kind and path are ignored, so folders and files interleave by time.
        return a.GetLastModifiedSeconds() < b.GetLastModifiedSeconds();
    }

    bool OrderByTimeDescending(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        return a.GetLastModifiedSeconds() > b.GetLastModifiedSeconds();
    }
}
