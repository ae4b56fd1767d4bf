/*
 * Tests for UsersViewModel over FakeUsersModel. GetUsers returns a UsersItemsViewModel list whose
 * rows are UsersItemViewModel objects wrapping the model's user items. UsersChanged rebuilds that
 * list once per new counter, and SelectedItemChanged together with the model's selected index
 * determine the selected user. The user operations answer -1 or false instead of throwing. Further
 * tests cover the share-name list for locking a user to a directory, per-row property edits and
 * their signals, lists announced from a worker thread, and detaching on destruction.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Users/UsersViewModel.h"

#include "FakeConfigurationModels.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QStringListModel>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users::UsersItemsViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users::UsersItemViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users::UsersViewModel;
using namespace ConfigurationTests;

namespace
{
    class UsersViewModelTest : public testing::Test
    {
    protected:
        std::shared_ptr<FakeUsersModel> model = std::make_shared<FakeUsersModel>();
        // Built after model; its constructor registers it as the fake's listener.
        std::unique_ptr<UsersViewModel> viewModel = std::make_unique<UsersViewModel>(model);

        // GetUsers returns a QObject pointer, which these helpers cast to UsersItemsViewModel.
        UsersItemsViewModel& List() { return *static_cast<UsersItemsViewModel*>(viewModel->GetUsers()); }
        QString Cell(int row, int role) { return List().data(List().index(row), role).toString(); }

        // Replaces the fake's rows and announces them once, so each call produces exactly one new
        // counter.
        void Load(std::initializer_list<std::pair<const char*, bool>> users)
        {
            model->rows.clear();
            for (const auto& user : users)
                model->AddRow(user.first, user.second);
            model->Announce();
        }
    };
}

TEST_F(UsersViewModelTest, TheListIsRebuiltOncePerChangeCounter)
{
    EXPECT_EQ(viewModel.get(), model->listener);
    int resets = 0;
    int usersSignals = 0;
    QObject::connect(&List(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(viewModel.get(), &UsersViewModel::UsersSignal, [&] { ++usersSignals; });

    Load({{"admin", true}, {"bob", false}});
    // Sending the same rows and counter again by hand triggers no second rebuild, leaving one
    // reset and one UsersSignal in total.
    model->listener->UsersChanged(model->rows, model->counter);
    EXPECT_EQ(1, resets);
    EXPECT_EQ(1, usersSignals);
    ASSERT_EQ(2, List().rowCount());
    EXPECT_EQ("admin", Cell(0, Qt::UserRole + 1));
    // The admin role reads "Admin" for an administrator and an empty string for anyone else.
    EXPECT_EQ("Admin", Cell(0, Qt::UserRole + 2));
    EXPECT_EQ("bob", Cell(1, Qt::UserRole + 1));
    EXPECT_EQ("", Cell(1, Qt::UserRole + 2));
    EXPECT_FALSE(List().data(List().index(1), Qt::DisplayRole).isValid());
    EXPECT_EQ("name", List().roleNames().value(Qt::UserRole + 1));
    EXPECT_EQ("admin", List().roleNames().value(Qt::UserRole + 2));

    // The new Load carries counter 2, so the list is rebuilt.
    Load({{"carol", false}});
    EXPECT_EQ(2, resets);
    ASSERT_EQ(1, List().rowCount());
    EXPECT_EQ("carol", Cell(0, Qt::UserRole + 1));
}

TEST_F(UsersViewModelTest, SelectedUserIsTheRowAtTheModelsIndexOrNull)
{
    EXPECT_EQ(nullptr, viewModel->GetSelectedUser());
    Load({{"admin", true}, {"bob", false}});
    // Load selects nothing, so the fake's index stays -1 and no user is selected.
    EXPECT_EQ(nullptr, viewModel->GetSelectedUser());

    int indexSignals = 0;
    int userSignals = 0;
    QObject::connect(viewModel.get(), &UsersViewModel::SelectedUserIndexSignal, [&] { ++indexSignals; });
    QObject::connect(viewModel.get(), &UsersViewModel::SelectedUserSignal, [&] { ++userSignals; });
    // The property write goes to SetSelectedUserIndex. The fake's Select then calls
    // SelectedItemChanged, which emits the index and user signals once each.
    viewModel->setProperty("selectedUserIndex", 1);
    EXPECT_EQ(1, model->selected);
    EXPECT_EQ(1, viewModel->property("selectedUserIndex").toInt());
    auto* bob = qobject_cast<UsersItemViewModel*>(viewModel->GetSelectedUser());
    ASSERT_NE(nullptr, bob);
    EXPECT_EQ("bob", bob->property("name").toString());
    EXPECT_EQ(1, indexSignals);
    EXPECT_EQ(1, userSignals);

    // The same index again still re-announces the selection; -1 does not.
    model->Select(1);
    EXPECT_EQ(2, userSignals);
    model->Select(-1);
    EXPECT_EQ(2, userSignals);
    EXPECT_EQ(nullptr, viewModel->GetSelectedUser());
    // Set without a notification. The selected user is looked up from the model's current index on
    // each read; 5 is past the two rows, so the result is null.
    model->selected = 5;
    EXPECT_EQ(nullptr, viewModel->GetSelectedUser());

    // A throwing model or a missing one reads as index 0 (not -1) and no selected user.
    model->failing = true;
    EXPECT_EQ(0, viewModel->property("selectedUserIndex").toInt());
    EXPECT_EQ(nullptr, viewModel->GetSelectedUser());
    model->failing = false;
    model.reset();
    EXPECT_EQ(0, viewModel->property("selectedUserIndex").toInt());
    EXPECT_EQ(nullptr, viewModel->GetSelectedUser());
}

TEST_F(UsersViewModelTest, OperationsAnswerMinusOneOrFalseInsteadOfFailing)
{
    Load({{"admin", true}, {"bob", false}});
    // Returns the new user's index: there were two rows before, so 2. The fake also selects the
    // new user.
    EXPECT_EQ(2, viewModel->addNewUser("carol", "pw"));
    EXPECT_EQ(3, List().rowCount());
    // A duplicate or empty name makes the fake throw, which comes back as -1 with the list
    // unchanged.
    EXPECT_EQ(-1, viewModel->addNewUser("carol", "pw"));
    EXPECT_EQ(-1, viewModel->addNewUser("", "pw"));
    EXPECT_EQ(3, List().rowCount());
    // Carol, at index 2, is selected, so the copy-based add is allowed and dave lands at index 3.
    EXPECT_EQ(3, viewModel->addNewUserBasedOnPropertiesOfCurrentlySelectedItem("dave", "pw"));

    EXPECT_TRUE(viewModel->isTheLastAdministrativeAccount(0));
    EXPECT_FALSE(viewModel->isTheLastAdministrativeAccount(1));
    // Out of range, the fake throws and the view model answers false.
    EXPECT_FALSE(viewModel->isTheLastAdministrativeAccount(17));
    viewModel->resetPassword(1, "new");
    // The throw for index 17 is swallowed and nothing is recorded, as the calls list below shows.
    viewModel->resetPassword(17, "lost");
    // Removing dave, the last of four rows, leaves three rows and selects row 0, which is what
    // gets returned.
    EXPECT_EQ(0, viewModel->removeUserAt(3));
    EXPECT_EQ(3, List().rowCount());
    EXPECT_EQ((std::vector<std::string>{"AddNewUser carol pw", "AddNewUser dave pw", "ResetPassword 1 new"}),
              model->calls);

    model->failing = true;
    EXPECT_EQ(-1, viewModel->removeUserAt(0));
    EXPECT_EQ(-1, viewModel->addNewUserBasedOnPropertiesOfCurrentlySelectedItem("eve", "pw"));
    model.reset();
    EXPECT_EQ(-1, viewModel->addNewUser("frank", "pw"));
    EXPECT_FALSE(viewModel->isTheLastAdministrativeAccount(0));
}

TEST_F(UsersViewModelTest, HomeShareNamesComeFromTheLatestSnapshot)
{
    auto* names = static_cast<QStringListModel*>(viewModel->GetLockUserToDirectoryShareNames());
    EXPECT_TRUE(names->stringList().isEmpty());
    int signalsSeen = 0;
    QObject::connect(viewModel.get(), &UsersViewModel::LockUserToDirectoryShareNamesSignal, [&] { ++signalsSeen; });
    const auto share = [](const std::wstring& name) {
        return Shares::SharesItem(std::weak_ptr<Shares::ISharesItemParentCallbacks>(), name, L"/p", false, "");
    };
    // A snapshot whose counter equals the last one applied is skipped, so the second call with 4
    // changes nothing and only one signal is emitted.
    model->listener->AvailableSharesSnapshotChanged({share(L"Data"), share(L"Home")}, 4);
    model->listener->AvailableSharesSnapshotChanged({share(L"Ignored")}, 4);
    EXPECT_EQ(1, signalsSeen);
    // The getter is called again, and the names then show up through the pointer taken at the
    // start, so the same QStringListModel object carries the new list.
    viewModel->GetLockUserToDirectoryShareNames();
    EXPECT_EQ((QStringList{"Data", "Home"}), names->stringList());

    QObject::connect(viewModel.get(), &UsersViewModel::LockUserToDirectoryShareNameSelectedSignal,
                     [&] { ++signalsSeen; });
    // No share name is selected at first (-1). Writing 1 twice emits only one signal, because an
    // equal write is not announced.
    EXPECT_EQ(-1, viewModel->property("lockUserToDirectoryShareNameSelected").toInt());
    viewModel->setProperty("lockUserToDirectoryShareNameSelected", 1);
    viewModel->setProperty("lockUserToDirectoryShareNameSelected", 1);
    EXPECT_EQ(2, signalsSeen);
    EXPECT_EQ(1, viewModel->property("lockUserToDirectoryShareNameSelected").toInt());
}

TEST_F(UsersViewModelTest, AnEditOfARowRefreshesItsPropertiesAndItsTableRow)
{
    Load({{"bob", false}});
    auto* bob = List().GetItemAt(0);
    ASSERT_NE(nullptr, bob);
    std::vector<std::string> order;
    std::vector<int> changedRows;
    QObject::connect(bob, &UsersItemViewModel::LimitUploadBitRateSignal, [&] { order.push_back("bitRate"); });
    QObject::connect(bob, &UsersItemViewModel::IsDirtySignal, [&] { order.push_back("dirty"); });
    QObject::connect(bob, &UsersItemViewModel::DisplayNameSignal, [&] { order.push_back("displayName"); });
    QObject::connect(&List(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex& last) {
                         changedRows.push_back(first.row());
                         changedRows.push_back(last.row());
                     });

    EXPECT_FALSE(bob->property("isDirty").toBool());
    // Set first, and its signals cleared afterwards, so that only the bit-rate edit is observed
    // below.
    bob->setProperty("limitUpload", true);
    order.clear();
    changedRows.clear();
    // One valid edit emits the bit-rate, dirty and display-name signals in that order, and
    // dataChanged for row 0 alone. Both the display name and the list's name role gain the "*"
    // prefix.
    bob->setProperty("limitUploadBitRate", "5");
    EXPECT_EQ("5", bob->property("limitUploadBitRate").toString());
    EXPECT_EQ((std::vector<std::string>{"bitRate", "dirty", "displayName"}), order);
    EXPECT_EQ((std::vector<int>{0, 0}), changedRows);
    EXPECT_TRUE(bob->property("isDirty").toBool());
    EXPECT_EQ("*bob", bob->property("displayName").toString());
    EXPECT_EQ("*bob", Cell(0, Qt::UserRole + 1));

    order.clear();
    // Text that is not a number is rejected: the value stays "5" and no signal fires.
    bob->setProperty("limitUploadBitRate", "abc");
    EXPECT_EQ("5", bob->property("limitUploadBitRate").toString());
    EXPECT_TRUE(order.empty());
}

TEST_F(UsersViewModelTest, RowPropertiesReadAndWriteTheUserItem)
{
    Load({{"bob", false}});
    auto* bob = List().GetItemAt(0);
    EXPECT_TRUE(bob->property("isEnabled").toBool());
    EXPECT_TRUE(bob->property("provideDisabledCheckbox").toBool());
    EXPECT_TRUE(bob->property("isEnabledAndNotAnAdministrator").toBool());
    // isDisabled and isEnabled are always opposites, and for a non-administrator
    // isEnabledAndNotAnAdministrator follows isEnabled.
    bob->setProperty("isDisabled", true);
    EXPECT_TRUE(bob->property("isDisabled").toBool());
    EXPECT_FALSE(bob->property("isEnabled").toBool());
    EXPECT_FALSE(bob->property("isEnabledAndNotAnAdministrator").toBool());
    bob->setProperty("isDisabled", false);

    bob->setProperty("readOnlyAccess", true);
    bob->setProperty("limitDownload", true);
    bob->setProperty("limitDownloadBitRate", "2");
    bob->setProperty("limitDownloadUnitSelected", 1);
    bob->setProperty("lockUserToDirectory", true);
    EXPECT_TRUE(bob->property("readOnlyAccess").toBool());
    EXPECT_TRUE(bob->property("limitDownload").toBool());
    EXPECT_EQ("2", bob->property("limitDownloadBitRate").toString());
    EXPECT_EQ(1, bob->property("limitDownloadUnitSelected").toInt());
    EXPECT_TRUE(bob->property("lockUserToDirectory").toBool());

    bob->setProperty("accountExpiryEnabled", true);
    bob->setProperty("accountExpiry", QDateTime(QDate(2031, 7, 9), QTime(15, 0), Qt::LocalTime));
    EXPECT_TRUE(bob->property("accountExpiryEnabled").toBool());
    EXPECT_EQ(QDate(2031, 7, 9), bob->property("accountExpiry").toDateTime().date());
    // This expiry value reads back as an invalid QVariant.
    bob->setProperty("accountExpiry", QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(bob->property("accountExpiry").isValid());

    int adminSignals = 0;
    QObject::connect(bob, &UsersItemViewModel::IsAdministratorSignal, [&] { ++adminSignals; });
    // Making the user an administrator emits its signal once and updates the row's admin role in
    // the list.
    bob->setProperty("isAdministrator", true);
    EXPECT_EQ(1, adminSignals);
    EXPECT_EQ("Admin", Cell(0, Qt::UserRole + 2));
}

TEST_F(UsersViewModelTest, AListFromTheWorkerIsInPlaceBeforeTheWorkerGoesOn)
{
    model->AddRow("bob");
    std::atomic<bool> done{false};
    int rowsWhenReturned = -1;
    std::thread worker([&] {
        // Announced from a worker thread. By the time the call returns the list already has its
        // row, so the notification waits until the GUI thread, which is pumping events, has
        // applied it.
        model->Announce();
        rowsWhenReturned = List().rowCount();
        done = true;
    });
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(1, rowsWhenReturned);
}

TEST_F(UsersViewModelTest, RowsDetachFromTheirUsersWhenTheListGoes)
{
    Load({{"bob", false}});
    // Holds the user item so that it outlives the view model reset below.
    auto row = model->rows[0];
    viewModel.reset();
    EXPECT_EQ(nullptr, model->listener);
    // A row edited after its view model is gone tells nobody (and does not crash).
    row->SetReadOnlyAccess(true);
    EXPECT_TRUE(row->GetReadOnlyAccess());
}
