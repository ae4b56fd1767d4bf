/*
 * Decides, per request, whether a session's user may go on. It fetches a fresh account from the
 * host's user management and throws for read-only, locked-to-home or non-administrator accounts.
 * It also pre-screens list-carrying methods by name alone and judges from an account list whether
 * a user's session is blocked.
 */
#include "Vantorel/Core/Server/PrivilegeChecks.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/IUserManagementCallback.h"

namespace Vantorel::Core::Server
{
    using Common::User::UserAccountData;

    std::shared_ptr<UserAccountData> GetRequestAccount(const HostCallbacks& callbacks, const std::string& userName)
    {
        IUserManagementCallback& userManagement = callbacks.UserManagement();
        // A fresh empty account is handed to the host to fill; if the host leaves it empty, the
        // lookup counts as a failure.
        auto account = std::make_shared<UserAccountData>();
        userManagement.GetUserAccount(*account, userName);
        // Every request needs the account; a user the host no longer knows cannot make one.
        if (account->IsEmpty())
            Pal::Throw("User account not found: ", userName);
        return account;
    }

    void CheckReadAccess(const UserAccountData& account)
    {
        if (account.IsReadOnly())
            Pal::Throw("User does not have read access: ", account.GetUserName());
    }

    void CheckNotLockedToHome(const UserAccountData& account)
    {
        if (account.IsLockedToHome())
            Pal::Throw("Operation is not valid for a locked to home user.");
    }

    void CheckAdministrator(const UserAccountData& account)
    {
        if (!account.IsAdministrator())
            Pal::Throw("User does not have administrative privilege: ", account.GetUserName());
    }

    // Uploads and removals need a writable account, while account and mount-point changes need an
    // administrator. The texts match CheckReadAccess and CheckAdministrator, so a pre-screened
    // refusal reads the same as the request's own check. Any other method name yields nothing.
    std::optional<std::string> WhyListRequestIsRefused(const std::string& methodName, const std::string& userName,
                                                       bool isAdministrator, bool isReadOnly)
    {
        namespace Rpc = Common::Rpc;
        const bool writes = methodName == Rpc::UploadRequest::MethodName ||
                            methodName == Rpc::RemoveFilesOrDirectoriesRequest::MethodName;
        const bool administers = methodName == Rpc::SetUserAccountDataRequest::MethodName ||
                                 methodName == Rpc::SetMountPointInformationRequest::MethodName;
        if (writes && isReadOnly)
            return "User does not have read access: " + userName;
        if (administers && !isAdministrator)
            return "User does not have administrative privilege: " + userName;
        return std::nullopt;
    }

    bool IsUserAccountBlocked(const std::vector<UserAccountData>& accounts, const std::string& userName)
    {
        for (const UserAccountData& account : accounts)
        {
            // Empty accounts are skipped so they can never match, and names compare
            // case-insensitively, so "Alice" finds "alice".
            if (account.IsEmpty() || !Pal::EqualsNoCase(account.GetUserName(), userName))
                continue;
            // Only the first match decides; a later duplicate with different flags is never
            // consulted.
            return account.HasExpired() || account.IsDisabled();
        }
        // No matching account means blocked, and that includes an empty list.
        return true;
    }
}
