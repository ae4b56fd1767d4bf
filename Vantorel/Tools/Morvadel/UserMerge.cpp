#include "Vantorel/Tools/Morvadel/UserMerge.h"

#include "Pal/Text/Text.h"
#include "Vantorel/Tools/Morvadel/CsvUserList.h"
#include "Vantorel/Tools/Morvadel/HomeShareResolver.h"
#include "Vantorel/Tools/Morvadel/IServerAdministration.h"

namespace Morvadel
{
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;

    MergeOutcome MergeRecords(const std::vector<ExternalUserRecord>& records,
                              std::vector<MountPointInformation>& shares,
                              std::vector<UserAccountData>& users)
    {
        MergeOutcome outcome;
        for (const auto& record : records)
        {
            // An administrator sees every share, so has no home share and its home column is not used.
            std::wstring homeShareName;
            if (!record.isAdministrator && ResolveHomeShareName(record, shares, homeShareName))
                outcome.sharesAdded = true;
            if (MergeUser(record, users, homeShareName))
                outcome.usersChanged = true;
        }
        return outcome;
    }

    void SendMergedLists(IServerAdministration& server,
                         const std::vector<MountPointInformation>& shares,
                         const std::vector<UserAccountData>& users,
                         const MergeOutcome& outcome,
                         bool replace)
    {
        // Shares first: the users' home shares must exist before the accounts that are locked to them.
        if (outcome.sharesAdded)
            server.SetMountPointInformation(shares);
        if (outcome.usersChanged || replace)
            server.SetUserAccountData(users, true);
    }

    void MergeAndSend(IServerAdministration& server,
                      std::vector<MountPointInformation>& shares,
                      std::vector<UserAccountData>& users,
                      const std::vector<ExternalUserRecord>& records,
                      bool replace)
    {
        const MergeOutcome outcome = MergeRecords(records, shares, users);
        SendMergedLists(server, shares, users, outcome, replace);
    }

    std::vector<UserAccountData>::iterator FindUserByName(std::vector<UserAccountData>& users,
                                                          const std::string& name)
    {
        for (auto it = users.begin(); it != users.end(); ++it)
        {
            if (Pal::EqualsNoCase(it->GetUserName(), name))
                return it;
        }
        return users.end();
    }

    bool MergeUser(const ExternalUserRecord& record, std::vector<UserAccountData>& users,
                   const std::wstring& homeShareName)
    {
        const auto existing = FindUserByName(users, record.userName);
        if (existing == users.end())
        {
            users.push_back(MakeUserAccount(record, homeShareName));
            return true;
        }
        if (IsSameUser(record, *existing, homeShareName))
            return false;
        *existing = MakeUserAccount(record, homeShareName);
        return true;
    }

    bool IsSameUser(const ExternalUserRecord& record, const UserAccountData& account,
                    const std::wstring& homeShareName)
    {
        return account.GetUserName() == record.userName &&
               account.GetAccountExpiry() == record.accountExpiry &&
               account.IsAdministrator() == record.isAdministrator && account.IsReadOnly() == record.isReadOnly &&
               account.IsDisabled() == record.isDisabled && account.GetLimits() == record.limits &&
               account.GetLockedToHomeMountPoint() == homeShareName &&
               account.GetPasswordHash() == record.passwordHash;
    }

    UserAccountData MakeUserAccount(const ExternalUserRecord& record, const std::wstring& homeShareName)
    {
        return UserAccountData(record.userName, record.accountExpiry, record.isAdministrator, record.isReadOnly,
                               record.isDisabled, record.limits, homeShareName, record.passwordHash);
    }
}
