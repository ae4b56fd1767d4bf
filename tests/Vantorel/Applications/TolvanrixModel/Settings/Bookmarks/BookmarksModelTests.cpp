/*
 * Tests BookmarksModel, an ordered list of server and username pairs with a change counter. Each
 * change goes to a parent callback and a listener, and the listener is also given the current list
 * and counter. The tests attach a counting parent and a recording listener, then check when the
 * counter moves and who is told. A duplicate add or a repeated clear is still reported, while a
 * bad index or an identical replacement list is not. Two small tests cover BookmarksItem's display
 * string and its case-insensitive matching.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Settings::Bookmarks;

namespace
{
    // Keeps every list and counter the listener receives, so tests can check the whole sequence of
    // notifications and not only the last one.
    class RecordingListener : public IBookmarksChanged
    {
    public:
        void BookmarksChanged(const std::vector<BookmarksItem>& bookmarks, std::int32_t changeCounter) override
        {
            lists.push_back(bookmarks);
            counters.push_back(changeCounter);
        }

        std::vector<std::vector<BookmarksItem>> lists;
        std::vector<std::int32_t> counters;
    };

    // Counts parent notifications, which tests compare against the listener calls and the counter
    // to show which events reach each observer.
    class CountingParent : public IBookmarksParentCallbacks
    {
    public:
        void OnBookmarksChanged() override { ++changes; }
        int changes = 0;
    };

    class BookmarksModelTest : public testing::Test
    {
    protected:
        // Both observers are attached before each test, so every change made by a test is seen;
        // the parent goes in as a shared pointer and the listener as a raw pointer.
        BookmarksModelTest()
        {
            model_.SetParentCallbacks(parent_);
            model_.SetBookmarksChanged(&listener_);
        }

        std::shared_ptr<CountingParent> parent_ = std::make_shared<CountingParent>();
        RecordingListener listener_;
        BookmarksModel model_;
    };

    TEST(BookmarksItemTest, UsernameAtServerNeedsBothParts)
    {
        EXPECT_EQ("admin@host1", (BookmarksItem{"host1", "admin"}.GetUsernameAtServer()));
        // The result needs both a non-empty server and a non-empty username; if either is empty it
        // is the empty string, never a lone "@" form.
        EXPECT_EQ("", (BookmarksItem{"", "admin"}.GetUsernameAtServer()));
        EXPECT_EQ("", (BookmarksItem{"host1", ""}.GetUsernameAtServer()));
    }

    TEST(BookmarksItemTest, SameBookmarkIgnoresLetterCaseButEqualityDoesNot)
    {
        const BookmarksItem stored{"HOST1", "Admin"};
        // IsSameBookmark matches server and username without regard to letter case, while
        // operator== below needs the exact text.
        EXPECT_TRUE(stored.IsSameBookmark({"host1", "admin"}));
        EXPECT_FALSE(stored.IsSameBookmark({"host2", "admin"}));
        EXPECT_FALSE(stored.IsSameBookmark({"host1", "root"}));
        EXPECT_FALSE(stored == (BookmarksItem{"host1", "admin"}));
        EXPECT_TRUE(stored == (BookmarksItem{"HOST1", "Admin"}));
    }

    TEST_F(BookmarksModelTest, AddAppendsInOrderAndCountsEveryChange)
    {
        model_.AddBookmark({"host1", "admin"});
        model_.AddBookmark({"host2", "user"});

        // Seeded with -1 so the assertion proves GetBookmarks writes the counter out.
        std::int32_t counter = -1;
        const std::vector<BookmarksItem> expected = {{"host1", "admin"}, {"host2", "user"}};
        EXPECT_EQ(expected, model_.GetBookmarks(&counter));
        EXPECT_EQ(2, counter);
        EXPECT_EQ(2, model_.GetBookmarkCount());
        EXPECT_EQ(2, parent_->changes);
        // The counter rises by one per accepted change: the first add gives 1, the second 2.
        EXPECT_EQ((std::vector<std::int32_t>{1, 2}), listener_.counters);
        EXPECT_EQ(expected, listener_.lists.back());
    }

    TEST_F(BookmarksModelTest, AddingAKnownBookmarkInAnotherCaseAddsNothingButStillReports)
    {
        model_.AddBookmark({"HOST1", "Admin"});
        // The second add matches the first apart from case, so the list and counter stay at one
        // entry and 1, yet the parent count reaches 2 and the listener gets a second call still
        // carrying 1.
        model_.AddBookmark({"host1", "admin"});

        std::int32_t counter = -1;
        EXPECT_EQ((std::vector<BookmarksItem>{{"HOST1", "Admin"}}), model_.GetBookmarks(&counter));
        EXPECT_EQ(1, counter);
        EXPECT_EQ(2, parent_->changes);
        EXPECT_EQ((std::vector<std::int32_t>{1, 1}), listener_.counters);
    }

    TEST_F(BookmarksModelTest, RemoveAtShiftsTheLaterEntriesAndRefusesBadIndexesSilently)
    {
        model_.SetBookmarks({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        const int changesBefore = parent_->changes;
        const std::size_t notificationsBefore = listener_.counters.size();

        // Index -1 and index 3 (one past the last of three entries) both return false and reach
        // neither observer.
        EXPECT_FALSE(model_.RemoveBookmarkAt(-1));
        EXPECT_FALSE(model_.RemoveBookmarkAt(3));
        EXPECT_EQ(changesBefore, parent_->changes);
        EXPECT_EQ(notificationsBefore, listener_.counters.size());

        // Removing index 1 from a, b, c leaves a, c; the counter is 2 because SetBookmarks was
        // change 1.
        EXPECT_TRUE(model_.RemoveBookmarkAt(1));
        std::int32_t counter = -1;
        EXPECT_EQ((std::vector<BookmarksItem>{{"a", "1"}, {"c", "3"}}), model_.GetBookmarks(&counter));
        EXPECT_EQ(2, counter);
        EXPECT_EQ(changesBefore + 1, parent_->changes);
    }

    TEST_F(BookmarksModelTest, SetReplacesOnlyAListThatDiffersExactly)
    {
        std::int32_t counter = -1;
        EXPECT_TRUE(model_.SetBookmarks({{"host1", "admin"}}, &counter));
        EXPECT_EQ(1, counter);

        counter = -1;
        // An identical list returns false and notifies no one, but it still writes the current
        // counter (1) through the pointer.
        EXPECT_FALSE(model_.SetBookmarks({{"host1", "admin"}}, &counter));
        EXPECT_EQ(1, counter);
        EXPECT_EQ(1, parent_->changes);

        // A change only in letter case counts as different for SetBookmarks, unlike AddBookmark's
        // duplicate check, and the new spelling is stored.
        EXPECT_TRUE(model_.SetBookmarks({{"HOST1", "admin"}}, &counter));
        EXPECT_EQ(2, counter);
        EXPECT_EQ("HOST1", model_.GetBookmarks().front().server);

        // A null counter pointer is accepted.
        EXPECT_TRUE(model_.SetBookmarks({{"HOST1", "admin"}, {"x", "y"}}, nullptr));
        EXPECT_EQ(3, parent_->changes);
        EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3}), listener_.counters);
    }

    TEST_F(BookmarksModelTest, ClearAlwaysCountsAsAChange)
    {
        model_.AddBookmark({"host1", "admin"});
        // Clearing an already empty list still counts: add is 1, the first clear 2, the second
        // clear 3.
        model_.ClearBookmarks();
        model_.ClearBookmarks();
        std::int32_t counter = -1;
        EXPECT_TRUE(model_.GetBookmarks(&counter).empty());
        EXPECT_EQ(3, counter);
        EXPECT_EQ(3, parent_->changes);
    }

    TEST_F(BookmarksModelTest, AGoneParentOrNoListenerIsFine)
    {
        // The test drops its own reference to the parent and detaches the listener; the add must
        // still work, and the old listener must get nothing.
        parent_.reset();
        model_.SetBookmarksChanged(nullptr);
        model_.AddBookmark({"host1", "admin"});
        EXPECT_EQ(1, model_.GetBookmarkCount());
        EXPECT_TRUE(listener_.counters.empty());
    }
}
