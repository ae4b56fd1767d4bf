/*
 * Merges external user records into the server's share and account lists, then sends the changed
 * lists back. MergeRecords walks the records in order. For each one that is not an administrator
 * it resolves a home share, which may append to the share list, and then hands the account to
 * MergeUser. MergeUser finds the account by name, ignoring case, and then appends it, replaces it
 * in place, or leaves it alone, depending on IsSameUser. MergeAndSend runs the merge, checks that
 * the logged-in administrator survives in any user list about to be sent, and only then sends
 * shares before users. The same vectors are changed by the merge and then sent whole.
 */
#include "Vantorel/Tools/Morvadel/UserMerge.h"

#include "Pal/RuntimeException.h"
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
        // Both flags start false and are only ever set, never cleared. With three records where
        // only the second is new, usersChanged ends true and stays true.
        MergeOutcome outcome;
        for (const auto& record : records)
        {
            // An administrator sees every share, so has no home share and its home column is not used.
            std::wstring homeShareName;
            // The short-circuit means ResolveHomeShareName is never called for an administrator,
            // so homeShareName stays empty and the share list is left untouched.
            if (!record.isAdministrator && ResolveHomeShareName(record, shares, homeShareName))
                outcome.sharesAdded = true;
            // MergeUser runs for every record, whether or not a share was added for it.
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
        // With replace set, the user list is sent even when no record changed anything, so the
        // server's accounts become exactly this list.
        if (outcome.usersChanged || replace)
            server.SetUserAccountData(users, true);
    }

    void MergeAndSend(IServerAdministration& server,
                      std::vector<MountPointInformation>& shares,
                      std::vector<UserAccountData>& users,
                      const std::vector<ExternalUserRecord>& records,
                      bool replace,
                      const std::string& loggedInUserName)
    {
        // The merge has already changed the vectors in memory by the time the check below can
        // throw.
        const MergeOutcome outcome = MergeRecords(records, shares, users);
        // The check uses the same condition as the user send in SendMergedLists. When it throws,
        // SendMergedLists is never reached, so neither shares nor users are sent.
        if (outcome.usersChanged || replace)
            CheckAdministratorKept(users, loggedInUserName);
        SendMergedLists(server, shares, users, outcome, replace);
    }

    // A matching name on a disabled, expired or non-administrator account does not end the loop;
    // the scan goes on, so a later entry whose name differs only in case can still satisfy the
    // check. An empty list always throws.
    void CheckAdministratorKept(const std::vector<UserAccountData>& users, const std::string& loggedInUserName)
    {
        // The list replaces every account on the server: without the administrator who runs the sync,
        // nobody might be left to log in and administer it.
        for (const auto& account : users)
        {
            if (Pal::EqualsNoCase(account.GetUserName(), loggedInUserName) && account.IsAdministrator() &&
                !account.IsDisabled() && !account.HasExpired())
                return;
        }
        Pal::Throw("Nothing was sent: the user list would no longer hold '", loggedInUserName,
                   "', the administrator this run logged in with, as an enabled administrator. "
                   "Add that user to the file as an administrator.");
    }

    // This is a linear scan that returns the first match. If two accounts differ only in letter
    // case, only the earlier one is ever found.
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
        // The lookup ignores case, but IsSameUser compares names exactly. A record "Alice" over an
        // account "alice" therefore counts as a change, and the account takes the record's
        // spelling.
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
        // Compared as the account the record would become, so that what the account cannot hold (an
        // administrator's expiry) never counts as a change.
        const UserAccountData wanted = MakeUserAccount(record, homeShareName);
        // Both sides went through MakeUserAccount, so an administrator record's expiry is nullopt
        // on the wanted side. A stored administrator account without expiry then matches even when
        // the record has one.
        return account.GetUserName() == wanted.GetUserName() &&
               account.GetAccountExpiry() == wanted.GetAccountExpiry() &&
               account.IsAdministrator() == wanted.IsAdministrator() && account.IsReadOnly() == wanted.IsReadOnly() &&
               account.IsDisabled() == wanted.IsDisabled() && account.GetLimits() == wanted.GetLimits() &&
               account.GetLockedToHomeMountPoint() == wanted.GetLockedToHomeMountPoint() &&
               account.GetPasswordHash() == wanted.GetPasswordHash();
    }

    UserAccountData MakeUserAccount(const ExternalUserRecord& record, const std::wstring& homeShareName)
    {
        // An administrator's account keeps no expiry.
        const std::optional<Pal::DateTime> expiry =
            record.isAdministrator ? std::nullopt : record.accountExpiry;
        // For an administrator, homeShareName arrives empty from MergeRecords, so the account is
        // not locked to any home share.
        return UserAccountData(record.userName, expiry, record.isAdministrator, record.isReadOnly,
                               record.isDisabled, record.limits, homeShareName, record.passwordHash);
    }
}
