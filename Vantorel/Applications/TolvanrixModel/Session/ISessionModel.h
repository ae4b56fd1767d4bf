/*
 * Declares the two interfaces between a session and its owner: the calls a session makes upward,
 * each carrying its client id so the owner can tell its sessions apart, and the session itself as
 * the user interface sees it, with facts about the connection and the session's shared sub-models.
 * The forward declarations are enough because those types appear here only inside shared pointers.
 */
#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/IConfigurationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/BitRateValue.h"
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/IFileManagerModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/IHistoryModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/ITransfersModel.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vantorel::Engine
{
    class IClient;
}

namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport
{
    class ITransferReportModel;
}

namespace Vantorel::Applications::TolvanrixModel::Session::Welcome
{
    class IWelcomeModel;
}

namespace Vantorel::Applications::TolvanrixModel::Session
{
    // What a session reports to its owner (the root model), with the session's client id added.
    class ISessionParentCallbacks
    {
    public:
        // Sessions hold their owner through a weak pointer, so these calls stop once the owner is
        // gone.
        virtual ~ISessionParentCallbacks() = default;

        // Forwarded from the main file browser's report, unchanged apart from the added client id.
        virtual void NotifySelectedFilesAndFoldersChanged(const Pal::Guid& clientId, const std::wstring& fullPath,
                                                          const std::wstring& rootRelativePath) = 0;
        // Passes on the transfers model's report of a new limit for one transfer; the text and the
        // unit index are handed on unchanged.
        virtual void BandwithLimitForCurrentTransferChanged(const Pal::Guid& clientId,
                                                            const Core::Types::Identifiers::TransferID& transferId,
                                                            const Core::Types::Network::OptionalBandwidth& limit,
                                                            const std::string& limitText, int unitIndex) = 0;
        // The row index is the one the transfers model reported.
        virtual void RemoveOrCancelTransfer(const Pal::Guid& clientId, int rowIndex) = 0;
        // Carries no entries; the owner reads them from the session's history model.
        virtual void HistoryListsChanged(const Pal::Guid& clientId) = 0;
        // Called only when the reconnecting flag actually flips.
        virtual void NotifySessionReconnectingStatusChanged(const Pal::Guid& clientId, bool isReconnecting) = 0;

        // This program's own additions come after the slots every implementation has, so that those
        // keep their places.
        virtual void BandwithLimitRequestFailed(const Pal::Guid& clientId) = 0;
    };

    // One connection: the local computer's (client id all zeros) or one server's, with the facts the
    // user interface shows about it and the session's sub-models.
    class ISessionModel
    {
    public:
        virtual ~ISessionModel() = default;

        // SessionModel returns a reference to the id held by its client, valid as long as that
        // client lives.
        virtual const Pal::Guid& GetClientID() = 0;
        // True exactly when the client id is all zeros.
        virtual bool IsLocal() = 0;
        virtual bool IsRemote() = 0;
        // These flags are read from the connection once, when the session is made; a fact the
        // connection does not report counts as false.
        virtual bool IsSimulatedIO() = 0;
        virtual bool IsLockedToRootMountPoint() = 0;
        virtual bool IsReadOnly() = 0;
        virtual bool IsAdministrator() = 0;
        virtual bool IsReconnecting() = 0;
        // Tells the owner once per change.
        virtual void SetIsReconnecting(bool value) = 0;
        virtual bool GetShowTransferReport() = 0;
        // True only for an administrator on a server above 6.0, and the transfer report is shown
        // exactly when this is true.
        virtual bool GetCanConfigureServer() = 0;
        virtual const std::string& GetOperatingSystem() = 0;
        virtual std::int32_t GetDataChannelType() = 0;
        virtual bool GetShowUploadDownloadLimitValues() = 0;
        virtual const std::string& GetSessionName() = 0;
        // Taken from the connection when the session is made; these do not follow later changes of
        // the limit.
        virtual BitRateValue GetUploadBandwidthLimit() = 0;
        virtual BitRateValue GetDownloadBandwidthLimit() = 0;
        // Empty for the local session, otherwise the version and the data channel in parentheses.
        virtual std::string GetVersionAndDataChannelType() = 0;
        virtual std::string GetServerVersionNumberAsString() = 0;
        // True for servers of 6.1 or later.
        virtual bool ServerSupportsWatchFolders() = 0;
        // Shares ownership of the connection with the session and its sub-models.
        virtual std::shared_ptr<Engine::IClient> GetClient() = 0;
        virtual std::shared_ptr<Configuration::IConfigurationModel> GetConfigurationModel() = 0;
        virtual std::shared_ptr<Transfers::ITransfersModel> GetTransfersModel() = 0;
        virtual std::shared_ptr<TransferReport::ITransferReportModel> GetTransferReportModel() = 0;
        virtual std::shared_ptr<History::IHistoryModel> GetHistoryModel() = 0;
        virtual std::shared_ptr<Welcome::IWelcomeModel> GetWelcomeModel() = 0;
        virtual std::shared_ptr<FileManager::IFileManagerModel> GetMainFileManagerModel() = 0;
        // The same object as GetMainFileManagerModel.
        virtual std::shared_ptr<FileManager::IFileManagerModel> GetMainFileManagerModelAsFileBrowser() = 0;
        // The alternate browser and the folder-only browser get no parent, so their selection
        // never reaches the owner.
        virtual std::shared_ptr<FileManager::IFileManagerModel> GetAltFileManagerModel() = 0;
        virtual std::shared_ptr<FileManager::IFileManagerModel> GetAltFolderOnlyFileManagerModel() = 0;
        // Queued on the transfers model; the call returns before the limit is applied.
        virtual void SetBandwidthLimitForTransfer(const Core::Types::Identifiers::TransferID& transferId,
                                                  const Core::Types::Network::OptionalBandwidth& limit) = 0;
        // Returns whatever the transfers model answers.
        virtual bool RequestBandwidthLimitForCurrentItem() = 0;
    };
}
