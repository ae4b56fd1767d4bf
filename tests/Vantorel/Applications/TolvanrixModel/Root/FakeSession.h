/*
 * Declares the doubles the root-model tests plug in. FakeFileManager stands in for a session's
 * main file browser and wires up only location, selection and a reload count. FakeSession
 * implements the root session interface over a real transfers model and a real history model.
 * Public fields let a test set flags before the root model asks, and read back counters such as
 * mountPointChecks, reconnectingCalls and the browser's reloads. The Made list, filled through
 * Factory, is how a test reaches the sessions the root model creates on its worker.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/IRootSessionModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersModel.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport
{
    using Vantorel::Core::Types::IO::MountPointData;
    using Vantorel::Core::Types::IO::RelativeFileInformation;

    // A file browser whose position and selection the test sets.
    class FakeFileManager : public Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel
    {
    public:
        // Replaces the whole position at once; a nullopt mount point makes HasSelectedMountPoint
        // false and GetCurrentLocation throw.
        void SetPosition(std::optional<MountPointData> mountPoint, const std::wstring& directory,
                         std::vector<RelativeFileInformation> selectedRows);
        // Counts Reload calls; the counter is atomic because the root model reloads on its worker
        // while the test reads the count.
        int Reloads() const { return reloads_; }

        void SetFileManagerChanged(Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerChanged*) override {}
        // Always returns false and stores nothing; the fake's position comes only from
        // SetPosition.
        bool InitializeFromTabData(const std::vector<MountPointData>&, const std::optional<std::int32_t>&,
                                   const std::wstring&, const std::vector<RelativeFileInformation>&,
                                   const std::optional<std::int64_t>&, const std::optional<std::int64_t>&, bool) override
        {
            return false;
        }
        void SelectRelativeDirectory(const std::wstring&) override {}
        void OpenFolder(std::int32_t) override {}
        void NavigateUpOneFolder() override {}
        void SelectMountPoint(std::int32_t) override {}
        void SelectDirectoryAsync(std::int32_t, const RelativeFileInformation&) override {}
        std::wstring GetFirstSelectedName() override;
        std::wstring GetFileOrFolderThatWillBeRenamed() override { return std::wstring(); }
        bool IsSingleFolderSelected() override;
        void RenameFileOrFolderAsync(const std::wstring&) override {}
        void DeleteFilesOrFoldersAsync(const std::wstring&, std::vector<std::wstring>) override {}
        void CreateFolderAsync(const std::wstring&) override {}
        bool AnyFilesOrFoldersCurrentlySelected() override;
        bool HasSelectedMountPoint() override;
        bool SetSelectedMountPointIndex(const std::optional<std::int32_t>&) override { return false; }
        void DeleteSelectedFilesOrFolders() override {}
        bool UpdateFilesFoldersSelection(const std::vector<int>&) override { return false; }
        void InitializeWhenOnlyBrowsingFoldersAsync(bool) override {}
        // The one navigation call that leaves a trace; tests compare the count before and after a
        // poll.
        void Reload() override { ++reloads_; }
        void GetCurrentLocation(MountPointData& mountPoint, RelativeFileInformation& directory,
                                std::vector<RelativeFileInformation>& selectedRows) override;
        std::int64_t GetFreeBytes() override { return 0; }
        std::int64_t GetTotalBytes() override { return 0; }
        std::optional<std::int32_t> GetSelectedMountPointIndex() override { return std::nullopt; }
        bool GetShouldDisplayContextMenu() override { return false; }
        void SetShouldDisplayContextMenu(bool) override {}
        bool GetHasFolderSelected() override { return false; }
        bool GetCanNavigateUpOneFolder() override { return false; }
        void SetHasFolderSelected(bool) override {}
        std::string GetCurrentFileOrDirectorySizeInBytesMessage() override { return empty_; }
        std::string GetCurrentFileOrDirectoryMessage() override { return empty_; }
        std::string GetCurrentlySelectedFileExtensionMessage() override { return empty_; }
        bool GetCurrentlySelectedItemType() override { return false; }
        double GetPercentDiskUsed() override { return 0; }
        std::wstring GetSelectedMountPointName() override { return emptyWide_; }
        std::wstring GetSelectedMountPointFullPath() override { return emptyWide_; }
        // Returns a default entry, not the directory given to SetPosition.
        RelativeFileInformation GetSelectedMountPointRelativeDirectory() override { return directoryEntry_; }
        std::wstring GetSelectedEffectiveFileOrFolderPath() override { return emptyWide_; }
        void Sort(std::int32_t, bool) override {}

    private:
        // Guards mountPoint_, directory_ and selected_; reloads_ is atomic and does not take this
        // lock.
        std::mutex lock_;
        std::optional<MountPointData> mountPoint_;
        RelativeFileInformation directory_;
        std::vector<RelativeFileInformation> selected_;
        std::atomic<int> reloads_{0};
        // Constant empty values returned by the getters that this fake does not model.
        const std::string empty_;
        const std::wstring emptyWide_;
        const RelativeFileInformation directoryEntry_;
    };

    // A session over a client with the real transfers and history models and a fake main browser.
    class FakeSession : public Vantorel::Applications::TolvanrixModel::Session::IRootSessionModel
    {
    public:
        // The client must be non-null, because its id and channel type are read while the
        // transfers model is built.
        FakeSession(std::weak_ptr<Vantorel::Applications::TolvanrixModel::IRunTaskOnBackgroundThread> runner,
                    std::shared_ptr<Vantorel::Engine::IClient> client, std::string name);

        // The sessions a factory made, in order; the model makes them on its worker.
        class Made
        {
        public:
            // Called by the factory, which the root model may run on its worker, so it locks.
            void Add(std::shared_ptr<FakeSession> session);
            std::vector<std::shared_ptr<FakeSession>> All();
            // The last one made for the client, or null.
            std::shared_ptr<FakeSession> Of(const Pal::Guid& clientId);

        private:
            std::mutex lock_;
            std::vector<std::shared_ptr<FakeSession>> sessions_;
        };

        // The session factory the tests give the root model.
        static Vantorel::Applications::TolvanrixModel::Session::SessionModelFactory Factory(std::shared_ptr<Made> made);

        // Each session gets its own browser; both main-browser getters return it, while the
        // alternate browsers are null.
        std::shared_ptr<FakeFileManager> fileManager = std::make_shared<FakeFileManager>();
        // Every value passed to SetIsReconnecting, in call order and with repeats, unlike the
        // parent notifications, which skip repeats.
        std::vector<bool> reconnectingCalls;
        // Raised by CheckMountPointsVersion, which ignores the status it is given.
        std::atomic<int> mountPointChecks{0};
        // Plain flags returned by IsReadOnly, IsAdministrator and ServerSupportsWatchFolders; set
        // them before the root model asks.
        bool readOnly = false;
        bool administrator = false;
        bool supportsWatchFolders = true;

        const Pal::Guid& GetClientID() override { return clientId_; }
        // An empty client id marks the local session; IsRemote is always the opposite answer.
        bool IsLocal() override { return clientId_.IsEmpty(); }
        bool IsRemote() override { return !clientId_.IsEmpty(); }
        bool IsSimulatedIO() override { return false; }
        bool IsLockedToRootMountPoint() override { return false; }
        bool IsReadOnly() override { return readOnly; }
        bool IsAdministrator() override { return administrator; }
        bool IsReconnecting() override { return reconnecting_; }
        void SetIsReconnecting(bool value) override;
        bool GetShowTransferReport() override { return false; }
        bool GetCanConfigureServer() override { return false; }
        // The operating system is reported as the session name, so both getters return name_.
        const std::string& GetOperatingSystem() override { return name_; }
        std::int32_t GetDataChannelType() override { return 0; }
        bool GetShowUploadDownloadLimitValues() override { return false; }
        const std::string& GetSessionName() override { return name_; }
        Vantorel::Applications::TolvanrixModel::BitRateValue GetUploadBandwidthLimit() override { return {}; }
        Vantorel::Applications::TolvanrixModel::BitRateValue GetDownloadBandwidthLimit() override { return {}; }
        std::string GetVersionAndDataChannelType() override { return std::string(); }
        std::string GetServerVersionNumberAsString() override { return std::string(); }
        bool ServerSupportsWatchFolders() override { return supportsWatchFolders; }
        std::shared_ptr<Vantorel::Engine::IClient> GetClient() override { return client_; }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::Configuration::IConfigurationModel>
        GetConfigurationModel() override
        {
            return nullptr;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::Transfers::ITransfersModel> GetTransfersModel() override
        {
            return transfers;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::TransferReport::ITransferReportModel>
        GetTransferReportModel() override
        {
            return nullptr;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::History::IHistoryModel> GetHistoryModel() override
        {
            return history;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeModel> GetWelcomeModel() override
        {
            return nullptr;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel>
        GetMainFileManagerModel() override
        {
            return fileManager;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel>
        GetMainFileManagerModelAsFileBrowser() override
        {
            return fileManager;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel>
        GetAltFileManagerModel() override
        {
            return nullptr;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel>
        GetAltFolderOnlyFileManagerModel() override
        {
            return nullptr;
        }
        void SetBandwidthLimitForTransfer(const Vantorel::Core::Types::Identifiers::TransferID& transferId,
                                          const Vantorel::Core::Types::Network::OptionalBandwidth& limit) override;
        // Passed straight to the real transfers model, so the answer depends on its current item.
        bool RequestBandwidthLimitForCurrentItem() override { return transfers->RequestBandwidthLimitForCurrentItem(); }

        // Only counts the call; polling tests use the count to see whether a poll checked the
        // mount points.
        void CheckMountPointsVersion(const std::optional<Vantorel::Core::Common::Channel::OverallStatus>&) override
        {
            ++mountPointChecks;
        }
        void AddTransfersItem(Vantorel::Core::Types::Job::IUploadDownload* job, const std::string& name,
                              const std::wstring& sourceLabel, const std::wstring& destination) override;

        // Public so tests can read rows and transfer state directly; built in the constructor from
        // the client.
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::Transfers::TransfersModel> transfers;
        // A real, empty history per session; ended transfers are recorded here.
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::History::HistoryModel> history =
            std::make_shared<Vantorel::Applications::TolvanrixModel::Session::History::HistoryModel>();
        // Set by the factory after construction; weak, so the session does not keep the root
        // model's callbacks alive.
        std::weak_ptr<Vantorel::Applications::TolvanrixModel::Session::ISessionParentCallbacks> parent;

    private:
        std::shared_ptr<Vantorel::Engine::IClient> client_;
        // Copied from the client once and never changed, which lets GetClientID return a
        // reference.
        const Pal::Guid clientId_;
        const std::string name_;
        // Atomic, so SetIsReconnecting can swap in the new value and learn the old one in one
        // step.
        std::atomic<bool> reconnecting_{false};
    };
}
