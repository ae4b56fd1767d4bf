/*
 * Tests FolderwatcherStateItem: its defaults, how GetDestinationPath joins the mount point and the
 * relative path, and which fields its equality compares. Fields holds one full set of constructor
 * arguments. Each case changes a single field, builds a fresh item with Make, and compares it with
 * an item built from the unchanged defaults.
 */
#include "Vantorel/Applications/Common/FolderWatching/FolderwatcherStateItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    using Vantorel::Applications::Common::FolderWatching::FolderwatcherStateItem;
    using Vantorel::Core::Common::Channel::ChannelType;

    // Every field of a watch folder, to be changed one at a time.
    struct Fields
    {
        std::string name = "Photos";
        std::string host = "server.example";
        Pal::Guid vantorelId{"11111111-2222-3333-4444-555555555555"};
        std::string user = "alice";
        Pal::Guid connectionId{"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"};
        std::wstring source = L"/home/alice/Photos";
        std::wstring completedTransfers = L"/home/alice/Sent";
        std::optional<std::int32_t> expiry = 7;
        bool recursive = true;
        std::wstring mountPoint = L"Data";
        std::wstring relativePath = L"photos";
        Pal::DateTime timeAdded = Pal::DateTime::FromComponents(2024, 5, 6, 7, 8, 9, 120);
        std::optional<ChannelType> channelType = ChannelType::Udt;

        // Builds a new item from the current values on each call, so a change affects only items
        // made after it.
        FolderwatcherStateItem Make() const
        {
            return FolderwatcherStateItem(name, host, vantorelId, user, connectionId, source, completedTransfers, expiry,
                                          recursive, mountPoint, relativePath, timeAdded, channelType);
        }
    };

    TEST(FolderwatcherStateItemTest, DefaultsAreEmpty)
    {
        // A default item has empty ids, no expiry and no channel type, is not recursive and has a
        // default time.
        const FolderwatcherStateItem item;
        EXPECT_EQ("", item.GetName());
        EXPECT_TRUE(item.GetVantorelId().IsEmpty());
        EXPECT_TRUE(item.GetConnectionId().IsEmpty());
        EXPECT_FALSE(item.GetCompletedTransfersExpiryInDays().has_value());
        EXPECT_FALSE(item.IsRecursive());
        EXPECT_TRUE(item.GetTimeAdded().IsDefault());
        EXPECT_FALSE(item.GetChannelType().has_value());
    }

    TEST(FolderwatcherStateItemTest, TheDestinationPathJoinsTheMountPointAndTheRelativePath)
    {
        Fields fields;
        // The join uses a forward slash and adds no trailing slash when the relative path is
        // empty. Backslashes inside the relative path become forward slashes, so a\b gives
        // Data/a/b.
        EXPECT_EQ(L"Data/photos", fields.Make().GetDestinationPath());
        fields.relativePath = L"";
        EXPECT_EQ(L"Data", fields.Make().GetDestinationPath());
        fields.relativePath = L"a\\b";
        EXPECT_EQ(L"Data/a/b", fields.Make().GetDestinationPath());
    }

    TEST(FolderwatcherStateItemTest, EqualityLooksAtTheWatchFolderNotAtItsServerUserOrCompletedSettings)
    {
        const FolderwatcherStateItem original = Fields().Make();
        // Each case names the field, edits its own copy of Fields, and says whether the result
        // must still equal the original.
        const struct
        {
            const char* field;
            std::function<void(Fields&)> change;
            bool stillEqual;
        } cases[] = {
            {"name", [](Fields& f) { f.name = "Other"; }, false},
            {"host", [](Fields& f) { f.host = "other.example"; }, false},
            {"connection", [](Fields& f) { f.connectionId = Pal::Guid::NewGuid(); }, false},
            {"source", [](Fields& f) { f.source = L"/home/alice/Music"; }, false},
            {"source with another separator", [](Fields& f) { f.source = L"/home/alice\\Photos"; }, true},
            {"source with a doubled separator", [](Fields& f) { f.source = L"/home//alice/Photos"; }, true},
            {"recursive", [](Fields& f) { f.recursive = false; }, false},
            {"mount point", [](Fields& f) { f.mountPoint = L"Media"; }, false},
            {"relative path", [](Fields& f) { f.relativePath = L"pictures"; }, false},
            {"time added", [](Fields& f) { f.timeAdded = Pal::DateTime::AddSeconds(f.timeAdded, 1); }, false},
            {"same instant, other offset",
             [](Fields& f) { f.timeAdded = Pal::DateTime::FromComponents(2024, 5, 6, 5, 8, 9, 0); }, true},
            {"channel type", [](Fields& f) { f.channelType = ChannelType::Tcp; }, false},
            {"no channel type", [](Fields& f) { f.channelType.reset(); }, false},
            {"server", [](Fields& f) { f.vantorelId = Pal::Guid::NewGuid(); }, true},
            {"user", [](Fields& f) { f.user = "bob"; }, true},
            {"completed folder", [](Fields& f) { f.completedTransfers = L"/elsewhere"; }, true},
            {"expiry", [](Fields& f) { f.expiry.reset(); }, true},
        };
        // Source paths compare after their separators are normalised, and the time added compares
        // as an instant, so the same moment given with another offset is equal. The server id,
        // user, completed folder and expiry are ignored altogether.
        for (const auto& c : cases)
        {
            Fields fields;
            c.change(fields);
            const FolderwatcherStateItem changed = fields.Make();
            // Both operators are checked, so == and != must stay opposite for every case.
            EXPECT_EQ(c.stillEqual, original == changed) << c.field;
            EXPECT_NE(c.stillEqual, original != changed) << c.field;
        }
    }
}
