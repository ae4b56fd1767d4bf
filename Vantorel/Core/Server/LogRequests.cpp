/*
 * Each handler reads its request, checks that the caller is an administrator, asks the host's user
 * report callback for the data and wraps it with the request's message identifier in an XML
 * response.
 */
#include "Vantorel/Core/Server/LogRequests.h"

#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/IUserReportCallback.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Server/ServerRequestDispatch.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <utility>
#include <vector>

namespace Vantorel::Core::Server
{
    namespace
    {
        // The server log and every user's report entries are the administrators' alone.
        void CheckRequestedByAdministrator(const Common::Rpc::RequestContext& context)
        {
            CheckAdministrator(AccountOf(context));
        }
    }

    // Only a reference is kept; the handlers hold no state of their own besides it.
    LogRequests::LogRequests(const HostCallbacks& callbacks) : callbacks_(callbacks) {}

    std::string LogRequests::HandleGetServerLogInformation(const Common::Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Common::Rpc::GetServerLogInformationRequest>(context);
        CheckRequestedByAdministrator(context);
        // Starts empty and is moved into the response once the host has filled it.
        std::string text;
        callbacks_.UserReport().GetServerLog(text);
        return Common::Rpc::GetServerLogInformationResponse::ToXml(
            Common::Rpc::GetServerLogInformationResponse(request->messageID, Types::SenderSoftwareVersion, std::move(text)));
    }

    std::string LogRequests::HandleGetUserReportLogInformation(const Common::Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Common::Rpc::GetUserReportLogInformationRequest>(context);
        CheckRequestedByAdministrator(context);
        std::vector<Types::Logging::UserReportLogInformation> records;
        // Starts at 0, so the response carries 0 if the host leaves it unset.
        std::int32_t total = 0;
        callbacks_.UserReport().GetUserReportRecords(records, request->query, total);
        return Common::Rpc::GetUserReportLogInformationResponse::ToXml(Common::Rpc::GetUserReportLogInformationResponse(
            request->messageID, Types::SenderSoftwareVersion, std::move(records), total));
    }
}
