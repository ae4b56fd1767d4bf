/*
 * Forwards share-changing and file-comparison requests to the implementation's file-system
 * handler, and the two log requests to its log handler. Each takes only the request context and
 * returns the handler's reply text unchanged.
 */
#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Server/ServerMainImpl.h"

// The requests that change a share or compare files with it, and those that read the host's logs.
namespace Vantorel::Core::Server
{
    std::string ServerMain::HandleCreateDirectory(const Common::Rpc::RequestContext& context)
    {
        return impl_->fileSystem.HandleCreateDirectory(context);
    }

    std::string ServerMain::HandleRemoveFilesOrDirectories(const Common::Rpc::RequestContext& context)
    {
        return impl_->fileSystem.HandleRemoveFilesOrDirectories(context);
    }

    std::string ServerMain::HandleRenameFileOrDirectory(const Common::Rpc::RequestContext& context)
    {
        return impl_->fileSystem.HandleRenameFileOrDirectory(context);
    }

    std::string ServerMain::HandleResolveFileDifference(const Common::Rpc::RequestContext& context)
    {
        return impl_->fileSystem.HandleResolveFileDifference(context);
    }

    // Log requests go to a separate handler from the share operations above, although they are
    // defined in the same file.
    std::string ServerMain::HandleGetServerLogInformation(const Common::Rpc::RequestContext& context)
    {
        return impl_->logs.HandleGetServerLogInformation(context);
    }

    std::string ServerMain::HandleGetUserReportLogInformation(const Common::Rpc::RequestContext& context)
    {
        return impl_->logs.HandleGetUserReportLogInformation(context);
    }
}
