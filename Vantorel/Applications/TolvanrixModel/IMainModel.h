#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <memory>
#include <string>

namespace Vantorel::Applications::TolvanrixModel
{
    namespace Activity
    {
        class IActivityModel;
    }
    namespace Connect
    {
        class IConnectModel;
    }
    namespace Orchestration
    {
        class IOrchestrationModel;
    }
    namespace Scheduled
    {
        class IScheduledModel;
    }
    namespace Settings
    {
        class ISettingsModel;
    }
    namespace WatchFolders
    {
        class IWatchFoldersModel;
    }

    class IMainModelChanged;
    class IMainModelNotifyErrors;

    // The root of the application model as the main view model uses it, on the GUI thread. What needs
    // the engine or the network is posted to the model's worker and returns at once.
    class IMainModel
    {
    public:
        virtual ~IMainModel() = default;

        // Opens the left pane on the local computer and runs the first-start test.
        virtual void DoTheInitialLoad() = 0;
        // Loads the settings and the watch folders, creates the engine and its local client on the
        // model's worker (waiting for that) and starts the watch-folder supervisor.
        virtual void Start() = 0;
        virtual void Stop() = 0;
        // Stops the supervisor and the worker's queue: queued and later actions never run.
        virtual void StopBackgroundPolling() = 0;
        // Lets go of the engine's remote clients, saves the settings and the watch folders and ends
        // the worker. The model cannot be started again.
        virtual void Shutdown() = 0;
        virtual void SetMainModelChanged(IMainModelChanged* listener) = 0;
        virtual void SetMainModelNotifyErrors(IMainModelNotifyErrors* sink) = 0;
        virtual std::shared_ptr<Activity::IActivityModel> GetActivityModel() = 0;
        virtual std::shared_ptr<Connect::IConnectModel> GetConnectModel() = 0;
        virtual std::shared_ptr<Orchestration::IOrchestrationModel> GetOrchestrationModel() = 0;
        virtual std::shared_ptr<Scheduled::IScheduledModel> GetScheduledModel() = 0;
        virtual std::shared_ptr<Settings::ISettingsModel> GetSettingsModel() = 0;
        virtual std::shared_ptr<WatchFolders::IWatchFoldersModel> GetWatchFoldersModel() = 0;
        virtual bool AnyTransfersStillPending() = 0;
        // The name of the first selected item of the source pane.
        virtual std::wstring GetSuggestedTransferName(bool isUpload) = 0;
        virtual void TransferSelectedFilesAndFolders(const std::string& transferName, bool isUpload) = 0;
        virtual void RemoveOrCancelTransferAsync(int rowIndex) = 0;
        virtual void RequestNewWatchFolderAsync() = 0;
        virtual void AddNewWatchFolder(const std::string& name, const std::string& host,
                                       const Core::Types::Identifiers::ServerApplicationID& vantorelID,
                                       const std::string& username,
                                       const Core::Types::Identifiers::ConnectionID& connectionID,
                                       const std::wstring& source, const std::wstring& destinationMountPoint,
                                       const std::wstring& destinationRelativePath, bool isUdp, bool isRecursive) = 0;
        virtual bool StartEditBandwithLimitsForCurrentTransfer() = 0;
        virtual void SetBandwithLimitsForTransferAsync(const Pal::Guid& clientID,
                                                       const Core::Types::Identifiers::TransferID& transferID,
                                                       const Core::Types::Network::OptionalBandwidth& limit) = 0;
        virtual void NotifyActivatedFileBrowserTabAsync(const Pal::Guid& clientID) = 0;
        virtual void NotifyRemovedExistinFileBrowserTabAsync(const Pal::Guid& clientID) = 0;
        // "7.7" and "v7_7"; valid once Start has completed.
        virtual const std::string& GetVersion() = 0;
        virtual const std::string& GetVersionForWebCheck() = 0;
        // The lowest bit of the poll counter: it flips with every completed status poll.
        virtual bool GetBackgroundThreadLedState() = 0;
        // Posts one status poll unless one is queued or running.
        virtual void RunBackgroundPolling() = 0;
        virtual bool CanAddNewWatchFolder() = 0;
        virtual bool CanShowVantorelServerActivity() = 0;
        virtual std::wstring GetFullPathOfCurrentLeftFileOrFolder() = 0;
        virtual std::wstring GetFullPathOfCurrentRightFileOrFolder() = 0;
        virtual bool CanCurrentlyStartAnUpload() = 0;
        virtual bool CanCurrentlyStartADownload() = 0;
        // On the GUI thread, while a background action waits for a server: every remote session's
        // request in progress fails now and its connection is opened again at the next poll.
        virtual void CancelServerRequestsInProgress() = 0;
    };
}
