#pragma once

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
        // The shares outlive this object.
        explicit BrowseRequests(const Shares& shares);

        std::string HandleGetMountPoints(const Common::Rpc::RequestContext& context) const;
        std::string HandleListFileOrDirectory(const Common::Rpc::RequestContext& context) const;
        std::string HandleGetCapacity(const Common::Rpc::RequestContext& context) const;

    private:
        const Shares& shares_;
    };
}
