#pragma once

#include <string>

namespace Vantorel::Core::Common::Rpc
{
    struct RequestContext;
}

namespace Vantorel::Core::Server
{
    class HostCallbacks;

    // The requests that change a share or compare files with it: "createDirectory",
    // "removeFilesOrDirectories", "renameFileOrDirectory" and "ResolveFileDifference". Each works on
    // the account's effective mount point, leaves read-only accounts no change, reports what changed
    // to the user report and returns the response document.
    class FileSystemRequests
    {
    public:
        // The callbacks outlive this object.
        explicit FileSystemRequests(const HostCallbacks& callbacks);

        std::string HandleCreateDirectory(const Common::Rpc::RequestContext& context) const;
        std::string HandleRemoveFilesOrDirectories(const Common::Rpc::RequestContext& context) const;
        std::string HandleRenameFileOrDirectory(const Common::Rpc::RequestContext& context) const;
        std::string HandleResolveFileDifference(const Common::Rpc::RequestContext& context) const;

    private:
        const HostCallbacks& callbacks_;
    };
}
