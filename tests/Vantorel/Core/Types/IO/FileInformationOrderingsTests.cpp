/*
 * Checks the six orderings of RelativeFileInformation against a twelve-record sample that holds
 * duplicates, names differing only in case, ties on size and time, and both kinds of entry. Every
 * ordering is first checked as a strict weak ordering over all pairs and triples. Each ordering's
 * std::stable_sort result is then compared with a fixed list of sample indices. The pane sort
 * names are checked to agree with the orderings on every pair. A long, repetitive list confirms
 * that std::sort and std::stable_sort put equivalent elements in the same place.
 */
#include "Vantorel/Core/Types/IO/FileInformationOrderings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        using Ordering = std::function<bool(const RelativeFileInformation&, const RelativeFileInformation&)>;

        struct NamedOrdering
        {
            const char* name;
            Ordering order;
        };

        const NamedOrdering Orderings[] = {
            {"OrderByNameAscending", OrderByNameAscending}, {"OrderByNameDescending", OrderByNameDescending},
            {"OrderBySizeAscending", OrderBySizeAscending}, {"OrderBySizeDescending", OrderBySizeDescending},
            {"OrderByTimeAscending", OrderByTimeAscending}, {"OrderByTimeDescending", OrderByTimeDescending},
        };

        // Permissions are fixed at 0644 so that only path, size, time and kind vary between
        // records.
        RelativeFileInformation Record(const std::wstring& path, std::int64_t size, std::int64_t seconds,
                                       bool isDirectory)
        {
            return RelativeFileInformation(path, size, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch(seconds),
                                           isDirectory);
        }

        // Duplicates, names that differ only in case, equal sizes and equal times, both kinds.
        std::vector<RelativeFileInformation> Sample()
        {
            return {
                Record(L"b.txt", 10, 300, false), Record(L"B.txt", 5, 100, false), Record(L"b.txt", 5, 200, false),
                Record(L"a.txt", 10, 100, false), Record(L"b.txt", 10, 300, false), Record(L"dir", 0, 200, true),
                Record(L"Dir", 0, 100, true),      Record(L"a.txt", 10, 100, false), Record(L"c", 0, 300, false),
                Record(L"B.txt", 5, 100, false),  Record(L"dir", 0, 200, true),     Record(L"..", 0, 0, true),
            };
        }

        // Sorting indices instead of records lets the expected results be written as plain
        // numbers. It also keeps identical records apart, so a tie shows whether the stable sort
        // kept the sample order.
        std::vector<std::size_t> StableOrder(const std::vector<RelativeFileInformation>& records, const Ordering& order)
        {
            std::vector<std::size_t> indices(records.size());
            for (std::size_t i = 0; i < indices.size(); ++i)
                indices[i] = i;
            std::stable_sort(indices.begin(), indices.end(),
                             [&](std::size_t a, std::size_t b) { return order(records[a], records[b]); });
            return indices;
        }
    }

    // With 12 records, each ordering is checked for irreflexivity, asymmetry, transitivity and
    // transitivity of equivalence over 12 × 12 × 12 = 1728 triples.
    TEST(FileInformationOrderingsTests, EveryOrderingIsAStrictWeakOrdering)
    {
        const auto records = Sample();
        for (const auto& ordering : Orderings)
        {
            const auto& less = ordering.order;
            const auto equivalent = [&](const auto& a, const auto& b) { return !less(a, b) && !less(b, a); };
            for (const auto& a : records)
            {
                EXPECT_FALSE(less(a, a)) << ordering.name;
                for (const auto& b : records)
                {
                    EXPECT_FALSE(less(a, b) && less(b, a)) << ordering.name;
                    for (const auto& c : records)
                    {
                        if (less(a, b) && less(b, c))
                        {
                            EXPECT_TRUE(less(a, c)) << ordering.name;
                        }
                        if (equivalent(a, b) && equivalent(b, c))
                        {
                            EXPECT_TRUE(equivalent(a, c)) << ordering.name;
                        }
                    }
                }
            }
        }
    }

    TEST(FileInformationOrderingsTests, StableSortsGiveTheExpectedOrders)
    {
        const auto records = Sample();
        // Indices into Sample() after std::stable_sort.
        const struct
        {
            Ordering order;
            std::vector<std::size_t> expected;
        } cases[] = {
            // Folders first; names without case, then as written, then size, then time.
            {OrderByNameAscending, {11, 6, 5, 10, 3, 7, 1, 9, 2, 0, 4, 8}},
            {OrderByNameDescending, {8, 0, 4, 2, 1, 9, 3, 7, 5, 10, 6, 11}},
            // Folders first; size, then the name without case.
            {OrderBySizeAscending, {11, 5, 6, 10, 8, 1, 2, 9, 3, 7, 0, 4}},
            // Files first; larger size, then the name without case.
            {OrderBySizeDescending, {3, 7, 0, 4, 1, 2, 9, 8, 11, 5, 6, 10}},
            // Time alone; the kind does not count.
            {OrderByTimeAscending, {11, 1, 3, 6, 7, 9, 2, 5, 10, 0, 4, 8}},
            {OrderByTimeDescending, {0, 4, 8, 2, 5, 10, 1, 3, 6, 7, 9, 11}},
        };
        // The index i pairs each case with the matching name in Orderings for the failure message.
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(StableOrder(records, cases[i].order), cases[i].expected) << Orderings[i].name;
    }

    // Every ordered pair of sample records, duplicates and self-pairs included, must give the same
    // answer under both names.
    TEST(FileInformationOrderingsTests, ThePaneSortNamesGiveTheSameOrders)
    {
        const struct
        {
            const char* name;
            Ordering paneSort;
            Ordering ordering;
        } pairs[] = {
            {"SortByNameAscending", SortByNameAscending, OrderByNameAscending},
            {"SortByNameDescending", SortByNameDescending, OrderByNameDescending},
            {"SortBySizeAscending", SortBySizeAscending, OrderBySizeAscending},
            {"SortBySizeDescending", SortBySizeDescending, OrderBySizeDescending},
            {"SortByDateAscending", SortByDateAscending, OrderByTimeAscending},
            {"SortByDateDescending", SortByDateDescending, OrderByTimeDescending},
        };
        const auto records = Sample();
        for (const auto& pair : pairs)
        {
            for (const auto& a : records)
            {
                for (const auto& b : records)
                    EXPECT_EQ(pair.paneSort(a, b), pair.ordering(a, b)) << pair.name;
            }
        }
    }

    // Both records have size 0, yet the folder "z" precedes the file "a" ascending and follows it
    // descending. The kind decides before the name does.
    TEST(FileInformationOrderingsTests, FoldersAndEmptyFilesBySize)
    {
        const auto folder = Record(L"z", 0, 0, true);
        const auto emptyFile = Record(L"a", 0, 0, false);
        EXPECT_TRUE(OrderBySizeAscending(folder, emptyFile));
        EXPECT_FALSE(OrderBySizeAscending(emptyFile, folder));
        EXPECT_TRUE(OrderBySizeDescending(emptyFile, folder));
        EXPECT_FALSE(OrderBySizeDescending(folder, emptyFile));
    }

    TEST(FileInformationOrderingsTests, LongListsWithDuplicatesSortConsistently)
    {
        // Large enough for std::sort's partitioning; the debug library checks the orderings as it goes.
        std::vector<RelativeFileInformation> records;
        const auto sample = Sample();
        // 40 rounds of 12 give 480 records, enough to take std::sort past its small-range path.
        for (int round = 0; round < 40; ++round)
        {
            for (std::size_t i = 0; i < sample.size(); ++i)
            {
                // Since 7 and 12 share no factor, (i * 7 + round) % 12 visits each sample record
                // once per round in a shuffled, shifted order.
                const auto& r = sample[(i * 7 + static_cast<std::size_t>(round)) % sample.size()];
                // Every third round copies records unchanged to pile up exact duplicates. The
                // other rounds nudge the size by round % 4 and the time by round % 5, spreading
                // the ties.
                records.push_back(round % 3 == 0 ? r
                                                 : Record(r.GetRelativePath(), r.GetSize() + round % 4,
                                                          r.GetLastModifiedSeconds() + round % 5, r.IsDirectory()));
            }
        }
        for (const auto& ordering : Orderings)
        {
            auto sorted = records;
            std::sort(sorted.begin(), sorted.end(), ordering.order);
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), ordering.order)) << ordering.name;
            auto stable = records;
            std::stable_sort(stable.begin(), stable.end(), ordering.order);
            // std::sort is not stable, so position i is compared by equivalence instead of
            // equality.
            for (std::size_t i = 0; i < sorted.size(); ++i)
            {
                // Equivalent neighbours may differ between the sorts; their place in the order may not.
                EXPECT_FALSE(ordering.order(sorted[i], stable[i]) || ordering.order(stable[i], sorted[i]))
                    << ordering.name << " " << i;
            }
        }
    }
}
