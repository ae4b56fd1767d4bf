/*
 * Forwards each status request to the status component in the server's shared state, which reads
 * the request and builds the response. The server's own methods add nothing to it.
 */
#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Server/ServerMainImpl.h"

// The status requests: how clients watch their own and other sessions.
namespace Vantorel::Core::Server
{
    // Registered under getMountPointStatus. The three methods below are registered under the other
    // three status names.
    std::string ServerMain::HandleGetMountPointStatus(const Common::Rpc::RequestContext& context)
    {
        return impl_->status.HandleGetMountPointStatus(context);
    }

    std::string ServerMain::HandleOverallStatus(const Common::Rpc::RequestContext& context)
    {
        return impl_->status.HandleOverallStatus(context);
    }

    std::string ServerMain::HandleGetOverallStatusOfAllSessions(const Common::Rpc::RequestContext& context)
    {
        return impl_->status.HandleGetOverallStatusOfAllSessions(context);
    }

    std::string ServerMain::HandleSetClientUploadTransferOverallStatus(const Common::Rpc::RequestContext& context)
    {
        return impl_->status.HandleSetClientUploadTransferOverallStatus(context);
    }
}
