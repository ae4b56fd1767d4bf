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
    class Shares;

    // The requests with which a client reads the shares it works on: "getMountPoints",
    // "listFileOrDirectory" and "getCapacity". Each reads its request from the context's method
    // element, applies the requesting account's view of the shares and returns the response document.
    class BrowseRequests
    {
    public:
        // Charges what the handler of the session's request builds, up to cost in all; false, with the
        // reason, when the server's memory for requests has no room for it now.
        using ChargeRequestMemory =
            std::function<bool(const Types::Identifiers::SessionID& sessionId, std::size_t cost, std::string& reason)>;

        // The shares outlive this object. A folder's listing is charged as it grows.
        BrowseRequests(const Shares& shares, ChargeRequestMemory charge);

        std::string HandleGetMountPoints(const Common::Rpc::RequestContext& context) const;
        std::string HandleListFileOrDirectory(const Common::Rpc::RequestContext& context) const;
        std::string HandleGetCapacity(const Common::Rpc::RequestContext& context) const;

    private:
        const Shares& shares_;
        const ChargeRequestMemory charge_;
    };
}
