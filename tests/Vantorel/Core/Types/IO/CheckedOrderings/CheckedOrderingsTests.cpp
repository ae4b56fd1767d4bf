// The orderings sorted by the checking standard library: it aborts on a comparator that is not a
// strict weak ordering. This folder is a test program of its own so that no other code shares the
// checked containers.
#define _GLIBCXX_DEBUG 1

#include "Vantorel/Core/Types/IO/FileInformationOrderings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        using Ordering = bool (*)(const RelativeFileInformation&, const RelativeFileInformation&);

        // Many duplicates: names that differ in case only, equal sizes and times, folders and files.
        std::vector<RelativeFileInformation> RecordsWithDuplicates()
        {
            const std::wstring names[] = {L"a.txt", L"A.txt", L"b", L"B", L"dir", L"..", L"\u00e9t\u00e9", L""};
            std::vector<RelativeFileInformation> records;
            for (int i = 0; i < 400; ++i)
            {
                const std::wstring& name = names[static_cast<std::size_t>(i * 7) % std::size(names)];
                records.emplace_back(name, (i % 5) * 1000, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch((i % 3) * 60),
                                     i % 4 == 0);
            }
            return records;
        }
    }

    TEST(CheckedOrderingsTests, TheCheckingLibraryIsInUse)
    {
        EXPECT_TRUE((std::is_same_v<std::vector<int>, std::__debug::vector<int>>));
    }

    TEST(CheckedOrderingsTests, EveryOrderingSortsListsWithDuplicates)
    {
        const std::pair<const char*, Ordering> orderings[] = {
            {"SortByNameAscending", SortByNameAscending}, {"SortByNameDescending", SortByNameDescending},
            {"SortBySizeAscending", SortBySizeAscending}, {"SortBySizeDescending", SortBySizeDescending},
            {"SortByDateAscending", SortByDateAscending}, {"SortByDateDescending", SortByDateDescending},
        };
        const std::vector<RelativeFileInformation> records = RecordsWithDuplicates();
        for (const auto& [name, order] : orderings)
        {
            SCOPED_TRACE(name);
            std::vector<RelativeFileInformation> sorted = records;
            std::sort(sorted.begin(), sorted.end(), order);
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), order));

            std::vector<RelativeFileInformation> stable = records;
            std::stable_sort(stable.begin(), stable.end(), order);
            EXPECT_TRUE(std::is_sorted(stable.begin(), stable.end(), order));

            // Searching a sorted list checks the ordering once more and finds every record's equals.
            for (const RelativeFileInformation& record : records)
            {
                const auto range = std::equal_range(sorted.begin(), sorted.end(), record, order);
                EXPECT_NE(range.first, range.second);
            }
        }
    }
}
