#pragma once

#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Advanced/AdvancedModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/IConfigurationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersModel.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Engine/IRemoteAdministration.h"

#include <atomic>
#include <memory>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration
{
    // Owns the users, shares and advanced models of one session and stands between them: a change of
    // the share list reaches the users before anyone hears of the new dirty state.
    class ConfigurationModel : public std::enable_shared_from_this<ConfigurationModel>,
                               public IConfigurationModel,
                               public Advanced::IAdvancedParentCallbacks,
                               public Shares::ISharesParentCallbacks,
                               public Users::IUsersParentCallbacks
    {
    public:
        // The session's engine client is passed as its administration interface, which is all the
        // configuration uses of it. serverSystem is the server's operating system: only a Linux host's
        // share rule is the one this program knows (every folder begins with "/"), so only there is a
        // share list checked before it is sent; any other server judges its list itself (a drive-letter
        // server keeps "C:/data").
        static std::shared_ptr<ConfigurationModel> Create(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                                          std::shared_ptr<Engine::IRemoteAdministration> client,
                                                          Core::Types::Network::OperatingSystemType serverSystem);

        ConfigurationModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                           std::shared_ptr<Engine::IRemoteAdministration> client,
                           Core::Types::Network::OperatingSystemType serverSystem);
        ConfigurationModel(const ConfigurationModel&) = delete;
        ConfigurationModel& operator=(const ConfigurationModel&) = delete;

        void SetParent(std::weak_ptr<IConfigurationParentCallbacks> parent);

        void SetConfigurationChanged(IConfigurationChanged* listener) override;
        void SaveAsync() override;
        void LoadAsync(bool selectFirstRowAfterLoad) override;
        std::shared_ptr<Advanced::IAdvancedModel> GetAdvancedModel() override;
        std::shared_ptr<Shares::ISharesModel> GetSharesModel() override;
        std::shared_ptr<Users::IUsersModel> GetUsersModel() override;
        bool IsDirty() override;
        bool IsAdvancedDirty() override;
        bool IsSharesDirty() override;
        bool IsUsersDirty() override;
        bool GetShowAdvancedTab() override;
        void SetUserPassword(const std::string& userName, const std::string& password) override;
        void AddShare(const std::wstring& name, const std::wstring& path) override;

        void OnAdvancedChanged() override;
        void OnSharesChanged() override;
        void OnUsersChanged() override;
        void OnSelectedUserChanged(int selectedIndex) override;

        void Load(bool selectFirstRowAfterLoad) override;
        void Save() override;
        void SaveWithUserAccountsCheckpoint(const std::function<void()>& userAccountsSaved) override;

    private:
        void NotifyIsDirtyChanged();

        std::weak_ptr<IConfigurationParentCallbacks> parent_;
        std::atomic<IConfigurationChanged*> listener_{nullptr};
        std::weak_ptr<IRunTaskOnBackgroundThread> runner_;
        std::shared_ptr<Engine::IRemoteAdministration> client_;
        std::shared_ptr<Advanced::AdvancedModel> advanced_;
        std::shared_ptr<Shares::SharesModel> shares_;
        std::shared_ptr<Users::UsersModel> users_;
        bool showAdvancedTab_ = false;
        const bool checkSharesBeforeSaving_;
        // The last load succeeded; read and written on the model's worker only.
        std::atomic<bool> loaded_{false};
    };
}
