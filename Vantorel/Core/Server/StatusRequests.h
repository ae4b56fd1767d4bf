#pragma once

#include "Vantorel/Core/Server/Session/ClientSession.h"
#include "Vantorel/Core/Server/SessionTable.h"
#include "Vantorel/Core/Types/IO/DiskStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::Rpc
{
    struct RequestContext;
}

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

namespace Vantorel::Core::Server
{
    class HostCallbacks;

    // The disks as an account sees them: for an account locked to a home share only that share, named
    // "/", with version 0 (nothing at all when the host lists no such share); for any other account
    // the host's whole list and version.
    void FilterDiskStatusForAccount(const Common::User::UserAccountData& account,
                                    std::vector<Types::IO::DiskStatus>& statuses, std::int32_t& mountPointsVersion);

    // The requests with which clients watch sessions: "getMountPointStatus", "overallStatus",
    // "getOverallStatusOfAllSessions" and "setClientUploadTransferOverallStatus". Each reads its
    // request from the context's method element and returns the response document.
    class StatusRequests
    {
    public:
        using Sessions = SessionTable<Session::ClientSession>;

        // Everything given outlives this object.
        StatusRequests(const HostCallbacks& callbacks, Sessions& sessions);

        std::string HandleGetMountPointStatus(const Common::Rpc::RequestContext& context);
        std::string HandleOverallStatus(const Common::Rpc::RequestContext& context);
        std::string HandleGetOverallStatusOfAllSessions(const Common::Rpc::RequestContext& context);
        std::string HandleSetClientUploadTransferOverallStatus(const Common::Rpc::RequestContext& context);

    private:
        const HostCallbacks& callbacks_;
        Sessions& sessions_;
    };
}
