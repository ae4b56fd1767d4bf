/*
 * Handles the administrator's requests. Each handler reads its request from the context, then
 * checks that the session's account is an administrator's, then passes data to or from one of the
 * host's callbacks: user management, disk operations or configuration. The request is always read
 * before the account is checked. Shares supplies the mount point lists answered after a change.
 * The DropBlockedSessions function, when one was given, ends the sessions that a new account list
 * blocks. The callbacks and shares are held by reference, so they must outlive this object.
 */
#include "Vantorel/Core/Server/AdministrationRequests.h"

#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/IConfigurationCallback.h"
#include "Vantorel/Core/Server/IDiskOperationsCallback.h"
#include "Vantorel/Core/Server/IUserManagementCallback.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Server/ServerRequestDispatch.h"
#include "Vantorel/Core/Server/Shares.h"

#include <utility>

namespace Vantorel::Core::Server
{
    namespace Rpc = Common::Rpc;
    using Common::User::UserAccountData;

    namespace
    {
        // The account of the request, which must be an administrator's.
        const UserAccountData& AdministratorOf(const Rpc::RequestContext& context)
        {
            // AccountOf yields the session's account and CheckAdministrator refuses any other, so
            // the reference is returned only for an administrator.
            const UserAccountData& account = AccountOf(context);
            CheckAdministrator(account);
            return account;
        }

        // A client reporting 6.0 gets false and so empty lists; 6.1 or any later version gets
        // true.
        bool GetsAdministrationLists(const Types::SoftwareVersion& clientVersion)
        {
            return clientVersion >= AdministrationRequests::FirstVersionWithAdministrationLists;
        }
    }

    // The callbacks and shares are kept as references, not copies; the drop function is moved in
    // and may be empty, which HandleSetUserAccountData checks before calling it.
    AdministrationRequests::AdministrationRequests(const HostCallbacks& callbacks, const Shares& shares,
                                                   DropBlockedSessions dropBlockedSessions)
        : callbacks_(callbacks), shares_(shares), dropBlockedSessions_(std::move(dropBlockedSessions))
    {
    }

    std::string AdministrationRequests::HandleGetUserAccountData(const Rpc::RequestContext& context,
                                                                 const Types::SoftwareVersion& clientVersion) const
    {
        const auto request = ReadServerRequest<Rpc::GetUserAccountDataRequest>(context);
        // Only the refusal matters here; the account itself is not used.
        AdministratorOf(context);
        std::vector<UserAccountData> accounts;
        // An older client still gets a well-formed answer, with an empty list, instead of a
        // refusal.
        if (GetsAdministrationLists(clientVersion))
            callbacks_.UserManagement().GetUserAccounts(accounts);
        return Rpc::GetUserAccountDataResponse::ToXml(
            Rpc::GetUserAccountDataResponse(request->messageID, Types::SenderSoftwareVersion, std::move(accounts)));
    }

    std::string AdministrationRequests::HandleSetUserAccountData(const Rpc::RequestContext& context,
                                                                 const std::string& sessionUserName) const
    {
        const auto request = ReadServerRequest<Rpc::SetUserAccountDataRequest>(context);
        AdministratorOf(context);
        // A request without replaceAll replaces the whole list, so an older client's full list
        // keeps its meaning.
        const bool replaceAll = request->replaceAll.value_or(true);
        IUserManagementCallback& userManagement = callbacks_.UserManagement();
        // The accounts go to the host first; everything below works from the result of that
        // change, and the host's data version is answered unchanged.
        const std::int32_t dataVersion = userManagement.SetUserAccounts(request->userAccountDatas, replaceAll);
        // A partial list names only the accounts it changes: who may stay, and what the requester now
        // sees, is for the host's whole list as it stands after the change to say.
        std::vector<UserAccountData> accountsAfterChange;
        if (replaceAll)
            accountsAfterChange = request->userAccountDatas;
        else
            userManagement.GetUserAccounts(accountsAfterChange);
        // An empty function skips ending sessions. Otherwise it sees the same list the mount
        // points are computed from, so the drop and the answer agree on who is blocked.
        if (dropBlockedSessions_)
            dropBlockedSessions_(accountsAfterChange);
        // The requester is looked up by its session's login name, so an administrator who renamed
        // or removed itself in this request gets the list its session now falls under.
        std::vector<std::wstring> mountPoints = GetMountPointsAfterAccountChange(sessionUserName, accountsAfterChange);
        return Rpc::SetUserAccountDataResponse::ToXml(Rpc::SetUserAccountDataResponse(
            request->messageID, Types::SenderSoftwareVersion, dataVersion, std::move(mountPoints)));
    }

    std::string AdministrationRequests::HandleGetMountPointInformation(const Rpc::RequestContext& context,
                                                                       const Types::SoftwareVersion& clientVersion) const
    {
        const auto request = ReadServerRequest<Rpc::GetMountPointInformationRequest>(context);
        AdministratorOf(context);
        std::vector<Types::IO::MountPointInformation> shares;
        if (GetsAdministrationLists(clientVersion))
            callbacks_.DiskOperations().GetMountPointInformation(shares);
        return Rpc::GetMountPointInformationResponse::ToXml(
            Rpc::GetMountPointInformationResponse(request->messageID, Types::SenderSoftwareVersion, std::move(shares)));
    }

    std::string AdministrationRequests::HandleSetMountPointInformation(const Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Rpc::SetMountPointInformationRequest>(context);
        // Unlike the other handlers, this one keeps the account, because its mount point list is
        // built after the host has taken the new shares.
        const UserAccountData& account = AdministratorOf(context);
        IDiskOperationsCallback& diskOperations = callbacks_.DiskOperations();
        const std::int32_t dataVersion = diskOperations.SetMountPointInformation(request->mountPointInformations);
        std::vector<std::wstring> mountPoints = shares_.GetLoginMountPoints(account);
        return Rpc::SetMountPointInformationResponse::ToXml(Rpc::SetMountPointInformationResponse(
            request->messageID, Types::SenderSoftwareVersion, dataVersion, std::move(mountPoints)));
    }

    std::string AdministrationRequests::HandleGetAdvancedInformation(const Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Rpc::GetAdvancedInformationRequest>(context);
        AdministratorOf(context);
        Types::Network::ConnectionConfiguration configuration;
        // Only the preferred channel type is filled in; every other field of the configuration
        // keeps its default before AdvancedInformation::Create.
        configuration.preferredChannelType = callbacks_.Configuration().GetAdvancedConnectionConfiguration();
        return Rpc::GetAdvancedInformationResponse::ToXml(Rpc::GetAdvancedInformationResponse(
            request->messageID, Types::SenderSoftwareVersion, Types::Network::AdvancedInformation::Create(configuration)));
    }

    std::string AdministrationRequests::HandleSetAdvancedInformation(const Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Rpc::SetAdvancedInformationRequest>(context);
        AdministratorOf(context);
        // The answer carries nothing back but the message ID and the server's version.
        callbacks_.Configuration().SetAdvancedConnectionConfiguration(request->preferredChannelType);
        return Rpc::SetAdvancedInformationResponse::ToXml(
            Rpc::SetAdvancedInformationResponse(request->messageID, Types::SenderSoftwareVersion));
    }

    std::vector<std::wstring> AdministrationRequests::GetMountPointsAfterAccountChange(
        const std::string& userName, const std::vector<UserAccountData>& accounts) const
    {
        for (const UserAccountData& account : accounts)
        {
            // Empty accounts are skipped even when their name would match, and the case-blind
            // comparison lets account "Admin" match session "admin".
            if (account.IsEmpty() || !Pal::EqualsNoCase(account.GetUserName(), userName))
                continue;
            // The first match decides; a later account with the same name is never looked at.
            return shares_.GetLoginMountPoints(account);
        }
        // The user is gone from the accounts; its session ends after this answer.
        return {L"/"};
    }
}
