#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/FakeConfigurationModels.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/FileBrowser/FakeFileManagerModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/ISessionModel.h"

#include <memory>
#include <string>

namespace GuiTests
{
    // A session with fixed facts and the sub-models a session view model needs; the transfers, transfer
    // report and welcome sub-models are absent, which their view models accept.
    class FakeSessionModel : public Vantorel::Applications::TolvanrixModel::Session::ISessionModel
    {
    public:
        using BitRateValue = Vantorel::Applications::TolvanrixModel::BitRateValue;
        template <typename T>
        using Ptr = std::shared_ptr<T>;

        FakeSessionModel(const Pal::Guid& id, bool local, std::string name)
            : clientId(id), isLocal(local), sessionName(std::move(name))
        {
        }

        Pal::Guid clientId;
        bool isLocal;
        std::string sessionName;
        std::string operatingSystem = "Linux";
        Ptr<FileBrowserTests::FakeFileManagerModel> mainFiles = std::make_shared<FileBrowserTests::FakeFileManagerModel>();
        Ptr<FileBrowserTests::FakeFileManagerModel> altFiles = std::make_shared<FileBrowserTests::FakeFileManagerModel>();
        Ptr<FileBrowserTests::FakeFileManagerModel> folderFiles =
            std::make_shared<FileBrowserTests::FakeFileManagerModel>();
        Ptr<ConfigurationTests::FakeConfigurationModel> configuration =
            std::make_shared<ConfigurationTests::FakeConfigurationModel>();
        Ptr<Vantorel::Applications::TolvanrixModel::Session::History::HistoryModel> history =
            std::make_shared<Vantorel::Applications::TolvanrixModel::Session::History::HistoryModel>();

        const Pal::Guid& GetClientID() override { return clientId; }
        bool IsLocal() override { return isLocal; }
        bool IsRemote() override { return !isLocal; }
        bool IsSimulatedIO() override { return false; }
        bool IsLockedToRootMountPoint() override { return false; }
        bool IsReadOnly() override { return false; }
        bool IsAdministrator() override { return true; }
        bool IsReconnecting() override { return false; }
        void SetIsReconnecting(bool) override {}
        bool GetShowTransferReport() override { return false; }
        bool GetCanConfigureServer() override { return false; }
        const std::string& GetOperatingSystem() override { return operatingSystem; }
        std::int32_t GetDataChannelType() override { return 0; }
        bool GetShowUploadDownloadLimitValues() override { return false; }
        const std::string& GetSessionName() override { return sessionName; }
        BitRateValue GetUploadBandwidthLimit() override { return BitRateValue(); }
        BitRateValue GetDownloadBandwidthLimit() override { return BitRateValue(); }
        std::string GetVersionAndDataChannelType() override { return "(7.7 TCP)"; }
        std::string GetServerVersionNumberAsString() override { return "7.7"; }
        bool ServerSupportsWatchFolders() override { return true; }
        Ptr<Vantorel::Engine::IClient> GetClient() override { return nullptr; }
        Ptr<Vantorel::Applications::TolvanrixModel::Session::Configuration::IConfigurationModel>
        GetConfigurationModel() override
        {
            return configuration;
        }
        Ptr<Vantorel::Applications::TolvanrixModel::Session::Transfers::ITransfersModel> GetTransfersModel() override
        {
            return nullptr;
        }
        Ptr<Vantorel::Applications::TolvanrixModel::Session::TransferReport::ITransferReportModel>
        GetTransferReportModel() override
        {
            return nullptr;
        }
        Ptr<Vantorel::Applications::TolvanrixModel::Session::History::IHistoryModel> GetHistoryModel() override
        {
            return history;
        }
        Ptr<Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeModel> GetWelcomeModel() override
        {
            return nullptr;
        }
        Ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel>
        GetMainFileManagerModel() override
        {
            return mainFiles;
        }
        Ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel>
        GetMainFileManagerModelAsFileBrowser() override
        {
            return mainFiles;
        }
        Ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel>
        GetAltFileManagerModel() override
        {
            return altFiles;
        }
        Ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel>
        GetAltFolderOnlyFileManagerModel() override
        {
            return folderFiles;
        }
        void SetBandwidthLimitForTransfer(const Vantorel::Core::Types::Identifiers::TransferID&,
                                          const Vantorel::Core::Types::Network::OptionalBandwidth&) override
        {
        }
        bool RequestBandwidthLimitForCurrentItem() override { return false; }
    };
}
