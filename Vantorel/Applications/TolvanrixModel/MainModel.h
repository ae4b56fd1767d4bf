#pragma once

#include "Pal/Guid.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Applications/TolvanrixModel/Activity/IActivityModel.h"
#include "Vantorel/Applications/TolvanrixModel/Connect/IConnectModel.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModel.h"
#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/MainModelParts.h"
#include "Vantorel/Applications/TolvanrixModel/Orchestration/IOrchestrationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/IScheduledModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/IRootSessionModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/ISessionModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/IFileBrowserModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/ISettingsModel.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/IWatchFoldersModel.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Types/LocalServerAccount.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Types::Job
{
    class IUploadDownload;
}

namespace Vantorel::Core::Types::Transfer
{
    struct TransferStatus;
}

namespace Vantorel::Engine
{
    class IClient;
    class IClientFactory;
}

namespace Vantorel::Applications::TolvanrixModel
{
    class FileBrowserTabData;

    // The root of the desktop program's application model. It owns the engine with its local client,
    // the "MainModel" worker on which every background action runs, the sub-models that belong to no
    // session, one session per engine client and the watch-folder supervisor, and it runs the status
    // poll that starts and follows the transfers.
    //
    // The lifecycle calls and the questions of the main window come from the GUI thread; sessions,
    // clients and jobs change only on the worker. The sessions map and the active remote session are
    // shared between the two under a lock that is never held while a session or listener is called.
    class MainModel : public std::enable_shared_from_this<MainModel>,
                      public IMainModel,
                      public IRunTaskOnBackgroundThread,
                      public Activity::IActivityParentCallbacks,
                      public Connect::IConnectParentCallbacks,
                      public Settings::FileBrowser::IFileBrowserParentCallbacks,
                      public Orchestration::IOrchestrationParentCallbacks,
                      public Scheduled::IScheduledParentCallbacks,
                      public Settings::ISettingsParentCallbacks,
                      public Session::ISessionParentCallbacks,
                      public WatchFolders::IWatchFoldersParentCallbacks
    {
        struct ConstructionToken
        {
        };

    public:
        using ChannelType = Core::Common::Channel::ChannelType;
        using IClient = Engine::IClient;
        using IUploadDownload = Core::Types::Job::IUploadDownload;
        using SessionPointer = std::shared_ptr<Session::IRootSessionModel>;

        // The password with which the first start logs in to a freshly set-up local server.
        static constexpr const char* LocalServerAdministrator = Core::Types::LocalServerAccount::AdministratorName;
        static constexpr const char* LocalServerDefaultPassword =
            Core::Types::LocalServerAccount::DefaultAdministratorPassword;

        // No engine, client or session exists yet; the "MainModel" worker runs already.
        static std::shared_ptr<MainModel> Create(const Pal::Guid& applicationId);
        static std::shared_ptr<MainModel> Create(const Pal::Guid& applicationId, MainModelParts parts);

        // Use Create: the sub-models can only be given their parent once the model is shared.
        MainModel(ConstructionToken, const Pal::Guid& applicationId, MainModelParts parts);
        ~MainModel() override;

        MainModel(const MainModel&) = delete;
        MainModel& operator=(const MainModel&) = delete;

        // IMainModel
        void DoTheInitialLoad() override;
        void Start() override;
        void Stop() override;
        void StopBackgroundPolling() override;
        void Shutdown() override;
        void SetMainModelChanged(IMainModelChanged* listener) override;
        void SetMainModelNotifyErrors(IMainModelNotifyErrors* sink) override;
        std::shared_ptr<Activity::IActivityModel> GetActivityModel() override;
        std::shared_ptr<Connect::IConnectModel> GetConnectModel() override;
        std::shared_ptr<Orchestration::IOrchestrationModel> GetOrchestrationModel() override;
        std::shared_ptr<Scheduled::IScheduledModel> GetScheduledModel() override;
        std::shared_ptr<Settings::ISettingsModel> GetSettingsModel() override;
        std::shared_ptr<WatchFolders::IWatchFoldersModel> GetWatchFoldersModel() override;
        bool AnyTransfersStillPending() override;
        std::wstring GetSuggestedTransferName(bool isUpload) override;
        void TransferSelectedFilesAndFolders(const std::string& transferName, bool isUpload) override;
        void RemoveOrCancelTransferAsync(int rowIndex) override;
        void RequestNewWatchFolderAsync() override;
        void AddNewWatchFolder(const std::string& name, const std::string& host,
                               const Core::Types::Identifiers::ServerApplicationID& vantorelID,
                               const std::string& username, const Core::Types::Identifiers::ConnectionID& connectionID,
                               const std::wstring& source, const std::wstring& destinationMountPoint,
                               const std::wstring& destinationRelativePath, bool isUdp, bool isRecursive) override;
        bool StartEditBandwithLimitsForCurrentTransfer() override;
        void SetBandwithLimitsForTransferAsync(const Pal::Guid& clientID,
                                               const Core::Types::Identifiers::TransferID& transferID,
                                               const Core::Types::Network::OptionalBandwidth& limit) override;
        void NotifyActivatedFileBrowserTabAsync(const Pal::Guid& clientID) override;
        void NotifyRemovedExistinFileBrowserTabAsync(const Pal::Guid& clientID) override;
        const std::string& GetVersion() override;
        const std::string& GetVersionForWebCheck() override;
        bool GetBackgroundThreadLedState() override;
        void RunBackgroundPolling() override;
        bool CanAddNewWatchFolder() override;
        bool CanShowVantorelServerActivity() override;
        std::wstring GetFullPathOfCurrentLeftFileOrFolder() override;
        std::wstring GetFullPathOfCurrentRightFileOrFolder() override;
        bool CanCurrentlyStartAnUpload() override;
        void CancelServerRequestsInProgress() override;
        bool CanCurrentlyStartADownload() override;

        // IRunTaskOnBackgroundThread
        bool IsBackgroundThreadAvailable() override;
        void RunTaskOnBackgroundThread(const std::function<void()>& action, const std::string& debugName,
                                       std::optional<int> errorCode) override;

        // IConnectParentCallbacks
        std::vector<Connect::BookmarksItem> GetBookmarks(std::int32_t* changeCounter) override;
        std::string GetLastServer() override;
        std::string GetLastUsername() override;
        void SetLastServerAndUsername(const std::string& server, const std::string& username) override;
        void ConnectToServer(const std::string& server, const std::string& username, const std::string& password,
                             const std::optional<ChannelType>& preferredChannelType, bool addToBookmarks,
                             bool simulatedIO, const std::optional<std::int32_t>& socketBufferSize,
                             const std::optional<std::int32_t>& maximumUdpSegmentSize) override;

        // ISessionParentCallbacks
        void NotifySelectedFilesAndFoldersChanged(const Pal::Guid& clientId, const std::wstring& fullPath,
                                                  const std::wstring& rootRelativePath) override;
        void BandwithLimitForCurrentTransferChanged(const Pal::Guid& clientId,
                                                    const Core::Types::Identifiers::TransferID& transferId,
                                                    const Core::Types::Network::OptionalBandwidth& limit,
                                                    const std::string& limitText, int unitIndex) override;
        void BandwithLimitRequestFailed(const Pal::Guid& clientId) override;
        void RemoveOrCancelTransfer(const Pal::Guid& clientId, int rowIndex) override;
        void HistoryListsChanged(const Pal::Guid& clientId) override;
        void NotifySessionReconnectingStatusChanged(const Pal::Guid& clientId, bool isReconnecting) override;

        // Runs the watch-folder supervisor unless it runs already.
        void StartWatchFolderSupervisor();
        // Clears the supervisor's flag and waits until it has returned.
        void StopWatchFolderSupervisor();
        // The first-start test: log in to the local server as its administrator when this user has
        // not completed the welcome and this machine has a server configuration. A refused login ends
        // the tries for good (the welcome marker is written); an unreachable server is tried again at
        // the next start.
        void ConnectLocalServerIfWelcomeNotCompleted();
        void LogInToLocalServerAsAdmin();
        // Posts the action that adds the local computer's session.
        void CreateTheLeftHandLocalComputerFileView();
        // Checks the arguments on the caller's thread (user errors 18, 19, 20 for an empty host, user
        // name or password; whitespace in the user name or password is refused), then posts the
        // connection. With raiseWelcome the welcome window follows a successful connection.
        void DoConnectToVantorelAsync(const std::string& host, const std::string& username,
                                      const std::string& password,
                                      const std::optional<ChannelType>& preferredChannelType, bool addToBookmarks,
                                      bool simulatedIO, const std::optional<std::int32_t>& socketBufferSize,
                                      const std::optional<std::int32_t>& maximumUdpSegmentSize, bool raiseWelcome);

        IMainModelNotifyErrors* GetMainModelNotifyErrors() const;

    private:
        struct Impl;

        // The "MainModel" worker: one thread, started at once, on which every background action runs.
        static std::unique_ptr<Pal::TaskService> CreateTaskService();

        void WireSubModels();
        // Posts unless the model is stopped; false when the action was dropped.
        bool PostBackgroundAction(const std::function<void()>& action, const std::string& debugName,
                                  std::optional<int> errorCode);
        IMainModelChanged* Listener() const;

        // Sessions.
        SessionPointer GetSessionModel(const Pal::Guid& clientId);
        SessionPointer GetSessionModelForTab(const Pal::Guid& clientId);
        // Null when the id has no session.
        SessionPointer FindSessionModel(const Pal::Guid& clientId);
        std::vector<SessionPointer> GetSessionsInKeyOrder();
        std::optional<Pal::Guid> GetActiveRemoteSession();
        std::shared_ptr<IClient> GetClient(const Pal::Guid& clientId);
        bool GetLeftAndRightSessions(SessionPointer& left, SessionPointer& right);
        void AddLocalSession();
        void AddRemoteSession(const std::shared_ptr<IClient>& client, const std::string& username,
                              const std::string& host);
        void AddSession(const std::shared_ptr<IClient>& client, const std::string& name);
        SessionPointer CreateSessionModel(const std::shared_ptr<IClient>& client, const std::string& name);
        FileBrowserTabData PrepareTabData(const std::shared_ptr<IClient>& client);
        void ConnectToVantorel(const std::string& host, const std::string& username, const std::string& password,
                               const std::optional<ChannelType>& preferredChannelType, bool addToBookmarks,
                               bool simulatedIO, const std::optional<std::int32_t>& socketBufferSize,
                               const std::optional<std::int32_t>& maximumUdpSegmentSize, bool raiseWelcome);
        void ConnectAndAddSession(const std::shared_ptr<IClient>& client, const std::string& host,
                                  const std::string& username, const std::string& password,
                                  const std::optional<ChannelType>& preferredChannelType, bool addToBookmarks);
        void AddBookmarkAndSave(const std::string& host, const std::string& username);
        void RaiseWelcomeWindow(const std::shared_ptr<IClient>& client);
        // After a failed first-start login: once this machine's server refused the default password,
        // writes the welcome marker so that later starts no longer try it. Only a server whose
        // certificate matched the machine-wide one was asked (CreateLocalServerClient): a listener that
        // is not the server never gets that far, and so never stops the welcome.
        void StopFirstStartLoginIfRefused(const std::exception& failure);
        void ActivateSession(const Pal::Guid& clientId);
        void CloseSession(const Pal::Guid& clientId);
        void DropClient(const std::shared_ptr<IClient>& client);
        void TrashPendingJobs(const std::shared_ptr<IClient>& client);
        std::shared_ptr<IClient> CreateRemoteClient(bool simulatedIO, const std::optional<std::int32_t>& socketBufferSize,
                                                    const std::optional<std::int32_t>& maximumUdpSegmentSize);
        // The client of the first start's login to this machine's server.
        std::shared_ptr<IClient> CreateLocalServerClient();
        // The parts' factory, else the engine's.
        Engine::IClientFactory& ClientFactory();
        void ReleaseClient(const std::shared_ptr<IClient>& client);

        // The status poll.
        void RunStatusPoll();
        void PollLocalClientIfDue();
        void PollLocalClient();
        void PollRemoteClients();
        void PollRemoteClient(const std::shared_ptr<IClient>& client);
        void HandleTransferStatus(const std::shared_ptr<IClient>& client,
                                  const Core::Types::Transfer::TransferStatus& status);
        IUploadDownload* FindJob(const Pal::Guid& clientId, const Core::Types::Transfer::TransferStatus& status);
        void ExecuteFirstQueuedJob(const Pal::Guid& clientId);
        void UpdateTransferProgress(const Pal::Guid& clientId, const Core::Types::Transfer::TransferStatus& status);
        void UpdateTransferState(const Core::Types::Transfer::TransferStatus& status, IUploadDownload& job);
        void CompleteTransfer(const Core::Types::Transfer::TransferStatus& status, IUploadDownload* job);
        void RemoveTransferItem(IUploadDownload& job);
        void RecordInHistory(const Core::Types::Transfer::TransferStatus& status, IUploadDownload& job);
        void RemoveJobAndReloadView(IUploadDownload* job);
        void MarkSessionOffline(const std::shared_ptr<IClient>& client);
        void UpdateActivity(const std::vector<Core::Common::Channel::OverallStatus>& statuses);
        void CullDeadRemoteClients();
        void ClearIdleTransferStates();

        // Transfers.
        struct TransferSelection;
        void SubmitTransferAsync(TransferSelection selection);
        void SubmitTransfer(const TransferSelection& selection);
        std::unique_ptr<IUploadDownload> MakeTransferJob(const TransferSelection& selection,
                                                         const std::wstring& sourceLabel,
                                                         const std::wstring& destinationLabel,
                                                         const std::shared_ptr<IClient>& leftClient,
                                                         const std::shared_ptr<IClient>& rightClient);
        std::unique_ptr<IUploadDownload> MakeUploadJob(const TransferSelection& selection,
                                                       const std::wstring& sourceLabel,
                                                       const std::wstring& destinationLabel,
                                                       const std::shared_ptr<IClient>& leftClient,
                                                       const std::shared_ptr<IClient>& rightClient);
        std::unique_ptr<IUploadDownload> MakeDownloadJob(const TransferSelection& selection,
                                                         const std::wstring& sourceLabel,
                                                         const std::wstring& destinationLabel,
                                                         const std::shared_ptr<IClient>& leftClient,
                                                         const std::shared_ptr<IClient>& rightClient);
        static bool CanTransfer(Session::IRootSessionModel& source, Session::IRootSessionModel& destination);
        static std::wstring GetLocalPathOfPosition(Session::FileManager::IFileManagerModel& fileManager);
        static void GetServerPathOfPosition(Session::FileManager::IFileManagerModel& fileManager,
                                            std::wstring& mountPoint, std::wstring& relativePath);
        void RemoveOrCancelTransferAt(int rowIndex);
        void ProposeWatchFolder(const std::shared_ptr<IClient>& client, const std::wstring& source,
                                const std::wstring& destinationMountPoint, const std::wstring& destinationRelativePath);

        std::unique_ptr<Impl> impl_;
    };
}
