#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

// The rules that requests of an authenticated session meet. Each request is checked against the
// user's current account, as the host's user management gives it for that request.
namespace Vantorel::Core::Server
{
    class HostCallbacks;

    // The account of a session's user for one request. Throws the user management guard's text, the
    // host's own failure, or "User account not found: " followed by the name when the host gives none.
    std::shared_ptr<Common::User::UserAccountData> GetRequestAccount(const HostCallbacks& callbacks,
                                                                     const std::string& userName);

    // "User does not have read access: " followed by the user name, for a read-only account. Guards
    // every request that writes.
    void CheckReadAccess(const Common::User::UserAccountData& account);

    // "Operation is not valid for a locked to home user." for an account locked to a home share.
    void CheckNotLockedToHome(const Common::User::UserAccountData& account);

    // "User does not have administrative privilege: " followed by the user name, unless the account
    // is an administrator's. Guards the requests that read or change the server's configuration and
    // the view of the server's physical file system.
    void CheckAdministrator(const Common::User::UserAccountData& account);

    // Why a session of the user with those rights may not make a request of the method that carries
    // a list (the text the request's own check answers); nothing when it may, or when the method
    // carries none. Large requests are refused with it before they are charged to the server's memory.
    std::optional<std::string> WhyListRequestIsRefused(const std::string& methodName, const std::string& userName,
                                                       bool isAdministrator, bool isReadOnly);

    // Whether a user may no longer keep a session under the list: the first account whose name equals
    // the user name without regard to ASCII letter case decides; none, an expired one or a disabled
    // one blocks.
    bool IsUserAccountBlocked(const std::vector<Common::User::UserAccountData>& accounts, const std::string& userName);
}
