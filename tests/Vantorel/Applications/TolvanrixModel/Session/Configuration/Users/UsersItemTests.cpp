/*
 * Checks UsersItem, one editable user row built from a loaded account, a parent that counts
 * changes and a SharesModel that supplies the shares for the home-directory lock. The fixture
 * loads three shares, and Row builds each row from AccountFields through the shared test helpers,
 * attaches the recording listener and zeroes the parent's count. Tests call setters and check the
 * notifications, IsDirty and the * it adds to the display name, and the account that
 * ToUserAccountData gives back. Several tests change the share list under a row and call
 * RefreshShareSelection to check that a locked user stays tied to the share's name rather than its
 * index.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersItem.h"

#include "UsersTestSupport.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesModel.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace UsersTestSupport;
using Vantorel::Applications::TolvanrixModel::BitRateValue;
using Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::SharesModel;
using Vantorel::Core::Types::IO::MountPointInformation;

namespace
{
    // Same text as in the bit rate tests, because a row passes the bandwidth type's error through
    // unchanged.
    const std::string BandwidthError =
        "Bandwidth values should not be less than or equal to zero, did you mean to pass boost::none to a function "
        "expecting an optional<BandwidthBitsPerSecond>, or have you default constructed an instance?";

    class UsersItemTest : public testing::Test
    {
    protected:
        UsersItemTest()
        {
            // Three shares, so indexes 0, 1 and 2 each name a different share: Data, Media and
            // Docs.
            shares_->SetMountPointInformation({MountPointInformation(L"Data", L"/srv/data", false),
                                               MountPointInformation(L"Media", L"/srv/media", false),
                                               MountPointInformation(L"Docs", L"/srv/docs", false)});
        }

        // Zeroing after construction and listener setup means each test counts only the changes
        // from its own edits.
        std::unique_ptr<UsersItem> Row(const AccountFields& fields)
        {
            auto row = std::make_unique<UsersItem>(parent_, shares_, Account(fields));
            row->SetUsersItemChanged(&listener_);
            parent_->changes = 0;
            return row;
        }

        std::shared_ptr<SharesModel> shares_ = SharesModel::Create();
        std::shared_ptr<CountingRowParent> parent_ = std::make_shared<CountingRowParent>();
        RecordingRowListener listener_;
    };

    TEST_F(UsersItemTest, ARowTakesTheLoadedAccountsValues)
    {
        AccountFields fields;
        fields.expiry = Date(2030, 5, 1);
        fields.readOnly = true;
        fields.upload = BandwidthBitsPerSecond(20000000);
        // The home is spelled in lower case to show that the share lookup ignores case.
        fields.home = L"media";
        const auto row = Row(fields);

        EXPECT_EQ("bob", row->GetUserName());
        EXPECT_TRUE(row->GetLockUserToDirectory());
        EXPECT_EQ(1, row->GetLockUserToDirectoryShareSelected()); // found without regard to case
        EXPECT_TRUE(row->GetReadOnlyAccess());
        EXPECT_FALSE(row->GetIsDisabled());
        EXPECT_FALSE(row->GetIsAdministrator());
        EXPECT_TRUE(row->GetLimitUpload());
        // 20000000 bits per second is shown as 20 megabits.
        EXPECT_EQ("20", row->GetLimitUploadBitRate());
        EXPECT_FALSE(row->GetLimitDownload());
        EXPECT_TRUE(row->GetAccountExpiryEnabled());
        EXPECT_EQ(Date(2030, 5, 1), row->GetAccountExpiry());
        EXPECT_TRUE(row->GetIsEnabledAndNotAnAdministrator());
        // The share's own spelling is shown and saved, but a name that differs only in case is the same
        // share: the freshly loaded row is not marked as edited.
        EXPECT_EQ(L"Media", row->GetLockedShareName());
        // The display name is the plain user name because the row is clean.
        EXPECT_EQ("bob", row->GetDisplayName());
        EXPECT_FALSE(row->IsDirty());
    }

    TEST_F(UsersItemTest, AnAccountWithoutUserNameIsRefused)
    {
        AccountFields fields;
        fields.name = "";
        // The constructor refuses an empty user name with this message.
        EXPECT_EQ("Object is not expected to be empty: name",
                  TestSupport::MessageOf([&] { UsersItem(parent_, shares_, Account(fields)); }));
    }

    TEST_F(UsersItemTest, EverySetterTellsTheParentOnceAndThenTheListenerItsNotifications)
    {
        struct Case
        {
            const char* what;
            std::function<void(UsersItem&)> edit;
            std::vector<std::string> notifications;
        };
        // Some setters also report derived properties: disabling changes
        // IsEnabledAndNotAnAdministrator, making a user an administrator also switches expiry off,
        // and enabling expiry also reports the expiry date.
        const std::vector<Case> cases = {
            {"hash", [](UsersItem& r) { r.SetPasswordHash("$S$OTHER"); }, {"PasswordHash"}},
            {"lock", [](UsersItem& r) { r.SetLockUserToDirectory(true); }, {"LockUserToDirectory"}},
            {"share", [](UsersItem& r) { r.SetLockUserToDirectoryShareSelected(2); }, {"LockUserToDirectoryShareSelected"}},
            {"read only", [](UsersItem& r) { r.SetReadOnlyAccess(true); }, {"ReadOnlyAccess"}},
            {"disabled", [](UsersItem& r) { r.SetIsDisabled(true); }, {"IsDisabled", "IsEnabledAndNotAnAdministrator"}},
            {"administrator", [](UsersItem& r) { r.SetIsAdministrator(true); },
             {"IsAdministrator", "AccountExpiryEnabled", "AccountExpiry", "IsEnabledAndNotAnAdministrator"}},
            {"upload on", [](UsersItem& r) { r.SetLimitUpload(true); }, {"LimitUpload"}},
            {"upload value", [](UsersItem& r) { r.SetUploadLimit(BitRateValue::Value{3, 0}); }, {"UploadLimit"}},
            {"upload unit", [](UsersItem& r) { r.SetLimitUploadUnitSelected(1); }, {"LimitUploadUnitSelected"}},
            {"upload text", [](UsersItem& r) { r.SetLimitUploadBitRate("5"); }, {"LimitUploadBitRateAsString"}},
            {"download on", [](UsersItem& r) { r.SetLimitDownload(true); }, {"LimitDownload"}},
            {"download value", [](UsersItem& r) { r.SetDownloadLimit(BitRateValue::Value{3, 1}); }, {"DownloadLimit"}},
            {"download unit", [](UsersItem& r) { r.SetLimitDownloadUnitSelected(1); }, {"LimitDownloadUnitSelected"}},
            {"download text", [](UsersItem& r) { r.SetLimitDownloadBitRate("5"); }, {"LimitDownloadBitRateAsString"}},
            {"expiry on", [](UsersItem& r) { r.SetAccountExpiryEnabled(true); }, {"AccountExpiryEnabled", "AccountExpiry"}},
            {"expiry", [](UsersItem& r) { r.SetAccountExpiry(Date(2031, 1, 1)); }, {"AccountExpiry"}},
        };
        for (const Case& c : cases)
        {
            // A fresh row per case, so one case's edit cannot leak into the next.
            const auto row = Row(AccountFields());
            listener_.calls.clear();
            c.edit(*row);
            // The parent is told once per setter call, however many notifications the listener
            // gets.
            EXPECT_EQ(1, parent_->changes) << c.what;
            EXPECT_EQ(c.notifications, listener_.calls) << c.what;

            // The same value again changes nothing and tells nobody.
            listener_.calls.clear();
            c.edit(*row);
            EXPECT_EQ(1, parent_->changes) << c.what;
            EXPECT_TRUE(listener_.calls.empty()) << c.what;
        }
    }

    TEST_F(UsersItemTest, WithoutListenerOrParentEditsStillHappen)
    {
        const auto row = Row(AccountFields());
        row->SetUsersItemChanged(nullptr);
        parent_.reset();
        // The edit still applies with the listener removed and the parent destroyed.
        row->SetReadOnlyAccess(true);
        EXPECT_TRUE(row->GetReadOnlyAccess());
        EXPECT_TRUE(listener_.calls.empty());
    }

    TEST_F(UsersItemTest, EachEditMakesTheRowDirtyAndUndoingItMakesItCleanAgain)
    {
        AccountFields fields;
        fields.expiry = Date(2030, 5, 1);
        // A Media home makes the row locked to share 1 from the start, which the unlock and
        // other-share cases rely on.
        fields.home = L"Media";
        // 30000000 is shown as 30 megabits, the value that the download cases edit and restore.
        fields.download = BandwidthBitsPerSecond(30000000);

        struct Case
        {
            const char* what;
            std::function<void(UsersItem&)> edit;
            std::function<void(UsersItem&)> undo;
        };
        // Each undo puts back the loaded value, such as $S$HASH for the hash or index 1 for Media.
        const std::vector<Case> cases = {
            {"hash", [](UsersItem& r) { r.SetPasswordHash("$S$X"); }, [](UsersItem& r) { r.SetPasswordHash("$S$HASH"); }},
            {"unlock", [](UsersItem& r) { r.SetLockUserToDirectory(false); },
             [](UsersItem& r) { r.SetLockUserToDirectory(true); }},
            {"other share", [](UsersItem& r) { r.SetLockUserToDirectoryShareSelected(2); },
             [](UsersItem& r) { r.SetLockUserToDirectoryShareSelected(1); }},
            {"read only", [](UsersItem& r) { r.SetReadOnlyAccess(true); }, [](UsersItem& r) { r.SetReadOnlyAccess(false); }},
            {"disabled", [](UsersItem& r) { r.SetIsDisabled(true); }, [](UsersItem& r) { r.SetIsDisabled(false); }},
            {"administrator", [](UsersItem& r) { r.SetIsAdministrator(true); },
             [](UsersItem& r) { r.SetIsAdministrator(false); }},
            {"expiry off", [](UsersItem& r) { r.SetAccountExpiryEnabled(false); },
             [](UsersItem& r) { r.SetAccountExpiryEnabled(true); }},
            {"expiry moved", [](UsersItem& r) { r.SetAccountExpiry(Date(2030, 5, 2)); },
             [](UsersItem& r) { r.SetAccountExpiry(Date(2030, 5, 1)); }},
            {"expiry cleared", [](UsersItem& r) { r.SetAccountExpiry(std::nullopt); },
             [](UsersItem& r) { r.SetAccountExpiry(Date(2030, 5, 1)); }},
            {"upload limited",
             [](UsersItem& r) {
                 // The undo clears only the check box; once it is off, the typed 4 no longer
                 // counts toward IsDirty.
                 r.SetLimitUpload(true);
                 r.SetLimitUploadBitRate("4");
             },
             [](UsersItem& r) { r.SetLimitUpload(false); }},
            {"download unlimited", [](UsersItem& r) { r.SetLimitDownload(false); },
             [](UsersItem& r) { r.SetLimitDownload(true); }},
            {"download changed", [](UsersItem& r) { r.SetLimitDownloadBitRate("31"); },
             [](UsersItem& r) { r.SetLimitDownloadBitRate("30"); }},
            {"download unit", [](UsersItem& r) { r.SetLimitDownloadUnitSelected(1); },
             [](UsersItem& r) { r.SetLimitDownloadUnitSelected(0); }},
        };
        for (const Case& c : cases)
        {
            const auto row = Row(fields);
            ASSERT_FALSE(row->IsDirty()) << c.what;
            EXPECT_EQ("bob", row->GetDisplayName()) << c.what;
            c.edit(*row);
            EXPECT_TRUE(row->IsDirty()) << c.what;
            // A dirty row's display name gets a leading *.
            EXPECT_EQ("*bob", row->GetDisplayName()) << c.what;
            c.undo(*row);
            EXPECT_FALSE(row->IsDirty()) << c.what;
        }
    }

    TEST_F(UsersItemTest, AnAdministratorHasNeitherExpiryNorShareLock)
    {
        AccountFields fields;
        fields.expiry = Date(2030, 5, 1);
        fields.home = L"Data";
        const auto row = Row(fields);

        // As an administrator the row shows no expiry and no share lock, although they were
        // loaded.
        row->SetIsAdministrator(true);
        EXPECT_FALSE(row->GetAccountExpiryEnabled());
        EXPECT_FALSE(row->GetAccountExpiry());
        EXPECT_EQ(L"", row->GetLockedShareName());
        row->SetAccountExpiry(Date(2040, 1, 1)); // ignored for an administrator
        // The saved account carries neither an expiry nor a home share.
        const UserAccountData saved = row->ToUserAccountData();
        EXPECT_TRUE(saved.IsAdministrator());
        EXPECT_FALSE(saved.GetAccountExpiry());
        EXPECT_EQ(L"", saved.GetLockedToHomeMountPoint());

        // Dirty only through the administrator flag: the lock and the expiry no longer count.
        row->SetLockUserToDirectory(false);
        row->SetAccountExpiryEnabled(false);
        EXPECT_TRUE(row->IsDirty());

        // Turning all three back restores the loaded expiry, kept while hidden, and the row is
        // clean again.
        row->SetIsAdministrator(false);
        row->SetLockUserToDirectory(true);
        row->SetAccountExpiryEnabled(true);
        EXPECT_TRUE(row->GetAccountExpiryEnabled());
        EXPECT_EQ(Date(2030, 5, 1), row->GetAccountExpiry());
        EXPECT_FALSE(row->IsDirty());
    }

    TEST_F(UsersItemTest, ALoadedAdministratorIsCleanAndSavedUnchanged)
    {
        AccountFields fields;
        fields.name = "admin";
        fields.administrator = true;
        const auto row = Row(fields);
        EXPECT_FALSE(row->GetAccountExpiryEnabled());
        EXPECT_FALSE(row->IsDirty());
        // A loaded administrator saves equal to the loaded account, so hiding expiry and lock does
        // not alter it.
        EXPECT_EQ(Account(fields), row->ToUserAccountData());
    }

    TEST_F(UsersItemTest, LimitsTheUnitsCannotExpressStayCleanAndAreSavedExactly)
    {
        AccountFields fields;
        // 1500000500 is not a whole number of megabits and 500000 is under one megabit, so they
        // are shown rounded down as 1500 and 0.
        fields.upload = BandwidthBitsPerSecond(1500000500);
        fields.download = BandwidthBitsPerSecond(500000);
        const auto row = Row(fields);

        // Not a whole number of gigabits: shown in megabits, not as a lower number of gigabits.
        EXPECT_EQ("1500", row->GetLimitUploadBitRate());
        EXPECT_EQ(BitRateValue::MegabitsPerSecond, row->GetLimitUploadUnitSelected());
        EXPECT_EQ("0", row->GetLimitDownloadBitRate());
        EXPECT_FALSE(row->IsDirty());
        // Unedited, both save exactly, not as 1500000000 and 0.
        EXPECT_EQ(Account(fields), row->ToUserAccountData());

        // Once edited, the limit is what the user typed.
        row->SetLimitUploadBitRate("2");
        // Typing 2 in the shown megabit unit gives 2000000.
        EXPECT_EQ(BandwidthBitsPerSecond(2000000), row->ToUserAccountData().GetLimits().UploadMaximum());
    }

    TEST_F(UsersItemTest, AThousandMegabitsStaysInMegabitsAndClean)
    {
        AccountFields fields;
        fields.upload = BandwidthBitsPerSecond(1000000000);
        const auto row = Row(fields);
        // 1000 megabits is one whole gigabit, but only limits above 1000 megabits are shown in
        // gigabits.
        EXPECT_EQ("1000", row->GetLimitUploadBitRate());
        EXPECT_EQ(BitRateValue::MegabitsPerSecond, row->GetLimitUploadUnitSelected());
        EXPECT_FALSE(row->IsDirty());
    }

    TEST_F(UsersItemTest, AZeroLimitFailsTheDirtyTestTheDisplayNameAndTheSave)
    {
        const auto row = Row(AccountFields());
        row->SetLimitUpload(true);
        row->SetLimitUploadBitRate("0");
        // A limited upload of zero cannot be converted, so the dirty test, the display name and
        // the save each throw the bandwidth type's message.
        EXPECT_EQ(BandwidthError, TestSupport::MessageOf([&] { row->IsDirty(); }));
        EXPECT_EQ(BandwidthError, TestSupport::MessageOf([&] { row->GetDisplayName(); }));
        EXPECT_EQ(BandwidthError, TestSupport::MessageOf([&] { row->ToUserAccountData(); }));
    }

    TEST_F(UsersItemTest, ATextThatIsNotANumberLeavesTheRowAndTellsNobody)
    {
        const auto row = Row(AccountFields());
        // Setting 5 first gives the row a value that the failing texts could overwrite.
        row->SetLimitUploadBitRate("5");
        listener_.calls.clear();
        parent_->changes = 0;

        // Parse failures throw before anything is stored, so the text stays 5, the listener hears
        // nothing and the parent's count stays 0.
        EXPECT_THROW(row->SetLimitUploadBitRate("five"), std::invalid_argument);
        EXPECT_THROW(row->SetLimitUploadBitRate("123456789012345678901234"), std::out_of_range);
        EXPECT_EQ("5", row->GetLimitUploadBitRate());
        EXPECT_TRUE(listener_.calls.empty());
        EXPECT_EQ(0, parent_->changes);
    }

    TEST_F(UsersItemTest, TheSavedAccountCarriesTheEditedValues)
    {
        AccountFields fields;
        // An expiry is loaded so that switching it off shows in the save.
        fields.expiry = Date(2030, 5, 1);
        const auto row = Row(fields);
        row->SetLockUserToDirectory(true);
        row->SetLockUserToDirectoryShareSelected(2);
        row->SetIsDisabled(true);
        row->SetLimitDownload(true);
        row->SetLimitDownloadBitRate("3");
        // 3 gigabits is 3 × 1000000000 = 3000000000 bits per second.
        row->SetLimitDownloadUnitSelected(BitRateValue::GigabitsPerSecond);
        row->SetLimitUploadBitRate("9"); // without its check box: no limit
        row->SetAccountExpiryEnabled(false);

        // Index 2 is Docs, and the upload text typed without its check box adds nothing.
        AccountFields expected = fields;
        expected.expiry.reset();
        expected.home = L"Docs";
        expected.disabled = true;
        expected.download = BandwidthBitsPerSecond(3000000000);
        EXPECT_EQ(Account(expected), row->ToUserAccountData());
    }

    TEST_F(UsersItemTest, TheShareIndexFollowsTheShareWhenTheListChanges)
    {
        AccountFields fields;
        fields.home = L"Docs";
        const auto row = Row(fields);
        // Docs is at index 2 of Data, Media, Docs.
        EXPECT_EQ(2, row->GetLockUserToDirectoryShareSelected());

        // Removing Data moves Docs to index 1. The refresh finds it again by name, and the row
        // stays clean because the name did not change.
        shares_->RemoveShareAt(0);
        row->RefreshShareSelection();
        EXPECT_EQ(1, row->GetLockUserToDirectoryShareSelected());
        EXPECT_EQ(L"Docs", row->GetLockedShareName());
        EXPECT_FALSE(row->IsDirty());
    }

    TEST_F(UsersItemTest, AnEditedShareChoiceSurvivesAnotherShareBeingAdded)
    {
        AccountFields fields;
        fields.home = L"Data";
        const auto row = Row(fields);
        // The choice is changed to Docs. The new share is appended at index 3, so Docs is still at
        // 2 after the refresh.
        row->SetLockUserToDirectoryShareSelected(2);

        shares_->AddShare(L"New", L"/srv/new");
        row->RefreshShareSelection();
        EXPECT_EQ(2, row->GetLockUserToDirectoryShareSelected());
        EXPECT_EQ(L"Docs", row->GetLockedShareName());
    }

    TEST_F(UsersItemTest, AUserWhoseShareIsRenamedOrGoneStaysConfinedToItsName)
    {
        // Falling back to index 0 would confine the user to another share's files, and saving without
        // a home share would let the user see every share.
        AccountFields fields;
        fields.home = L"Media";
        const auto row = Row(fields);

        // Renaming Media to Video leaves the row's share name without a match: the index becomes
        // -1 while the lock and the saved name stay Media.
        shares_->EditShare(1, L"Video", L"/srv/media");
        row->RefreshShareSelection();
        EXPECT_EQ(-1, row->GetLockUserToDirectoryShareSelected());
        EXPECT_TRUE(row->GetLockUserToDirectory());
        EXPECT_EQ(L"Media", row->ToUserAccountData().GetLockedToHomeMountPoint());
        EXPECT_FALSE(row->IsDirty());

        // Choosing a share that exists confines the user to that one.
        row->SetLockUserToDirectoryShareSelected(1);
        EXPECT_EQ(L"Video", row->ToUserAccountData().GetLockedToHomeMountPoint());
        // Video differs from the loaded Media, so the row is now dirty.
        EXPECT_TRUE(row->IsDirty());
    }

    TEST_F(UsersItemTest, AHomeShareTheServerDoesNotListIsKept)
    {
        AccountFields fields;
        // Gone is not among the three shares, so the index is -1 and the name is saved as loaded.
        fields.home = L"Gone";
        const auto row = Row(fields);
        EXPECT_EQ(-1, row->GetLockUserToDirectoryShareSelected());
        EXPECT_FALSE(row->IsDirty());
        EXPECT_EQ(Account(fields), row->ToUserAccountData());
    }

    TEST_F(UsersItemTest, LockingAnUnlockedUserOffersTheFirstShare)
    {
        const auto row = Row(AccountFields());
        // An unlocked row still selects index 0, but with no lock there is no locked share name.
        EXPECT_EQ(0, row->GetLockUserToDirectoryShareSelected());
        EXPECT_EQ(L"", row->GetLockedShareName());
        row->SetLockUserToDirectory(true);
        // Locking with index 0 selected confines the user to Data, the first share.
        EXPECT_EQ(L"Data", row->GetLockedShareName());

        // With no shares at all there is nothing to confine the user to.
        shares_->SetMountPointInformation({});
        EXPECT_EQ(L"", row->GetLockedShareName());
    }

    TEST_F(UsersItemTest, ACopyTakesEveryValueButNotTheListener)
    {
        AccountFields fields;
        fields.home = L"Docs";
        const auto row = Row(fields);
        row->SetReadOnlyAccess(true);
        listener_.calls.clear();

        // Copies the row under a new name and hash; the listener is not carried over.
        UsersItem copy(*row, "carol", "$S$CAROL");
        EXPECT_EQ("carol", copy.GetUserName());
        EXPECT_TRUE(copy.GetReadOnlyAccess());
        EXPECT_EQ(2, copy.GetLockUserToDirectoryShareSelected());
        // Compared with the account it was copied from, so it is dirty.
        EXPECT_TRUE(copy.IsDirty());
        // Editing the copy tells no listener and leaves the original row unchanged.
        copy.SetIsDisabled(true);
        EXPECT_TRUE(listener_.calls.empty());
        EXPECT_FALSE(row->GetIsDisabled());
    }
}
