/*
 * Gives tests an in-memory server: each call first appends its request name to requests, getters
 * answer with the current shares and users, and setters replace them. A non-empty failSendsWith
 * makes both setters throw after recording the request but before storing anything.
 */
#include "FakeServerAdministration.h"

#include "Pal/RuntimeException.h"

namespace MorvadelTests
{
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;

    std::vector<MountPointInformation> FakeServerAdministration::GetMountPointInformation()
    {
        requests.push_back("getMountPointInformation");
        return shares;
    }

    std::vector<UserAccountData> FakeServerAdministration::GetUserAccountData()
    {
        requests.push_back("getUserAccountData");
        return users;
    }

    void FakeServerAdministration::SetMountPointInformation(const std::vector<MountPointInformation>& newShares)
    {
        requests.push_back("setMountPointInformation");
        if (!failSendsWith.empty())
            Pal::Throw(failSendsWith);
        shares = newShares;
    }

    void FakeServerAdministration::SetUserAccountData(const std::vector<UserAccountData>& newUsers, bool replaceAll)
    {
        requests.push_back("setUserAccountData");
        if (!failSendsWith.empty())
            Pal::Throw(failSendsWith);
        users = newUsers;
        // Set only by a send that did not throw, so it stays empty until one succeeds.
        lastReplaceAll = replaceAll;
    }
}
