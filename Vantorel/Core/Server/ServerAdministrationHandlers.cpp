/*
 * Forwards each administration request from ServerMain to the administration handler held by its
 * implementation object. Some handlers also receive values the implementation resolves from the
 * context.
 */
#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Server/ServerMainImpl.h"

// The administration requests: accounts, shares and connection settings, kept by the host.
namespace Vantorel::Core::Server
{
    std::string ServerMain::HandleGetAdvancedInformation(const Common::Rpc::RequestContext& context)
    {
        return impl_->administration.HandleGetAdvancedInformation(context);
    }

    std::string ServerMain::HandleGetMountPointInformation(const Common::Rpc::RequestContext& context)
    {
        // The getters for mount points and accounts are also given the client's version, which the
        // implementation looks up from the context; the other handlers here take the context
        // alone.
        return impl_->administration.HandleGetMountPointInformation(context, impl_->GetClientVersion(context));
    }

    std::string ServerMain::HandleGetUserAccountData(const Common::Rpc::RequestContext& context)
    {
        return impl_->administration.HandleGetUserAccountData(context, impl_->GetClientVersion(context));
    }

    std::string ServerMain::HandleSetAdvancedInformation(const Common::Rpc::RequestContext& context)
    {
        return impl_->administration.HandleSetAdvancedInformation(context);
    }

    std::string ServerMain::HandleSetMountPointInformation(const Common::Rpc::RequestContext& context)
    {
        return impl_->administration.HandleSetMountPointInformation(context);
    }

    std::string ServerMain::HandleSetUserAccountData(const Common::Rpc::RequestContext& context)
    {
        // Only the account setter is given the session's user name, resolved from the context by
        // the implementation.
        return impl_->administration.HandleSetUserAccountData(context, impl_->GetSessionUserName(context));
    }
}
