/*
 * Builds and holds one session. The constructor makes every sub-model over the shared runner and
 * client and reads the connection's facts once into fields, and Create then hands each sub-model a
 * weak pointer back to the session. The getters return those cached facts or the shared
 * sub-models; the reconnecting flag is the only fact that changes afterwards. The root model
 * drives the mount-point check and appends transfer rows, while reports from the sub-models come
 * back through the parent-callback methods and are forwarded to the owner with the client id
 * added, or dropped once the owner is gone.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/SessionModel.h"

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/ConfigurationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/FileManagerModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersItem.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/WelcomeModel.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Engine/IClient.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session
{
    namespace
    {
        using Core::Common::Channel::ChannelType;
        using Core::Types::SoftwareVersion;

        // Servers above 6.0 can be configured and report their transfers to an administrator.
        bool IsAboveSixZero(const std::optional<SoftwareVersion>& version)
        {
            // Strictly above: a version equal to 6.0 gives false, and so does an absent version.
            return version && *version > SoftwareVersion(6, 0);
        }

        // Watch folders need a server of 6.1 or later.
        bool IsSixOneOrLater(const std::optional<SoftwareVersion>& version)
        {
            // 6.1 itself gives true; 6.0 or an absent version gives false.
            return version && *version >= SoftwareVersion(6, 1);
        }

        std::string DataChannelText(std::int32_t type)
        {
            // Only the Udt channel is shown as UDP; every other value, including the 0 stored when
            // the connection reports no channel, is shown as TCP.
            return type == static_cast<std::int32_t>(ChannelType::Udt) ? "UDP" : "TCP";
        }
    }

    // Two steps, because a weak pointer to the session can only be formed once a shared pointer
    // owns it; calling WireSubModels from the constructor would hand the sub-models empty parents.
    std::shared_ptr<SessionModel> SessionModel::Create(std::weak_ptr<ISessionParentCallbacks> parent,
                                                       std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                                       std::shared_ptr<IClient> client, std::string sessionName,
                                                       LastLocationCallback lastLocationCallback)
    {
        auto session = std::make_shared<SessionModel>(ConstructionToken{}, std::move(parent), std::move(runner),
                                                      std::move(client), std::move(sessionName),
                                                      std::move(lastLocationCallback));
        // Until this returns, no sub-model can report to the session.
        session->WireSubModels(session);
        return session;
    }

    SessionModel::SessionModel(ConstructionToken, std::weak_ptr<ISessionParentCallbacks> parent,
                               std::weak_ptr<IRunTaskOnBackgroundThread> runner, std::shared_ptr<IClient> client,
                               std::string sessionName, LastLocationCallback lastLocationCallback)
        : parent_(std::move(parent)), client_(std::move(client)), sessionName_(std::move(sessionName))
    {
        // The client must not be null; it is dereferenced here and used by every sub-model.
        IClient& connection = *client_;

        const Core::Types::Network::OperatingSystemType serverSystem = connection.GetRemoteOperatingSystemType();
        configuration_ = Configuration::ConfigurationModel::Create(runner, client_, serverSystem);
        transfers_ = Transfers::TransfersModel::Create(runner, connection.GetClientId(), connection.GetChannelType());
        history_ = std::make_shared<History::HistoryModel>();
        welcome_ = Welcome::WelcomeModel::Create(runner, connection);
        // Only the main browser receives the last-location callback; the other two get an empty
        // one, so their navigation is never recorded.
        mainFileManager_ = FileManager::FileManagerModel::Create(runner, client_, std::move(lastLocationCallback));
        altFileManager_ = FileManager::FileManagerModel::Create(runner, client_, {});
        folderOnlyFileManager_ = FileManager::FileManagerModel::Create(runner, client_, {});
        transferReport_ = TransferReport::TransferReportModel::Create(runner, client_);

        // An optional the connection leaves empty counts as false, so an unknown fact never grants
        // a capability.
        isLockedToRootMountPoint_ = connection.IsLockedToRootMountPoint().value_or(false);
        isSimulatedIO_ = connection.IsSimulated().value_or(false);
        isReadOnly_ = connection.IsReadOnly().value_or(false);
        isAdministrator_ = connection.IsAdministrator().value_or(false);

        const std::optional<SoftwareVersion> version = connection.GetServerSoftwareVersion();
        // For example, an administrator on a server that reports 6.1 gets true; an administrator
        // whose server reports no version gets false.
        canConfigureServer_ = isAdministrator_ && IsAboveSixZero(version);
        showTransferReport_ = canConfigureServer_;

        operatingSystem_ = Core::Types::Network::GetOperatingSystemTypeText(serverSystem);

        const std::optional<ChannelType> channelType = connection.GetChannelType();
        // 0 when the connection reports no channel type.
        dataChannelType_ = channelType ? static_cast<std::int32_t>(*channelType) : 0;
        dataChannelText_ = DataChannelText(dataChannelType_);

        // A server that states no version shows none, rather than a made-up one.
        serverVersionText_ = version ? version->ToString() : std::string();

        const Core::Types::Network::OptionalBandwidth uploadLimit = connection.GetUploadBandwidthLimit();
        const Core::Types::Network::OptionalBandwidth downloadLimit = connection.GetDownloadBandwidthLimit();
        // Only a remote session (non-empty client id) with at least one limit set shows the
        // values; the local session never does.
        showUploadDownloadLimitValues_ = !connection.GetClientId().IsEmpty() && (uploadLimit || downloadLimit);
        serverSupportsWatchFolders_ = IsSixOneOrLater(version);
        uploadLimit_ = BitRateValue::FromBandwidth(uploadLimit);
        downloadLimit_ = BitRateValue::FromBandwidth(downloadLimit);

        // A weak pointer, so the welcome model does not keep the configuration model alive; the
        // session owns both.
        welcome_->SetConfigurationModel(std::weak_ptr<Configuration::IConfigurationModel>(configuration_));
    }

    SessionModel::~SessionModel() = default;

    void SessionModel::WireSubModels(const std::shared_ptr<SessionModel>& self)
    {
        // Each sub-model gets a weak pointer, so no sub-model keeps the session alive and no
        // ownership cycle forms.
        configuration_->SetParent(std::weak_ptr<Configuration::IConfigurationParentCallbacks>(self));
        transfers_->SetParentCallbacks(std::weak_ptr<Transfers::ITransfersParentCallbacks>(self));
        history_->SetParentCallbacks(std::weak_ptr<History::IHistoryParentCallbacks>(self));
        welcome_->SetParentCallbacks(std::weak_ptr<Welcome::IWelcomeParentCallbacks>(self));
        // Only the main browser's selection is the one the transfers take.
        mainFileManager_->SetParent(std::weak_ptr<FileManager::IFileManagerParentCallbacks>(self));
        transferReport_->SetParentCallbacks(std::weak_ptr<TransferReport::ITransferReportParentCallbacks>(self));
    }

    // Facts about the connection

    const Pal::Guid& SessionModel::GetClientID()
    {
        return client_->GetClientId();
    }

    bool SessionModel::IsLocal()
    {
        return GetClientID().IsEmpty();
    }

    bool SessionModel::IsRemote()
    {
        return !IsLocal();
    }

    bool SessionModel::IsSimulatedIO()
    {
        return isSimulatedIO_;
    }

    bool SessionModel::IsLockedToRootMountPoint()
    {
        return isLockedToRootMountPoint_;
    }

    bool SessionModel::IsReadOnly()
    {
        return isReadOnly_;
    }

    bool SessionModel::IsAdministrator()
    {
        return isAdministrator_;
    }

    bool SessionModel::IsReconnecting()
    {
        return isReconnecting_;
    }

    void SessionModel::SetIsReconnecting(bool value)
    {
        // exchange stores the new value and returns the old one in a single step, so setting the
        // value it already has sends nothing, and of two callers setting the same new value only
        // one notifies.
        if (isReconnecting_.exchange(value) == value)
            return;
        // With the owner gone the new value is still stored, but no one is told.
        if (const std::shared_ptr<ISessionParentCallbacks> parent = parent_.lock())
            parent->NotifySessionReconnectingStatusChanged(GetClientID(), value);
    }

    bool SessionModel::GetShowTransferReport()
    {
        return showTransferReport_;
    }

    bool SessionModel::GetCanConfigureServer()
    {
        return canConfigureServer_;
    }

    const std::string& SessionModel::GetOperatingSystem()
    {
        return operatingSystem_;
    }

    std::int32_t SessionModel::GetDataChannelType()
    {
        return dataChannelType_;
    }

    bool SessionModel::GetShowUploadDownloadLimitValues()
    {
        return showUploadDownloadLimitValues_;
    }

    const std::string& SessionModel::GetSessionName()
    {
        return sessionName_;
    }

    BitRateValue SessionModel::GetUploadBandwidthLimit()
    {
        return uploadLimit_;
    }

    BitRateValue SessionModel::GetDownloadBandwidthLimit()
    {
        return downloadLimit_;
    }

    std::string SessionModel::GetVersionAndDataChannelType()
    {
        if (IsLocal())
            return std::string();
        // If the version text is 6.1 and the channel is Udt, this gives "(6.1 UDP)".
        return "(" + serverVersionText_ + " " + dataChannelText_ + ")";
    }

    std::string SessionModel::GetServerVersionNumberAsString()
    {
        return IsLocal() ? std::string() : serverVersionText_;
    }

    bool SessionModel::ServerSupportsWatchFolders()
    {
        return serverSupportsWatchFolders_;
    }

    // Sub-models

    std::shared_ptr<Engine::IClient> SessionModel::GetClient()
    {
        return client_;
    }

    std::shared_ptr<Configuration::IConfigurationModel> SessionModel::GetConfigurationModel()
    {
        return configuration_;
    }

    std::shared_ptr<Transfers::ITransfersModel> SessionModel::GetTransfersModel()
    {
        return transfers_;
    }

    std::shared_ptr<TransferReport::ITransferReportModel> SessionModel::GetTransferReportModel()
    {
        return transferReport_;
    }

    std::shared_ptr<History::IHistoryModel> SessionModel::GetHistoryModel()
    {
        return history_;
    }

    std::shared_ptr<Welcome::IWelcomeModel> SessionModel::GetWelcomeModel()
    {
        return welcome_;
    }

    std::shared_ptr<FileManager::IFileManagerModel> SessionModel::GetMainFileManagerModel()
    {
        return mainFileManager_;
    }

    std::shared_ptr<FileManager::IFileManagerModel> SessionModel::GetMainFileManagerModelAsFileBrowser()
    {
        return mainFileManager_;
    }

    std::shared_ptr<FileManager::IFileManagerModel> SessionModel::GetAltFileManagerModel()
    {
        return altFileManager_;
    }

    std::shared_ptr<FileManager::IFileManagerModel> SessionModel::GetAltFolderOnlyFileManagerModel()
    {
        return folderOnlyFileManager_;
    }

    void SessionModel::SetBandwidthLimitForTransfer(const Core::Types::Identifiers::TransferID& transferId,
                                                    const Core::Types::Network::OptionalBandwidth& limit)
    {
        transfers_->SetBandwidthLimitForItemAsync(transferId, limit);
    }

    bool SessionModel::RequestBandwidthLimitForCurrentItem()
    {
        return transfers_->RequestBandwidthLimitForCurrentItem();
    }

    // What the root model asks of the session

    void SessionModel::CheckMountPointsVersion(const std::optional<Core::Common::Channel::OverallStatus>& status)
    {
        // An absent status gives an empty version; optionals compare equal when both are empty or
        // both hold the same number, so a stored 3 and a reported 4 trigger a reload, while two
        // empties do not.
        const std::optional<std::int32_t> version = status ? status->MountPointsVersion() : std::nullopt;
        if (version == mountPointsVersion_)
            return;
        // Stored only once the new list is in place, so that a failed read is tried again at the next poll.
        mainFileManager_->SetMountPoints(client_->GetMountPoints());
        mountPointsVersion_ = version;
    }

    void SessionModel::AddTransfersItem(Core::Types::Job::IUploadDownload* job, const std::string& name,
                                        const std::wstring& sourceLabel, const std::wstring& destination)
    {
        // The item keeps the job pointer without owning it; the job belongs to the client's queue.
        transfers_->AddTransfer(Transfers::TransfersItem::Create(name, sourceLabel, destination, job));
    }

    // Reports of the sub-models, passed on with the session's client id

    void SessionModel::HistoryListsChanged()
    {
        // Each forwarded report adds the session's client id and is dropped when the owner no
        // longer exists.
        if (const std::shared_ptr<ISessionParentCallbacks> parent = parent_.lock())
            parent->HistoryListsChanged(GetClientID());
    }

    void SessionModel::BandwithLimitForCurrentTransferChanged(const Core::Types::Identifiers::TransferID& transferId,
                                                              Core::Types::Network::OptionalBandwidth limit,
                                                              const std::string& limitText, int unitIndex)
    {
        if (const std::shared_ptr<ISessionParentCallbacks> parent = parent_.lock())
            parent->BandwithLimitForCurrentTransferChanged(GetClientID(), transferId, limit, limitText, unitIndex);
    }

    void SessionModel::BandwithLimitRequestFailed()
    {
        if (const std::shared_ptr<ISessionParentCallbacks> parent = parent_.lock())
            parent->BandwithLimitRequestFailed(GetClientID());
    }

    void SessionModel::RemoveOrCancelTransfer(int index)
    {
        if (const std::shared_ptr<ISessionParentCallbacks> parent = parent_.lock())
            parent->RemoveOrCancelTransfer(GetClientID(), index);
    }

    void SessionModel::NotifySelectedFilesAndFoldersChanged(const std::wstring& fullPath,
                                                            const std::wstring& rootRelativePath)
    {
        if (const std::shared_ptr<ISessionParentCallbacks> parent = parent_.lock())
            parent->NotifySelectedFilesAndFoldersChanged(GetClientID(), fullPath, rootRelativePath);
    }

    void SessionModel::WelcomeFinished()
    {
    }
}
