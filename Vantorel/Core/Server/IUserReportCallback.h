#pragma once

#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Logging/UserReportLogInformation.h"
#include "Vantorel/Core/Types/Logging/UserReportLogQuery.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

namespace Vantorel::Core::Server
{
    // The host's record of what each user did, and the server log it keeps. The client endpoint is
    // the address ":" port of the client's end of the control connection. Called from the listener
    // tasks, the serializer and the data channels' threads.
    class IUserReportCallback
    {
    public:
        virtual ~IUserReportCallback() = default;

        virtual void ReportLoginSuccess(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                                        const std::string& clientEndpoint) = 0;
        virtual void ReportLoginDone(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                                     const std::string& clientEndpoint) = 0;
        virtual void ReportLoginFailure(const std::string& userName, const std::string& clientEndpoint,
                                        const std::string& failureText) = 0;
        virtual void ReportCreateDirectory(const std::wstring& fullPath, const Common::User::UserAccountData& account,
                                           const Types::Identifiers::SessionID& sessionId,
                                           const std::string& clientEndpoint) = 0;
        // Once per removed item, as it was before the removal.
        virtual void ReportRemove(const Types::IO::AbsoluteFileInformation& removedItem,
                                  const Common::User::UserAccountData& account,
                                  const Types::Identifiers::SessionID& sessionId,
                                  const std::string& clientEndpoint) = 0;
        virtual void ReportRename(const Common::User::UserAccountData& account,
                                  const Types::Identifiers::SessionID& sessionId,
                                  const std::string& clientEndpoint,
                                  const std::wstring& fromPath,
                                  const std::wstring& toPath) = 0;
        // A finished upload or download with the files that were completed.
        virtual void ReportTransfer(const Types::Transfer::TransferData& transfer,
                                    const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& files,
                                    const std::string& clientEndpoint) = 0;
        // The records the query selects (the host filters and pages) and the number of all records
        // that match it.
        virtual void GetUserReportRecords(std::vector<Types::Logging::UserReportLogInformation>& records,
                                          const Types::Logging::UserReportLogQuery& query,
                                          std::int32_t& totalNumberOfRecords) = 0;
        virtual void GetServerLog(std::string& log) = 0;
    };
}
