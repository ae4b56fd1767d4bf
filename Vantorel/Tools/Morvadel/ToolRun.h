#pragma once

#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Tools/Morvadel/CsvUserList.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Morvadel
{
    class IServerAdministration;

    // Connects to the server on this machine with the user name and password; the connection lasts
    // as long as the returned object.
    using ServerConnector =
        std::function<std::unique_ptr<IServerAdministration>(const std::string& userName, const std::string& password)>;

    // One run: skips an unchanged CSV file; otherwise connects, fetches the shares and (without
    // replace) the users, reads every CSV line, merges and sends. The CSV is read only after the
    // server has answered, and nothing is sent before every line has been read and merged. The copy
    // for the change check is written once the run has succeeded; when it cannot be, a warning goes to
    // warnings and the run still counts as a success.
    void SyncUsers(const std::string& userName,
                   const std::string& password,
                   const std::wstring& sourceFile,
                   std::int32_t replace,
                   const ServerConnector& connect,
                   std::ostream& warnings);

    // One warning to warnings, naming the account and its line, for each record whose account would be
    // expired as soon as it is stored.
    void WarnOfAccountsExpiredAtCreation(const std::vector<ExternalUserRecord>& records, std::ostream& warnings);

    std::vector<Vantorel::Core::Types::IO::MountPointInformation> FetchShares(IServerAdministration& server);
    // With replace set, an empty list and nothing is asked: the file's users become the whole list.
    std::vector<Vantorel::Core::Common::User::UserAccountData> FetchUsers(IServerAdministration& server,
                                                                         std::int32_t replace);

    // The whole program after start-up: parses the arguments (index 0 is the program's name), prints
    // the usage text to out when asked or when something is missing, and runs the sync. Returns the
    // exit code: 0 after a sync, a skipped run or the usage text; 1 after a failure, whose text is
    // written to err after "Exception: ", escaped (EscapedMessage) like every message of the run.
    int RunTool(const std::vector<std::string>& arguments,
                std::ostream& out,
                std::ostream& err,
                const ServerConnector& connect);
}
