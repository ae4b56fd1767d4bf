/*
 * Test doubles for folder-watcher tests: a remote client with no network, a log collector and a
 * polling wait. The client keeps its changing state under one mutex, so a test can configure and
 * inspect it while calls arrive on other threads. Its difference check marks every item not named
 * as unchanged. Each upload call is recorded and starts a new running transfer. A status poll
 * reports that transfer in the configured phase, unless stale reports are pending or the status
 * has been lost. Members outside that path throw through Unused.
 */
#pragma once

#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Engine/IClient.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace FolderWatcherTests
{
    using Vantorel::Core::Types::Transfer::TransferPhase;

    // One upload as the client was asked to start it.
    struct UploadCall
    {
        // The transfer name exactly as it was passed to the upload call.
        std::string name;
        std::wstring sourceLabel;
        std::wstring destinationLabel;
        // Where the items are read beneath (UploadBeneath), empty when they are read by their paths.
        std::wstring sourceFolder;
        // The item list exactly as it was passed; for UploadBeneath these are the relative items
        // under sourceFolder.
        std::vector<std::wstring> items;
        std::wstring destinationMountPoint;
        std::wstring target;
        Vantorel::Core::Types::Network::OptionalBandwidth proposedBandwidthLimit;
        bool isRecursive = false;
    };

    // A remote client without a network: the server's copy differs for every file but those named
    // unchanged, uploads start at once, and the status reports the running upload in the phase
    // chosen. Its queue works like the engine client's.
    class FakeWatchClient : public Vantorel::Engine::IClient
    {
        using AbsoluteFileInformation = Vantorel::Core::Types::IO::AbsoluteFileInformation;
        using Bandwidth = Vantorel::Core::Types::Network::OptionalBandwidth;
        using ChannelType = Vantorel::Core::Common::Channel::ChannelType;
        using ClientType = Vantorel::Core::Types::Network::ClientType;
        using MountPointData = Vantorel::Core::Types::IO::MountPointData;
        using MountPointInformation = Vantorel::Core::Types::IO::MountPointInformation;
        using OperatingSystemType = Vantorel::Core::Types::Network::OperatingSystemType;
        using OverallStatus = Vantorel::Core::Common::Channel::OverallStatus;
        using RelativeFileInformation = Vantorel::Core::Types::IO::RelativeFileInformation;
        using SessionID = Vantorel::Core::Types::Identifiers::SessionID;
        using SoftwareVersion = Vantorel::Core::Types::SoftwareVersion;
        using TransferAndSessionIDs = Vantorel::Core::Types::Job::TransferAndSessionIDs;
        using UserAccountData = Vantorel::Core::Common::User::UserAccountData;
        using UserReportLogInformation = Vantorel::Core::Types::Logging::UserReportLogInformation;

    public:
        using IUploadDownload = Vantorel::Core::Types::Job::IUploadDownload;

        // Configuration, set before the pass starts or under the client's lock by the setters.
        void SetUnchangedOnServer(std::set<std::wstring> relativePaths)
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Replaces the set rather than adding to it, and ResolveFileDifference matches items
            // against it by exact string.
            unchanged_ = std::move(relativePaths);
        }
        void SetFinalPhase(TransferPhase phase)
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The phase reported for the running upload; it starts as Completed.
            phase_ = phase;
        }
        // The next polls report the end of another transfer.
        void ReportStaleStatus(int polls)
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Replaces any remaining count, and each poll uses up one while it is above zero. For
            // example, with 2 the first two polls report completed transfers under fresh ids and
            // the third reports the running upload.
            stalePolls_ = polls;
        }
        // Runs after the client has looked at the items the watcher asks about.
        void AfterResolving(std::function<void(const std::wstring& item)> action)
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The action is later called with mutex_ held, so it must not call any member of this
            // client that locks it, because std::mutex is not recursive.
            afterResolving_ = std::move(action);
        }
        // From then on every status poll returns no status but is still counted in StatusPolls,
        // and nothing here turns this back off.
        void LoseStatus()
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            statusLost_ = true;
        }

        // Returns a copy taken under the lock, so the caller can read it while other calls
        // continue.
        std::vector<UploadCall> Uploads() const
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return uploads_;
        }
        // Every item the difference check was asked about, in order, including repeats and
        // unchanged items.
        std::vector<std::wstring> ResolvedItems() const
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return resolved_;
        }
        // The jobs hold the client; a test drops them before it lets go of the client.
        void DropQueue()
        {
            // Jobs are moved out under the lock and destroyed when this function returns, after
            // the lock is released. Anything a job's destructor calls on this client therefore
            // does not wait on a lock held here.
            std::vector<std::unique_ptr<IUploadDownload>> dropped;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                dropped.swap(queue_);
            }
        }
        std::size_t QueuedJobs() const
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return queue_.size();
        }
        // Counts every GetOverallStatus call, including those answered with no status.
        int StatusPolls() const
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return statusPolls_;
        }

        // Fixed for each instance. These are reported as the server and session identifiers and
        // placed in every status.
        const Pal::Guid serverId = Pal::Guid::NewGuid();
        const Pal::Guid clientId = Pal::Guid::NewGuid();
        const Pal::Guid sessionId = Pal::Guid::NewGuid();

        // IClient
        const Pal::Guid& GetClientId() const override { return clientId; }
        std::future<SessionID> ConnectAsync(const std::string&, const std::string&, const std::string&,
                                            const std::optional<ChannelType>&, ClientType) override
        {
            // Connecting is not part of the watcher path, so these throw instead of returning.
            Unused();
        }
        SessionID Connect(const std::string&, const std::string&, const std::string&, const std::optional<ChannelType>&,
                          ClientType) override
        {
            Unused();
        }
        std::future<SessionID> ConnectWithConnectionIdAsync(const std::string&, const std::string&, const Pal::Guid&,
                                                            const std::optional<ChannelType>&, ClientType) override
        {
            Unused();
        }
        SessionID ConnectWithConnectionId(const std::string&, const std::string&, const Pal::Guid&,
                                          const std::optional<ChannelType>&, ClientType) override
        {
            Unused();
        }
        std::future<void> DisconnectAsync() override { Unused(); }
        // Disconnect is accepted and ignored, and the client always reports being connected.
        void Disconnect() override {}
        bool IsDisconnected() const override { return false; }

        // IClientConnection
        std::optional<Pal::Guid> GetVantorelId() const override { return serverId; }
        std::optional<Pal::Guid> GetConnectionId() const override { return std::nullopt; }
        std::optional<Pal::Guid> GetSessionId() const override { return sessionId; }
        std::optional<ChannelType> GetChannelType() const override { return ChannelType::Udt; }
        Bandwidth GetUploadBandwidthLimit() const override { return std::nullopt; }
        Bandwidth GetDownloadBandwidthLimit() const override { return std::nullopt; }
        std::string GetHost() const override { return "server"; }
        OperatingSystemType GetRemoteOperatingSystemType() const override { Unused(); }
        std::optional<SoftwareVersion> GetServerSoftwareVersion() const override { return std::nullopt; }
        std::string GetUsername() const override { return "user"; }
        std::future<std::optional<OverallStatus>> GetOverallStatusAsync() override { Unused(); }
        // Builds a new status on each poll. A stale poll carries a freshly generated id, so it
        // never matches the running upload. Otherwise the status carries runningTransfer_ in
        // phase_, and runningTransfer_ stays default-constructed until the first upload.
        std::optional<OverallStatus> GetOverallStatus() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Counted before the lost check, so polls answered with no status still show in
            // StatusPolls.
            ++statusPolls_;
            if (statusLost_)
                return std::nullopt;
            auto transfer = std::make_unique<Vantorel::Core::Types::Transfer::TransferStatus>();
            if (stalePolls_ > 0)
            {
                --stalePolls_;
                transfer->guidId = Vantorel::Core::Types::Identifiers::TransferID(Pal::Guid::NewGuid());
                transfer->transferState = TransferPhase::Completed;
            }
            else
            {
                transfer->guidId = Vantorel::Core::Types::Identifiers::TransferID(runningTransfer_);
                transfer->transferState = phase_;
            }
            // Only the session, user name, server identifier and the single transfer carry values;
            // the other arguments are empty or default.
            return OverallStatus(Vantorel::Core::Types::Identifiers::SessionID(sessionId), Pal::DateTime(), "user",
                                 Vantorel::Core::Types::Identifiers::ServerApplicationID(serverId), "", "", {},
                                 std::nullopt, std::move(transfer), {});
        }
        std::optional<std::int64_t> GetSessionNumericValue() const override { return 60; }
        bool IsControlChannelLost() const override { return false; }

        // IClientFileSystem
        std::wstring GetAbsolutePath(const std::wstring&, const std::wstring&) const override { return L""; }
        std::optional<bool> IsSimulated() const override { return false; }
        std::future<std::vector<MountPointData>> GetMountPointsAsync() override { Unused(); }
        std::vector<MountPointData> GetMountPoints() override { Unused(); }
        std::future<std::vector<MountPointData>> GetActualMountPointsAsync() override { Unused(); }
        std::vector<MountPointData> GetActualMountPoints() override { Unused(); }
        std::future<std::vector<RelativeFileInformation>> ListFileOrDirectoryAsync(const std::wstring&,
                                                                                 const std::wstring&,
                                                                                 std::int32_t) override
        {
            Unused();
        }
        std::vector<RelativeFileInformation> ListFileOrDirectory(const std::wstring&, const std::wstring&,
                                                                 std::int32_t) override
        {
            Unused();
        }
        std::future<std::vector<RelativeFileInformation>> ListActualFileOrDirectoryAsync(const std::wstring&,
                                                                                       const std::wstring&,
                                                                                       std::int32_t) override
        {
            Unused();
        }
        std::vector<RelativeFileInformation> ListActualFileOrDirectory(const std::wstring&, const std::wstring&,
                                                                       std::int32_t) override
        {
            Unused();
        }
        std::future<bool> CreateDirectoryAsync(const std::wstring&, const std::wstring&) override { Unused(); }
        bool CreateDirectory(const std::wstring&, const std::wstring&) override { Unused(); }
        std::future<bool> RemoveFilesOrDirectoriesAsync(const std::wstring&, const std::vector<std::wstring>&) override
        {
            Unused();
        }
        bool RemoveFilesOrDirectories(const std::wstring&, const std::vector<std::wstring>&) override { Unused(); }
        std::future<void> RenameFileOrDirectoryAsync(const std::wstring&, const std::wstring&,
                                                     const std::wstring&) override
        {
            Unused();
        }
        void RenameFileOrDirectory(const std::wstring&, const std::wstring&, const std::wstring&) override { Unused(); }
        std::future<Pal::IO::BytesTotalAndFree> GetCapacityAsync(const std::wstring&) override { Unused(); }
        Pal::IO::BytesTotalAndFree GetCapacity(const std::wstring&) override { Unused(); }
        std::future<Pal::IO::BytesTotalAndFree> GetActualCapacityAsync(const std::wstring&) override { Unused(); }
        Pal::IO::BytesTotalAndFree GetActualCapacity(const std::wstring&) override { Unused(); }
        std::future<std::vector<AbsoluteFileInformation>> ResolveFileDifferenceAsync(
            const std::wstring&, const std::vector<std::wstring>&, const std::wstring&, const std::wstring&) override
        {
            Unused();
        }
        // Checks items one at a time in the given order. An item not in unchanged_ is reported
        // with its path joined under localFolder, and every item is recorded and passed to the
        // after-resolving action whether or not it differs. For example, items a and b with b
        // unchanged give one result for a, record both, and run the action twice. The last two
        // arguments are ignored.
        std::vector<AbsoluteFileInformation> ResolveFileDifference(const std::wstring& localFolder,
                                                                   const std::vector<std::wstring>& itemNames,
                                                                   const std::wstring&, const std::wstring&) override
        {
            std::vector<AbsoluteFileInformation> different;
            // Held across the whole loop, including the action calls.
            const std::lock_guard<std::mutex> lock(mutex_);
            for (const std::wstring& item : itemNames)
            {
                resolved_.push_back(item);
                if (unchanged_.count(item) == 0)
                    different.emplace_back(Pal::IO::Combine(localFolder, item));
                if (afterResolving_)
                    afterResolving_(item);
            }
            return different;
        }

        // IRemoteAdministration
        std::optional<bool> IsAdministrator() override { return false; }
        std::optional<bool> IsReadOnly() override { return false; }
        std::optional<bool> IsLockedToRootMountPoint() override { return false; }
        std::optional<bool> GetServerTransferCapability() override { return true; }
        std::optional<bool> GetServerVersionCapability() override { return true; }
        std::vector<OverallStatus> GetOverallStatusOfAllSessions() override { Unused(); }
        void SetMountPointInformation(const std::vector<MountPointInformation>&) override { Unused(); }
        std::vector<MountPointInformation> GetMountPointInformation() override { Unused(); }
        Vantorel::Core::Types::Network::OwnedAdvancedInformation GetAdvancedInformation() override { Unused(); }
        void SetAdvancedInformation(const std::optional<ChannelType>&) override { Unused(); }
        void SetUserAccountData(const std::vector<UserAccountData>&, bool) override { Unused(); }
        std::vector<UserAccountData> GetUserAccountData() override { Unused(); }
        std::vector<UserReportLogInformation> GetUserReportLogInformation(const Pal::LocalDateTime&,
                                                                          const Pal::LocalDateTime&) override
        {
            Unused();
        }
        std::string GetServerLogInformation() override { Unused(); }

        // ITransferQueue
        void AddTransfer(std::unique_ptr<IUploadDownload>& transfer) override
        {
            // Takes ownership by moving, which leaves the caller's pointer empty, and jobs queue
            // in the order they were added.
            const std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(transfer));
        }
        void RemoveTransfer(IUploadDownload*& transfer) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Erasing destroys the job. The caller's pointer is cleared only when the job was
            // found, so an unknown pointer comes back unchanged.
            const auto found = std::find_if(queue_.begin(), queue_.end(),
                                            [&](const auto& queued) { return queued.get() == transfer; });
            if (found != queue_.end())
            {
                queue_.erase(found);
                transfer = nullptr;
            }
        }
        bool TryGetFirstTransfer(IUploadDownload** transfer) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            *transfer = queue_.empty() ? nullptr : queue_.front().get();
            return *transfer != nullptr;
        }
        bool TryGetTransfer(const Pal::Guid&, IUploadDownload**) override { Unused(); }
        std::uint32_t GetTransferCount() override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return static_cast<std::uint32_t>(queue_.size());
        }

        // ITransfer
        TransferAndSessionIDs Upload(const std::string& name, const std::wstring& sourceLabel,
                                     const std::wstring& destinationLabel, const std::vector<std::wstring>& items,
                                     const std::wstring& destinationMountPoint, const std::wstring& target,
                                     const Bandwidth& proposedBandwidthLimit, bool isRecursive) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Records the call with an empty source folder and replaces the running transfer with
            // a new id, so later status polls report this upload. The returned pair is that id and
            // the fixed session.
            uploads_.push_back(UploadCall{name, sourceLabel, destinationLabel, std::wstring(), items,
                                          destinationMountPoint, target, proposedBandwidthLimit, isRecursive});
            runningTransfer_ = Pal::Guid::NewGuid();
            return {runningTransfer_, sessionId};
        }
        TransferAndSessionIDs UploadBeneath(const std::string& name, const std::wstring& sourceLabel,
                                            const std::wstring& destinationLabel, const std::wstring& sourceFolder,
                                            const std::vector<std::wstring>& relativeItems,
                                            const std::wstring& destinationMountPoint, const std::wstring& target,
                                            const Bandwidth& proposedBandwidthLimit, bool isRecursive) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Like Upload, but keeps the source folder, so a test can tell which of the two calls
            // the watcher made.
            uploads_.push_back(UploadCall{name, sourceLabel, destinationLabel, sourceFolder, relativeItems,
                                          destinationMountPoint, target, proposedBandwidthLimit, isRecursive});
            runningTransfer_ = Pal::Guid::NewGuid();
            return {runningTransfer_, sessionId};
        }
        TransferAndSessionIDs Download(const std::string&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, const std::vector<std::wstring>&, const std::wstring&,
                                       const Bandwidth&, bool) override
        {
            Unused();
        }
        // Cancelling always fails, and the bandwidth and segment setters below are accepted with
        // no effect, while their getters report nothing set.
        bool CancelTransfer(const Pal::Guid&) override { return false; }
        // True only for this client's own fixed session id.
        bool MatchesSessionId(const Pal::Guid& id) override { return id == sessionId; }
        void SetDynamicBandwidth(const Bandwidth&) override {}
        Bandwidth GetDynamicBandwidth() override { return std::nullopt; }
        std::optional<std::int32_t> GetMaximumUdpSegmentSize() override { return std::nullopt; }
        void SetMaximumUdpSegmentSize(std::int32_t) override {}

    private:
        // Marked noreturn, so members with a return type can end in this call without a return
        // statement.
        [[noreturn]] static void Unused() { Pal::Throw("Not used by a folder watcher."); }

        mutable std::mutex mutex_;
        // The exact item strings that the difference check treats as the same on the server.
        std::set<std::wstring> unchanged_;
        TransferPhase phase_ = TransferPhase::Completed;
        // The number of polls still to be answered with a stale completed transfer.
        int stalePolls_ = 0;
        bool statusLost_ = false;
        int statusPolls_ = 0;
        std::vector<std::wstring> resolved_;
        std::function<void(const std::wstring&)> afterResolving_;
        std::vector<UploadCall> uploads_;
        // Owned jobs in the order they were added; the front one is what TryGetFirstTransfer
        // returns.
        std::vector<std::unique_ptr<IUploadDownload>> queue_;
        // The id of the last upload started, default-constructed until the first one.
        Pal::Guid runningTransfer_;
    };

    // Collects the log lines written while it exists.
    class LogCapture
    {
    public:
        // Saves the current level before lowering it to Debug, so debug lines are captured too,
        // and registers this object as the callback's context.
        LogCapture() : previousLevel_(Pal::Logging::GlobalLevel())
        {
            Pal::Logging::SetGlobalLevel(Pal::Logging::Debug);
            Pal::Logging::SetLogCallback(&LogCapture::Collect, this);
        }
        ~LogCapture()
        {
            // Clears the callback first, so no later line reaches this object after it is gone,
            // then restores the level saved at construction.
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            Pal::Logging::SetGlobalLevel(previousLevel_);
        }
        // Copying is deleted because the registered context is this object's own address.
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        std::vector<std::string> Lines() const
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return lines_;
        }
        bool Contains(const std::string& text) const
        {
            const std::vector<std::string> lines = Lines();
            // Matches whole lines exactly rather than substrings, and searches a copy taken under
            // the lock.
            return std::find(lines.begin(), lines.end(), text) != lines.end();
        }

    private:
        // Runs for each log line with the capture as context. It takes the lock because lines can
        // be added while a test is reading them.
        static void Collect(std::int32_t, void* context, const char* text)
        {
            auto* self = static_cast<LogCapture*>(context);
            const std::lock_guard<std::mutex> lock(self->mutex_);
            self->lines_.emplace_back(text);
        }

        Pal::Logging::LogLevel previousLevel_;
        mutable std::mutex mutex_;
        std::vector<std::string> lines_;
    };

    // Polls the condition until it holds or the time is up; the caller asserts on the answer.
    inline bool WaitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Measures against the steady clock, so changes to the wall clock do not move the
        // deadline, and checks about every 20 milliseconds.
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // One last check after the deadline, so a condition that became true during the final
        // sleep still counts; with a zero limit, only this check runs.
        return condition();
    }
}
