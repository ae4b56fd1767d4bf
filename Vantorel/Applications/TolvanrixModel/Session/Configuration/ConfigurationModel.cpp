#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/ConfigurationModel.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/IO/ShareListRules.h"

#include <exception>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration
{
    namespace
    {
        // "Cannot save configuration to remote server." and "Cannot get configuration from remote server.".
        constexpr int CannotSaveConfiguration = 39;
        constexpr int CannotGetConfiguration = 40;
        // "Cannot save the updated list of shares to the remote server."
        constexpr int CannotSaveShares = 22;

        // Runs one server exchange; a failure is logged with its cause and leaves as the user error
        // given, so that every caller shows the same text. A user error keeps its own code.
        template <typename Exchange>
        void RunReportingAs(int errorCode, const char* what, Exchange exchange)
        {
            try
            {
                exchange();
            }
            catch (const Core::Types::Exceptions::UserException&)
            {
                throw;
            }
            catch (const std::exception& e)
            {
                PAL_LOG(Pal::Logging::Warning, what << " failed: " << e.what());
                Core::Types::Exceptions::ThrowUserException(errorCode);
            }
        }
    }

    std::shared_ptr<ConfigurationModel> ConfigurationModel::Create(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                                                   std::shared_ptr<Engine::IRemoteAdministration> client,
                                                                   Core::Types::Network::OperatingSystemType serverSystem)
    {
        auto model = std::make_shared<ConfigurationModel>(std::move(runner), std::move(client), serverSystem);
        model->advanced_->SetParent(std::weak_ptr<Advanced::IAdvancedParentCallbacks>(model));
        model->shares_->SetParent(std::weak_ptr<Shares::ISharesParentCallbacks>(model));
        model->users_->SetParent(std::weak_ptr<Users::IUsersParentCallbacks>(model));
        return model;
    }

    ConfigurationModel::ConfigurationModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                           std::shared_ptr<Engine::IRemoteAdministration> client,
                                           Core::Types::Network::OperatingSystemType serverSystem)
        : runner_(std::move(runner))
        , client_(std::move(client))
        , advanced_(std::make_shared<Advanced::AdvancedModel>())
        , shares_(Shares::SharesModel::Create())
        , users_(Users::UsersModel::Create())
        , checkSharesBeforeSaving_(serverSystem == Core::Types::Network::OperatingSystemType::Linux)
    {
        Pal::CheckNotNull(client_, "client");
        showAdvancedTab_ = client_->GetServerVersionCapability().value_or(false);
        shares_->SetUsersModel(users_);
        users_->SetSharesModel(shares_);
    }

    void ConfigurationModel::SetParent(std::weak_ptr<IConfigurationParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void ConfigurationModel::SetConfigurationChanged(IConfigurationChanged* listener)
    {
        listener_ = listener;
    }

    void ConfigurationModel::SaveAsync()
    {
        PostToModel(runner_, weak_from_this(), [](ConfigurationModel& model) { model.Save(); }, "SaveAsync",
                    CannotSaveConfiguration);
    }

    void ConfigurationModel::LoadAsync(bool selectFirstRowAfterLoad)
    {
        PostToModel(
            runner_, weak_from_this(),
            [selectFirstRowAfterLoad](ConfigurationModel& model) { model.Load(selectFirstRowAfterLoad); }, "LoadAsync",
            CannotGetConfiguration);
    }

    std::shared_ptr<Advanced::IAdvancedModel> ConfigurationModel::GetAdvancedModel()
    {
        return advanced_;
    }

    std::shared_ptr<Shares::ISharesModel> ConfigurationModel::GetSharesModel()
    {
        return shares_;
    }

    std::shared_ptr<Users::IUsersModel> ConfigurationModel::GetUsersModel()
    {
        return users_;
    }

    bool ConfigurationModel::IsDirty()
    {
        return IsAdvancedDirty() || IsUsersDirty() || IsSharesDirty();
    }

    bool ConfigurationModel::IsAdvancedDirty()
    {
        return advanced_->IsModified();
    }

    bool ConfigurationModel::IsSharesDirty()
    {
        return shares_->IsModified();
    }

    bool ConfigurationModel::IsUsersDirty()
    {
        return users_->IsModified();
    }

    bool ConfigurationModel::GetShowAdvancedTab()
    {
        return showAdvancedTab_;
    }

    void ConfigurationModel::SetUserPassword(const std::string& userName, const std::string& password)
    {
        users_->SetPasswordForUser(userName, password);
    }

    void ConfigurationModel::AddShare(const std::wstring& name, const std::wstring& path)
    {
        shares_->AddShare(name, path);
    }

    void ConfigurationModel::OnAdvancedChanged()
    {
        NotifyIsDirtyChanged();
    }

    void ConfigurationModel::OnSharesChanged()
    {
        users_->OnSharesChanged();
        NotifyIsDirtyChanged();
    }

    void ConfigurationModel::OnUsersChanged()
    {
        NotifyIsDirtyChanged();
    }

    void ConfigurationModel::OnSelectedUserChanged(int)
    {
    }

    void ConfigurationModel::Load(bool selectFirstRowAfterLoad)
    {
        // Until a read succeeds again the working copy may not be the server's, so nothing may be saved.
        loaded_ = false;
        Core::Types::Network::OwnedAdvancedInformation advanced;
        std::vector<Core::Types::IO::MountPointInformation> shares;
        std::vector<Core::Common::User::UserAccountData> accounts;
        RunReportingAs(CannotGetConfiguration, "Reading the server's configuration", [&] {
            // Every read comes first, so that a failed one leaves the whole working copy as it was.
            advanced = client_->GetAdvancedInformation();
            shares = client_->GetMountPointInformation();
            accounts = client_->GetUserAccountData();
            Pal::CheckNotNull(advanced, "advancedInformation");
        });

        advanced_->LoadAdvancedInformation(*advanced);
        shares_->SetMountPointInformation(shares);
        users_->SetUserAccounts(accounts);
        loaded_ = true;
        NotifyIsDirtyChanged();

        if (selectFirstRowAfterLoad)
        {
            if (IConfigurationChanged* listener = listener_)
                listener->SelectFirstRowsOfEachTableview();
            users_->SetSelectedUserIndex(0);
        }
    }

    void ConfigurationModel::Save()
    {
        SaveWithUserAccountsCheckpoint({});
    }

    void ConfigurationModel::SaveWithUserAccountsCheckpoint(const std::function<void()>& userAccountsSaved)
    {
        // The user list goes out with replace-all: sent after a failed read it would delete every
        // account the copy does not hold, the administrator's included.
        if (!loaded_)
        {
            PAL_LOG(Pal::Logging::Warning, "Configuration not saved: it was not read from the server");
            Core::Types::Exceptions::ThrowUserException(CannotSaveConfiguration);
        }
        const Core::Types::Network::ConnectionConfiguration configuration = advanced_->GetConnectionConfiguration();
        const auto shares = shares_->GetMountPointInformation();
        const auto users = users_->GetUserAccounts();
        const bool sharesChanged = shares_->IsModified();

        // A share list a Linux host would refuse is refused here, before the users go out: a save applied
        // only in part leaves a server whose password changed but whose shares did not. Other servers
        // keep other folder names, and only they can tell which they take.
        if (sharesChanged && checkSharesBeforeSaving_)
            RunReportingAs(CannotSaveShares, "Checking the share list", [&] { Core::Types::IO::CheckShares(shares); });

        RunReportingAs(CannotSaveConfiguration, "Saving the configuration", [&] {
            // A server without connection preferences refuses them; it has no advanced tab either.
            if (showAdvancedTab_)
                client_->SetAdvancedInformation(configuration.preferredChannelType);
            client_->SetUserAccountData(users, true);
        });
        if (userAccountsSaved)
            userAccountsSaved();
        if (sharesChanged)
            RunReportingAs(CannotSaveShares, "Saving the share list", [&] { client_->SetMountPointInformation(shares); });
        NotifyIsDirtyChanged();

        // Only a save that went through is followed by a reload: after a failure the edits stay for
        // another try.
        Load(false);
    }

    void ConfigurationModel::NotifyIsDirtyChanged()
    {
        if (IConfigurationChanged* listener = listener_)
            listener->IsDirtyChanged();
    }
}
