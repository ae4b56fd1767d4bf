/*
 * Tests a record of one scheduled job and a model that holds a list of such records and tells one
 * registered listener about each add and each clear. The listener receives the whole list and a
 * running change count on every call. Registering a listener sends nothing, and unregistering with
 * null stops the calls while the model keeps counting.
 */
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Vantorel::Applications::Scheduled::ScheduledItem;
    using Vantorel::Applications::Scheduled::ScheduledItems;
    using Vantorel::Applications::TolvanrixModel::Scheduled::IScheduledChanged;
    using Vantorel::Applications::TolvanrixModel::Scheduled::ScheduledModel;

    // Each notification appends to both vectors, so sizes[i] and counts[i] always come from the
    // same call.
    struct RecordingListener : IScheduledChanged
    {
        void ScheduledChanged(const ScheduledItems& items, std::int32_t changeCount) override
        {
            sizes.push_back(items.items.size());
            counts.push_back(changeCount);
        }
        std::vector<std::size_t> sizes;
        std::vector<std::int32_t> counts;
    };
}

TEST(ScheduledModelTests, RecordKeepsItsValues)
{
    const ScheduledItem empty;
    EXPECT_EQ(0, empty.GetStatus());
    EXPECT_TRUE(empty.GetJobName().empty());

    const auto when = Pal::DateTime::FromDate(2026, 3, 4, 60);
    const auto added = Pal::DateTime::FromDate(2026, 3, 1, 0);
    const ScheduledItem item(2, "Nightly", when, "/data", "Share/in", added);
    EXPECT_EQ(2, item.GetStatus());
    EXPECT_EQ("Nightly", item.GetJobName());
    EXPECT_TRUE(Pal::DateTime::Equals(when, item.GetScheduled()));
    EXPECT_EQ("/data", item.GetSource());
    EXPECT_EQ("Share/in", item.GetDestination());
    EXPECT_TRUE(Pal::DateTime::Equals(added, item.GetAdded()));
}

TEST(ScheduledModelTests, EveryAddAndClearCountsAndNotifies)
{
    ScheduledModel model;
    RecordingListener listener;
    model.SetScheduledChanged(&listener);
    EXPECT_TRUE(listener.counts.empty()); // registering does not notify

    // Traced: this clear reports count 1 with 0 items, adding "a" reports 2 with 1 item, and
    // adding "b" reports 3 with 2 items.
    model.ClearScheduled(); // an empty list still counts
    model.AddScheduledItem(ScheduledItem(1, "a", {}, "", "", {}));
    model.AddScheduledItem(ScheduledItem(1, "b", {}, "", "", {}));
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3}), listener.counts);
    EXPECT_EQ((std::vector<std::size_t>{0, 1, 2}), listener.sizes);
    ASSERT_EQ(2u, model.GetScheduled().items.size());
    EXPECT_EQ("b", model.GetScheduled().items[1].GetJobName());

    model.ClearScheduled();
    EXPECT_TRUE(model.GetScheduled().items.empty());
    // Clearing empties the list but does not reset the counter, so the second clear makes it 4.
    EXPECT_EQ(4, model.GetScheduled().changeCount);

    // With no listener, this clear is not recorded, and the listener keeps the 4 entries it
    // already had.
    model.SetScheduledChanged(nullptr);
    model.ClearScheduled();
    EXPECT_EQ(4u, listener.counts.size());
}
