#pragma once

#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <cstddef>
#include <functional>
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
        // Charges what the handler of the session's request builds, up to cost in all; false, with the
        // reason, when the server's memory for requests has no room for it now.
        using ChargeRequestMemory =
            std::function<bool(const Types::Identifiers::SessionID& sessionId, std::size_t cost, std::string& reason)>;

        // The callbacks outlive this object. A removal's records of its items are charged as they are made.
        FileSystemRequests(const HostCallbacks& callbacks, ChargeRequestMemory charge);

        std::string HandleCreateDirectory(const Common::Rpc::RequestContext& context) const;
        std::string HandleRemoveFilesOrDirectories(const Common::Rpc::RequestContext& context) const;
        std::string HandleRenameFileOrDirectory(const Common::Rpc::RequestContext& context) const;
        std::string HandleResolveFileDifference(const Common::Rpc::RequestContext& context) const;

    private:
        const HostCallbacks& callbacks_;
        const ChargeRequestMemory charge_;
    };
}
