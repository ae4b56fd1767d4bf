#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Advanced/IAdvancedModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/ISharesModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/IUsersModel.h"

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
        // Posts "SaveAsync": the advanced settings, the whole user list and the whole share list go to
        // the server. A failure is reported as "Cannot save configuration to remote server.".
        virtual void SaveAsync() = 0;
        // Posts "LoadAsync": the working copy takes the server's configuration; a failed read leaves
        // it as it was.
        virtual void LoadAsync(bool selectFirstRowAfterLoad) = 0;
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
