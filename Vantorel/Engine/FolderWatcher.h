#pragma once

#include "Pal/Stopwatch.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Engine/IFolderWatcher.h"
#include "Vantorel/Engine/SingleWatcher.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Engine
{
    // The pace of a pass. The product uses the defaults; tests shorten them.
    struct FolderWatcherTimings
    {
        // Between two turns of a pass: while nothing is queued, and while jobs run.
        std::chrono::milliseconds idleSleep{1000};
        std::chrono::milliseconds busySleep{1};
        // At most one pending-transfers line per this many seconds.
        std::int64_t pendingLogSeconds = 60;
        // Old completed files are deleted, and empty folders removed, once more seconds than these
        // have passed.
        std::int64_t deleteOldFilesSeconds = 3600;
        std::int64_t removeEmptyFoldersSeconds = 60;
        // How long a new file's size and last-write time must stay unchanged before it is sent.
        std::chrono::milliseconds settleTime = SingleWatcher::DefaultSettleTime;
    };

    // Whether the file at the path relative to the watched folder may be sent: a regular file reached
    // beneath the folder by descriptor, every link on its way staying inside (an absolute one by
    // naming a place inside: the folder is the user's own). Every other answer, a failure to look
    // included, is no; why is logged at warning level, but for a file that has gone meanwhile.
    bool IsSendableFromWatchedFolder(const std::wstring& folder, const std::wstring& relativePath);

    // Sends the files of one local folder, one upload job per file, through one remote client to a
    // folder on a server, mirroring the folder tree below it; afterwards each file is moved into the
    // completed-transfers folder when one is configured. Others may write into the folder: each
    // upload reads its file beneath the folder by descriptor (ITransfer::UploadBeneath), so a link
    // put in a file's place after it was judged leads nowhere outside. Made and owned by the engine,
    // used by the thread of one watch-folder pass at a time; it takes no lock.
    class FolderWatcher : public IFolderWatcher
    {
    public:
        // Keeps the arguments; does no I/O.
        FolderWatcher(std::shared_ptr<IClient> client, const std::wstring& sourceFolder,
                      const std::wstring& destinationMountPoint, const std::wstring& destinationRelativePath,
                      const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                      const std::wstring& completedTransfersFolder,
                      const std::optional<std::int32_t>& completedTransfersExpiryInDays,
                      const FolderWatcherTimings& timings = FolderWatcherTimings());
        // Forgets the jobs it queued; they belong to the client's queue.
        ~FolderWatcher() override;

        FolderWatcher(const FolderWatcher&) = delete;
        FolderWatcher& operator=(const FolderWatcher&) = delete;

        std::shared_ptr<IClient> GetClient() const override;
        // Throws "Null pointer: running".
        bool SyncItems(const std::atomic<bool>* running, std::int64_t budgetSeconds) override;

    private:
        void HandleSettledPath(const std::wstring& relativePath);
        bool NeedsTransfer(const std::wstring& relativePath, Core::Types::IO::AbsoluteFileInformation& information);
        void SubmitUploadJob(const std::wstring& relativePath, const Core::Types::IO::AbsoluteFileInformation& information);
        std::int32_t ProcessTransferQueue();
        void LogPendingTransfers(std::int32_t count);
        void MoveToCompletedTransfers(const std::wstring& relativePath);
        void DeleteOldFiles();
        void RemoveEmptySourceFolders();
        void RemoveEmptyCompletedFolders();
        void RestartTimers();
        void RunHousekeeping();
        bool IsBudgetUsedUp(std::int64_t budgetSeconds) const;
        bool HasCompletedTransfersFolder() const;

        std::shared_ptr<IClient> client_;
        std::wstring destinationMountPoint_;
        std::wstring destinationRelativePath_;
        Core::Types::Network::OptionalBandwidth proposedBandwidthLimit_;
        std::wstring sourceFolder_;
        std::wstring completedTransfersFolder_;
        std::optional<std::int32_t> completedTransfersExpiryInDays_;
        Pal::Stopwatch pendingLogTimer_;
        Pal::Stopwatch passTimer_;
        Pal::Stopwatch hourlyTimer_;
        Pal::Stopwatch minuteTimer_;
        // The jobs this watcher queued, with their file's path relative to the source folder.
        std::map<const Core::Types::Job::IUploadDownload*, std::wstring> jobs_;
        const FolderWatcherTimings timings_;
    };
}
