#pragma once

#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include <optional>
#include <string>
#include <vector>

namespace Morvadel
{
    struct ExternalUserRecord;
    class IServerAdministration;

    // What a merge pass changed.
    struct MergeOutcome
    {
        bool sharesAdded = false;  // a home share was appended to the share list
        bool usersChanged = false; // a user was added or replaced
    };

    // Brings the records into the two lists in file order: each user who is not an administrator gets
    // a home share (found, or made for a folder below an existing share), then the user is added,
    // replaced at its place when anything differs, or left alone. Folders made for earlier records stay
    // when a later record fails.
    MergeOutcome MergeRecords(const std::vector<ExternalUserRecord>& records,
                              std::vector<Vantorel::Core::Types::IO::MountPointInformation>& shares,
                              std::vector<Vantorel::Core::Common::User::UserAccountData>& users);

    // Sends the whole share list when shares were added, then the whole user list (replacing all of the
    // server's) when users changed or replace is set. Nothing is sent otherwise.
    void SendMergedLists(IServerAdministration& server,
                         const std::vector<Vantorel::Core::Types::IO::MountPointInformation>& shares,
                         const std::vector<Vantorel::Core::Common::User::UserAccountData>& users,
                         const MergeOutcome& outcome,
                         bool replace);

    // The merge pass followed by the sends. A user list that would be sent must keep the administrator
    // the run logged in with (CheckAdministratorKept); otherwise nothing is sent.
    void MergeAndSend(IServerAdministration& server,
                      std::vector<Vantorel::Core::Types::IO::MountPointInformation>& shares,
                      std::vector<Vantorel::Core::Common::User::UserAccountData>& users,
                      const std::vector<ExternalUserRecord>& records,
                      bool replace,
                      const std::string& loggedInUserName);

    // Throws unless the list holds the logged-in user (ignoring letter case) as an enabled, unexpired
    // administrator: the list replaces all of the server's accounts.
    void CheckAdministratorKept(const std::vector<Vantorel::Core::Common::User::UserAccountData>& users,
                                const std::string& loggedInUserName);

    // The account whose user name equals the name ignoring letter case; users.end() when none does.
    std::vector<Vantorel::Core::Common::User::UserAccountData>::iterator
    FindUserByName(std::vector<Vantorel::Core::Common::User::UserAccountData>& users, const std::string& name);

    // Adds or replaces the record's account; true when the list changed.
    bool MergeUser(const ExternalUserRecord& record,
                   std::vector<Vantorel::Core::Common::User::UserAccountData>& users,
                   const std::wstring& homeShareName);

    // Whether the account already says what the record says, compared as the account the record would
    // become: the exact user name, expiry to the second, the three flags, the limits, the home share and
    // the password hash.
    bool IsSameUser(const ExternalUserRecord& record,
                    const Vantorel::Core::Common::User::UserAccountData& account,
                    const std::wstring& homeShareName);

    // A new account from the record; nothing of an older account survives. An administrator's account
    // keeps no expiry.
    Vantorel::Core::Common::User::UserAccountData MakeUserAccount(const ExternalUserRecord& record,
                                                                  const std::wstring& homeShareName);
}
