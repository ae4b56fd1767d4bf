/*
 * Each of ServerMain's transfer requests is passed, with its request context, to the transfer
 * handlers its implementation holds, and their answer text is returned as it is; nothing is
 * checked, caught or added on the way, so any exception those handlers throw reaches the caller.
 */
#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Server/ServerMainImpl.h"

// The transfer requests: the server's half of uploads and downloads.
namespace Vantorel::Core::Server
{
    std::string ServerMain::HandleUpload(const Common::Rpc::RequestContext& context)
    {
        return impl_->transfers.HandleUpload(context);
    }

    // The three download parts arrive as separate requests; nothing here checks the order in which
    // they come.
    std::string ServerMain::HandleDownloadPart1(const Common::Rpc::RequestContext& context)
    {
        return impl_->transfers.HandleDownloadPart1(context);
    }

    std::string ServerMain::HandleDownloadPart2(const Common::Rpc::RequestContext& context)
    {
        return impl_->transfers.HandleDownloadPart2(context);
    }

    std::string ServerMain::HandleDownloadPart3(const Common::Rpc::RequestContext& context)
    {
        return impl_->transfers.HandleDownloadPart3(context);
    }

    std::string ServerMain::HandleCancelTransfer(const Common::Rpc::RequestContext& context)
    {
        return impl_->transfers.HandleCancelTransfer(context);
    }

    std::string ServerMain::HandleSetDynamicBandwidth(const Common::Rpc::RequestContext& context)
    {
        return impl_->transfers.HandleSetDynamicBandwidth(context);
    }
}
