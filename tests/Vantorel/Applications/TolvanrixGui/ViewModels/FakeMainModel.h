/*
 * Stands in for the root model in the main view model tests. Each operation a test wants to see
 * appends its name to calls through Call, which throws when that name equals failingCall and
 * failWith is set. Answers come from public fields the test sets beforehand, and calls that carry
 * data also keep their arguments in watchFolders, limits, transfers or activatedTabs, in call
 * order. The sub-model getters hand out real sub-models built once with the fake, so each getter
 * call returns the same instance and records nothing. No member locks, so calls and reads belong
 * on one thread.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityModel.h"
#include "Vantorel/Applications/TolvanrixModel/Connect/ConnectModel.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModel.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelChanged.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelNotifyErrors.h"
#include "Vantorel/Applications/TolvanrixModel/Orchestration/OrchestrationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsModel.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/WatchFoldersModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GuiTests
{
    // A root model that records the calls of the main view model and answers from its fields. The
    // sub-models are the real ones, which need no engine. Any call can be made to throw by naming it
    // in failWith.
    class FakeMainModel : public Vantorel::Applications::TolvanrixModel::IMainModel
    {
    public:
        using IMainModelChanged = Vantorel::Applications::TolvanrixModel::IMainModelChanged;
        using IMainModelNotifyErrors = Vantorel::Applications::TolvanrixModel::IMainModelNotifyErrors;
        using ServerApplicationID = Vantorel::Core::Types::Identifiers::ServerApplicationID;
        using ConnectionID = Vantorel::Core::Types::Identifiers::ConnectionID;
        using TransferID = Vantorel::Core::Types::Identifiers::TransferID;
        using OptionalBandwidth = Vantorel::Core::Types::Network::OptionalBandwidth;

        // Arguments of one AddNewWatchFolder call, kept field for field in the order the method
        // takes them.
        struct WatchFolderCall
        {
            std::string name;
            std::string host;
            ServerApplicationID vantorelID;
            std::string username;
            ConnectionID connectionID;
            std::wstring source;
            std::wstring destinationMountPoint;
            std::wstring destinationRelativePath;
            bool isUdp = false;
            bool isRecursive = false;
        };

        // Arguments of one SetBandwithLimitsForTransferAsync call.
        struct LimitCall
        {
            Pal::Guid clientID;
            TransferID transferID;
            OptionalBandwidth limit;
        };

        // Calls in order, by name.
        std::vector<std::string> calls;
        // The name of the operation that throws, and what it throws.
        std::string failingCall;
        // Run only after the name is recorded, so a failing call still shows in calls; whatever it
        // throws reaches the caller as the real model's failure would.
        std::function<void()> failWith;

        // Last value passed to SetMainModelChanged; null after a view model detaches.
        IMainModelChanged* listener = nullptr;
        IMainModelNotifyErrors* errorSink = nullptr;
        // Every value SetMainModelChanged received, nulls included, so a test can check that a
        // view model registered and later cleared itself, in that order.
        std::vector<IMainModelChanged*> listenerHistory;
        // GetVersion and GetVersionForWebCheck return references to these two fields, not copies.
        std::string version = "7.7";
        std::string versionForWebCheck = "v7_7";
        // Returned by GetSuggestedTransferName for uploads and downloads alike, since the
        // direction is ignored.
        std::wstring suggestedName;
        bool canUpload = false;
        bool canDownload = false;
        bool canAddWatchFolder = false;
        bool canShowActivity = false;
        // Bumped by RunBackgroundPolling; its lowest bit drives GetBackgroundThreadLedState.
        int pollCount = 0;
        std::vector<WatchFolderCall> watchFolders;
        std::vector<LimitCall> limits;
        // Name and isUpload of each TransferSelectedFilesAndFolders call.
        std::vector<std::pair<std::string, bool>> transfers;
        std::vector<Pal::Guid> activatedTabs;

        // Made with the fake and never replaced by it, so a view model and the test see the same
        // sub-model objects for the fake's whole life.
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Activity::ActivityModel> activity =
            std::make_shared<Vantorel::Applications::TolvanrixModel::Activity::ActivityModel>();
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Connect::ConnectModel> connect =
            std::make_shared<Vantorel::Applications::TolvanrixModel::Connect::ConnectModel>();
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Orchestration::OrchestrationModel> orchestration =
            std::make_shared<Vantorel::Applications::TolvanrixModel::Orchestration::OrchestrationModel>();
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Scheduled::ScheduledModel> scheduled =
            std::make_shared<Vantorel::Applications::TolvanrixModel::Scheduled::ScheduledModel>();
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Settings::SettingsModel> settings =
            Vantorel::Applications::TolvanrixModel::Settings::SettingsModel::Create();
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::WatchFolders::WatchFoldersModel> watchFoldersModel =
            std::make_shared<Vantorel::Applications::TolvanrixModel::WatchFolders::WatchFoldersModel>();

        void DoTheInitialLoad() override { Call("DoTheInitialLoad"); }
        void Start() override { Call("Start"); }
        void Stop() override { Call("Stop"); }
        void StopBackgroundPolling() override { Call("StopBackgroundPolling"); }
        void Shutdown() override { Call("Shutdown"); }
        // Attach and detach are recorded under different names, so CountOf("SetMainModelChanged")
        // counts only non-null registrations.
        void SetMainModelChanged(IMainModelChanged* value) override
        {
            calls.push_back(value ? "SetMainModelChanged" : "SetMainModelChanged(null)");
            listener = value;
            listenerHistory.push_back(value);
        }
        // Keeps the sink without going through Call, so it never appears in calls and failingCall
        // cannot make it throw.
        void SetMainModelNotifyErrors(IMainModelNotifyErrors* value) override { errorSink = value; }
        // None of the sub-model getters goes through Call: they are neither recorded nor made to
        // fail.
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Activity::IActivityModel> GetActivityModel() override
        {
            return activity;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Connect::IConnectModel> GetConnectModel() override
        {
            return connect;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Orchestration::IOrchestrationModel>
        GetOrchestrationModel() override
        {
            return orchestration;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Scheduled::IScheduledModel> GetScheduledModel() override
        {
            return scheduled;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Settings::ISettingsModel> GetSettingsModel() override
        {
            return settings;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::WatchFolders::IWatchFoldersModel>
        GetWatchFoldersModel() override
        {
            return watchFoldersModel;
        }
        // Answers true whatever the fields hold; no field changes it.
        bool AnyTransfersStillPending() override
        {
            Call("AnyTransfersStillPending");
            return true;
        }
        std::wstring GetSuggestedTransferName(bool /*isUpload*/) override
        {
            Call("GetSuggestedTransferName");
            return suggestedName;
        }
        // As in every recording method, Call comes first: when it throws, the arguments are never
        // stored, so transfers grows only for calls that succeed.
        void TransferSelectedFilesAndFolders(const std::string& transferName, bool isUpload) override
        {
            Call("TransferSelectedFilesAndFolders");
            transfers.emplace_back(transferName, isUpload);
        }
        void RemoveOrCancelTransferAsync(int /*rowIndex*/) override { Call("RemoveOrCancelTransferAsync"); }
        void RequestNewWatchFolderAsync() override { Call("RequestNewWatchFolderAsync"); }
        // If failWith throws here, watchFolders stays as it was, because the push comes after
        // Call.
        void AddNewWatchFolder(const std::string& name, const std::string& host, const ServerApplicationID& vantorelID,
                               const std::string& username, const ConnectionID& connectionID,
                               const std::wstring& source, const std::wstring& destinationMountPoint,
                               const std::wstring& destinationRelativePath, bool isUdp, bool isRecursive) override
        {
            Call("AddNewWatchFolder");
            watchFolders.push_back({name, host, vantorelID, username, connectionID, source, destinationMountPoint,
                                    destinationRelativePath, isUdp, isRecursive});
        }
        // Answers true whatever the fields hold.
        bool StartEditBandwithLimitsForCurrentTransfer() override
        {
            Call("StartEditBandwithLimitsForCurrentTransfer");
            return true;
        }
        void SetBandwithLimitsForTransferAsync(const Pal::Guid& clientID, const TransferID& transferID,
                                               const OptionalBandwidth& limit) override
        {
            Call("SetBandwithLimitsForTransferAsync");
            limits.push_back({clientID, transferID, limit});
        }
        void NotifyActivatedFileBrowserTabAsync(const Pal::Guid& clientID) override
        {
            Call("NotifyActivatedFileBrowserTabAsync");
            activatedTabs.push_back(clientID);
        }
        void NotifyRemovedExistinFileBrowserTabAsync(const Pal::Guid& /*clientID*/) override
        {
            Call("NotifyRemovedExistinFileBrowserTabAsync");
        }
        const std::string& GetVersion() override
        {
            Call("GetVersion");
            return version;
        }
        const std::string& GetVersionForWebCheck() override
        {
            Call("GetVersionForWebCheck");
            return versionForWebCheck;
        }
        // Not recorded. An odd count lights the LED: after three polls 3 & 1 is 1, so true; after
        // four polls, false.
        bool GetBackgroundThreadLedState() override { return (pollCount & 1) != 0; }
        void RunBackgroundPolling() override
        {
            Call("RunBackgroundPolling");
            ++pollCount;
        }
        bool CanAddNewWatchFolder() override
        {
            Call("CanAddNewWatchFolder");
            return canAddWatchFolder;
        }
        bool CanShowVantorelServerActivity() override
        {
            Call("CanShowVantorelServerActivity");
            return canShowActivity;
        }
        // Fixed paths that no field can change.
        std::wstring GetFullPathOfCurrentLeftFileOrFolder() override
        {
            Call("GetFullPathOfCurrentLeftFileOrFolder");
            return L"/left";
        }
        std::wstring GetFullPathOfCurrentRightFileOrFolder() override
        {
            Call("GetFullPathOfCurrentRightFileOrFolder");
            return L"/right";
        }
        bool CanCurrentlyStartAnUpload() override
        {
            Call("CanCurrentlyStartAnUpload");
            return canUpload;
        }
        bool CanCurrentlyStartADownload() override
        {
            Call("CanCurrentlyStartADownload");
            return canDownload;
        }
        void CancelServerRequestsInProgress() override { Call("CancelServerRequestsInProgress"); }

        // Counts exact matches only: "SetMainModelChanged(null)" is not counted under
        // "SetMainModelChanged", and 0 means the name was never recorded.
        int CountOf(const std::string& name) const
        {
            int count = 0;
            for (const auto& call : calls)
                count += call == name ? 1 : 0;
            return count;
        }

    private:
        // Shared step of every recorded operation: the name goes into calls before the check, and
        // only a call whose name equals failingCall, while failWith holds a callable, runs it.
        void Call(const std::string& name)
        {
            calls.push_back(name);
            if (name == failingCall && failWith)
                failWith();
        }
    };
}
