#pragma once

#include <string>

namespace Vantorel::Core::Common::Rpc
{
    struct RequestContext;
}

namespace Vantorel::Core::Server
{
    class HostCallbacks;

    // The requests that read the host's logs: "getServerLogInformation" and
    // "getUserReportLogInformation", for administrators only ("User does not have administrative
    // privilege: " otherwise, before the host is asked). The user report callback filters and pages;
    // the query passes through unchanged.
    class LogRequests
    {
    public:
        // The callbacks outlive this object.
        explicit LogRequests(const HostCallbacks& callbacks);

        std::string HandleGetServerLogInformation(const Common::Rpc::RequestContext& context) const;
        std::string HandleGetUserReportLogInformation(const Common::Rpc::RequestContext& context) const;

    private:
        const HostCallbacks& callbacks_;
    };
}
