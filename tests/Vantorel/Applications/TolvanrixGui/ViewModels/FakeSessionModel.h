/*
 * Acts as a session model whose answers are public fields. Each plain getter passes through
 * Answer, which throws a runtime failure while failing is set. Each sub-model getter passes
 * through Count, which throws when its key equals failingGetter and otherwise tallies the key in
 * getterCalls. The file managers, configuration and history are made with the session, so repeated
 * getters hand back the same objects. A test tunes the fields before giving the session to a view
 * model and reads getterCalls afterwards to see which sub-models the view model asked for.
 */
#pragma once

#include "Pal/Guid.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/FakeConfigurationModels.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/FileBrowser/FakeFileManagerModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/ISessionModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/ITransferReportModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/IWelcomeModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace GuiTests
{

    // A session whose facts the test sets. The transfers and transfer report sub-models are absent, and
    // the welcome too unless a test gives one: their view models cope with none, and the session view
    // model only hands them over.
    class FakeSessionModel : public Vantorel::Applications::TolvanrixModel::Session::ISessionModel
    {
    public:
        using BitRateValue = Vantorel::Applications::TolvanrixModel::BitRateValue;

        // Keeps the field defaults: a remote session that shows limits, can be configured and
        // reports data channel type 1 with the text "(7.7 UDP)".
        FakeSessionModel() = default;

        // A plain session as a list of sessions holds it: no limits shown, nothing to configure, TCP.
        FakeSessionModel(const Pal::Guid& id, bool local, std::string name)
            : clientId(id), remote(!local), showLimits(false), canConfigure(false), dataChannelType(0),
              versionAndDataChannelType("(7.7 TCP)"), sessionName(std::move(name))
        {
        }

        // GetClientID returns a reference to this field, not a copy.
        Pal::Guid clientId;
        // IsLocal answers the negation of this field, so IsLocal and IsRemote never agree.
        bool remote = true;
        bool simulated = false;
        bool readOnly = false;
        // SetIsReconnecting writes here without going through Answer, so it still works while
        // failing is set.
        bool reconnecting = false;
        bool showLimits = true;
        bool canConfigure = true;
        // While true, every getter that goes through Answer throws "session failure"; GetClient,
        // the sub-model getters, SetIsReconnecting and the bandwidth calls do not.
        bool failing = false;
        std::int32_t dataChannelType = 1;
        std::string versionAndDataChannelType = "(7.7 UDP)";
        std::string operatingSystem = "Linux";
        std::string sessionName = "server";
        // Default-constructed unless a test sets them; both getters return them by value.
        BitRateValue uploadLimit;
        BitRateValue downloadLimit;
        // How often each sub-model getter succeeded, under the keys Count is given: configuration,
        // transfers, transferReport, history, welcome, main, alt and folderOnly.
        std::map<std::string, int> getterCalls;
        // Key of the sub-model getter that throws "cannot build" followed by that key.
        std::string failingGetter;

        std::shared_ptr<FileBrowserTests::FakeFileManagerModel> mainFiles =
            std::make_shared<FileBrowserTests::FakeFileManagerModel>();
        std::shared_ptr<FileBrowserTests::FakeFileManagerModel> altFiles =
            std::make_shared<FileBrowserTests::FakeFileManagerModel>();
        std::shared_ptr<FileBrowserTests::FakeFileManagerModel> folderFiles =
            std::make_shared<FileBrowserTests::FakeFileManagerModel>();
        std::shared_ptr<ConfigurationTests::FakeConfigurationModel> configuration =
            std::make_shared<ConfigurationTests::FakeConfigurationModel>();
        // A real history model, made with the session.
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::History::HistoryModel> history = std::make_shared<Vantorel::Applications::TolvanrixModel::Session::History::HistoryModel>();
        // None unless a test gives one.
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeModel> welcome;

        const Pal::Guid& GetClientID() override { return Answer(clientId); }
        bool IsLocal() override { return Answer(!remote); }
        bool IsRemote() override { return Answer(remote); }
        bool IsSimulatedIO() override { return Answer(simulated); }
        bool IsLockedToRootMountPoint() override { return Answer(false); }
        bool IsReadOnly() override { return Answer(readOnly); }
        bool IsAdministrator() override { return Answer(true); }
        bool IsReconnecting() override { return Answer(reconnecting); }
        void SetIsReconnecting(bool value) override { reconnecting = value; }
        bool GetShowTransferReport() override { return Answer(canConfigure); }
        bool GetCanConfigureServer() override { return Answer(canConfigure); }
        const std::string& GetOperatingSystem() override { return Answer(operatingSystem); }
        std::int32_t GetDataChannelType() override { return Answer(dataChannelType); }
        bool GetShowUploadDownloadLimitValues() override { return Answer(showLimits); }
        const std::string& GetSessionName() override { return Answer(sessionName); }
        BitRateValue GetUploadBandwidthLimit() override { return Answer(uploadLimit); }
        BitRateValue GetDownloadBandwidthLimit() override { return Answer(downloadLimit); }
        std::string GetVersionAndDataChannelType() override { return Answer(versionAndDataChannelType); }
        std::string GetServerVersionNumberAsString() override { return Answer(std::string("7.7")); }
        bool ServerSupportsWatchFolders() override { return Answer(true); }
        // Always null, and neither counted nor made to fail.
        std::shared_ptr<Vantorel::Engine::IClient> GetClient() override { return nullptr; }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::Configuration::IConfigurationModel> GetConfigurationModel() override
        {
            return Count("configuration", configuration);
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::Transfers::ITransfersModel> GetTransfersModel() override
        {
            // Counted even though it hands out null, so a test can see that the view model asked.
            return Count("transfers", std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::Transfers::ITransfersModel>());
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::TransferReport::ITransferReportModel> GetTransferReportModel() override
        {
            return Count("transferReport", std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::TransferReport::ITransferReportModel>());
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::History::IHistoryModel> GetHistoryModel() override { return Count("history", history); }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeModel> GetWelcomeModel() override
        {
            return Count("welcome", welcome);
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel> GetMainFileManagerModel() override
        {
            return Count("main", mainFiles);
        }
        // Shares mainFiles with GetMainFileManagerModel but is not counted, so getterCalls["main"]
        // tracks only that other getter.
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel> GetMainFileManagerModelAsFileBrowser() override
        {
            return mainFiles;
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel> GetAltFileManagerModel() override
        {
            return Count("alt", altFiles);
        }
        std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::FileManager::IFileManagerModel> GetAltFolderOnlyFileManagerModel() override
        {
            return Count("folderOnly", folderFiles);
        }
        // Does nothing and records nothing; the request below likewise always answers false.
        void SetBandwidthLimitForTransfer(const Vantorel::Core::Types::Identifiers::TransferID&,
                                          const Vantorel::Core::Types::Network::OptionalBandwidth&) override
        {
        }
        bool RequestBandwidthLimitForCurrentItem() override { return false; }

    private:
        // Returns the very reference it was given: for a field the caller sees the field itself,
        // and for a temporary such as !remote the getter copies the value out within the same
        // return statement.
        template <typename T>
        const T& Answer(const T& value)
        {
            if (failing)
                Pal::Throw("session failure");
            return value;
        }

        // Checks failingGetter before counting, so a getter made to fail leaves its tally
        // unchanged: with failingGetter "alt", GetAltFileManagerModel throws and nothing is added
        // under "alt".
        template <typename T>
        T Count(const std::string& name, T subModel)
        {
            if (name == failingGetter)
                Pal::Throw("cannot build ", name);
            ++getterCalls[name];
            return subModel;
        }
    };
}
