// What the root model does with the two panes' selections: the questions that enable the main
// window's buttons, transfer submission, removal and cancellation, bandwidth limits and watch folders.

#include "Vantorel/Applications/TolvanrixModel/MainModel.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelChanged.h"
#include "Vantorel/Applications/TolvanrixModel/MainModelImpl.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolderProposal.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/Job/DownloadData.h"
#include "Vantorel/Core/Types/Job/UploadData.h"
#include "Vantorel/Engine/IClient.h"

#include <algorithm>
#include <exception>

namespace Vantorel::Applications::TolvanrixModel
{
    using Core::Types::IO::MountPointData;
    using Core::Types::IO::RelativeFileInformation;

    // The two panes' positions at the moment of a submission.
    struct MainModel::TransferSelection
    {
        // name is the transfer name given for the submission. It labels both the queue row and the
        // job.
        std::string name;
        // Client identifiers are kept rather than session pointers. The background submission
        // resolves them again through GetClient, which throws once a non-local session has been
        // dropped.
        Pal::Guid leftClientId;
        Pal::Guid rightClientId;
        MountPointData leftMountPoint;
        MountPointData rightMountPoint;
        RelativeFileInformation leftDirectory;
        RelativeFileInformation rightDirectory;
        std::vector<RelativeFileInformation> leftRows;
        std::vector<RelativeFileInformation> rightRows;
        // isUpload decides the direction. An upload reads the left pane's rows and writes into the
        // right pane's folder; a download does the reverse. The three accessors below follow this
        // choice.
        bool isUpload = true;

        const std::vector<RelativeFileInformation>& SourceRows() const { return isUpload ? leftRows : rightRows; }
        const MountPointData& DestinationMountPoint() const { return isUpload ? rightMountPoint : leftMountPoint; }
        const RelativeFileInformation& DestinationDirectory() const { return isUpload ? rightDirectory : leftDirectory; }
    };

    namespace
    {
        using Core::Types::Exceptions::ThrowUserException;

        constexpr int UnableToTransferFilesError = 17;
        constexpr int BandwidthLimitError = 24;
        constexpr int TransferError = 27;
        constexpr int RemoveOrCancelError = 28;
        constexpr int WatchFolderRequestError = 42;

        // The suffix of a file still being received.
        const std::wstring PartialFileSuffix = L".vantorel_part";

        bool IsSeparator(wchar_t c)
        {
            return c == L'/' || c == L'\\';
        }

        // The first row's name, followed by "..." when there are more.
        std::wstring MakeSourceLabel(const std::vector<RelativeFileInformation>& rows)
        {
            // For example, rows "a.txt" and "b.txt" give "a.txt...". A single row gives its path
            // alone, and no rows give an empty label.
            if (rows.empty())
                return std::wstring();
            std::wstring label = rows.front().GetRelativePath();
            if (rows.size() > 1)
                label += L"...";
            return label;
        }

        // The mount point's name and the folder below it, with one "/" between them.
        std::wstring MakeDestinationLabel(const MountPointData& mountPoint, const RelativeFileInformation& directory)
        {
            // A separator is added only when neither side has one at the join. "Data" and "in/x"
            // give "Data/in/x", "Data/" and "x" give "Data/x", and an empty name with an empty
            // path gives "/".
            const std::wstring& name = mountPoint.displayName;
            const std::wstring& path = directory.GetRelativePath();
            std::wstring label = name;
            const bool nameEndsWithSeparator = !name.empty() && IsSeparator(name.back());
            const bool pathBeginsWithSeparator = !path.empty() && IsSeparator(path.front());
            if (!nameEndsWithSeparator && !pathBeginsWithSeparator)
                label += L"/";
            label += path;
            return label;
        }
    }

    // Questions

    bool MainModel::CanTransfer(Session::IRootSessionModel& source, Session::IRootSessionModel& destination)
    {
        // A read-only destination or an empty source selection rules a transfer out. A local
        // destination, or one locked to its root mount point, needs no target selection. A remote
        // destination needs exactly one folder, or a mount point, selected as the target.
        if (destination.IsReadOnly())
            return false;
        if (!source.GetMainFileManagerModel()->AnyFilesOrFoldersCurrentlySelected())
            return false;
        if (destination.IsLocal() || destination.IsLockedToRootMountPoint())
            return true;
        const std::shared_ptr<Session::FileManager::IFileManagerModel> target = destination.GetMainFileManagerModel();
        return target->IsSingleFolderSelected() || target->HasSelectedMountPoint();
    }

    bool MainModel::CanCurrentlyStartAnUpload()
    {
        SessionPointer left;
        SessionPointer right;
        // An upload goes from the local (left) pane to the active remote (right) one. Without both
        // sessions the answer is false.
        return GetLeftAndRightSessions(left, right) && CanTransfer(*left, *right);
    }

    bool MainModel::CanCurrentlyStartADownload()
    {
        SessionPointer left;
        SessionPointer right;
        // This is the same test with the source and destination swapped.
        return GetLeftAndRightSessions(left, right) && CanTransfer(*right, *left);
    }

    bool MainModel::CanShowVantorelServerActivity()
    {
        SessionPointer left;
        SessionPointer right;
        // Server activity is offered only when the active remote session has administrator rights.
        return GetLeftAndRightSessions(left, right) && right->IsAdministrator();
    }

    bool MainModel::CanAddNewWatchFolder()
    {
        SessionPointer left;
        SessionPointer right;
        // A watch folder needs a writable remote session whose server supports watch folders.
        if (!GetLeftAndRightSessions(left, right) || right->IsReadOnly() || !right->ServerSupportsWatchFolders())
            return false;
        // Each pane must have either one folder selected or nothing selected. A selected file, or
        // several selected items, makes the answer false.
        const auto folderOrNothing = [](Session::FileManager::IFileManagerModel& fileManager) {
            return fileManager.IsSingleFolderSelected() || !fileManager.AnyFilesOrFoldersCurrentlySelected();
        };
        return folderOrNothing(*left->GetMainFileManagerModel()) && folderOrNothing(*right->GetMainFileManagerModel());
    }

    std::wstring MainModel::GetSuggestedTransferName(bool isUpload)
    {
        // An active remote session is required even for an upload. For an upload the name comes
        // from the local pane, which the empty identifier selects.
        const Pal::Guid active = GetActiveRemoteSession().value_or(Pal::Guid());
        if (active.IsEmpty())
            Pal::Throw("No active remote session");
        const SessionPointer source = GetSessionModelForTab(isUpload ? Pal::Guid() : active);
        return source->GetMainFileManagerModelAsFileBrowser()->GetFirstSelectedName();
    }

    bool MainModel::AnyTransfersStillPending()
    {
        // The loop walks a snapshot of the sessions, so no lock is held while each transfers model
        // is asked.
        for (const SessionPointer& session : GetSessionsInKeyOrder())
        {
            if (!session->GetTransfersModel()->IsTransferListEmpty())
                return true;
        }
        return false;
    }

    std::wstring MainModel::GetLocalPathOfPosition(Session::FileManager::IFileManagerModel& fileManager)
    {
        MountPointData mountPoint;
        RelativeFileInformation directory;
        std::vector<RelativeFileInformation> rows;
        fileManager.GetCurrentLocation(mountPoint, directory, rows);
        // The mount point's fullPath, the folder below it and the first selected row (when there
        // is one) are combined into one local path with forward slashes.
        std::wstring path = Pal::IO::Combine(mountPoint.fullPath, directory.GetRelativePath());
        if (!rows.empty())
            path = Pal::IO::Combine(path, rows.front().GetRelativePath());
        return Pal::IO::ToForwardSlashes(path);
    }

    void MainModel::GetServerPathOfPosition(Session::FileManager::IFileManagerModel& fileManager,
                                            std::wstring& mountPoint, std::wstring& relativePath)
    {
        MountPointData selectedMountPoint;
        RelativeFileInformation directory;
        std::vector<RelativeFileInformation> rows;
        fileManager.GetCurrentLocation(selectedMountPoint, directory, rows);
        // The server side is given as the mount point's display name plus a path relative to it.
        // The first selected row is appended when there is one.
        mountPoint = selectedMountPoint.displayName;
        relativePath = directory.GetRelativePath();
        if (!rows.empty())
            relativePath = Pal::IO::JoinPaths(relativePath, rows.front().GetRelativePath());
    }

    std::wstring MainModel::GetFullPathOfCurrentLeftFileOrFolder()
    {
        SessionPointer left;
        SessionPointer right;
        if (!GetLeftAndRightSessions(left, right))
            return std::wstring();
        return GetLocalPathOfPosition(*left->GetMainFileManagerModel());
    }

    std::wstring MainModel::GetFullPathOfCurrentRightFileOrFolder()
    {
        SessionPointer left;
        SessionPointer right;
        if (!GetLeftAndRightSessions(left, right))
            return std::wstring();
        std::wstring mountPoint;
        std::wstring relativePath;
        GetServerPathOfPosition(*right->GetMainFileManagerModel(), mountPoint, relativePath);
        std::wstring path = Pal::IO::JoinPaths(mountPoint, relativePath);
        // Guarantees a leading slash: an empty path becomes "/", and a path without one gets it
        // prepended.
        if (path.empty() || path.front() != L'/')
            path.insert(path.begin(), L'/');
        return path;
    }

    // Submission

    void MainModel::TransferSelectedFilesAndFolders(const std::string& transferName, bool isUpload)
    {
        SessionPointer left;
        SessionPointer right;
        // Without both the local session and an active remote session, the request is dropped
        // silently, with no user error.
        if (!GetLeftAndRightSessions(left, right))
            return;

        TransferSelection selection;
        selection.name = transferName;
        selection.isUpload = isUpload;
        // Both panes are read on the calling thread. The transfer therefore uses the locations and
        // selections as they were at the request, whatever the panes do before the background
        // action runs.
        left->GetMainFileManagerModel()->GetCurrentLocation(selection.leftMountPoint, selection.leftDirectory,
                                                            selection.leftRows);
        right->GetMainFileManagerModel()->GetCurrentLocation(selection.rightMountPoint, selection.rightDirectory,
                                                             selection.rightRows);
        selection.leftClientId = left->GetClientID();
        selection.rightClientId = right->GetClientID();
        SubmitTransferAsync(std::move(selection));
    }

    void MainModel::SubmitTransferAsync(TransferSelection selection)
    {
        // std::all_of is true for an empty range, so an empty source selection also raises
        // UnableToTransferFilesError, as does a selection made only of partial files. A mixed
        // selection passes, and this check does not filter the partial files out of it.
        const std::vector<RelativeFileInformation>& rows = selection.SourceRows();
        const bool onlyPartialFiles = std::all_of(rows.begin(), rows.end(), [](const RelativeFileInformation& row) {
            return Pal::EndsWith(row.GetRelativePath(), PartialFileSuffix);
        });
        if (onlyPartialFiles)
            ThrowUserException(UnableToTransferFilesError);

        // The selection is moved into the lambda, so the background action owns the selection.
        PostBackgroundAction(WhileModelLives(weak_from_this(),
                                             [selection = std::move(selection)](MainModel& model) {
                                                 model.SubmitTransfer(selection);
                                             }),
                             "SubmitTransferAsync", TransferError);
    }

    void MainModel::SubmitTransfer(const TransferSelection& selection)
    {
        // The clients are resolved again on the background thread. GetClient throws if the remote
        // session was dropped after the selection was taken.
        const std::shared_ptr<IClient> leftClient = GetClient(selection.leftClientId);
        const std::shared_ptr<IClient> rightClient = GetClient(selection.rightClientId);
        const std::wstring sourceLabel = MakeSourceLabel(selection.SourceRows());
        const std::wstring destinationLabel =
            MakeDestinationLabel(selection.DestinationMountPoint(), selection.DestinationDirectory());

        std::unique_ptr<IUploadDownload> job =
            MakeTransferJob(selection, sourceLabel, destinationLabel, leftClient, rightClient);
        // The raw pointer is taken before AddTransfer receives the owning pointer, so the queue
        // row and the rollback can still name the job.
        IUploadDownload* const queuedJob = job.get();

        // Both directions are queued on the remote (right) side.
        const SessionPointer destination = GetSessionModel(selection.rightClientId);
        // The row is added before the job is handed over. If AddTransfer throws, the catch removes
        // the row again and rethrows the failure into the action posted with TransferError.
        destination->AddTransfersItem(queuedJob, selection.name, sourceLabel,
                                      selection.DestinationMountPoint().displayName);
        try
        {
            rightClient->AddTransfer(job);
        }
        catch (...)
        {
            // The row must never outlive its job.
            destination->GetTransfersModel()->RemoveTransferOfJob(queuedJob);
            throw;
        }
    }

    std::unique_ptr<Core::Types::Job::IUploadDownload> MainModel::MakeTransferJob(
        const TransferSelection& selection, const std::wstring& sourceLabel, const std::wstring& destinationLabel,
        const std::shared_ptr<IClient>& leftClient, const std::shared_ptr<IClient>& rightClient)
    {
        return selection.isUpload
                   ? MakeUploadJob(selection, sourceLabel, destinationLabel, leftClient, rightClient)
                   : MakeDownloadJob(selection, sourceLabel, destinationLabel, leftClient, rightClient);
    }

    std::unique_ptr<Core::Types::Job::IUploadDownload> MainModel::MakeUploadJob(
        const TransferSelection& selection, const std::wstring& sourceLabel, const std::wstring& destinationLabel,
        const std::shared_ptr<IClient>& leftClient, const std::shared_ptr<IClient>& rightClient)
    {
        // The check in SubmitTransferAsync already looked at these rows, since they are an
        // upload's SourceRows. This check covers any direct call.
        if (selection.leftRows.empty())
            Pal::Throw("Nothing selected for upload.");

        std::vector<std::wstring> sources;
        for (const RelativeFileInformation& row : selection.leftRows)
        {
            // Each row is joined with the left folder and then made absolute by the local client.
            // That absolute path is what the existence check and the job use.
            const std::wstring relativePath =
                Pal::IO::JoinPaths(selection.leftDirectory.GetRelativePath(), row.GetRelativePath());
            const std::wstring absolutePath =
                Pal::IO::ToForwardSlashes(leftClient->GetAbsolutePath(selection.leftMountPoint.displayName, relativePath));
            // An item that went away since it was listed is left out.
            if (!absolutePath.empty() && Pal::IO::Exists(absolutePath))
                sources.push_back(absolutePath);
        }
        // An empty job would be refused by the server when it starts.
        if (sources.empty())
            Pal::Throw("None of the items selected for upload exists any more.");

        // The job is addressed to the remote side: the server and client identifiers come from the
        // right client, which also carries the job. The destination is the right folder's relative
        // path, and the count is the number of selected rows.
        return std::make_unique<Core::Types::Job::UploadData>(
            rightClient->GetVantorelId().value_or(Pal::Guid()), rightClient->GetClientId(), selection.name, sourceLabel,
            destinationLabel, selection.leftMountPoint.displayName, selection.rightMountPoint.displayName,
            static_cast<std::int32_t>(selection.leftRows.size()), rightClient, sources,
            selection.rightDirectory.GetRelativePath(), std::nullopt, true);
    }

    std::unique_ptr<Core::Types::Job::IUploadDownload> MainModel::MakeDownloadJob(
        const TransferSelection& selection, const std::wstring& sourceLabel, const std::wstring& destinationLabel,
        const std::shared_ptr<IClient>& leftClient, const std::shared_ptr<IClient>& rightClient)
    {
        if (selection.rightRows.empty())
            Pal::Throw("Nothing selected for download.");

        // Download sources stay relative to the right mount point, as the server names them. Only
        // the local target folder is made absolute.
        std::vector<std::wstring> sources;
        for (const RelativeFileInformation& row : selection.rightRows)
            sources.push_back(Pal::IO::JoinPaths(selection.rightDirectory.GetRelativePath(), row.GetRelativePath()));
        const std::wstring target =
            leftClient->GetAbsolutePath(selection.leftMountPoint.displayName, selection.leftDirectory.GetRelativePath());

        return std::make_unique<Core::Types::Job::DownloadData>(
            rightClient->GetVantorelId().value_or(Pal::Guid()), rightClient->GetClientId(), selection.name, sourceLabel,
            destinationLabel, selection.rightMountPoint.displayName, selection.leftMountPoint.displayName,
            static_cast<std::int32_t>(selection.rightRows.size()), rightClient, sources, target, std::nullopt, true);
    }

    // Removal, cancellation and bandwidth limits

    void MainModel::RemoveOrCancelTransferAsync(int rowIndex)
    {
        // Only the row index is captured. It is looked up in the active session's transfers when
        // the action runs.
        PostBackgroundAction(WhileModelLives(weak_from_this(),
                                             [rowIndex](MainModel& model) { model.RemoveOrCancelTransferAt(rowIndex); }),
                             "RemoveOrCancelTransferAsync", RemoveOrCancelError);
    }

    void MainModel::RemoveOrCancelTransferAt(int rowIndex)
    {
        // Nothing happens without an active remote session, or when the index matches no row.
        const std::optional<Pal::Guid> active = GetActiveRemoteSession();
        if (!active)
            return;
        const SessionPointer session = GetSessionModel(*active);
        IUploadDownload* job = nullptr;
        if (!session->GetTransfersModel()->RemoveTransferAt(rowIndex, &job) || job == nullptr)
            return;
        // A job that has not started has nothing to cancel on the server. The job leaves the queue
        // whatever the cancel answers: kept without its row it would start again unseen after a
        // reconnect and could no longer be cancelled. A failed cancel is still reported.
        std::exception_ptr cancelFailure;
        if (const std::optional<Pal::Guid> transferId = job->GetTransferID())
        {
            try
            {
                job->GetClient()->CancelTransfer(*transferId);
            }
            catch (const std::exception&)
            {
                cancelFailure = std::current_exception();
            }
        }
        // Removal and view reload run before any saved cancel failure is rethrown, so a failed
        // cancel cannot leave the job queued.
        RemoveJobAndReloadView(job);
        if (cancelFailure)
            std::rethrow_exception(cancelFailure);
    }

    bool MainModel::StartEditBandwithLimitsForCurrentTransfer()
    {
        const std::optional<Pal::Guid> active = GetActiveRemoteSession();
        if (!active)
            return false;
        // The session's answer is returned unchanged. The answer is false when no remote session
        // is active.
        return GetSessionModel(*active)->RequestBandwidthLimitForCurrentItem();
    }

    void MainModel::SetBandwithLimitsForTransferAsync(const Pal::Guid& clientID,
                                                      const Core::Types::Identifiers::TransferID& transferID,
                                                      const Core::Types::Network::OptionalBandwidth& limit)
    {
        // The identifiers and the limit are captured by value for the background thread.
        PostBackgroundAction(WhileModelLives(weak_from_this(),
                                             [clientID, transferID, limit](MainModel& model) {
                                                 try
                                                 {
                                                     model.GetSessionModel(clientID)->SetBandwidthLimitForTransfer(
                                                         transferID, limit);
                                                 }
                                                 catch (const std::exception&)
                                                 {
                                                     // The session went, or its transfer did: nothing to limit.
                                                 }
                                             }),
                             "SetBandwithLimitsForTransferAsync", BandwidthLimitError);
    }

    // Watch folders

    void MainModel::RequestNewWatchFolderAsync()
    {
        // These are the same rules that enable the button. A request that no longer meets them
        // throws at once on the calling thread, before anything is queued.
        if (!CanAddNewWatchFolder())
            Pal::Throw("Cannot add new watch folder, incorrect folder selections.");
        SessionPointer left;
        SessionPointer right;
        if (!GetLeftAndRightSessions(left, right))
            Pal::Throw("Cannot add new watch folder, cannot determine the source/destination sessions.");

        // The paths are read now, on the calling thread, and captured by value. The proposal
        // therefore describes the panes as they were at the moment of the request.
        const std::wstring source = GetLocalPathOfPosition(*left->GetMainFileManagerModel());
        std::wstring destinationMountPoint;
        std::wstring destinationRelativePath;
        GetServerPathOfPosition(*right->GetMainFileManagerModel(), destinationMountPoint, destinationRelativePath);
        // The client is captured as a shared_ptr, which keeps it alive for the background action
        // even if its session is dropped first.
        const std::shared_ptr<IClient> client = right->GetClient();

        PostBackgroundAction(WhileModelLives(weak_from_this(),
                                             [client, source, destinationMountPoint,
                                              destinationRelativePath](MainModel& model) {
                                                 model.ProposeWatchFolder(client, source, destinationMountPoint,
                                                                          destinationRelativePath);
                                             }),
                             "RequestNewWatchFolderAsync", WatchFolderRequestError);
    }

    void MainModel::ProposeWatchFolder(const std::shared_ptr<IClient>& client, const std::wstring& source,
                                       const std::wstring& destinationMountPoint,
                                       const std::wstring& destinationRelativePath)
    {
        // A client that lost its connection may have none of them.
        const std::optional<ChannelType> channelType = client->GetChannelType();
        const std::optional<Pal::Guid> connectionId = client->GetConnectionId();
        const std::optional<Pal::Guid> vantorelId = client->GetVantorelId();
        if (!channelType || !connectionId || !vantorelId)
            Pal::Throw("Cannot add new watch folder, the connection to the server has no identifier.");
        const std::string username = client->GetUsername();
        const std::string host = client->GetHost();
        // The channel type is passed as its integer value. The server and connection identifiers
        // are wrapped in their typed forms.
        const WatchFolderProposal proposal(host, Core::Types::Identifiers::ServerApplicationID(*vantorelId), username,
                                           Core::Types::Identifiers::ConnectionID(*connectionId),
                                           static_cast<std::int32_t>(*channelType), source, destinationMountPoint,
                                           destinationRelativePath);
        if (IMainModelChanged* listener = Listener())
            listener->DisplayDialogToAddNewWatchfolder(proposal);
    }

    void MainModel::AddNewWatchFolder(const std::string& name, const std::string& host,
                                      const Core::Types::Identifiers::ServerApplicationID& vantorelID,
                                      const std::string& username,
                                      const Core::Types::Identifiers::ConnectionID& connectionID,
                                      const std::wstring& source, const std::wstring& destinationMountPoint,
                                      const std::wstring& destinationRelativePath, bool isUdp, bool isRecursive)
    {
        // Without a watch folders model, the request throws rather than being silently lost.
        if (!impl_->watchFolders)
            Pal::Throw("No watch folders model is available.");
        // The new item is stamped with the current time. isUdp selects Udt, and otherwise Tcp is
        // used.
        const WatchFolders::FolderwatcherStateItem item(
            name, host, vantorelID.GetGuid(), username, connectionID.GetGuid(), source, std::wstring(), std::nullopt,
            isRecursive, destinationMountPoint, destinationRelativePath, Pal::DateTime::Now(),
            isUdp ? ChannelType::Udt : ChannelType::Tcp);
        impl_->watchFolders->AddWatchFolder(item);
    }
}
