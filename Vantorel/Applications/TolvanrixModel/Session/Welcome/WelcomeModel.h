#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/IWelcomeModel.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Engine
{
    class IClientConnection;
}

namespace Vantorel::Applications::TolvanrixModel
{
    class IRunTaskOnBackgroundThread;
}

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration
{
    class IConfigurationModel;
}

namespace Vantorel::Applications::TolvanrixModel::Session::Welcome
{
    // "vantorel.welcomeCompleted" exists in the per-user data folder.
    bool WelcomeCompletedFileExists();
    // "vantorel.config" exists in the machine-wide data folder.
    bool ServerConfigFileExists();
    // Writes the empty "vantorel.welcomeCompleted", after which the program no longer logs in to the
    // local server at its start. A failure is logged as a warning and its text returned.
    std::optional<std::string> WriteWelcomeCompletedFile();

    // The model behind the welcome window of a session. The typed values are read and written on the
    // GUI thread; the two actions run on the model's worker, which only reads them once the user has
    // pressed the last button.
    class WelcomeModel : public std::enable_shared_from_this<WelcomeModel>, public IWelcomeModel
    {
    public:
        // userName: the user the session is logged in as.
        WelcomeModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner, std::string userName);
        // The same, with the user name taken from the session's client.
        static std::shared_ptr<WelcomeModel> Create(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                                    const Engine::IClientConnection& client);

        void SetConfigurationModel(std::weak_ptr<Configuration::IConfigurationModel> configuration);
        void SetParentCallbacks(std::weak_ptr<IWelcomeParentCallbacks> parent);

        std::string GetAdminPassword() override;
        void SetAdminPassword(const std::string& value) override;
        void SetWelcomeChanged(IWelcomeChanged* listener) override;
        std::string GetAdminPasswordConfirm() override;
        void SetAdminPasswordConfirm(const std::string& value) override;
        bool GetAdminPasswordsValid() override;
        std::wstring GetShareFullPath() override;
        void SetShareFullPath(const std::wstring& value) override;
        std::wstring GetShareName() override;
        void SetShareName(const std::wstring& value) override;
        bool GetShareDetailsValid() override;
        Core::Types::IO::ShareProblem GetShareDetailsProblem() override;
        bool GetShareScreenSkipped() override;
        void SetShareScreenSkipped(bool value) override;
        void LoadUsersAndShares() override;
        void DoCompleteWelcome() override;

    private:
        void LoadOnWorker();
        void CompleteOnWorker();

        std::weak_ptr<IWelcomeParentCallbacks> parent_;
        // Set on the GUI thread, read on the worker too.
        std::atomic<IWelcomeChanged*> listener_{nullptr};
        std::weak_ptr<IRunTaskOnBackgroundThread> runner_;
        std::weak_ptr<Configuration::IConfigurationModel> configuration_;
        std::string adminPassword_;
        std::string adminPasswordConfirm_;
        std::wstring shareFullPath_;
        std::wstring shareName_;
        bool shareScreenSkipped_ = false;
        const std::string userName_;
        std::atomic<bool> loaded_{false};
    };
}
