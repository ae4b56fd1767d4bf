/*
 * Checks FileList, a sorted, selectable list of directory rows. The File and Folder helpers build
 * rows from a name, a size and a time in seconds, and ListOf sets the sort before replacing the
 * rows, so the list is built already in that order. The tests pin down the order for each column
 * and direction, including where folders and a leading parent link go; when ReplaceRows, SetSort
 * and SetSelectedRows report a change; how the selection follows names across a new sort or a new
 * listing; and how row numbers outside the rows are logged. Log capture goes through a file-level
 * pointer that one test sets and clears around its calls.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/FileList.h"

#include "Pal/Logging/Logging.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Vantorel::Applications::TolvanrixModel::Session::FileManager::FileList;
using Row = FileList::Row;

namespace
{
    // The defaults give every row the same size and time, so unless a test sets them, only the
    // name can tell rows apart.
    Row File(const std::wstring& name, std::int64_t size = 0, std::int64_t seconds = 1000)
    {
        // The final false marks the row as a file.
        return Row(name, size, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch(seconds), false);
    }

    Row Folder(const std::wstring& name, std::int64_t seconds = 1000)
    {
        // Folders always have size 0, and the final true marks them as folders.
        return Row(name, 0, 0755, Pal::UtcDateTime::FromSecondsSinceEpoch(seconds), true);
    }

    std::vector<std::wstring> Names(const std::vector<Row>& rows)
    {
        std::vector<std::wstring> names;
        for (const Row& row : rows)
            names.push_back(row.GetRelativePath());
        return names;
    }

    // The sort is set first so that ReplaceRows places the new rows straight into that order.
    FileList ListOf(std::vector<Row> rows, std::int32_t column = FileList::NameColumn, bool descending = false)
    {
        FileList list;
        list.SetSort(column, descending);
        list.ReplaceRows(std::move(rows));
        return list;
    }

    TEST(FileListTest, StartsEmptySortedByNameAscending)
    {
        FileList list;
        EXPECT_TRUE(list.GetRows().empty());
        // Column 0 is the name order, the same number the cases below use for sorting by name.
        EXPECT_EQ(0, list.GetSortColumn());
        EXPECT_FALSE(list.IsSortDescending());
        EXPECT_FALSE(list.GetFirstSelectedRow().has_value());
        EXPECT_EQ(0u, list.GetSelectedCount());
    }

    TEST(FileListTest, EachColumnAndDirectionHasItsOrder)
    {
        struct Case
        {
            std::int32_t column;
            bool descending;
            std::vector<Row> rows;
            std::vector<std::wstring> expected;
        };
        // Columns are given by number: 0 orders by name, 1 by date and 2 by size, as the expected
        // lists show; 9 matches none of them.
        const std::vector<Case> cases = {
            // Folders first, then names without case.
            {0, false, {File(L"b.txt"), Folder(L"A"), Folder(L"c")}, {L"A", L"c", L"b.txt"}},
            {0, true, {File(L"b.txt"), Folder(L"A"), Folder(L"c")}, {L"b.txt", L"c", L"A"}},
            // An unknown column sorts by name.
            {9, false, {File(L"b.txt"), Folder(L"A"), Folder(L"c")}, {L"A", L"c", L"b.txt"}},
            // Equal sizes go by name A to Z in both directions.
            {2, false, {File(L"b", 5), File(L"a", 5), File(L"z", 1), Folder(L"d")}, {L"d", L"z", L"a", L"b"}},
            {2, true, {File(L"b", 5), File(L"a", 5), File(L"z", 1), Folder(L"d")}, {L"a", L"b", L"z", L"d"}},
            // By date the folders are gathered ahead of the files, keeping their date order.
            {1, false, {File(L"f1", 0, 100), Folder(L"d1", 50), File(L"f2", 0, 300), Folder(L"d2", 400)},
             {L"d1", L"d2", L"f1", L"f2"}},
            {1, true, {File(L"f1", 0, 100), Folder(L"d1", 50), File(L"f2", 0, 300), Folder(L"d2", 400)},
             {L"d2", L"d1", L"f2", L"f1"}},
            // A leading parent link keeps its place.
            {1, false, {File(L"y", 0, 200), Folder(L"..", 10), Folder(L"x", 300)}, {L"..", L"x", L"y"}},
            // One that does not lead is gathered with the other folders.
            {1, true, {File(L"y", 0, 300), Folder(L"..", 10), Folder(L"x", 200)}, {L"x", L"..", L"y"}},
        };
        // For name and size a descending sort reverses everything, so folders end up last, while
        // by date the folders stay ahead in both directions; equal sizes keep a before b either
        // way.
        for (const Case& c : cases)
        {
            const FileList list = ListOf(c.rows, c.column, c.descending);
            // The message names the column and direction of a failing case.
            EXPECT_EQ(c.expected, Names(list.GetRows())) << "column " << c.column << (c.descending ? " descending" : "");
        }
    }

    TEST(FileListTest, SetSortResortsOnlyWhenTheOrderChanges)
    {
        FileList list = ListOf({File(L"b.txt"), Folder(L"A"), Folder(L"c")});
        // Switching the direction on the same column resorts the rows at once: descending puts the
        // file ahead of the folders, and ascending restores folders first.
        list.SetSort(FileList::NameColumn, true);
        EXPECT_EQ((std::vector<std::wstring>{L"b.txt", L"c", L"A"}), Names(list.GetRows()));
        EXPECT_TRUE(list.IsSortDescending());
        list.SetSort(FileList::NameColumn, false);
        EXPECT_EQ((std::vector<std::wstring>{L"A", L"c", L"b.txt"}), Names(list.GetRows()));
    }

    TEST(FileListTest, ReplacingRowsReportsOnlyARealChange)
    {
        FileList list;
        EXPECT_TRUE(list.ReplaceRows({File(L"a"), File(L"b"), Folder(L"c")}));
        // The same rows in another order give the same sorted list, so this is no change, while
        // the size change in the next call is one.
        EXPECT_FALSE(list.ReplaceRows({Folder(L"c"), File(L"b"), File(L"a")}));
        EXPECT_TRUE(list.ReplaceRows({Folder(L"c"), File(L"b", 1), File(L"a")}));
        EXPECT_TRUE(list.ReplaceRows({}));
        EXPECT_TRUE(list.GetRows().empty());
    }

    TEST(FileListTest, RowsTheColumnCannotTellApartAlwaysSortTheSameWay)
    {
        FileList list;
        // All three rows share the default time, so the date column ties throughout and the name
        // decides, giving a, b, c.
        list.SetSort(FileList::DateColumn, false);
        EXPECT_TRUE(list.ReplaceRows({File(L"c"), File(L"a"), File(L"b")}));
        EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), Names(list.GetRows()));
        // Because ties always resolve by name, a shuffled reload of the same rows produces the
        // same list and reports no change.
        EXPECT_FALSE(list.ReplaceRows({File(L"b"), File(L"c"), File(L"a")}));
    }

    TEST(FileListTest, TheSelectionFollowsItsNamesThroughANewSort)
    {
        FileList list = ListOf({File(L"a"), File(L"b", 9), File(L"c", 5)});
        // By name the rows are a, b, c, so rows 0 and 2 select a and c.
        EXPECT_TRUE(list.SetSelectedRows({0, 2}));
        EXPECT_EQ((std::vector<int>{0, 2}), list.GetSelectedRowNumbers());

        // Sizes 9, 5 and 0 in descending order give b, c, a, so a and c now sit at rows 2 and 1,
        // and GetSelectedRows still lists them by name, a first.
        list.SetSort(FileList::SizeColumn, true); // b, c, a
        EXPECT_EQ((std::vector<std::wstring>{L"b", L"c", L"a"}), Names(list.GetRows()));
        EXPECT_EQ((std::vector<int>{1, 2}), list.GetSelectedRowNumbers());
        EXPECT_EQ((std::vector<std::wstring>{L"a", L"c"}), Names(list.GetSelectedRows()));
    }

    TEST(FileListTest, ANewListingKeepsTheSelectedNamesThatItStillHas)
    {
        FileList list = ListOf({File(L"a"), File(L"b"), File(L"c")});
        list.SetSelectedRows({0, 1});
        // a is gone from the new listing, so only b stays selected, now at row 0 because it sorts
        // first.
        list.ReplaceRows({File(L"b"), File(L"c"), File(L"d")});
        EXPECT_EQ(std::vector<std::wstring>{L"b"}, Names(list.GetSelectedRows()));
        EXPECT_EQ(std::vector<int>{0}, list.GetSelectedRowNumbers());
        // An empty listing leaves nothing to select, so the selection is cleared.
        list.ReplaceRows({});
        EXPECT_EQ(0u, list.GetSelectedCount());
        EXPECT_FALSE(list.GetFirstSelectedRow().has_value());
    }

    TEST(FileListTest, SettingTheSameSelectionAgainIsNoChange)
    {
        FileList list = ListOf({File(L"a"), File(L"b")});
        EXPECT_TRUE(list.SetSelectedRows({1}));
        EXPECT_FALSE(list.SetSelectedRows({1}));
        // Repeated row numbers collapse, so {1, 1} is the same selection as {1}.
        EXPECT_FALSE(list.SetSelectedRows({1, 1}));
        EXPECT_TRUE(list.SetSelectedRows({}));
        EXPECT_FALSE(list.SetSelectedRows({}));
    }

    TEST(FileListTest, TheParentLinkIsNeverSelectedButAskingForItStillCountsAsAChange)
    {
        // The parent link sorts to the front, which the assertion confirms before selecting it.
        FileList list = ListOf({Folder(L".."), Folder(L"x"), File(L"y")});
        ASSERT_EQ(L"..", list.GetRows().front().GetRelativePath());
        // The parent link is dropped from any selection, yet each request naming it returns true,
        // even when nothing changes.
        EXPECT_TRUE(list.SetSelectedRows({0}));
        EXPECT_EQ(0u, list.GetSelectedCount());
        EXPECT_TRUE(list.SetSelectedRows({0}));

        // With rows 0 and 2 only y, the file at row 2, ends up selected.
        EXPECT_TRUE(list.SetSelectedRows({0, 2}));
        EXPECT_EQ(std::vector<int>{2}, list.GetSelectedRowNumbers());
    }

    // The log callback is a plain function with no captures, so the test reaches its vector
    // through this pointer and passes nullptr as the user pointer.
    std::vector<std::string>* capturedLog = nullptr;

    void CaptureLog(std::int32_t, void*, const char* text)
    {
        // While the pointer is null, messages are ignored, which covers any logging outside the
        // one test that sets it.
        if (capturedLog != nullptr)
            capturedLog->push_back(text);
    }

    TEST(FileListTest, RowNumbersOutsideTheRowsAreLoggedAndSkipped)
    {
        std::vector<std::string> log;
        capturedLog = &log;
        Pal::Logging::SetLogCallback(&CaptureLog, nullptr);

        FileList list = ListOf({File(L"a"), File(L"b")});
        // Rows 5 and -1 lie outside the two rows and are each logged in the order requested, while
        // row 1 is still selected, so the call reports a change.
        EXPECT_TRUE(list.SetSelectedRows({5, 1, -1}));

        // The callback and the pointer are reset before the local vector goes out of scope, so
        // later logging cannot write into it.
        Pal::Logging::SetLogCallback(nullptr, nullptr);
        capturedLog = nullptr;
        EXPECT_EQ(std::vector<int>{1}, list.GetSelectedRowNumbers());
        const std::vector<std::string> expected = {"Attempt to select missing file.  Row: 5",
                                                   "Attempt to select missing file.  Row: -1"};
        EXPECT_EQ(expected, log);
    }

    TEST(FileListTest, TheFirstSelectedRowIsFirstByNameNotByDisplay)
    {
        // Descending by name shows b before a, but the first selected row and the selected rows
        // follow name order, so a comes first.
        FileList list = ListOf({File(L"a"), File(L"b")}, FileList::NameColumn, true);
        ASSERT_EQ((std::vector<std::wstring>{L"b", L"a"}), Names(list.GetRows()));
        list.SetSelectedRows({0, 1});
        ASSERT_TRUE(list.GetFirstSelectedRow().has_value());
        EXPECT_EQ(L"a", list.GetFirstSelectedRow()->GetRelativePath());
        EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), Names(list.GetSelectedRows()));
    }

    TEST(FileListTest, RowAtRefusesPositionsOutsideTheRows)
    {
        FileList list = ListOf({File(L"a"), File(L"b")});
        EXPECT_EQ(L"b", list.GetRowAt(1).GetRelativePath());
        // -1 and 2 sit just outside the two rows on each side.
        for (const std::int32_t position : {-1, 2})
        {
            EXPECT_EQ("Selection index invalid.", TestSupport::MessageOf([&] { list.GetRowAt(position); }))
                << position;
        }
    }

    TEST(FileListTest, SelectedPathsJoinTheDirectoryAndEachName)
    {
        FileList list = ListOf({File(L"b"), Folder(L"a")});
        list.SetSelectedRows({0, 1});
        // A trailing slash or backslash on the directory is not doubled, and a backslash comes out
        // as a forward slash.
        EXPECT_EQ((std::vector<std::wstring>{L"/home/me/a", L"/home/me/b"}), list.GetSelectedPaths(L"/home/me/"));
        EXPECT_EQ((std::vector<std::wstring>{L"docs/a", L"docs/b"}), list.GetSelectedPaths(L"docs\\"));
        // An empty directory yields the bare names.
        EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), list.GetSelectedPaths(L""));
    }

    TEST(FileListTest, SingleFolderMeansExactlyOneSelectedRowThatIsAFolder)
    {
        FileList list = ListOf({Folder(L"d"), File(L"f"), Folder(L"e")});
        // Rows in display order: d, e, f.
        const std::vector<std::pair<std::vector<int>, bool>> table = {
            {{}, false}, {{0}, true}, {{1}, true}, {{2}, false}, {{0, 1}, false}, {{0, 2}, false}};
        // Only a selection of exactly one folder row gives true; no rows, a file, or two rows give
        // false.
        for (const auto& [rows, expected] : table)
        {
            list.SetSelectedRows(rows);
            EXPECT_EQ(expected, list.IsSingleFolderSelected()) << testing::PrintToString(rows);
        }
    }
}
