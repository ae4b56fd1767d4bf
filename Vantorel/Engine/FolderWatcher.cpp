#include "Vantorel/Engine/FolderWatcher.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/DirectoryListing.h"
#include "Pal/IO/FolderWalk.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"
#include "Vantorel/Core/Types/Job/UploadData.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Vantorel::Engine
{
    namespace
    {
        using Core::Types::Job::IUploadDownload;

        // The source mount point of every upload job: the files are named by their absolute paths.
        const wchar_t* const LocalMountPoint = L"___mountPoint";

        std::wstring WithoutTrailingSeparators(const std::wstring& path)
        {
            return Pal::IO::WithoutTrailingSlashes(Pal::IO::WithForwardSlashes(path));
        }

        // The path lies strictly below the folder (both compared as texts with "/" separators).
        bool IsBelow(const std::wstring& path, const std::wstring& folder)
        {
            const std::wstring base = WithoutTrailingSeparators(folder);
            const std::wstring candidate = Pal::IO::WithForwardSlashes(path);
            if (base.empty())
                return false;
            if (base == L"/")
                return candidate.size() > 1 && candidate.front() == L'/';
            return candidate.size() > base.size() + 1 && candidate.compare(0, base.size(), base) == 0 &&
                   candidate[base.size()] == L'/';
        }

        // The status describes the job's own transfer. A status without an identifier cannot be
        // told apart and is taken as the job's.
        bool DescribesJob(const Core::Types::Transfer::TransferStatus& status, const IUploadDownload& job)
        {
            if (status.guidId.IsEmpty())
                return true;
            const std::optional<Pal::Guid> transferId = job.GetTransferID();
            return transferId && *transferId == status.guidId.GetGuid();
        }
    }

    bool IsSendableFromWatchedFolder(const std::wstring& folder, const std::wstring& relativePath)
    {
        const std::string shown = Pal::IO::QuotePath(Pal::IO::Combine(folder, relativePath));
        std::error_code error;
        try
        {
            const Pal::IO::ConfinedRoot root(WithoutTrailingSeparators(folder));
            Pal::IO::ConfinedStatus status;
            std::wstring dataPath;
            error = Pal::IO::ResolveBeneath(root, relativePath, Pal::IO::WalkLinks::BeneathRootByAnyTarget, status,
                                            dataPath);
            if (!error && status.kind == Pal::IO::ConfinedStatus::Kind::File)
                return true;
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Warning, "Skipping a file of the watched folder: " << shown << " (" << e.what() << ")");
            return false;
        }
        // A file that has gone since it settled leaves nothing to send or to say.
        if (error == std::errc::no_such_file_or_directory)
            return false;
        if (error == std::errc::cross_device_link)
            PAL_LOG(Pal::Logging::Warning, "Skipping a link that leads out of the watched folder: " << shown);
        else if (error)
            PAL_LOG(Pal::Logging::Warning,
                    "Skipping a file of the watched folder: " << shown << " (" << error.message() << ")");
        else
            PAL_LOG(Pal::Logging::Warning, "Skipping what is no regular file in the watched folder: " << shown);
        return false;
    }

    FolderWatcher::FolderWatcher(std::shared_ptr<IClient> client, const std::wstring& sourceFolder,
                                 const std::wstring& destinationMountPoint, const std::wstring& destinationRelativePath,
                                 const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                 const std::wstring& completedTransfersFolder,
                                 const std::optional<std::int32_t>& completedTransfersExpiryInDays,
                                 const FolderWatcherTimings& timings)
        : client_(std::move(client)),
          destinationMountPoint_(destinationMountPoint),
          destinationRelativePath_(destinationRelativePath),
          proposedBandwidthLimit_(proposedBandwidthLimit),
          sourceFolder_(sourceFolder),
          completedTransfersFolder_(completedTransfersFolder),
          completedTransfersExpiryInDays_(completedTransfersExpiryInDays),
          timings_(timings)
    {
    }

    FolderWatcher::~FolderWatcher()
    {
        jobs_.clear();
    }

    std::shared_ptr<IClient> FolderWatcher::GetClient() const
    {
        return client_;
    }

    bool FolderWatcher::SyncItems(const std::atomic<bool>* running, std::int64_t budgetSeconds)
    {
        Pal::CheckNotNull(running, "running");
        Pal::CheckNotNull(client_, "client");

        DeleteOldFiles();
        RestartTimers();
        SingleWatcher watcher(sourceFolder_, timings_.settleTime);
        std::vector<std::wstring> settled;
        for (;;)
        {
            if (!running->load())
                return false;

            if (watcher.GetChangedPaths(&settled))
            {
                for (const std::wstring& relativePath : settled)
                    HandleSettledPath(relativePath);
            }

            const std::int32_t count = ProcessTransferQueue();
            LogPendingTransfers(count);
            std::this_thread::sleep_for(count > 0 ? timings_.busySleep : timings_.idleSleep);
            // A running upload is never cut by the budget or the housekeeping.
            if (count != 0)
                continue;

            if (IsBudgetUsedUp(budgetSeconds))
                return true;
            RunHousekeeping();
        }
    }

    void FolderWatcher::HandleSettledPath(const std::wstring& relativePath)
    {
        // A file still being received from elsewhere.
        if (Core::Types::IO::IsPartialFilePath(relativePath))
            return;
        // A completed-transfers folder inside the source folder holds what was sent already; sending it
        // again would move it one level deeper every time.
        if (HasCompletedTransfersFolder() && IsBelow(completedTransfersFolder_, sourceFolder_) &&
            IsBelow(Pal::IO::Combine(sourceFolder_, relativePath), completedTransfersFolder_))
            return;

        // What lies in the watched folder stays in it, as in any folder sent. Others may write into
        // the folder, so this look only spares the server a file that cannot be sent: the upload
        // reads it again beneath the folder by descriptor, where a link swapped in since leads
        // nowhere outside.
        if (!IsSendableFromWatchedFolder(sourceFolder_, relativePath))
            return;

        Core::Types::IO::AbsoluteFileInformation information;
        if (NeedsTransfer(relativePath, information))
            SubmitUploadJob(relativePath, information);
        else
            MoveToCompletedTransfers(relativePath);
    }

    bool FolderWatcher::NeedsTransfer(const std::wstring& relativePath,
                                      Core::Types::IO::AbsoluteFileInformation& information)
    {
        const std::vector<Core::Types::IO::AbsoluteFileInformation> different = client_->ResolveFileDifference(
            sourceFolder_, std::vector<std::wstring>{relativePath}, destinationMountPoint_, destinationRelativePath_);
        if (different.empty())
            return false;
        information = different.front();
        return true;
    }

    void FolderWatcher::SubmitUploadJob(const std::wstring& relativePath,
                                        const Core::Types::IO::AbsoluteFileInformation& information)
    {
        const IUploadDownload* entered = nullptr;
        try
        {
            // The file name alone: a colon is an ordinary character of local names here.
            const std::wstring fileName = Pal::IO::GetFileName(relativePath);
            const std::wstring destinationPath =
                Pal::IO::Combine(destinationRelativePath_, Pal::IO::GetParentDirectory(relativePath));
            auto upload = std::make_unique<Core::Types::Job::UploadData>(
                client_->GetVantorelId().value_or(Pal::Guid::Empty), client_->GetClientId(), Pal::ToUtf8(sourceFolder_),
                fileName, Pal::IO::JoinPaths(destinationMountPoint_, fileName), LocalMountPoint, destinationMountPoint_, 1,
                std::static_pointer_cast<Core::Types::Job::ITransfer>(client_),
                std::vector<std::wstring>{information.GetPath()}, destinationPath, proposedBandwidthLimit_, false);
            // The file is read where it was judged, beneath the watched folder, never by its path again.
            upload->ReadBeneath(sourceFolder_, std::vector<std::wstring>{relativePath});
            std::unique_ptr<IUploadDownload> job = std::move(upload);
            entered = job.get();
            jobs_[entered] = relativePath;
            client_->AddTransfer(job);
            // A queue that did not take the job leaves it here, and it goes with this scope.
            if (job != nullptr)
                jobs_.erase(entered);
        }
        catch (const std::exception& e)
        {
            if (entered != nullptr)
                jobs_.erase(entered);
            PAL_LOG(Pal::Logging::Info, "Failure submitting upload job: " << e.what());
        }
    }

    std::int32_t FolderWatcher::ProcessTransferQueue()
    {
        IUploadDownload* job = nullptr;
        if (client_->TryGetFirstTransfer(&job) && job != nullptr)
        {
            // Every turn, as the desktop's poll does: nothing while the job runs in the client's
            // current session, and a start on the new session after a reconnect, whose status
            // would otherwise never show the job's end.
            if (!job->Execute())
            {
                const std::optional<Core::Common::Channel::OverallStatus> status = client_->GetOverallStatus();
                if (!status)
                    Pal::Throw("Lost connection to server.");
                const Core::Types::Transfer::TransferStatus* transfer = status->TransferStatus();
                // A status that still shows the previous job's end says nothing about this one.
                if (transfer != nullptr && transfer->IsFinished() && DescribesJob(*transfer, *job))
                {
                    const auto entry = jobs_.find(job);
                    if (entry != jobs_.end())
                    {
                        // An aborted upload leaves its file in the source folder, so that the next pass
                        // sends it again instead of filing away a file the server never received.
                        if (transfer->transferState == Core::Types::Transfer::TransferPhase::Completed)
                            MoveToCompletedTransfers(entry->second);
                        jobs_.erase(entry);
                    }
                    client_->RemoveTransfer(job);
                }
            }
        }
        return static_cast<std::int32_t>(client_->GetTransferCount());
    }

    void FolderWatcher::LogPendingTransfers(std::int32_t count)
    {
        if (pendingLogTimer_.ElapsedSeconds() < timings_.pendingLogSeconds)
            return;
        if (count > 0 && Pal::Logging::IsLogEnabled(Pal::Logging::Info))
        {
            const Core::Types::Identifiers::ServerApplicationID serverId(
                client_->GetVantorelId().value_or(Pal::Guid::Empty));
            PAL_LOG(Pal::Logging::Info, count << " pending transfers to VantorelID: " << serverId.ToString());
        }
        pendingLogTimer_.Restart();
    }

    void FolderWatcher::MoveToCompletedTransfers(const std::wstring& relativePath)
    {
        if (!HasCompletedTransfersFolder())
            return;
        try
        {
            Pal::IO::CreateDirectories(completedTransfersFolder_);
            const std::wstring source = Pal::IO::Combine(sourceFolder_, relativePath);
            const std::wstring target = Pal::IO::Combine(completedTransfersFolder_, relativePath);
            Pal::IO::CreateDirectories(Pal::IO::GetParentDirectory(target));
            if (!Pal::IO::MoveFile(source, target) && !Pal::IO::CopyFile(source, target))
                Pal::Throw("Could not copy file.");
            if (Pal::IO::IsFile(target))
                Pal::IO::DeleteFile(source);
            // The expiry counts from the move.
            Pal::IO::SetLastWriteTime(target, Pal::UtcDateTime::Now());
        }
        catch (const std::exception&)
        {
            // The file stays in the source folder; the next pass looks at it again.
        }
    }

    void FolderWatcher::DeleteOldFiles()
    {
        if (!HasCompletedTransfersFolder() || !completedTransfersExpiryInDays_)
            return;
        try
        {
            const std::int64_t days = std::max<std::int64_t>(*completedTransfersExpiryInDays_, 0);
            const std::int64_t threshold = Pal::UtcDateTime::Now().AddDays(-days).SecondsSinceEpoch();
            for (const std::wstring& path : Pal::IO::ListFilesRecursive(completedTransfersFolder_))
            {
                // A source folder inside the completed-transfers folder holds files not yet sent.
                if (!Pal::IO::FileExists(path) || IsBelow(path, sourceFolder_))
                    continue;
                if (Pal::IO::GetLastWriteTime(path).SecondsSinceEpoch() >= threshold)
                    continue;
                PAL_LOG(Pal::Logging::Info, "Deleting old file: " << Pal::ToUtf8(path));
                Pal::IO::DeleteFile(path);
            }
            RemoveEmptyCompletedFolders();
        }
        catch (const std::exception&)
        {
            // Tried again within the hour.
        }
    }

    void FolderWatcher::RemoveEmptySourceFolders()
    {
        if (sourceFolder_.empty())
            return;
        try
        {
            Pal::IO::RemoveEmptySubfolders(sourceFolder_);
        }
        catch (const std::exception&)
        {
        }
    }

    void FolderWatcher::RemoveEmptyCompletedFolders()
    {
        if (completedTransfersFolder_.empty())
            return;
        try
        {
            Pal::IO::RemoveEmptySubfolders(completedTransfersFolder_);
        }
        catch (const std::exception&)
        {
        }
    }

    void FolderWatcher::RestartTimers()
    {
        pendingLogTimer_.Restart();
        passTimer_.Restart();
        hourlyTimer_.Restart();
        minuteTimer_.Restart();
    }

    void FolderWatcher::RunHousekeeping()
    {
        if (hourlyTimer_.ElapsedSeconds() > timings_.deleteOldFilesSeconds)
        {
            DeleteOldFiles();
            hourlyTimer_.Restart();
        }
        if (minuteTimer_.ElapsedSeconds() > timings_.removeEmptyFoldersSeconds)
        {
            RemoveEmptySourceFolders();
            RemoveEmptyCompletedFolders();
            minuteTimer_.Restart();
        }
    }

    bool FolderWatcher::IsBudgetUsedUp(std::int64_t budgetSeconds) const
    {
        return passTimer_.ElapsedSeconds() > budgetSeconds;
    }

    bool FolderWatcher::HasCompletedTransfersFolder() const
    {
        // File names keep their letter case here: "/x/Done" and "/x/done" are two folders.
        return !completedTransfersFolder_.empty() &&
               WithoutTrailingSeparators(completedTransfersFolder_) != WithoutTrailingSeparators(sourceFolder_);
    }
}
