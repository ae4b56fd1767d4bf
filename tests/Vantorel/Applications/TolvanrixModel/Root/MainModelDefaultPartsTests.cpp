/*
 * Checks the model that MainModel::Create builds with no replaced parts. It must hold the concrete
 * connect, orchestration, scheduled and watch-folder models. Its initial load must add exactly one
 * local session, and that session must be a real SessionModel with mount points, over the engine's
 * own client. The tab data from that load is then fed to the session's browser, as the GUI would.
 */
#include "RootModelTestSupport.h"

#include "Vantorel/Applications/TolvanrixModel/Connect/ConnectModel.h"
#include "Vantorel/Applications/TolvanrixModel/Orchestration/OrchestrationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/SessionModel.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/WatchFoldersModel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TestSupport;
using namespace Vantorel::Applications::TolvanrixModel;

namespace
{
    // The desktop program's own model, as main makes it.
    class DefaultPartsTest : public RootModelTest
    {
    protected:
        void CreateDefaultModel()
        {
            // A fresh random guid per model; the listener takes both change and error callbacks,
            // so a failed load would appear in listener.Errors.
            model = MainModel::Create(Pal::Guid::NewGuid());
            model->SetMainModelChanged(&listener);
            model->SetMainModelNotifyErrors(&listener);
        }
    };
}

TEST_F(DefaultPartsTest, TheProgramsModelHasEverySubModel)
{
    CreateDefaultModel();
    EXPECT_NE(model->GetActivityModel(), nullptr);
    EXPECT_NE(model->GetSettingsModel(), nullptr);
    // dynamic_pointer_cast checks the concrete type; a non-null model of another class would fail
    // here.
    EXPECT_NE(std::dynamic_pointer_cast<Connect::ConnectModel>(model->GetConnectModel()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Orchestration::OrchestrationModel>(model->GetOrchestrationModel()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Scheduled::ScheduledModel>(model->GetScheduledModel()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<WatchFolders::WatchFoldersModel>(model->GetWatchFoldersModel()), nullptr);
}

TEST_F(DefaultPartsTest, TheLocalPaneIsARealSessionOverTheEnginesLocalClient)
{
    CreateDefaultModel();
    // Start comes first, because a load posted before Start is dropped, as the lifecycle tests
    // show.
    model->Start();
    model->DoTheInitialLoad();
    // The load runs on the worker, so waiting makes the Added list complete before it is read.
    WaitForWorker();

    const auto added = listener.Added();
    ASSERT_EQ(added.size(), 1u);
    const auto session = std::dynamic_pointer_cast<Session::SessionModel>(added[0].session);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->IsLocal());
    // The local session has no server, so its version and channel text is empty.
    EXPECT_EQ(session->GetVersionAndDataChannelType(), "");
    EXPECT_FALSE(added[0].tabData.GetMountPoints().empty());
    EXPECT_TRUE(listener.Errors().empty());

    // The first view goes to the session's main browser, as the GUI hands it on.
    const auto& tab = added[0].tabData;
    session->GetMainFileManagerModel()->InitializeFromTabData(tab.GetMountPoints(), tab.GetSelectedMountPointIndex(),
                                                              tab.GetRelativeDirectory(), tab.GetRows(),
                                                              tab.GetTotalBytes(), tab.GetFreeBytes(), false);
    // These checks fail unless InitializeFromTabData accepted the mount points and selected index
    // from the tab.
    EXPECT_TRUE(session->GetMainFileManagerModel()->HasSelectedMountPoint());
    EXPECT_FALSE(session->GetMainFileManagerModel()->GetSelectedMountPointName().empty());
}
