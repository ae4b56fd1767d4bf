#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Advanced/IAdvancedModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/ISharesModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/IUsersModel.h"

#include <functional>
#include <memory>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration
{
    // Told of the configuration's dirty state and of a load that asks for the first rows (the
    // configuration view model).
    class IConfigurationChanged
    {
    public:
        virtual ~IConfigurationChanged() = default;
        // The dirty state may have changed; read it again.
        virtual void IsDirtyChanged() = 0;
        virtual void SelectFirstRowsOfEachTableview() = 0;
    };

    // What the configuration reports to the session that owns it: nothing yet.
    class IConfigurationParentCallbacks
    {
    public:
        virtual ~IConfigurationParentCallbacks() = default;
    };

    // A session's working copy of its server's configuration: users, shares and advanced settings,
    // read from the server in one background action and written back in another.
    class IConfigurationModel
    {
    public:
        virtual ~IConfigurationModel() = default;

        // Null detaches the listener.
        virtual void SetConfigurationChanged(IConfigurationChanged* listener) = 0;
        // Posts "SaveAsync", whose body is Save.
        virtual void SaveAsync() = 0;
        // Posts "LoadAsync", whose body is Load.
        virtual void LoadAsync(bool selectFirstRowAfterLoad) = 0;
        // On the model's worker: the working copy takes the server's configuration. A failed read
        // leaves it as it was and throws user error 40 ("Cannot get configuration from remote
        // server."); until a later load succeeds, Save refuses.
        virtual void Load(bool selectFirstRowAfterLoad) = 0;
        // On the model's worker: the advanced settings (when the server supports them), the whole user
        // list and, when a share changed, the share list go to the server, then the copy is read back.
        // Throws user error 39 ("Cannot save configuration to remote server.") when the last load
        // failed or a send fails; nothing after the failed send is sent and the edits are kept. A
        // changed share list is checked against the host's rules before anything is sent; a list
        // that breaks them, or that the server refuses, throws user error 22 ("Cannot save the
        // updated list of shares to the remote server.").
        virtual void Save() = 0;
        // Save, calling userAccountsSaved once the server has taken the user list and before the
        // share list is sent: a caller whose new password must not be forgotten learns that it holds
        // even when the shares fail afterwards.
        virtual void SaveWithUserAccountsCheckpoint(const std::function<void()>& userAccountsSaved) = 0;
        virtual std::shared_ptr<Advanced::IAdvancedModel> GetAdvancedModel() = 0;
        virtual std::shared_ptr<Shares::ISharesModel> GetSharesModel() = 0;
        virtual std::shared_ptr<Users::IUsersModel> GetUsersModel() = 0;
        virtual bool IsDirty() = 0;
        virtual bool IsAdvancedDirty() = 0;
        virtual bool IsSharesDirty() = 0;
        virtual bool IsUsersDirty() = 0;
        // The server supports the advanced settings.
        virtual bool GetShowAdvancedTab() = 0;
        // The working copy only; the server sees it at the next save.
        virtual void SetUserPassword(const std::string& userName, const std::string& password) = 0;
        virtual void AddShare(const std::wstring& name, const std::wstring& path) = 0;
    };
}
