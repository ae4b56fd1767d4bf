/*
 * Wraps each call into the host's user report or transfer report in one of two policies.
 * ReportAndLogFailure swallows any exception and logs it; ReportOrThrow rethrows a std::exception
 * with a fixed prefix. The HostCallbacks guards are called inside those wrappers, so they run
 * under the same policy as the report itself. The transfer-report writers first check
 * IsTransferReportActive and return quietly when it is off.
 */
#include "Vantorel/Core/Server/HostReports.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/ITransferReportCallback.h"
#include "Vantorel/Core/Server/IUserReportCallback.h"

#include <cstdint>
#include <exception>

namespace Vantorel::Core::Server
{
    namespace
    {
        // Runs a report whose failure must not reach the caller; the failure is logged at info level.
        template <typename Report>
        void ReportAndLogFailure(const char* failureText, bool withReason, Report&& report) noexcept
        {
            // Both handlers are needed for the noexcept promise, because an exception of any type
            // left uncaught here would end the program through std::terminate.
            try
            {
                report();
            }
            catch (const std::exception& exception)
            {
                // The login reports pass false and log only the fixed text, dropping the failure's
                // own text. Remove and rename pass true and append it, which is why their texts
                // end in ': '.
                if (withReason)
                    PAL_LOG(Pal::Logging::Info, failureText << exception.what());
                else
                    PAL_LOG(Pal::Logging::Info, failureText);
            }
            catch (...)
            {
                // Exceptions of other types have no text to append, so the fixed text is logged
                // alone.
                PAL_LOG(Pal::Logging::Info, failureText);
            }
        }

        // Runs a report whose failure fails the caller, with the failure's text after the prefix.
        template <typename Report>
        void ReportOrThrow(const char* failurePrefix, Report&& report)
        {
            // Only std::exception is caught and rewrapped. An exception of any other type passes
            // out unchanged, without the prefix.
            try
            {
                report();
            }
            catch (const std::exception& exception)
            {
                // Example: a ReportTransfer failure whose text is 'x' leaves as 'Failed to write
                // user report for transfer: x'. The caller sees the exception Pal::Throw raises,
                // not the host's own exception type.
                Pal::Throw(failurePrefix, exception.what());
            }
        }
    }

    void ReportLoginSuccess(const HostCallbacks& callbacks, const std::string& userName,
                            const Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint) noexcept
    {
        // The lambda captures by reference, which holds because it runs before this function
        // returns.
        ReportAndLogFailure("Failed to report 'login success' to the user report", false,
                            [&]() { callbacks.UserReport().ReportLoginSuccess(userName, sessionId, clientEndpoint); });
    }

    void ReportLoginFailure(const HostCallbacks& callbacks, const std::string& userName,
                            const std::string& clientEndpoint, const std::string& failureText) noexcept
    {
        ReportAndLogFailure("Failed to report 'login failure' to the user report", false,
                            [&]() { callbacks.UserReport().ReportLoginFailure(userName, clientEndpoint, failureText); });
    }

    void ReportLoginDone(const HostCallbacks& callbacks, const std::string& userName,
                         const Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint) noexcept
    {
        ReportAndLogFailure("Failed to report 'login done' to the user report", false,
                            [&]() { callbacks.UserReport().ReportLoginDone(userName, sessionId, clientEndpoint); });
    }

    void ReportRemove(const HostCallbacks& callbacks, const Types::IO::AbsoluteFileInformation& removedItem,
                      const Common::User::UserAccountData& account, const Types::Identifiers::SessionID& sessionId,
                      const std::string& clientEndpoint) noexcept
    {
        ReportAndLogFailure("Failed to write user report for remove file or directory: ", true, [&]() {
            callbacks.UserReport().ReportRemove(removedItem, account, sessionId, clientEndpoint);
        });
    }

    void ReportRename(const HostCallbacks& callbacks, const Common::User::UserAccountData& account,
                      const Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint,
                      const std::wstring& fromPath, const std::wstring& toPath) noexcept
    {
        ReportAndLogFailure("Failed to write user report for rename file or directory: ", true, [&]() {
            callbacks.UserReport().ReportRename(account, sessionId, clientEndpoint, fromPath, toPath);
        });
    }

    void ReportCreateDirectory(const HostCallbacks& callbacks, const std::wstring& fullPath,
                               const Common::User::UserAccountData& account,
                               const Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint)
    {
        ReportOrThrow("Failed to write user report for create mount directory: ", [&]() {
            callbacks.UserReport().ReportCreateDirectory(fullPath, account, sessionId, clientEndpoint);
        });
    }

    void ReportTransfer(const HostCallbacks& callbacks, const Types::Transfer::TransferData& transfer,
                        const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& files,
                        const std::string& clientEndpoint)
    {
        ReportOrThrow("Failed to write user report for transfer: ",
                      [&]() { callbacks.UserReport().ReportTransfer(transfer, files, clientEndpoint); });
    }

    // This checks the user report callback, not the transfer report one. When the switch is on but
    // the transfer report callback is unset, the writers below reach the TransferReport guard
    // inside their wrapper.
    bool IsTransferReportActive(const HostCallbacks& callbacks)
    {
        return callbacks.HasUserReportCallback() && callbacks.IsTransferReportEnabled();
    }

    void WriteRestartBanner(const HostCallbacks& callbacks)
    {
        // When the transfer report is off, the host is not called at all, so nothing here can
        // throw.
        if (!IsTransferReportActive(callbacks))
            return;
        ReportOrThrow("Failed to write restart bannder to the transfer report: ",
                      [&]() { callbacks.TransferReport().WriteRestartBanner(); });
    }

    void WriteTransferStart(const HostCallbacks& callbacks, const Types::Identifiers::TransferID& transferId,
                            Types::Transfer::DataTransferDirection direction,
                            const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& items,
                            const std::wstring& mountPoint)
    {
        if (!IsTransferReportActive(callbacks))
            return;
        // The direction is handed to the transfer report as its numeric value narrowed to one
        // byte.
        const auto directionByte = static_cast<std::uint8_t>(direction);
        ReportOrThrow("Failed to write restart bannder to the transfer report: ", [&]() {
            callbacks.TransferReport().WriteTransferStart(transferId, directionByte, items, mountPoint);
        });
    }

    void WriteTransferEntry(const HostCallbacks& callbacks, const Types::Identifiers::TransferID& transferId,
                            bool anotherFile, const std::wstring& filePath)
    {
        // The check is made for each entry rather than once at the transfer's start. So an entry
        // written after a new configuration has switched the report off writes nothing.
        if (!IsTransferReportActive(callbacks))
            return;
        ReportOrThrow("Failed to write transfer report: ",
                      [&]() { callbacks.TransferReport().WriteTransferEntry(transferId, anotherFile, filePath); });
    }
}
