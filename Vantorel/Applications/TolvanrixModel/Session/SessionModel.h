#pragma once

#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/IConfigurationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/IFileManagerModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/IHistoryModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/IRootSessionModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/ITransferReportModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/ITransfersModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/IWelcomeModel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::Session
{
    namespace Configuration
    {
        class ConfigurationModel;
    }
    namespace FileManager
    {
        class FileManagerModel;
    }
    namespace History
    {
        class HistoryModel;
    }
    namespace TransferReport
    {
        class TransferReportModel;
    }
    namespace Transfers
    {
        class TransfersModel;
    }
    namespace Welcome
    {
        class WelcomeModel;
    }

    // The model of one connection: the local computer's (client id all zeros) or one server's. It
    // holds the engine client with the facts about the connection that the user interface shows, read
    // once when the session is made; owns the session's sub-models; and passes on to the root model,
    // with its client id added, what the sub-models report.
    //
    // Everything but the reconnecting flag and the share-list version is fixed after construction. Both
    // are written by the status poll on the model's worker while the GUI thread reads the getters.
    class SessionModel : public IRootSessionModel,
                         public Configuration::IConfigurationParentCallbacks,
                         public History::IHistoryParentCallbacks,
                         public Transfers::ITransfersParentCallbacks,
                         public FileManager::IFileManagerParentCallbacks,
                         public TransferReport::ITransferReportParentCallbacks,
                         public Welcome::IWelcomeParentCallbacks
    {
        struct ConstructionToken
        {
        };

    public:
        using IClient = Engine::IClient;

        // Makes the session and gives its sub-models their parent. Fails with the client's own error when
        // a fact about the connection cannot be read (a remote client that is not connected).
        static std::shared_ptr<SessionModel> Create(std::weak_ptr<ISessionParentCallbacks> parent,
                                                    std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                                    std::shared_ptr<IClient> client, std::string sessionName,
                                                    LastLocationCallback lastLocationCallback);

        // Use Create: the sub-models can only be given their parent once the session is shared.
        SessionModel(ConstructionToken, std::weak_ptr<ISessionParentCallbacks> parent,
                     std::weak_ptr<IRunTaskOnBackgroundThread> runner, std::shared_ptr<IClient> client,
                     std::string sessionName, LastLocationCallback lastLocationCallback);
        ~SessionModel() override;

        SessionModel(const SessionModel&) = delete;
        SessionModel& operator=(const SessionModel&) = delete;

        // ISessionModel
        const Pal::Guid& GetClientID() override;
        bool IsLocal() override;
        bool IsRemote() override;
        bool IsSimulatedIO() override;
        bool IsLockedToRootMountPoint() override;
        bool IsReadOnly() override;
        bool IsAdministrator() override;
        bool IsReconnecting() override;
        void SetIsReconnecting(bool value) override;
        bool GetShowTransferReport() override;
        bool GetCanConfigureServer() override;
        const std::string& GetOperatingSystem() override;
        std::int32_t GetDataChannelType() override;
        bool GetShowUploadDownloadLimitValues() override;
        const std::string& GetSessionName() override;
        BitRateValue GetUploadBandwidthLimit() override;
        BitRateValue GetDownloadBandwidthLimit() override;
        std::string GetVersionAndDataChannelType() override;
        std::string GetServerVersionNumberAsString() override;
        bool ServerSupportsWatchFolders() override;
        std::shared_ptr<IClient> GetClient() override;
        std::shared_ptr<Configuration::IConfigurationModel> GetConfigurationModel() override;
        std::shared_ptr<Transfers::ITransfersModel> GetTransfersModel() override;
        std::shared_ptr<TransferReport::ITransferReportModel> GetTransferReportModel() override;
        std::shared_ptr<History::IHistoryModel> GetHistoryModel() override;
        std::shared_ptr<Welcome::IWelcomeModel> GetWelcomeModel() override;
        std::shared_ptr<FileManager::IFileManagerModel> GetMainFileManagerModel() override;
        std::shared_ptr<FileManager::IFileManagerModel> GetMainFileManagerModelAsFileBrowser() override;
        std::shared_ptr<FileManager::IFileManagerModel> GetAltFileManagerModel() override;
        std::shared_ptr<FileManager::IFileManagerModel> GetAltFolderOnlyFileManagerModel() override;
        void SetBandwidthLimitForTransfer(const Core::Types::Identifiers::TransferID& transferId,
                                          const Core::Types::Network::OptionalBandwidth& limit) override;
        bool RequestBandwidthLimitForCurrentItem() override;

        // IRootSessionModel
        void CheckMountPointsVersion(const std::optional<Core::Common::Channel::OverallStatus>& status) override;
        void AddTransfersItem(Core::Types::Job::IUploadDownload* job, const std::string& name,
                              const std::wstring& sourceLabel, const std::wstring& destination) override;

        // IHistoryParentCallbacks
        void HistoryListsChanged() override;

        // ITransfersParentCallbacks
        void BandwithLimitForCurrentTransferChanged(const Core::Types::Identifiers::TransferID& transferId,
                                                    Core::Types::Network::OptionalBandwidth limit,
                                                    const std::string& limitText, int unitIndex) override;
        void BandwithLimitRequestFailed() override;
        void RemoveOrCancelTransfer(int index) override;

        // IFileManagerParentCallbacks
        void NotifySelectedFilesAndFoldersChanged(const std::wstring& fullPath,
                                                  const std::wstring& rootRelativePath) override;

        // IWelcomeParentCallbacks: the root model needs nothing of it.
        void WelcomeFinished() override;

    private:
        void WireSubModels(const std::shared_ptr<SessionModel>& self);

        const std::weak_ptr<ISessionParentCallbacks> parent_;
        const std::shared_ptr<IClient> client_;
        // Written by the poll on the worker only.
        std::optional<std::int32_t> mountPointsVersion_;
        std::shared_ptr<Configuration::ConfigurationModel> configuration_;
        std::shared_ptr<Transfers::TransfersModel> transfers_;
        std::shared_ptr<History::HistoryModel> history_;
        std::shared_ptr<Welcome::WelcomeModel> welcome_;
        std::shared_ptr<FileManager::FileManagerModel> mainFileManager_;
        std::shared_ptr<FileManager::FileManagerModel> altFileManager_;
        std::shared_ptr<FileManager::FileManagerModel> folderOnlyFileManager_;
        std::shared_ptr<TransferReport::TransferReportModel> transferReport_;
        bool isLockedToRootMountPoint_ = false;
        bool isSimulatedIO_ = false;
        bool isReadOnly_ = false;
        bool isAdministrator_ = false;
        // Written by the poll on the worker, read on the GUI thread.
        std::atomic<bool> isReconnecting_{false};
        bool canConfigureServer_ = false;
        bool showTransferReport_ = false;
        std::string operatingSystem_;
        std::int32_t dataChannelType_ = 0;
        std::string dataChannelText_;
        std::string serverVersionText_;
        bool showUploadDownloadLimitValues_ = false;
        bool serverSupportsWatchFolders_ = false;
        const std::string sessionName_;
        BitRateValue uploadLimit_;
        BitRateValue downloadLimit_;
    };
}
