/*
 * Tests how the root model turns pane selections into upload and download jobs, how it labels
 * them, refuses them, cancels them and proposes watch folders. Each test runs on the TransfersTest
 * fixture, which starts a model with one local session and one connected remote session and finds
 * the fake client behind that remote session. A test sets what each pane shows through the
 * sessions' fake file managers, calls the model, and then calls WaitForWorker before it reads
 * queued jobs, transfer rows or the listener. Skipping that wait would let the checks run before
 * the worker has acted.
 */
#include "RootModelTestSupport.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/Job/DownloadData.h"
#include "Vantorel/Core/Types/Job/UploadData.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace TestSupport;
using namespace Vantorel::Applications::TolvanrixModel;
using Vantorel::Core::Types::Exceptions::UserException;
using Vantorel::Core::Types::Job::DownloadData;
using Vantorel::Core::Types::Job::UploadData;

namespace
{
    // Builds a pane row with the flag false; Folder passes true, and the watch-folder cases depend
    // on that difference.
    RelativeFileInformation File(const std::wstring& name)
    {
        return RelativeFileInformation(name, false);
    }

    RelativeFileInformation Folder(const std::wstring& name)
    {
        return RelativeFileInformation(name, true);
    }

    // A server place named "Data" over "/srv/Data"; the tests expect "Data" as mount point and
    // "/Data/Projects/plan.txt" as right full path, so "/srv/Data" never shows up there.
    const MountPointData DataShare(L"Data", L"Data", L"/srv/Data");

    // Collects what the model logs while it lives, from any thread.
    class LogLines
    {
    public:
        // Raises logging to Info and routes every line to Collect with this object as context, so
        // the object must not move; copying is deleted for that reason.
        LogLines()
        {
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
            Pal::Logging::SetLogCallback(&Collect, this);
        }
        // Unhooks the callback so no later log line reaches a destroyed object.
        ~LogLines() { Pal::Logging::SetLogCallback(nullptr, nullptr); }
        LogLines(const LogLines&) = delete;
        LogLines& operator=(const LogLines&) = delete;

        // Takes the lock because the model's worker may log while a test reads.
        bool AnyContains(const std::string& text)
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return std::any_of(lines_.begin(), lines_.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        }

    private:
        // Ignores the level and keeps every line in arrival order.
        static void Collect(std::int32_t, void* context, const char* text)
        {
            auto* self = static_cast<LogLines*>(context);
            const std::lock_guard<std::mutex> guard(self->lock_);
            self->lines_.emplace_back(text);
        }

        std::mutex lock_;
        std::vector<std::string> lines_;
    };

    // Counts what the root model adds to the watch-folder list.
    class RecordingWatchFolders : public WatchFolders::IWatchFoldersModel
    {
    public:
        // Filled only by AddWatchFolder; the other list operations do nothing, and GetWatchFolders
        // returns a copy and ignores its pointer argument.
        std::vector<WatchFolders::FolderwatcherStateItem> added;

        void SetWatchFoldersChanged(WatchFolders::IWatchFoldersChanged*) override {}
        void AddWatchFolder(const WatchFolders::FolderwatcherStateItem& item) override { added.push_back(item); }
        void RemoveWatchFolderAt(std::int32_t) override {}
        void ClearWatchFolders() override {}
        void SaveWatchFolders() override {}
        void LoadWatchFolders() override {}
        std::vector<WatchFolders::FolderwatcherStateItem> GetWatchFolders(std::int32_t*) override
        {
            return added;
        }
    };

    class TransfersTest : public RootModelTest
    {
    protected:
        // The factory lambda captures the fixture's shared list, so whatever the model adds is
        // what tests read through watchFolders. Any failed ASSERT here stops the test before its
        // body runs.
        void SetUp() override
        {
            MainModelParts parts = Parts();
            parts.createWatchFoldersModel = [list = watchFolders](auto) { return list; };
            CreateModel(std::move(parts));
            model->Start();
            local = AddLocalSession();
            remote = ConnectRemote();
            ASSERT_NE(local, nullptr);
            ASSERT_NE(remote, nullptr);
            client = FakeClientOf(*remote);
            ASSERT_NE(client, nullptr);
        }

        // Returns null and records a failure unless exactly one job is queued. When that job is of
        // another type, the dynamic_cast gives null and EXPECT_NE records it. Callers therefore
        // ASSERT on the result.
        template <typename Job>
        const Job* OnlyQueuedJob()
        {
            const auto jobs = client->QueuedJobs();
            if (jobs.size() != 1)
            {
                ADD_FAILURE() << jobs.size() << " jobs queued";
                return nullptr;
            }
            const Job* job = dynamic_cast<const Job*>(jobs[0]);
            EXPECT_NE(job, nullptr);
            return job;
        }

        std::shared_ptr<RecordingWatchFolders> watchFolders = std::make_shared<RecordingWatchFolders>();
        std::shared_ptr<FakeSession> local;
        std::shared_ptr<FakeSession> remote;
        std::shared_ptr<FakeClient> client;
    };
}

// gone.txt is selected but never written, so only a.txt reaches the job's items. The item count
// and the "..." in the label still reflect both selected rows.
TEST_F(TransfersTest, AnUploadQueuesOneJobOnTheServersClientWithTheItemsThatStillExist)
{
    folder.WriteFile("a.txt", "a");
    const MountPointData root = LocalRootPlace();
    local->fileManager->SetPosition(root, FolderBelowRoot(), {File(L"a.txt"), File(L"gone.txt")});
    remote->fileManager->SetPosition(DataShare, L"Projects", {});
    EXPECT_TRUE(model->CanCurrentlyStartAnUpload());

    // true asks for an upload; "nightly" becomes the job and row name.
    model->TransferSelectedFilesAndFolders("nightly", true);
    WaitForWorker();
    EXPECT_TRUE(listener.Errors().empty());

    const UploadData* job = OnlyQueuedJob<UploadData>();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->GetName(), "nightly");
    // Upload items are full local paths: the folder path, "/", and the name.
    EXPECT_EQ(job->GetItems(), std::vector<std::wstring>{folder.WidePath() + L"/a.txt"});
    EXPECT_EQ(job->GetNumberOfItems(), 2);
    EXPECT_EQ(job->GetSourceLabel(), L"a.txt...");
    EXPECT_EQ(job->GetDestinationLabel(), L"Data/Projects");
    EXPECT_EQ(job->GetSourceMountPoint(), root.displayName);
    EXPECT_EQ(job->GetDestinationMountPoint(), L"Data");
    EXPECT_EQ(job->GetTarget(), L"Projects");
    EXPECT_EQ(job->GetClientID(), remote->GetClientID());
    EXPECT_EQ(job->GetServerApplicationID(), client->vantorelId);
    EXPECT_TRUE(job->IsRecursive());
    EXPECT_FALSE(job->IsStarted());

    // The transfer row shows only the destination mount point ("Data"), while the job's
    // destination label also carries the folder.
    const auto rows = remote->transfers->GetTransfers(nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].jobName, "nightly");
    EXPECT_EQ(rows[0].source, L"a.txt...");
    EXPECT_EQ(rows[0].destination, L"Data");
    EXPECT_EQ(rows[0].job, job);
    EXPECT_TRUE(model->AnyTransfersStillPending());
    // Queueing alone does not start an upload on the client.
    EXPECT_EQ(client->uploads, 0);
}

// A download takes the server rows relative to the mount point ("Projects/x.bin") and targets the
// full path of the local folder.
TEST_F(TransfersTest, ADownloadQueuesTheServerItemsIntoTheLocalFolder)
{
    const MountPointData root = LocalRootPlace();
    local->fileManager->SetPosition(root, FolderBelowRoot(), {});
    remote->fileManager->SetPosition(DataShare, L"Projects", {File(L"x.bin")});
    EXPECT_TRUE(model->CanCurrentlyStartADownload());

    model->TransferSelectedFilesAndFolders("fetch", false);
    WaitForWorker();

    const DownloadData* job = OnlyQueuedJob<DownloadData>();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->GetItems(), std::vector<std::wstring>{L"Projects/x.bin"});
    EXPECT_EQ(job->GetTarget(), folder.WidePath());
    EXPECT_EQ(job->GetSourceLabel(), L"x.bin");
    EXPECT_EQ(job->GetSourceMountPoint(), L"Data");
    EXPECT_EQ(job->GetDestinationMountPoint(), root.displayName);
    EXPECT_EQ(job->GetNumberOfItems(), 1);
    const auto rows = remote->transfers->GetTransfers(nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].destination, root.displayName);
}

// Traces of the join: "Data/" with "Projects" gives "Data/Projects" with no doubled slash, and an
// empty folder gives "Data/", which keeps the slash.
TEST_F(TransfersTest, TheDestinationLabelJoinsMountPointAndFolderWithOneSlash)
{
    struct Case
    {
        std::wstring mountPoint;
        std::wstring directory;
        std::wstring label;
    };
    // Each case expects one selected local file, so the source label is "a.txt" with no "...".
    const Case cases[] = {
        {L"Data", L"Projects", L"Data/Projects"},
        {L"Data", L"/Projects", L"Data/Projects"},
        {L"Data/", L"Projects", L"Data/Projects"},
        {L"Data", L"", L"Data/"},
    };
    folder.WriteFile("a.txt", "a");
    local->fileManager->SetPosition(LocalRootPlace(), FolderBelowRoot(), {File(L"a.txt")});
    for (const Case& c : cases)
    {
        remote->fileManager->SetPosition(MountPointData(c.mountPoint, c.mountPoint, L"/srv"), c.directory, {});
        model->TransferSelectedFilesAndFolders("job", true);
        WaitForWorker();
        const UploadData* job = OnlyQueuedJob<UploadData>();
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->GetDestinationLabel(), c.label);
        EXPECT_EQ(job->GetSourceLabel(), L"a.txt");
        // Emptying the queue and the rows between cases lets OnlyQueuedJob see exactly one job
        // each time.
        client->ClearQueue();
        remote->transfers->ClearTransfers();
    }
}

// errorOf returns the code of a UserException thrown synchronously by the call, or 0 when the call
// returns normally.
TEST_F(TransfersTest, FilesStillBeingReceivedAloneCannotBeSent)
{
    folder.WriteFile("a.txt", "a");
    folder.WriteFile("b.vantorel_part", "b");
    remote->fileManager->SetPosition(DataShare, L"", {});

    const auto errorOf = [&] {
        try
        {
            model->TransferSelectedFilesAndFolders("job", true);
        }
        catch (const UserException& e)
        {
            return static_cast<int>(e.GetCode());
        }
        return 0;
    };
    // A selection holding only a file still being received fails with code 17. An empty selection
    // gets the same code, and neither queues a job.
    local->fileManager->SetPosition(LocalRootPlace(), FolderBelowRoot(), {File(L"b.vantorel_part")});
    EXPECT_EQ(errorOf(), 17);
    local->fileManager->SetPosition(LocalRootPlace(), FolderBelowRoot(), {});
    EXPECT_EQ(errorOf(), 17);
    WaitForWorker();
    EXPECT_TRUE(client->QueuedJobs().empty());

    // Next to a normal file, the file still being received is no longer refused, and both end up
    // in the job's items.
    local->fileManager->SetPosition(LocalRootPlace(), FolderBelowRoot(), {File(L"b.vantorel_part"), File(L"a.txt")});
    EXPECT_EQ(errorOf(), 0);
    WaitForWorker();
    const UploadData* job = OnlyQueuedJob<UploadData>();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->GetItems().size(), 2u);
}

// Removing the remote tab and polling once leaves the model with no active remote session. After
// that, every query below reports nothing, and the suggested name throws.
TEST_F(TransfersTest, WithoutAnActiveRemoteSessionNothingIsSubmittedOrOffered)
{
    local->fileManager->SetPosition(LocalRootPlace(), FolderBelowRoot(), {File(L"a.txt")});
    remote->fileManager->SetPosition(DataShare, L"", {File(L"x.bin")});
    model->NotifyRemovedExistinFileBrowserTabAsync(remote->GetClientID());
    model->RunBackgroundPolling();
    WaitForWorker();

    model->TransferSelectedFilesAndFolders("job", true);
    WaitForWorker();
    EXPECT_TRUE(client->QueuedJobs().empty());
    EXPECT_FALSE(model->CanCurrentlyStartAnUpload());
    EXPECT_FALSE(model->CanCurrentlyStartADownload());
    EXPECT_FALSE(model->CanAddNewWatchFolder());
    EXPECT_EQ(model->GetFullPathOfCurrentLeftFileOrFolder(), L"");
    EXPECT_EQ(MessageOf([&] { model->GetSuggestedTransferName(true); }), "No active remote session");
    EXPECT_FALSE(model->StartEditBandwithLimitsForCurrentTransfer());
}

// Each row gives both panes' selections and the expected answers; "nothing selected" still allows
// a watch folder while "a file each way" does not.
TEST_F(TransfersTest, WhatTheSelectionsAllow)
{
    struct Case
    {
        const char* name;
        bool remoteReadOnly;
        std::vector<RelativeFileInformation> leftRows;
        std::optional<MountPointData> rightMountPoint;
        std::vector<RelativeFileInformation> rightRows;
        bool upload;
        bool download;
        bool watchFolder;
    };
    const Case cases[] = {
        {"a file each way", false, {File(L"a.txt")}, DataShare, {File(L"x.bin")}, true, true, false},
        {"a read-only server takes no upload", true, {File(L"a.txt")}, DataShare, {File(L"x.bin")}, false, true, false},
        {"a download needs only the server's selection", false, {}, DataShare, {File(L"x.bin")}, false, true, false},
        {"nothing selected", false, {}, DataShare, {}, false, false, true},
        {"one folder on each side", false, {Folder(L"src")}, DataShare, {Folder(L"dst")}, true, true, true},
        {"an upload needs a place on the server", false, {File(L"a.txt")}, std::nullopt, {}, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case sets read-only, both panes and the mount point afresh, so no case depends on
        // the one before it.
        remote->readOnly = c.remoteReadOnly;
        local->fileManager->SetPosition(LocalRootPlace(), FolderBelowRoot(), c.leftRows);
        remote->fileManager->SetPosition(c.rightMountPoint, L"", c.rightRows);
        EXPECT_EQ(model->CanCurrentlyStartAnUpload(), c.upload);
        EXPECT_EQ(model->CanCurrentlyStartADownload(), c.download);
        // With no place on the server, the watch-folder answer is not checked.
        if (c.rightMountPoint)
        {
            EXPECT_EQ(model->CanAddNewWatchFolder(), c.watchFolder);
        }
    }
}

// Suggested names come from each pane's first selected row. Full paths join the place and folder
// with the row: on the left from the place's path, on the right from "/" and the mount point name.
TEST_F(TransfersTest, TheSuggestedNameAndTheFullPathsFollowThePanes)
{
    local->fileManager->SetPosition(MountPointData(L"Home", L"Home", L"/home/u"), L"docs", {File(L"a.txt")});
    remote->fileManager->SetPosition(DataShare, L"Projects", {File(L"plan.txt"), File(L"other.txt")});
    EXPECT_EQ(model->GetSuggestedTransferName(true), L"a.txt");
    EXPECT_EQ(model->GetSuggestedTransferName(false), L"plan.txt");
    EXPECT_EQ(model->GetFullPathOfCurrentLeftFileOrFolder(), L"/home/u/docs/a.txt");
    EXPECT_EQ(model->GetFullPathOfCurrentRightFileOrFolder(), L"/Data/Projects/plan.txt");

    remote->fileManager->SetPosition(DataShare, L"", {});
    // With an empty folder and no selection, the right path is just "/" plus the mount point name.
    EXPECT_EQ(model->GetFullPathOfCurrentRightFileOrFolder(), L"/Data");
    // Only the administrator flag changes here before server activity is asked about.
    remote->administrator = true;
    EXPECT_TRUE(model->CanShowVantorelServerActivity());
}

// Two jobs are queued in order, so row 0 is "first" and row 1 is "second".
TEST_F(TransfersTest, RemovingAQueuedJobCancelsItOnTheServerOnlyOnceStarted)
{
    folder.WriteFile("a.txt", "a");
    local->fileManager->SetPosition(LocalRootPlace(), FolderBelowRoot(), {File(L"a.txt")});
    remote->fileManager->SetPosition(DataShare, L"", {});
    model->TransferSelectedFilesAndFolders("first", true);
    model->TransferSelectedFilesAndFolders("second", true);
    WaitForWorker();
    ASSERT_EQ(client->QueuedJobs().size(), 2u);

    // A row beyond the list changes nothing.
    model->RemoveOrCancelTransferAsync(5);
    WaitForWorker();
    EXPECT_EQ(client->QueuedJobs().size(), 2u);

    // The poll starts the first job; the second waits and goes without a word to the server.
    const Pal::Guid transferId = Pal::Guid::NewGuid();
    {
        // startTransfer is set under the client's lock because the model's worker reads it during
        // polling.
        const std::lock_guard<std::mutex> guard(client->lock);
        client->startTransfer = [transferId, sessionId = client->sessionId] {
            return FakeClient::TransferAndSessionIDs(transferId, sessionId);
        };
    }
    model->RunBackgroundPolling();
    WaitForWorker();
    // Removing a job that has not started sends no cancel and reloads the remote file manager
    // once.
    const int reloadsBefore = remote->fileManager->Reloads();
    model->RemoveOrCancelTransferAsync(1);
    WaitForWorker();
    EXPECT_TRUE(client->cancelled.empty());
    ASSERT_EQ(client->QueuedJobs().size(), 1u);
    EXPECT_EQ(client->QueuedJobs()[0]->GetName(), "first");
    EXPECT_EQ(remote->fileManager->Reloads(), reloadsBefore + 1);

    // Row 0 holds the job the poll started, so removing it sends the server exactly one cancel
    // with the id from startTransfer.
    model->RemoveOrCancelTransferAsync(0);
    WaitForWorker();
    EXPECT_EQ(client->cancelled, std::vector<Pal::Guid>{transferId});
    EXPECT_TRUE(client->QueuedJobs().empty());
    EXPECT_TRUE(remote->transfers->IsTransferListEmpty());
    EXPECT_TRUE(listener.Errors().empty());
}

TEST_F(TransfersTest, AFailedCancelStillRemovesTheJobAndIsReported)
{
    folder.WriteFile("a.txt", "a");
    local->fileManager->SetPosition(LocalRootPlace(), FolderBelowRoot(), {File(L"a.txt")});
    remote->fileManager->SetPosition(DataShare, L"", {});
    model->TransferSelectedFilesAndFolders("first", true);
    WaitForWorker();
    const Pal::Guid transferId = Pal::Guid::NewGuid();
    {
        const std::lock_guard<std::mutex> guard(client->lock);
        client->startTransfer = [transferId, sessionId = client->sessionId] {
            return FakeClient::TransferAndSessionIDs(transferId, sessionId);
        };
        // Makes every cancel throw, as a closed connection would.
        client->cancelBehaviour = [] { Pal::Throw("Closed, not connected or trying to reconnect."); };
    }
    model->RunBackgroundPolling();
    WaitForWorker();
    ASSERT_TRUE(client->QueuedJobs().at(0)->IsStarted());

    // Kept queued without its row, the job would start again unseen after a reconnect.
    model->RemoveOrCancelTransferAsync(0);
    WaitForWorker();
    EXPECT_EQ(client->cancelled, std::vector<Pal::Guid>{transferId});
    EXPECT_TRUE(client->QueuedJobs().empty());
    EXPECT_TRUE(remote->transfers->IsTransferListEmpty());
    // The job and its row are gone even though the cancel threw, and the failure is reported once
    // as code 28.
    EXPECT_EQ(listener.Errors(), std::vector<int>{28});
}

// Both selected rows are absent from disk, so nothing is queued, no row is added and code 27 is
// reported.
TEST_F(TransfersTest, AnUploadWhoseItemsAllVanishedQueuesNothingAndIsReported)
{
    const MountPointData root = LocalRootPlace();
    local->fileManager->SetPosition(root, FolderBelowRoot(), {File(L"gone.txt"), Folder(L"gone too")});
    remote->fileManager->SetPosition(DataShare, L"Projects", {});

    model->TransferSelectedFilesAndFolders("nightly", true);
    WaitForWorker();
    EXPECT_EQ(listener.Errors(), std::vector<int>{27});
    EXPECT_TRUE(client->QueuedJobs().empty());
    EXPECT_TRUE(remote->transfers->IsTransferListEmpty());
}

TEST_F(TransfersTest, AWatchFolderRequestOnAConnectionWithoutIdentifierIsReportedClearly)
{
    local->fileManager->SetPosition(MountPointData(L"Home", L"Home", L"/home/u"), L"", {Folder(L"outbox")});
    remote->fileManager->SetPosition(DataShare, L"Projects", {Folder(L"inbox")});
    ASSERT_TRUE(model->CanAddNewWatchFolder());
    // The disconnect comes after CanAddNewWatchFolder, so only the request itself meets the
    // missing connection identifier.
    client->Disconnect();
    ASSERT_FALSE(client->GetConnectionId().has_value());

    // Created here, the collector holds only what the request logs.
    LogLines log;
    model->RequestNewWatchFolderAsync();
    WaitForWorker();
    // No dialog is proposed; the failure arrives as code 42 with a log line naming the cause.
    EXPECT_TRUE(listener.Proposals().empty());
    EXPECT_EQ(listener.Errors(), std::vector<int>{42});
    EXPECT_TRUE(log.AnyContains("the connection to the server has no identifier"));
    EXPECT_FALSE(log.AnyContains("optional"));
}

TEST_F(TransfersTest, AWatchFolderIsProposedFromBothPanesAndAddedAsAsked)
{
    local->fileManager->SetPosition(MountPointData(L"Home", L"Home", L"/home/u"), L"", {Folder(L"outbox")});
    remote->fileManager->SetPosition(DataShare, L"Projects", {Folder(L"inbox")});
    ASSERT_TRUE(model->CanAddNewWatchFolder());
    model->RequestNewWatchFolderAsync();
    WaitForWorker();

    const auto proposals = listener.Proposals();
    ASSERT_EQ(proposals.size(), 1u);
    const WatchFolderProposal& proposal = proposals[0];
    // Host and user come from ConnectRemote's defaults, and the ids come from the fake client.
    EXPECT_EQ(proposal.GetHost(), "server1");
    EXPECT_EQ(proposal.GetUser(), "bob");
    EXPECT_EQ(proposal.GetVantorelID().GetGuid(), client->vantorelId);
    EXPECT_EQ(proposal.GetConnectionID().GetGuid(), client->connectionId);
    EXPECT_EQ(proposal.GetChannelType(), 1);
    // The source is the left place's path joined with the selected folder; the destination path
    // joins the right folder with the selected folder.
    EXPECT_EQ(proposal.GetSource(), L"/home/u/outbox");
    EXPECT_EQ(proposal.GetDestinationMountPoint(), L"Data");
    EXPECT_EQ(proposal.GetDestinationRelativePath(), L"Projects/inbox");

    model->AddNewWatchFolder("Outbox", proposal.GetHost(), proposal.GetVantorelID(), proposal.GetUser(),
                             proposal.GetConnectionID(), proposal.GetSource(), proposal.GetDestinationMountPoint(),
                             proposal.GetDestinationRelativePath(), false, true);
    ASSERT_EQ(watchFolders->added.size(), 1u);
    const WatchFolders::FolderwatcherStateItem& item = watchFolders->added[0];
    EXPECT_EQ(item.GetName(), "Outbox");
    EXPECT_EQ(item.GetSource(), L"/home/u/outbox");
    EXPECT_EQ(item.GetChannelType(), Vantorel::Core::Common::Channel::ChannelType::Tcp);
    // The last argument passed above is true, and the stored item reports itself recursive.
    EXPECT_TRUE(item.IsRecursive());
    EXPECT_EQ(item.GetCompletedTransfers(), L"");
    EXPECT_FALSE(item.GetCompletedTransfersExpiryInDays().has_value());

    // A file selected on the left is no folder to watch.
    local->fileManager->SetPosition(MountPointData(L"Home", L"Home", L"/home/u"), L"", {File(L"a.txt")});
    // MessageOf catches what the call throws synchronously, before anything is posted to the
    // worker.
    EXPECT_EQ(MessageOf([&] { model->RequestNewWatchFolderAsync(); }),
              "Cannot add new watch folder, incorrect folder selections.");
}
