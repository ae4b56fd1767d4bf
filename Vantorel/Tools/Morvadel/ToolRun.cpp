#include "Vantorel/Tools/Morvadel/ToolRun.h"

#include "Vantorel/Tools/Morvadel/ChangeCheck.h"
#include "Vantorel/Tools/Morvadel/CommandLine.h"
#include "Vantorel/Tools/Morvadel/CsvUserList.h"
#include "Vantorel/Tools/Morvadel/IServerAdministration.h"
#include "Vantorel/Tools/Morvadel/MessageText.h"
#include "Vantorel/Tools/Morvadel/UserMerge.h"

#include <exception>
#include <ostream>

namespace Morvadel
{
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;

    void SyncUsers(const std::string& userName,
                   const std::string& password,
                   const std::wstring& sourceFile,
                   std::int32_t replace,
                   const ServerConnector& connect,
                   std::ostream& warnings)
    {
        const std::string runOptions = RunOptionsText(userName, password, replace);
        std::string content;
        if (IsSourceUnchanged(sourceFile, runOptions, content))
            return;

        const std::unique_ptr<IServerAdministration> server = connect(userName, password);
        std::vector<MountPointInformation> shares = FetchShares(*server);
        std::vector<UserAccountData> users = FetchUsers(*server, replace);
        // The content read once for the change check is the one parsed, so the copy kept afterwards is
        // exactly what was synced even when the file changes meanwhile.
        const std::vector<ExternalUserRecord> records = ParseUserText(content);
        WarnOfAccountsExpiredAtCreation(records, warnings);
        MergeAndSend(*server, shares, users, records, replace != 0, userName);

        // The sync itself succeeded: a copy that cannot be kept only costs the next run its shortcut.
        try
        {
            WriteChangeCheckCopy(GetChangeCheckArguments(runOptions), content);
        }
        catch (const std::exception& e)
        {
            warnings << "Warning: the users were synced, but the copy for the change check could not be "
                        "written: "
                     << EscapedMessage(e.what()) << std::endl;
        }
    }

    void WarnOfAccountsExpiredAtCreation(const std::vector<ExternalUserRecord>& records, std::ostream& warnings)
    {
        for (const ExternalUserRecord& record : records)
        {
            // Judged on the account the line becomes: an administrator's keeps no expiry.
            if (!MakeUserAccount(record, std::wstring()).HasExpired())
                continue;
            warnings << "Warning: the account '" << record.userName << "' (line " << record.lineNumber
                     << ") expires at " << record.accountExpiry->ToIsoString()
                     << ", which has passed: it is stored expired and cannot log in." << std::endl;
        }
    }

    std::vector<MountPointInformation> FetchShares(IServerAdministration& server)
    {
        return server.GetMountPointInformation();
    }

    std::vector<UserAccountData> FetchUsers(IServerAdministration& server, std::int32_t replace)
    {
        if (replace != 0)
            return {};
        return server.GetUserAccountData();
    }

    int RunTool(const std::vector<std::string>& arguments,
                std::ostream& out,
                std::ostream& err,
                const ServerConnector& connect)
    {
        try
        {
            Arguments parsed;
            if (ParseArguments(arguments, parsed) == ParseOutcome::ShowUsage)
            {
                return PrintUsageAndExit(out);
            }
            SyncUsers(parsed.userName, parsed.plaintextPassword, parsed.sourceFile, parsed.replace, connect, err);
            return 0;
        }
        catch (const std::exception& e)
        {
            // Messages repeat text from the file, the command line and the server: escaped here once
            // more, whatever their pieces did, before they reach a terminal.
            err << "Exception: " << EscapedMessage(e.what()) << std::endl;
            return 1;
        }
    }
}
