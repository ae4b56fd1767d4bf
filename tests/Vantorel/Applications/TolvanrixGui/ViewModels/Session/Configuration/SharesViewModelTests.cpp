/*
 * Tests for SharesViewModel, a Qt list model over the shares the model announces. SharesChanged
 * replaces all rows in one model reset, unless its counter equals the last one applied. The name
 * and path roles and the getters read these rows. Add, edit, remove and the dependent-user query
 * go to FakeSharesModel, and their failures are only logged.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Shares/SharesViewModel.h"

#include "FakeConfigurationModels.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Shares::SharesViewModel;
using namespace ConfigurationTests;

namespace
{
    Shares::SharesItem Share(const std::wstring& name, const std::wstring& path)
    {
        // Builds a share item from a name and a path, with no parent callbacks.
        return Shares::SharesItem(std::weak_ptr<Shares::ISharesItemParentCallbacks>(), name, path, false, "");
    }

    class SharesViewModelTest : public testing::Test
    {
    protected:
        std::shared_ptr<FakeSharesModel> model = std::make_shared<FakeSharesModel>();
        SharesViewModel viewModel{model};
        int resets = 0;

        void SetUp() override
        {
            // Connected in SetUp, after the fixture has built the view model, so any reset during
            // construction is not counted.
            QObject::connect(&viewModel, &QAbstractItemModel::modelReset, [this] { ++resets; });
        }

        QString Cell(int row, int role) { return viewModel.data(viewModel.index(row), role).toString(); }
    };
}

TEST_F(SharesViewModelTest, ShowsTheNotifiedRowsAndSkipsACounterAlreadyApplied)
{
    EXPECT_EQ(&viewModel, model->listener);
    EXPECT_EQ(0, viewModel.rowCount());
    // The first notification is applied in a single reset even with counter 0. Roles UserRole+1
    // and UserRole+2 carry the name and the path.
    viewModel.SharesChanged({Share(L"Data", L"/srv/data"), Share(L"\u00c9t\u00e9", L"/srv/ete")}, 0);
    EXPECT_EQ(1, resets);
    ASSERT_EQ(2, viewModel.rowCount());
    EXPECT_EQ("Data", Cell(0, Qt::UserRole + 1));
    EXPECT_EQ("/srv/data", Cell(0, Qt::UserRole + 2));
    // Non-ASCII wide text reads back as the QString built from its UTF-8 bytes.
    EXPECT_EQ(QString::fromUtf8("\xc3\x89t\xc3\xa9"), Cell(1, Qt::UserRole + 1));
    // Only the two custom roles carry data; the display role and a row past the end both give
    // invalid values.
    EXPECT_FALSE(viewModel.data(viewModel.index(0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(viewModel.data(viewModel.index(5), Qt::UserRole + 1).isValid());
    EXPECT_EQ("name", viewModel.roleNames().value(Qt::UserRole + 1));
    EXPECT_EQ("path", viewModel.roleNames().value(Qt::UserRole + 2));

    // Counter 0 again is skipped, so there is no reset and the old two rows stay. Counter 1 then
    // replaces them.
    viewModel.SharesChanged({Share(L"Other", L"/x")}, 0);
    EXPECT_EQ(1, resets);
    EXPECT_EQ(2, viewModel.rowCount());
    viewModel.SharesChanged({Share(L"Other", L"/x")}, 1);
    EXPECT_EQ(2, resets);
    EXPECT_EQ(1, viewModel.rowCount());
}

TEST_F(SharesViewModelTest, NameAndPathComeFromTheRowsTheTableShows)
{
    viewModel.SharesChanged({Share(L"Data", L"/srv/data")}, 3);
    EXPECT_EQ("Data", viewModel.getShareName(0));
    EXPECT_EQ("/srv/data", viewModel.getSharePath(0));
    // Out-of-range rows give an empty string. The rows stay readable after the model is gone,
    // because these getters read the view model's own rows.
    EXPECT_EQ("", viewModel.getShareName(1));
    EXPECT_EQ("", viewModel.getSharePath(-1));
    model.reset();
    EXPECT_EQ("Data", viewModel.getShareName(0));
}

TEST_F(SharesViewModelTest, OperationsReachTheModelAndFailuresAreLoggedOnly)
{
    viewModel.addShare("Data", "/srv/data");
    viewModel.editShare(0, "New", "/srv/new");
    viewModel.removeShareAt(0);
    EXPECT_EQ((std::vector<std::string>{"AddShare Data /srv/data", "EditShare 0 New /srv/new", "RemoveShareAt 0"}),
              model->calls);
    model->dependentUsers = "'alice', 'bob'";
    // In the fake, only index 0 has dependent users.
    EXPECT_EQ("'alice', 'bob'", viewModel.getUsersDependentOnShare(0));
    EXPECT_EQ("", viewModel.getUsersDependentOnShare(1));

    GuiTests::LogCapture log;
    // Each failing call is caught and logged at Info as "<operation> failure: <message>", and the
    // query answers an empty string.
    model->failing = true;
    viewModel.addShare("a", "b");
    viewModel.editShare(0, "a", "b");
    viewModel.removeShareAt(0);
    EXPECT_EQ("", viewModel.getUsersDependentOnShare(0));
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Add share failure: shares failure"));
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Edit share failure: shares failure"));
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Remove share at failure: shares failure"));
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Get Users Dependent On Share failure: shares failure"));

    // With the model gone, operations do nothing and the query answers an empty string.
    model.reset();
    viewModel.addShare("a", "b");
    EXPECT_EQ("", viewModel.getUsersDependentOnShare(0));
}
