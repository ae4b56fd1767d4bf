/*
 * Forwards the three browse requests from ServerMain to the browse handler in its implementation
 * object, passing the request context unchanged and returning the handler's reply text as is.
 */
#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Server/ServerMainImpl.h"

// The browse requests: how clients read the shares they work on.
namespace Vantorel::Core::Server
{
    std::string ServerMain::HandleGetMountPoints(const Common::Rpc::RequestContext& context)
    {
        return impl_->browse.HandleGetMountPoints(context);
    }

    std::string ServerMain::HandleListFileOrDirectory(const Common::Rpc::RequestContext& context)
    {
        return impl_->browse.HandleListFileOrDirectory(context);
    }

    std::string ServerMain::HandleGetCapacity(const Common::Rpc::RequestContext& context)
    {
        return impl_->browse.HandleGetCapacity(context);
    }
}
