#pragma once

#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"

#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

// The server's writes to the host's user report and transfer report. A report must not break what it
// reports on unless the report itself is part of the request's promise: logins, removals and renames
// log a failed report and go on; folder creation and transfers fail with it.
namespace Vantorel::Core::Server
{
    class HostCallbacks;

    // Never throw. A failure, a missing user report callback included, is logged at info level as
    // "Failed to report 'login success' to the user report" ('login failure', 'login done').
    void ReportLoginSuccess(const HostCallbacks& callbacks, const std::string& userName,
                            const Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint) noexcept;
    void ReportLoginFailure(const HostCallbacks& callbacks, const std::string& userName,
                            const std::string& clientEndpoint, const std::string& failureText) noexcept;
    void ReportLoginDone(const HostCallbacks& callbacks, const std::string& userName,
                         const Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint) noexcept;

    // Never throw: a failure is logged at info level as "Failed to write user report for remove file
    // or directory: " (respectively "... rename file or directory: ") followed by its text.
    void ReportRemove(const HostCallbacks& callbacks, const Types::IO::AbsoluteFileInformation& removedItem,
                      const Common::User::UserAccountData& account, const Types::Identifiers::SessionID& sessionId,
                      const std::string& clientEndpoint) noexcept;
    void ReportRename(const HostCallbacks& callbacks, const Common::User::UserAccountData& account,
                      const Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint,
                      const std::wstring& fromPath, const std::wstring& toPath) noexcept;

    // A failure is thrown as "Failed to write user report for create mount directory: " (respectively
    // "Failed to write user report for transfer: ") followed by its text.
    void ReportCreateDirectory(const HostCallbacks& callbacks, const std::wstring& fullPath,
                               const Common::User::UserAccountData& account,
                               const Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint);
    void ReportTransfer(const HostCallbacks& callbacks, const Types::Transfer::TransferData& transfer,
                        const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& files,
                        const std::string& clientEndpoint);

    // Whether the transfer report is written at all: a user report callback is set and the
    // configuration switched the transfer report on.
    bool IsTransferReportActive(const HostCallbacks& callbacks);

    // Each writes nothing, silently, unless the transfer report is active. Then a failure, a missing
    // transfer report callback included, is thrown as "Failed to write restart bannder to the transfer
    // report: " (banner and transfer start) or "Failed to write transfer report: " (entries) followed
    // by its text.
    void WriteRestartBanner(const HostCallbacks& callbacks);
    void WriteTransferStart(const HostCallbacks& callbacks, const Types::Identifiers::TransferID& transferId,
                            Types::Transfer::DataTransferDirection direction,
                            const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& items,
                            const std::wstring& mountPoint);
    void WriteTransferEntry(const HostCallbacks& callbacks, const Types::Identifiers::TransferID& transferId,
                            bool anotherFile, const std::wstring& filePath);
}
