/*
 * Checks the users model, which holds one row per user account, keeps a selected row, adds,
 * copies, removes and re-passwords users, and follows a shares model for the directory a user can
 * be locked to. Each test uses a fixture whose shares model holds three mount points and whose
 * Recorder acts as both the parent callbacks and the listener, so every notification lands in one
 * ordered list of strings. Load clears that list after loading, so a test sees only what its own
 * calls cause. The tests pin down the notification order, the change counter, the modified state,
 * and which inputs are refused, with which message, leaving everything unchanged.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersModel.h"

#include "UsersTestSupport.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesModel.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "support/ExceptionText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace UsersTestSupport;
using namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Users;
using Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::SharesItem;
using Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::SharesModel;
using Vantorel::Core::Common::User::PasswordHash;
using Vantorel::Core::Types::IO::MountPointInformation;

namespace
{
    // Keeps every notification as text, parent and listener in one sequence.
    class Recorder : public IUsersParentCallbacks, public IUsersChanged
    {
    public:
        // Parent callbacks carry a "parent:" prefix so an expected list shows which interface
        // fired each entry and in what order the two were told.
        void OnUsersChanged() override { calls.push_back("parent:OnUsersChanged"); }
        void OnSelectedUserChanged(int index) override
        {
            calls.push_back("parent:OnSelectedUserChanged(" + std::to_string(index) + ")");
        }
        // Records the row count and the change counter passed with the list, and keeps the rows
        // last sent.
        void UsersChanged(const std::vector<std::shared_ptr<UsersItem>>& rows, std::uint32_t changeCounter) override
        {
            calls.push_back("UsersChanged(" + std::to_string(rows.size()) + " rows, " + std::to_string(changeCounter) + ")");
            lastRows = rows;
        }
        void SelectedItemChanged(int index) override { calls.push_back("SelectedItemChanged(" + std::to_string(index) + ")"); }
        // Only the share count and counter are recorded; the share tests compare against this
        // text.
        void AvailableSharesSnapshotChanged(const std::vector<SharesItem>& shares, std::uint32_t changeCounter) override
        {
            calls.push_back("AvailableShares(" + std::to_string(shares.size()) + " shares, " +
                            std::to_string(changeCounter) + ")");
        }

        std::vector<std::string> calls;
        std::vector<std::shared_ptr<UsersItem>> lastRows;
    };

    class UsersModelTest : public testing::Test
    {
    protected:
        // The three mount points give share indexes 0 for Data, 1 for Media and 2 for Docs, which
        // later tests rely on: a row locked to Docs reports share 2.
        UsersModelTest()
        {
            shares_->SetMountPointInformation({MountPointInformation(L"Data", L"/srv/data", false),
                                               MountPointInformation(L"Media", L"/srv/media", false),
                                               MountPointInformation(L"Docs", L"/srv/docs", false)});
            // Wiring happens before any load, so a test's first SetUserAccounts already reports to
            // the recorder and can resolve home shares by name.
            model_->SetSharesModel(shares_);
            model_->SetParent(recorder_);
            model_->SetUsersChanged(recorder_.get());
        }

        // Clearing after the load lets a test's assertions start at its own action rather than at
        // the four entries a load produces.
        void Load(const std::vector<UserAccountData>& accounts)
        {
            model_->SetUserAccounts(accounts);
            recorder_->calls.clear();
        }

        // User names of the rows in display order, used to check where a row was placed.
        std::vector<std::string> Names() const
        {
            std::vector<std::string> names;
            for (const auto& row : model_->GetUsers())
                names.push_back(row->GetUserName());
            return names;
        }

        // Only the administrator flag differs from the AccountFields defaults.
        static UserAccountData Administrator(const std::string& name)
        {
            AccountFields fields;
            fields.name = name;
            fields.administrator = true;
            return Account(fields);
        }

        // A non-empty home share name is what makes an account locked; a name not among the mount
        // points, as "Nowhere" below, is still accepted.
        static UserAccountData LockedTo(const std::string& name, const std::wstring& share)
        {
            AccountFields fields;
            fields.name = name;
            fields.home = share;
            return Account(fields);
        }

        // Members are initialised in declaration order before the constructor body runs, so the
        // wiring there sees all three objects.
        std::shared_ptr<SharesModel> shares_ = SharesModel::Create();
        std::shared_ptr<UsersModel> model_ = UsersModel::Create();
        std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
    };

    TEST_F(UsersModelTest, StartsEmptyWithoutSelection)
    {
        EXPECT_TRUE(model_->GetUsers().empty());
        EXPECT_EQ(-1, model_->GetSelectedUserIndex());
        EXPECT_FALSE(model_->IsModified());
    }

    TEST_F(UsersModelTest, ALoadKeepsTheServersOrderAndTellsParentThenListenerOfRowsThenSelection)
    {
        // The load keeps the given order rather than sorting, so zed stays ahead of admin; the
        // counter reaches 1, and the selection is announced as -1 even though it was already -1.
        model_->SetUserAccounts({Account("zed"), Administrator("admin"), Account("amy")});
        EXPECT_EQ((std::vector<std::string>{"zed", "admin", "amy"}), Names());
        const std::vector<std::string> expected = {"parent:OnUsersChanged", "UsersChanged(3 rows, 1)",
                                                   "parent:OnSelectedUserChanged(-1)", "SelectedItemChanged(-1)"};
        EXPECT_EQ(expected, recorder_->calls);
        EXPECT_FALSE(model_->IsModified());
    }

    TEST_F(UsersModelTest, LoadingAnEmptyListIntoAnEmptyModelKeepsTheCounter)
    {
        // Loading nothing into an empty model still notifies but leaves the counter at 0; entry 1
        // is the listener's, right after the parent's.
        model_->SetUserAccounts({});
        EXPECT_EQ("UsersChanged(0 rows, 0)", recorder_->calls.at(1));
        // Each load adds four entries, so this load's listener entry is at index 5, and its
        // counter moves to 1 because the list really changed.
        model_->SetUserAccounts({Account("amy")});
        EXPECT_EQ("UsersChanged(1 rows, 1)", recorder_->calls.at(5));
    }

    TEST_F(UsersModelTest, AccountsComeBackAsTheyWereLoaded)
    {
        // Every field differs from the defaults, so a round trip that dropped or altered any field
        // would fail the comparison.
        AccountFields limited;
        limited.name = "carl";
        limited.expiry = Date(2031, 2, 3);
        limited.readOnly = true;
        limited.disabled = true;
        limited.upload = BandwidthBitsPerSecond(1500000000);
        limited.download = BandwidthBitsPerSecond(750000);
        const std::vector<UserAccountData> accounts = {Administrator("admin"), LockedTo("dora", L"Docs"),
                                                       LockedTo("gone", L"Nowhere"), Account(limited)};
        Load(accounts);
        EXPECT_EQ(accounts, model_->GetUserAccounts());
        EXPECT_FALSE(model_->IsModified());
    }

    TEST_F(UsersModelTest, ANewUserIsNormalisedSortedIntoPlaceAndSelected)
    {
        // amy and zed are already in name order, so the added row's place follows from the name
        // alone.
        Load({Account("amy"), Account("zed")});
        // Taking the time before the call makes the difference 30 days plus a little, which
        // integer division by 86400 seconds per day truncates to 30.
        const Pal::DateTime before = Pal::DateTime::Now();

        // The name is lowercased and its space removed, giving "bobsmith", which sorts between amy
        // and zed, so the returned index is 1.
        EXPECT_EQ(1, model_->AddNewUser("Bob Smith", "secret"));

        EXPECT_EQ((std::vector<std::string>{"amy", "bobsmith", "zed"}), Names());
        EXPECT_EQ(1, model_->GetSelectedUserIndex());
        // The counter is 2 because the load already moved it to 1.
        const std::vector<std::string> expected = {"parent:OnUsersChanged", "UsersChanged(3 rows, 2)",
                                                   "parent:OnSelectedUserChanged(1)", "SelectedItemChanged(1)"};
        EXPECT_EQ(expected, recorder_->calls);

        const auto row = model_->GetUsers()[1];
        EXPECT_EQ("bobsmith", row->GetDisplayName());
        EXPECT_TRUE(row->GetAccountExpiryEnabled());
        ASSERT_TRUE(row->GetAccountExpiry());
        const std::int64_t days = Pal::DateTime::DifferenceInSeconds(*row->GetAccountExpiry(), before) / 86400;
        EXPECT_EQ(30, days);
        EXPECT_FALSE(row->GetLimitUpload());
        EXPECT_FALSE(row->GetLockUserToDirectory());
        const UserAccountData saved = row->ToUserAccountData();
        // The hash is computed over the normalised name, so it verifies against "bobsmith" and not
        // against "Bob Smith".
        EXPECT_TRUE(PasswordHash::Verify("bobsmith", "secret", saved.GetPasswordHash()));
        EXPECT_TRUE(model_->IsModified());
    }

    TEST_F(UsersModelTest, AddingAnExistingNameInAnyCaseFailsAndChangesNothing)
    {
        Load({Account("amy")});
        model_->AddNewUser("Bob Smith", "secret");
        recorder_->calls.clear();

        // Names are compared without case, so "BOBSMITH" and "Amy" clash with existing rows; a
        // name of only whitespace is refused after trimming.
        EXPECT_EQ("A user with that name already exists.", TestSupport::MessageOf([&] { model_->AddNewUser("BOBSMITH", "x"); }));
        EXPECT_EQ("A user with that name already exists.",
                  TestSupport::MessageOf([&] { model_->AddNewUserBasedOnPropertiesOfCurrentlySelectedItem("Amy", "x"); }));
        EXPECT_EQ("Username string is empty after removing leading and trailing whitespace.",
                  TestSupport::MessageOf([&] { model_->AddNewUser(" \t", "x"); }));
        EXPECT_EQ((std::vector<std::string>{"amy", "bobsmith"}), Names());
        // A refused add sends no notification at all.
        EXPECT_TRUE(recorder_->calls.empty());
    }

    TEST_F(UsersModelTest, DuplicatingNeedsASelectedRow)
    {
        Load({Account("amy")});
        // After a load the selection is -1, so there is no row to copy.
        EXPECT_EQ("No user selected.",
                  TestSupport::MessageOf([&] { model_->AddNewUserBasedOnPropertiesOfCurrentlySelectedItem("b", "x"); }));
        // The model accepts index 1 with only one row, yet copying treats that index as no
        // selection too.
        model_->SetSelectedUserIndex(1);
        EXPECT_EQ("No user selected.",
                  TestSupport::MessageOf([&] { model_->AddNewUserBasedOnPropertiesOfCurrentlySelectedItem("b", "x"); }));
    }

    TEST_F(UsersModelTest, ADuplicateTakesTheSelectedRowsValues)
    {
        Load({Administrator("admin"), LockedTo("dora", L"Docs")});

        model_->SetSelectedUserIndex(0);
        // The copy takes admin's administrator flag; admin has no home share, so the copy is not
        // locked.
        const int adminCopy = model_->AddNewUserBasedOnPropertiesOfCurrentlySelectedItem("Boss", "pw");
        const auto boss = model_->GetUsers()[static_cast<std::size_t>(adminCopy)];
        EXPECT_EQ("boss", boss->GetUserName());
        EXPECT_TRUE(boss->GetIsAdministrator());
        EXPECT_EQ(L"", boss->ToUserAccountData().GetLockedToHomeMountPoint());

        // boss was inserted sorted between admin and dora, pushing dora to index 2; erin then
        // sorts after dora, so the copy lands at 3.
        model_->SetSelectedUserIndex(2); // admin, boss, dora
        const int doraCopy = model_->AddNewUserBasedOnPropertiesOfCurrentlySelectedItem("Erin", "pw");
        EXPECT_EQ(3, doraCopy);
        const auto erin = model_->GetUsers()[3];
        EXPECT_TRUE(erin->GetLockUserToDirectory());
        // dora's Docs home resolves to share index 2 of the fixture's mount points, and the copy
        // keeps that lock.
        EXPECT_EQ(2, erin->GetLockUserToDirectoryShareSelected());
        // The asterisk appears on a copied row and after ResetPassword, but not on a row from
        // AddNewUser.
        EXPECT_EQ("*erin", erin->GetDisplayName());
        EXPECT_TRUE(PasswordHash::Verify("erin", "pw", erin->ToUserAccountData().GetPasswordHash()));
    }

    TEST_F(UsersModelTest, ResettingAPasswordHashesItOverTheRowsName)
    {
        Load({Account("amy")});
        model_->ResetPassword(0, "new");
        const auto row = model_->GetUsers()[0];
        EXPECT_TRUE(PasswordHash::Verify("amy", "new", row->ToUserAccountData().GetPasswordHash()));
        EXPECT_EQ("*amy", row->GetDisplayName());
        // Only the parent hears of a reset; the row list and selection are unchanged, so the
        // listener gets nothing.
        EXPECT_EQ("parent:OnUsersChanged", recorder_->calls.at(0));
        EXPECT_EQ(1u, recorder_->calls.size()); // the list itself did not change

        // -1 and the row count 1 sit just outside the valid range on each side.
        for (int index : {-1, 1})
        {
            EXPECT_EQ("Users index out of range.", TestSupport::MessageOf([&] { model_->ResetPassword(index, "x"); }));
            EXPECT_EQ("Users index out of range.",
                      TestSupport::MessageOf([&] { model_->IsTheLastAdministrativeAccount(index); }));
        }
    }

    TEST_F(UsersModelTest, SettingAPasswordByNameMatchesAnyCaseAndHashesOverTheStoredName)
    {
        Load({Administrator("admin"), Account("amy")});
        model_->SetPasswordForUser("Admin", "welcome");
        // The server checks the hash against its own spelling of the name.
        EXPECT_TRUE(PasswordHash::Verify("admin", "welcome", model_->GetUserAccounts()[0].GetPasswordHash()));
        // The other row keeps its loaded hash, the AccountFields default.
        EXPECT_EQ("$S$HASH", model_->GetUserAccounts()[1].GetPasswordHash());

        const std::vector<UserAccountData> before = model_->GetUserAccounts();
        // An unknown name neither throws nor changes any account.
        model_->SetPasswordForUser("nobody", "x");
        EXPECT_EQ(before, model_->GetUserAccounts());
    }

    TEST_F(UsersModelTest, EveryWayOfSettingAPasswordRefusesOneTheLoginWouldRefuse)
    {
        // The login refuses whitespace in a password, so a stored one with it locks its user out.
        const std::string refusal = "Supplied string cannot contain whitespace";
        // Whitespace sits in the middle, at the end, at the start and alone, so every position is
        // covered.
        for (const std::string password : {"new pw", "pw\t", "\npw", " "})
        {
            SCOPED_TRACE(password);
            // Reloading each time makes every password start from the same two rows with row 1
            // selected.
            Load({Administrator("admin"), Account("amy")});
            model_->SetSelectedUserIndex(1);
            const std::vector<UserAccountData> before = model_->GetUserAccounts();
            EXPECT_EQ(refusal, TestSupport::MessageOf([&] { model_->ResetPassword(1, password); }));
            EXPECT_EQ(refusal, TestSupport::MessageOf([&] { model_->SetPasswordForUser("admin", password); }));
            EXPECT_EQ(refusal, TestSupport::MessageOf([&] { model_->AddNewUser("bob", password); }));
            EXPECT_EQ(refusal, TestSupport::MessageOf([&] {
                          model_->AddNewUserBasedOnPropertiesOfCurrentlySelectedItem("bob", password);
                      }));
            // All four refusals leave both the accounts and the modified state exactly as loaded.
            EXPECT_EQ(before, model_->GetUserAccounts());
            EXPECT_FALSE(model_->IsModified());
        }
    }

    TEST_F(UsersModelTest, TheLastAdministratorIsTheOnlyAdministratorRow)
    {
        Load({Administrator("admin"), Account("amy")});
        // Only row 0 is an administrator, so it is the last one; a non-administrator row never is.
        EXPECT_TRUE(model_->IsTheLastAdministrativeAccount(0));
        EXPECT_FALSE(model_->IsTheLastAdministrativeAccount(1));

        // Editing a row through GetUsers is enough for the model to see two administrators, so
        // neither is the last.
        model_->GetUsers()[1]->SetIsAdministrator(true);
        EXPECT_FALSE(model_->IsTheLastAdministrativeAccount(0));

        Load({Account("amy")});
        // With no administrator at all, the only row is still not the last administrator.
        EXPECT_FALSE(model_->IsTheLastAdministrativeAccount(0));
    }

    TEST_F(UsersModelTest, RemovingKeepsTheSelectionUnlessTheListBecomesEmpty)
    {
        Load({Account("amy"), Account("bob"), Account("cy")});
        model_->SetSelectedUserIndex(2);
        recorder_->calls.clear();

        // Removing the selected last row returns the selection, which stays 2 although only rows 0
        // and 1 remain, and the selection is announced again.
        EXPECT_EQ(2, model_->RemoveUserAt(2)); // now past the end
        EXPECT_EQ((std::vector<std::string>{"amy", "bob"}), Names());
        const std::vector<std::string> expected = {"parent:OnUsersChanged", "UsersChanged(2 rows, 2)",
                                                   "parent:OnSelectedUserChanged(2)", "SelectedItemChanged(2)"};
        EXPECT_EQ(expected, recorder_->calls);
        EXPECT_TRUE(model_->IsModified());

        recorder_->calls.clear();
        // Out-of-range indexes remove nothing, return the current selection and notify no one.
        EXPECT_EQ(2, model_->RemoveUserAt(5));
        EXPECT_EQ(2, model_->RemoveUserAt(-1));
        EXPECT_TRUE(recorder_->calls.empty());

        Load({Account("amy")});
        model_->SetSelectedUserIndex(-1);
        // Emptying the list returns 0 here although the selection was -1.
        EXPECT_EQ(0, model_->RemoveUserAt(0));
        EXPECT_TRUE(model_->GetUsers().empty());
    }

    TEST_F(UsersModelTest, ARowEditReachesOnlyTheParentAndMakesTheModelModified)
    {
        Load({Account("amy")});
        // A row edit reaches only the parent, not the listener, because the list and the selection
        // are unchanged.
        model_->GetUsers()[0]->SetReadOnlyAccess(true);
        EXPECT_EQ(std::vector<std::string>{"parent:OnUsersChanged"}, recorder_->calls);
        EXPECT_TRUE(model_->IsModified());

        // Setting the field back makes the model unmodified again, so the modified state follows
        // the current values against those loaded, not the fact that an edit happened.
        model_->GetUsers()[0]->SetReadOnlyAccess(false);
        EXPECT_FALSE(model_->IsModified());
    }

    TEST_F(UsersModelTest, SelectingTellsOnlyOfARealChange)
    {
        Load({Account("amy"), Account("bob")});
        model_->SetSelectedUserIndex(1);
        // Selecting the already selected index adds no entries.
        model_->SetSelectedUserIndex(1);
        const std::vector<std::string> expected = {"parent:OnSelectedUserChanged(1)", "SelectedItemChanged(1)"};
        EXPECT_EQ(expected, recorder_->calls);
    }

    TEST_F(UsersModelTest, UsersDependentOnAShareAreTheLockedNonAdministrators)
    {
        Load({LockedTo("dora", L"Docs"), LockedTo("dave", L"Docs"), LockedTo("eve", L"Docs"), LockedTo("mo", L"Media"),
              Account("amy")});
        // dave stays locked but becomes an administrator, and amy gets a share chosen without the
        // lock; neither counts as dependent.
        model_->GetUsers()[1]->SetIsAdministrator(true);
        model_->GetUsers()[4]->SetLockUserToDirectoryShareSelected(2); // chosen but not locked

        // Names are quoted and joined with a comma and a space in row order; a share with no
        // dependent user gives an empty string.
        EXPECT_EQ("'dora', 'eve'", model_->GetUsersDependentOnShare(2));
        EXPECT_EQ("'mo'", model_->GetUsersDependentOnShare(1));
        EXPECT_EQ("", model_->GetUsersDependentOnShare(0));
    }

    TEST_F(UsersModelTest, AChangedShareListMovesEveryRowToItsShareAndOffersTheNewList)
    {
        Load({LockedTo("dora", L"Docs"), LockedTo("mo", L"Media")});
        // Removing Data at index 0 moves Media to 0 and Docs to 1; the test then calls
        // OnSharesChanged so each row's share is found again by name.
        shares_->RemoveShareAt(0);
        model_->OnSharesChanged();

        EXPECT_EQ(1, model_->GetUsers()[0]->GetLockUserToDirectoryShareSelected());
        EXPECT_EQ(0, model_->GetUsers()[1]->GetLockUserToDirectoryShareSelected());
        // The listener is offered the two remaining shares.
        EXPECT_EQ("AvailableShares(2 shares, 2)", recorder_->calls.back());
        EXPECT_EQ("'dora'", model_->GetUsersDependentOnShare(1));
    }

    TEST_F(UsersModelTest, WithoutShareModelNoSnapshotIsOffered)
    {
        // An empty weak pointer means there is no shares model, so OnSharesChanged offers no
        // snapshot.
        model_->SetSharesModel(std::weak_ptr<Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::ISharesModel>());
        model_->OnSharesChanged();
        EXPECT_TRUE(recorder_->calls.empty());
    }
}
