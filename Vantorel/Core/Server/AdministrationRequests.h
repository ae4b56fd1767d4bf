#pragma once

#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <functional>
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
    class Shares;

    // The requests with which an administrator reads and replaces the server's user accounts, shares
    // and connection settings. The server keeps none of them: each handler passes the data to or from
    // the host's callbacks and adds the server's own rules. Every handler refuses an account that is
    // not an administrator's ("User does not have administrative privilege: " followed by the user
    // name), reads its request from the context's method element and returns the response document,
    // which carries the request's messageID and the server's software version.
    class AdministrationRequests
    {
    public:
        // Ends the sessions of the users who are blocked under a new account list.
        using DropBlockedSessions = std::function<void(const std::vector<Common::User::UserAccountData>& accounts)>;

        // Clients before this version get empty account and share lists.
        static constexpr Types::SoftwareVersion FirstVersionWithAdministrationLists{6, 1};

        // The callbacks and the shares outlive this object.
        AdministrationRequests(const HostCallbacks& callbacks, const Shares& shares,
                               DropBlockedSessions dropBlockedSessions);

        // "getUserAccountData": the host's accounts, or none for a client older than 6.1.
        std::string HandleGetUserAccountData(const Common::Rpc::RequestContext& context,
                                             const Types::SoftwareVersion& clientVersion) const;

        // "setUserAccountData": hands the accounts to the host (replaceAll true when the request has
        // none), ends the sessions of the users the accounts after the change block (the requesting
        // one's drop comes after its answer), and answers the host's data version and the requesting
        // user's mount point list under those accounts. The accounts after the change are the list
        // itself when it replaces all, otherwise the host's accounts read back. sessionUserName is the name the requesting session logged in with.
        std::string HandleSetUserAccountData(const Common::Rpc::RequestContext& context,
                                             const std::string& sessionUserName) const;

        // "getMountPointInformation": the host's shares, or none for a client older than 6.1.
        std::string HandleGetMountPointInformation(const Common::Rpc::RequestContext& context,
                                                   const Types::SoftwareVersion& clientVersion) const;

        // "setMountPointInformation": hands the shares to the host and answers its data version and
        // the requesting user's mount point list.
        std::string HandleSetMountPointInformation(const Common::Rpc::RequestContext& context) const;

        // "getAdvancedInformation" and "setAdvancedInformation": the preferred data-channel type as the
        // host's configuration keeps it.
        std::string HandleGetAdvancedInformation(const Common::Rpc::RequestContext& context) const;
        std::string HandleSetAdvancedInformation(const Common::Rpc::RequestContext& context) const;

        // The mount point list of a user under a new account list: the first account whose name
        // equals the user name without regard to ASCII letter case decides; "/" alone when there is
        // none or it is locked to a home share, else the host's share names.
        std::vector<std::wstring> GetMountPointsAfterAccountChange(
            const std::string& userName, const std::vector<Common::User::UserAccountData>& accounts) const;

    private:
        const HostCallbacks& callbacks_;
        const Shares& shares_;
        DropBlockedSessions dropBlockedSessions_;
    };
}
