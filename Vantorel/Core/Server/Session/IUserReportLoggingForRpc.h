#pragma once

#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <string>

namespace Vantorel::Core::Server::Session
{
    // How sessions report logins to the host's user report. The server implements it; none of the
    // operations throws, so a report never decides a login.
    class IUserReportLoggingForRpc
    {
    public:
        virtual ~IUserReportLoggingForRpc() = default;

        virtual void LogLoginSuccess(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                                     const std::string& clientEndpoint) = 0;
        virtual void LogLoginFailure(const std::string& userName, const std::string& clientEndpoint,
                                     const std::string& failureText) = 0;
        virtual void LogLoginDone(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                                  const std::string& clientEndpoint) = 0;
    };
}
