/*
 * Tests the connect dialog model through two fakes. FakeParent answers bookmarks and the last
 * server and username from its public fields, and records each SetLast and Connect call in order.
 * RecordingListener turns every change notification into one line of text, so tests can compare
 * exact event sequences. The fixture wires both into a fresh model before each test and unhooks
 * the listener afterwards. The tests cover the bookmark rows, the CanConnect rule, notifications
 * that fire only on change, connection attempts, buffer size rows, Initialize and bookmark
 * selection.
 */
#include "Vantorel/Applications/TolvanrixModel/Connect/ConnectModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Connect;
using Vantorel::Core::Common::Channel::ChannelType;

namespace
{
    // Holds the arguments of one ConnectToServer call. The fields are in parameter order, so
    // FakeParent can brace-initialise a request straight from its arguments.
    struct ConnectRequest
    {
        std::string server, username, password;
        std::optional<ChannelType> preference;
        bool addToBookmarks = false;
        bool simulatedIO = false;
        std::optional<std::int32_t> socketBufferSize;
        std::optional<std::int32_t> maximumUdpSegmentSize;
    };

    class FakeParent : public IConnectParentCallbacks
    {
    public:
        std::vector<BookmarksItem> bookmarks;
        std::string lastServer, lastUsername;
        // calls gets one line per SetLast or Connect, so the order between the two can be checked.
        // requests keeps the full arguments of Connect calls only.
        std::vector<std::string> calls;
        std::vector<ConnectRequest> requests;

        // The pointer argument is ignored. The current bookmarks field is returned on every call,
        // so changing it between calls changes what the model lists next.
        std::vector<BookmarksItem> GetBookmarks(std::int32_t*) override { return bookmarks; }
        std::string GetLastServer() override { return lastServer; }
        std::string GetLastUsername() override { return lastUsername; }
        // Also stores the pair, so that later GetLastServer and GetLastUsername calls see what the
        // model saved.
        void SetLastServerAndUsername(const std::string& server, const std::string& username) override
        {
            calls.push_back("SetLast " + server + " " + username);
            lastServer = server;
            lastUsername = username;
        }
        void ConnectToServer(const std::string& server, const std::string& username, const std::string& password,
                             const std::optional<ChannelType>& preference, bool addToBookmarks, bool simulatedIO,
                             const std::optional<std::int32_t>& socketBufferSize,
                             const std::optional<std::int32_t>& maximumUdpSegmentSize) override
        {
            calls.push_back("Connect " + server);
            requests.push_back({server, username, password, preference, addToBookmarks, simulatedIO, socketBufferSize,
                                maximumUdpSegmentSize});
        }
    };

    // Bools are written as 0 or 1 by std::to_string. Bookmark lists are kept whole beside the
    // event line, so their contents can be checked.
    class RecordingListener : public IConnectChanged
    {
    public:
        std::vector<std::string> events;
        std::vector<std::vector<BookmarksItem>> bookmarkLists;

        void IsSourceChanged(bool v) override { events.push_back("IsSource " + std::to_string(v)); }
        void BookmarksChanged(const std::vector<BookmarksItem>& b) override
        {
            events.push_back("Bookmarks");
            bookmarkLists.push_back(b);
        }
        void BookmarkSelectedChanged(std::int32_t v) override { events.push_back("BookmarkSelected " + std::to_string(v)); }
        void TitleChanged(const std::string& v) override { events.push_back("Title " + v); }
        void ServerChanged(const std::string& v) override { events.push_back("Server " + v); }
        void UsernameChanged(const std::string& v) override { events.push_back("Username " + v); }
        void PasswordChanged(const std::string& v) override { events.push_back("Password " + v); }
        void CanConnectChanged(bool v) override { events.push_back("CanConnect " + std::to_string(v)); }
        void DataChannelProtocolPreferenceChanged(const std::optional<ChannelType>& v) override
        {
            // A preference is shown as its underlying integer, or "none" when empty; in the tests,
            // Tcp reads as 0 and Udt as 1.
            events.push_back("Preference " + (v ? std::to_string(static_cast<int>(*v)) : std::string("none")));
        }
        void AddToBookmarksChanged(bool v) override { events.push_back("AddToBookmarks " + std::to_string(v)); }
        void ShowAdvancedOptionsChanged(bool v) override { events.push_back("ShowAdvanced " + std::to_string(v)); }
        void SimulatedIOChanged(bool v) override { events.push_back("SimulatedIO " + std::to_string(v)); }
        void BufferSizeSelectedChanged(std::int32_t v) override { events.push_back("BufferSize " + std::to_string(v)); }
    };

    class ConnectModelTest : public ::testing::Test
    {
    protected:
        ConnectModelTest()
        {
            model->SetParentCallbacks(parent);
            model->SetConnectChanged(&listener);
        }
        // listener is declared last, so it is destroyed before model. Clearing the registration
        // first keeps model from holding a pointer to a destroyed listener.
        ~ConnectModelTest() override { model->SetConnectChanged(nullptr); }

        // Fills the three fields that CanConnect needs, so AttemptConnection can go ahead.
        void FillCredentials()
        {
            model->SetServer("host");
            model->SetUsername("user");
            model->SetPassword("secret");
        }

        std::shared_ptr<FakeParent> parent = std::make_shared<FakeParent>();
        std::shared_ptr<ConnectModel> model = std::make_shared<ConnectModel>();
        RecordingListener listener;
    };
}

// Row 0 is always an empty item, and the parent's bookmarks follow in order. With no bookmarks
// there is one row, and RefreshBookmarks announces that one-row list exactly once.
TEST_F(ConnectModelTest, BookmarkListStartsWithAnEmptyRowFollowedByTheSettingsBookmarks)
{
    auto rows = model->GetBookmarks();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].server.empty() && rows[0].username.empty());
    model->RefreshBookmarks();
    ASSERT_EQ(listener.bookmarkLists.size(), 1u);
    EXPECT_EQ(listener.bookmarkLists[0].size(), 1u);

    // The model reads the parent's bookmarks afresh on each GetBookmarks call, so two bookmarks
    // give three rows.
    parent->bookmarks = {{"a", "u1"}, {"b", "u2"}};
    rows = model->GetBookmarks();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (BookmarksItem{"a", "u1"}));
    EXPECT_EQ(rows[2], (BookmarksItem{"b", "u2"}));
}

// All three of server, username and password must be non-empty. Emptying the password again turns
// CanConnect back off.
TEST_F(ConnectModelTest, CanConnectNeedsServerUsernameAndPassword)
{
    EXPECT_FALSE(model->GetCanConnect());
    model->SetServer("host");
    model->SetUsername("user");
    EXPECT_FALSE(model->GetCanConnect());
    model->SetPassword("x");
    EXPECT_TRUE(model->GetCanConnect());
    model->SetPassword("");
    EXPECT_FALSE(model->GetCanConnect());
}

// The first server change is followed by CanConnect 0, even though CanConnect was already false
// before it.
TEST_F(ConnectModelTest, SettersAnnounceOnlyRealChanges)
{
    model->SetServer("host");
    EXPECT_EQ(listener.events, (std::vector<std::string>{"Server host", "CanConnect 0"}));
    listener.events.clear();

    // These are the starting values: empty title, no preference, buffer row 0 and simulated IO
    // off. Setting them again raises no event.
    model->SetServer("host");
    model->SetTitle("");
    model->SetDataChannelProtocolPreference(std::nullopt);
    model->SetBufferSizeSelected(0);
    model->SetSimulatedIO(false);
    EXPECT_TRUE(listener.events.empty());

    // The repeated Tcp is dropped. Row -1 is taken as a change from row 0 and announced.
    model->SetDataChannelProtocolPreference(ChannelType::Tcp);
    model->SetDataChannelProtocolPreference(ChannelType::Tcp);
    model->SetDataChannelProtocolPreference(ChannelType::Udt);
    model->SetBufferSizeSelected(-1);
    model->SetShowAdvancedOptions(true);
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"Preference 0", "Preference 1", "BufferSize -1", "ShowAdvanced 1"}));
}

// With no password, the attempt answers false and neither parent callback runs.
TEST_F(ConnectModelTest, AttemptConnectionWithIncompleteInputCallsNothing)
{
    model->SetServer("host");
    model->SetUsername("user");
    EXPECT_FALSE(model->AttemptConnection());
    EXPECT_TRUE(parent->calls.empty());
}

// SetLast must come before Connect. Buffer row 2 becomes 33554432 bytes (32 × 1048576).
// maximumUdpSegmentSize stays empty because nothing here sets it.
TEST_F(ConnectModelTest, AttemptConnectionStoresTheLastServerFirstAndHandsOnTheChoices)
{
    FillCredentials();
    model->SetDataChannelProtocolPreference(ChannelType::Udt);
    model->SetAddToBookmarks(true);
    model->SetSimulatedIO(true);
    model->SetBufferSizeSelected(2);

    EXPECT_TRUE(model->AttemptConnection());
    EXPECT_EQ(parent->calls, (std::vector<std::string>{"SetLast host user", "Connect host"}));
    ASSERT_EQ(parent->requests.size(), 1u);
    const auto& request = parent->requests[0];
    EXPECT_EQ(request.username, "user");
    EXPECT_EQ(request.password, "secret");
    EXPECT_EQ(request.preference, ChannelType::Udt);
    EXPECT_TRUE(request.addToBookmarks);
    EXPECT_TRUE(request.simulatedIO);
    EXPECT_EQ(request.socketBufferSize, 33554432);
    EXPECT_FALSE(request.maximumUdpSegmentSize);
}

// The parent is released before the attempt; the answer still follows from the filled-in fields
// alone.
TEST_F(ConnectModelTest, AttemptConnectionWithoutParentStillAnswersTrue)
{
    FillCredentials();
    parent.reset();
    EXPECT_TRUE(model->AttemptConnection());
}

// Row 0, "Auto (default)", gives no size. Rows 1 to 3 give 16, 32 and 64 mebibytes; for example,
// 16 × 1048576 = 16777216. Rows outside 0 to 3, such as 4 and -1, also give no size.
TEST(ConnectModelBufferSizes, RowsGiveTheirSizeInMebibytesAndOthersNone)
{
    ConnectModel model;
    EXPECT_EQ(model.GetBufferSizes(), (std::vector<std::string>{"Auto (default)", "16", "32", "64"}));
    const std::vector<std::pair<std::int32_t, std::optional<std::int32_t>>> cases = {
        {0, std::nullopt}, {1, 16777216}, {2, 33554432}, {3, 67108864}, {4, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [row, size] : cases)
        EXPECT_EQ(ConnectModel::SocketBufferSizeOfRow(row), size) << row;
}

// "HOST1" matches bookmark "host1" ignoring case. That gives row 2, because row 0 is the empty row
// and row 1 is "other". The fields keep the stored spelling and the password starts empty. Events
// run IsSource, Bookmarks, BookmarkSelected, and end with CanConnect 0.
TEST_F(ConnectModelTest, InitializeSelectsTheLastBookmarkCaseInsensitivelyKeepingTheStoredLetters)
{
    parent->bookmarks = {{"other", "x"}, {"host1", "admin"}};
    parent->lastServer = "HOST1";
    parent->lastUsername = "Admin";

    model->Initialize(true);

    EXPECT_TRUE(model->GetIsSource());
    EXPECT_EQ(model->GetBookmarkSelected(), 2);
    EXPECT_EQ(model->GetServer(), "HOST1");
    EXPECT_EQ(model->GetUsername(), "Admin");
    EXPECT_EQ(model->GetPassword(), "");
    ASSERT_GE(listener.events.size(), 3u);
    EXPECT_EQ(listener.events[0], "IsSource 1");
    EXPECT_EQ(listener.events[1], "Bookmarks");
    EXPECT_EQ(listener.events[2], "BookmarkSelected 2");
    EXPECT_EQ(listener.events.back(), "CanConnect 0");
}

// With no matching bookmark, row 0 stays selected, but the last server and username are still
// shown. IsSource stays false, its starting value, so Bookmarks is the first event.
TEST_F(ConnectModelTest, InitializeShowsTheLastServerEvenWithoutAMatchingBookmark)
{
    parent->bookmarks = {{"a", "b"}};
    parent->lastServer = "host";
    parent->lastUsername = "me";
    model->Initialize(false);
    EXPECT_EQ(model->GetBookmarkSelected(), 0);
    EXPECT_EQ(model->GetServer(), "host");
    EXPECT_EQ(model->GetUsername(), "me");
    // Unchanged isSource is not announced.
    EXPECT_EQ(listener.events[0], "Bookmarks");
}

// Selecting a row copies its server and username and empties the password, overwriting what
// FillCredentials set.
TEST_F(ConnectModelTest, SelectingABookmarkFillsServerAndUserAndClearsThePassword)
{
    parent->bookmarks = {{"a", "u1"}, {"b", "u2"}};
    FillCredentials();

    model->SetBookmarkSelected(2);
    EXPECT_EQ(model->GetServer(), "b");
    EXPECT_EQ(model->GetUsername(), "u2");
    EXPECT_EQ(model->GetPassword(), "");

    // The selected row again: nothing changes, nothing is cleared.
    model->SetPassword("p");
    listener.events.clear();
    // Reselecting the current row is not a change: no events, and the typed password survives.
    model->SetBookmarkSelected(2);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(model->GetPassword(), "p");

    // Row 0 and rows past the end clear all three.
    for (std::int32_t row : {0, 7})
    {
        // Selecting row 1 first makes the next selection a real change, and refilling the password
        // shows that the empty row and an out-of-range row clear it too.
        model->SetBookmarkSelected(1);
        model->SetPassword("p");
        model->SetBookmarkSelected(row);
        EXPECT_EQ(model->GetServer(), "") << row;
        EXPECT_EQ(model->GetUsername(), "") << row;
        EXPECT_EQ(model->GetPassword(), "") << row;
        EXPECT_EQ(listener.events.back(), "CanConnect 0") << row;
    }
}
