/*
 * Checks SharesModel, which holds a session's share rows, through its public calls only. Each
 * fixture test loads two server shares with SetMountPointInformation, then adds, edits or removes
 * rows and reads the result back from the listener's recorded lists, from the change counter that
 * GetShares returns and from IsModified, which compares the rows with the last loaded list. The
 * fixture constructor attaches a parent mock and a recording listener before any step, so every
 * change can be checked for who was told and in what order. The last test checks SameSharePath on
 * its own.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/IUsersModel.h"

#include "Pal/Text/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares;
using Vantorel::Applications::TolvanrixModel::Session::Configuration::Users::IUsersChanged;
using Vantorel::Applications::TolvanrixModel::Session::Configuration::Users::IUsersModel;
using Vantorel::Core::Common::User::UserAccountData;
using Vantorel::Core::Types::IO::MountPointInformation;
using testing::_;
using testing::NiceMock;
using testing::Return;
using testing::StrictMock;

namespace
{
    class MockParent : public ISharesParentCallbacks
    {
    public:
        MOCK_METHOD(void, OnSharesChanged, (), (override));
    };

    // Keeps every list it is given.
    class RecordingListener : public ISharesChanged
    {
    public:
        // Copies the rows on each call, so every entry is a snapshot from the moment of that
        // notification and later edits cannot alter it.
        void SharesChanged(const std::vector<SharesItem>& rows, std::uint32_t changeCounter) override
        {
            lists.push_back(rows);
            counters.push_back(changeCounter);
        }

        std::vector<std::vector<SharesItem>> lists;
        std::vector<std::uint32_t> counters;
    };

    // Only GetUsersDependentOnShare is used; the StrictMock wrapper in that test turns any other
    // call into a failure.
    class MockUsersModel : public IUsersModel
    {
    public:
        MOCK_METHOD(void, SetUsersChanged, (IUsersChanged*), (override));
        MOCK_METHOD(std::vector<UserAccountData>, GetUserAccounts, (), (const, override));
        MOCK_METHOD(void, SetUserAccounts, (const std::vector<UserAccountData>&), (override));
        MOCK_METHOD(int, AddNewUser, (const std::string&, const std::string&), (override));
        MOCK_METHOD(int, AddNewUserBasedOnPropertiesOfCurrentlySelectedItem, (const std::string&, const std::string&),
                    (override));
        MOCK_METHOD(void, ResetPassword, (int, const std::string&), (override));
        MOCK_METHOD(bool, IsTheLastAdministrativeAccount, (int), (override));
        MOCK_METHOD(int, RemoveUserAt, (int), (override));
        MOCK_METHOD(int, GetSelectedUserIndex, (), (const, override));
        MOCK_METHOD(void, SetSelectedUserIndex, (int), (override));
        MOCK_METHOD(void, SetPasswordForUser, (const std::string&, const std::string&), (override));
        MOCK_METHOD(std::string, GetUsersDependentOnShare, (int), (const, override));
    };

    // Reduces rows to their names so that a whole list can be checked in one assertion.
    std::vector<std::wstring> NamesOf(const std::vector<SharesItem>& rows)
    {
        std::vector<std::wstring> names;
        for (const SharesItem& row : rows)
            names.push_back(row.GetName());
        return names;
    }

    // The two shares differ in every field, so a test can tell which row a value came from; Data
    // is buffered and Media is not.
    const std::vector<MountPointInformation> ServerShares = {
        MountPointInformation(L"Data", L"/srv/data", true, "filesystem"),
        MountPointInformation(L"Media", L"/srv/media", false, "filesystem"),
    };

    class SharesModelTest : public testing::Test
    {
    protected:
        // Attaching before any test step means each test's own load is already reported to both
        // parent and listener.
        SharesModelTest()
        {
            model_->SetParent(parent_);
            model_->SetSharesChanged(&listener_);
        }

        // GetShares fills its out-parameter with the change counter; the tests expect 1 right
        // after a load and one more for each add, remove or edit.
        std::uint32_t Counter() const
        {
            std::uint32_t counter = 0;
            model_->GetShares(&counter);
            return counter;
        }

        // NiceMock lets tests that set no expectation ignore the parent's calls.
        std::shared_ptr<NiceMock<MockParent>> parent_ = std::make_shared<NiceMock<MockParent>>();
        RecordingListener listener_;
        // Declared last, so it is destroyed first, before the parent and listener it was given.
        std::shared_ptr<SharesModel> model_ = SharesModel::Create();
    };

    TEST_F(SharesModelTest, ALoadFillsTheRowsAndTellsTheParentBeforeTheListener)
    {
        // The parent's handler checks that the listener has received nothing yet, which shows the
        // parent is told first.
        EXPECT_CALL(*parent_, OnSharesChanged()).WillOnce([this] { EXPECT_TRUE(listener_.lists.empty()); });
        model_->SetMountPointInformation(ServerShares);

        ASSERT_EQ(1u, listener_.lists.size());
        // A fresh load leaves the counter at 1.
        EXPECT_EQ(1u, listener_.counters[0]);
        const std::vector<SharesItem>& rows = listener_.lists[0];
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ(L"Data", rows[0].GetName());
        EXPECT_EQ(L"/srv/data", rows[0].GetPath());
        EXPECT_TRUE(rows[0].GetIsBuffered());
        EXPECT_EQ("filesystem", rows[0].GetType());
        // Right after a load the rows equal the loaded list, so the model is not modified and
        // GetMountPointInformation returns that list unchanged.
        EXPECT_FALSE(model_->IsModified());
        EXPECT_EQ(ServerShares, model_->GetMountPointInformation());
    }

    TEST_F(SharesModelTest, LoadingTheSameListTwiceRaisesTheCounterOnceButNotifiesBothTimes)
    {
        // Both loads reach parent and listener, and the listener reads a counter of 1 after each.
        EXPECT_CALL(*parent_, OnSharesChanged()).Times(2);
        model_->SetMountPointInformation(ServerShares);
        model_->SetMountPointInformation(ServerShares);
        EXPECT_EQ((std::vector<std::uint32_t>{1, 1}), listener_.counters);
    }

    TEST_F(SharesModelTest, AddingAShareAppendsItWithForwardSlashesAsAnUnbufferedFileSystemShare)
    {
        model_->SetMountPointInformation(ServerShares);
        // The typed backslashes are stored as forward slashes, so C:\data\in becomes C:/data/in.
        model_->AddShare(L"In", L"C:\\data\\in");

        const std::vector<SharesItem> rows = model_->GetShares(nullptr);
        EXPECT_EQ((std::vector<std::wstring>{L"Data", L"Media", L"In"}), NamesOf(rows));
        EXPECT_EQ(L"C:/data/in", rows[2].GetPath());
        EXPECT_FALSE(rows[2].GetIsBuffered());
        EXPECT_EQ("filesystem", rows[2].GetType());
        // The added row is not marked modified itself; the model is, because its list now differs
        // from the load.
        EXPECT_FALSE(rows[2].IsModified());
        EXPECT_TRUE(model_->IsModified());
        // One load plus one add: 1 + 1 = 2.
        EXPECT_EQ(2u, Counter());
        EXPECT_EQ(3u, listener_.lists.back().size());
    }

    TEST_F(SharesModelTest, AddingANameThatExistsInAnyCaseReplacesThatRowLoadedValuesIncluded)
    {
        model_->SetMountPointInformation(ServerShares);
        // Media's path is edited first, so the row about to be replaced has pending changes.
        model_->EditShare(1, L"Media", L"/srv/other");
        // MEDIA matches Media without regard to case, so it replaces row 1 in place instead of
        // being appended, with its own spelling and path and no edited state.
        model_->AddShare(L"MEDIA", L"/srv/new");

        const std::vector<SharesItem> rows = model_->GetShares(nullptr);
        EXPECT_EQ((std::vector<std::wstring>{L"Data", L"MEDIA"}), NamesOf(rows));
        EXPECT_EQ(L"/srv/new", rows[1].GetPath());
        EXPECT_FALSE(rows[1].IsModified());
        // Still modified: a share was added since the load.
        EXPECT_TRUE(model_->IsModified());
    }

    TEST_F(SharesModelTest, EditingMarksOnlyTheRowAndEditingBackMakesTheModelCleanAgain)
    {
        model_->SetMountPointInformation(ServerShares);
        EXPECT_CALL(*parent_, OnSharesChanged()).Times(3); // name, path, then the edit as a whole
        model_->EditShare(0, L"Archive", L"D:\\archive");
        // Dropping the expectation here lets the rest of the test call the parent freely.
        testing::Mock::VerifyAndClearExpectations(parent_.get());

        SharesItem row;
        ASSERT_TRUE(model_->GetShareAt(0, row));
        EXPECT_EQ(L"Archive", row.GetName());
        // The edited path gets the same slash conversion as an added one.
        EXPECT_EQ(L"D:/archive", row.GetPath());
        EXPECT_TRUE(row.IsModified());
        EXPECT_TRUE(model_->IsModified());
        // The edit raises the counter only once, although the parent heard three times.
        EXPECT_EQ(2u, Counter());

        // Putting back the loaded name and path makes the rows equal the load again.
        model_->EditShare(0, L"Data", L"/srv/data");
        EXPECT_FALSE(model_->IsModified());
    }

    TEST_F(SharesModelTest, AnEditThatChangesNothingStillRaisesTheCounterButTellsTheParentOnlyOnce)
    {
        model_->SetMountPointInformation(ServerShares);
        EXPECT_CALL(*parent_, OnSharesChanged()).Times(1);
        // SameSharePath treats /srv//media as /srv/media, so nothing differs; the counter still
        // goes to 2, and the parent hears only the call for the edit as a whole.
        model_->EditShare(1, L"Media", L"/srv//media");
        EXPECT_EQ(2u, Counter());
        EXPECT_FALSE(model_->IsModified());
    }

    TEST_F(SharesModelTest, EditingToTheNameOfAnotherShareKeepsBothAndTheFirstIsFound)
    {
        model_->SetMountPointInformation(ServerShares);
        // Renaming Media to data makes two names equal without regard to case; unlike AddShare,
        // EditShare keeps both rows.
        model_->EditShare(1, L"data", L"/srv/media");
        EXPECT_EQ((std::vector<std::wstring>{L"Data", L"data"}), NamesOf(model_->GetShares(nullptr)));
        // The lookup ignores case and returns the first match, index 0; no row is named Media any
        // more, so that lookup evaluates false.
        EXPECT_EQ(0, model_->FindShareByName(L"DATA"));
        EXPECT_FALSE(model_->FindShareByName(L"Media"));
    }

    TEST_F(SharesModelTest, RemovingAShareDropsItFromWhatASaveSends)
    {
        model_->SetMountPointInformation(ServerShares);
        model_->RemoveShareAt(0);
        EXPECT_TRUE(model_->IsModified());
        // A save sends the current rows, so only Media remains.
        EXPECT_EQ(std::vector<MountPointInformation>{ServerShares[1]}, model_->GetMountPointInformation());
        EXPECT_EQ(2u, Counter());

        // Loading the list again makes the model unmodified.
        model_->SetMountPointInformation(ServerShares);
        EXPECT_FALSE(model_->IsModified());
    }

    TEST_F(SharesModelTest, IndexesOutsideTheListChangeAndNotifyNothing)
    {
        model_->SetMountPointInformation(ServerShares);
        const std::size_t notified = listener_.lists.size();
        EXPECT_CALL(*parent_, OnSharesChanged()).Times(0);

        // -1 is below the range, 2 is one past the last of two rows and 100 is far past it.
        for (int index : {-1, 2, 100})
        {
            model_->EditShare(index, L"X", L"/x");
            model_->RemoveShareAt(index);
            // Non-default values let the test see GetShareAt overwrite the row with a default one
            // when it fails.
            SharesItem row(std::weak_ptr<ISharesItemParentCallbacks>(), L"stale", L"/stale", true, "t");
            EXPECT_FALSE(model_->GetShareAt(index, row));
            EXPECT_EQ(SharesItem(), row);
        }
        EXPECT_EQ(notified, listener_.lists.size());
        // The counter stays at the load's 1 because nothing changed.
        EXPECT_EQ(1u, Counter());
        EXPECT_FALSE(model_->IsModified());
    }

    TEST_F(SharesModelTest, UsersDependentOnAShareComeFromTheUsersModelWhileItLives)
    {
        auto users = std::make_shared<StrictMock<MockUsersModel>>();
        // The model is handed a shared_ptr, yet the test expects it not to keep the users model
        // alive.
        model_->SetUsersModel(users);
        EXPECT_CALL(*users, GetUsersDependentOnShare(1)).WillOnce(Return("'bob', 'eve'"));
        EXPECT_EQ("'bob', 'eve'", model_->GetUsersDependentOnShare(1));

        // Once the users model is destroyed, the call yields an empty string instead of reaching
        // it.
        users.reset();
        EXPECT_EQ("", model_->GetUsersDependentOnShare(1));
    }

    TEST_F(SharesModelTest, WithoutListenerOrParentChangesStillHappen)
    {
        model_->SetSharesChanged(nullptr);
        // Only the fixture's reference is dropped, and the test expects the model to work on with
        // its parent gone.
        parent_.reset();
        model_->AddShare(L"A", L"/a");
        EXPECT_EQ(1u, model_->GetShares(nullptr).size());
        EXPECT_TRUE(listener_.lists.empty());
    }

    TEST(SameSharePathTest, ComparesComponentByComponentWithEitherSeparator)
    {
        struct Case
        {
            const wchar_t* a;
            const wchar_t* b;
            bool same;
        };
        // In these cases slash and backslash are interchangeable and doubled separators match
        // single ones, but a leading or trailing separator and letter case still make paths
        // differ.
        const Case cases[] = {
            {L"C:/data/in", L"C:\\data\\in", true},
            {L"/srv//data", L"/srv/data", true},
            {L"/srv/data", L"srv/data", false},
            {L"/srv/data/", L"/srv/data", false},
            {L"/srv/Data", L"/srv/data", false},
            {L"", L"", true},
            {L"/", L"//", true},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.same, SameSharePath(c.a, c.b)) << Pal::ToUtf8(c.a) << " and " << Pal::ToUtf8(c.b);
    }
}
