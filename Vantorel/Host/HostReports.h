#pragma once

#include "Vantorel/Core/Server/ITransferReportCallback.h"
#include "Vantorel/Core/Server/IUserReportCallback.h"
#include "Vantorel/Host/RefusedLogins.h"
#include "Vantorel/Host/UserReportIndex.h"

#include "Pal/IO/File.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Vantorel::Host
{
    // The user report: one record per line appended to its file, never rewritten, and the server's own
    // log file, whose last part administrators read. Refused logins, which anyone who can reach the
    // server may cause, are recorded within bounds (RefusedLogins): names and texts cut, repeated
    // refusals summed in a record per address and minute, and what an hour's refusals write held to
    // a room per hour beyond which they are summed in one record; sums are written with the next
    // refusal after their minute or hour, or when the report goes. A query reads only the records it returns, found
    // through the report's index, and its answer is bounded: at most MaximumRecords records and
    // MaximumAnswerBytes of their text, and a record whose item list is longer than
    // MaximumItemListBytes (a transfer of thousands of files) comes without the list.
    class UserReport : public Core::Server::IUserReportCallback
    {
    public:
        // What one request returns at most: the records, and the end of the server log.
        static constexpr std::int32_t MaximumRecords = 10000;
        static constexpr std::size_t MaximumServerLogBytes = 256 * 1024;
        static constexpr std::size_t MaximumAnswerBytes = 16 * 1024 * 1024;
        static constexpr std::size_t MaximumItemListBytes = 256 * 1024;
        // How long a query waits for the index of a large report right after the host started; it
        // answers with the records indexed by then.
        static constexpr std::chrono::milliseconds ScanWait{2000};

        // The clock times the refused logins' minutes and hours; the steady clock when none is given.
        UserReport(std::wstring reportPath, std::wstring serverLogPath,
                   std::function<RefusedLogins::Clock::time_point()> clock = {});
        // Writes the sums of refused logins not yet written.
        ~UserReport() override;
        UserReport(const UserReport&) = delete;
        UserReport& operator=(const UserReport&) = delete;

        void ReportLoginSuccess(const std::string& userName, const Core::Types::Identifiers::SessionID& sessionId,
                                const std::string& clientEndpoint) override;
        void ReportLoginDone(const std::string& userName, const Core::Types::Identifiers::SessionID& sessionId,
                             const std::string& clientEndpoint) override;
        void ReportLoginFailure(const std::string& userName, const std::string& clientEndpoint,
                                const std::string& failureText) override;
        void ReportCreateDirectory(const std::wstring& fullPath, const Core::Common::User::UserAccountData& account,
                                   const Core::Types::Identifiers::SessionID& sessionId,
                                   const std::string& clientEndpoint) override;
        void ReportRemove(const Core::Types::IO::AbsoluteFileInformation& removedItem,
                          const Core::Common::User::UserAccountData& account,
                          const Core::Types::Identifiers::SessionID& sessionId,
                          const std::string& clientEndpoint) override;
        void ReportRename(const Core::Common::User::UserAccountData& account,
                          const Core::Types::Identifiers::SessionID& sessionId, const std::string& clientEndpoint,
                          const std::wstring& fromPath, const std::wstring& toPath) override;
        void ReportTransfer(const Core::Types::Transfer::TransferData& transfer,
                            const std::vector<Core::Types::IO::AbsoluteFileInformationWithResumeOffset>& files,
                            const std::string& clientEndpoint) override;
        // In the order written; positionOfFirstRecord counts from the first match, and the total counts
        // every match, also those the answer leaves out.
        void GetUserReportRecords(std::vector<Core::Types::Logging::UserReportLogInformation>& records,
                                  const Core::Types::Logging::UserReportLogQuery& query,
                                  std::int32_t& totalNumberOfRecords) override;
        void GetServerLog(std::string& log) override;

    private:
        void Append(const Core::Types::Logging::UserReportLogInformation& record);
        // The lines of the sums of refused logins that ended by now (all of them when finishing) that
        // are written, their bytes charged to the hour's room as they are admitted.
        std::vector<std::string> TakeEndedSumsLocked(RefusedLogins::Clock::time_point now, bool finishing);

        const std::wstring reportPath_;
        const std::wstring serverLogPath_;
        UserReportIndex index_; // and the appends to the report file
        const std::function<RefusedLogins::Clock::time_point()> clock_;
        // Guards refused_: a refused login's room is checked and charged in one step under it, so that
        // sessions refused at once cannot overshoot the room together. The report is written outside it.
        std::mutex refusedMutex_;
        RefusedLogins refused_;
    };

    // The transfer report: one line per event appended to its file.
    class TransferReport : public Core::Server::ITransferReportCallback
    {
    public:
        explicit TransferReport(std::wstring path);

        void WriteRestartBanner() override;
        void WriteTransferStart(const Core::Types::Identifiers::TransferID& transferId, std::uint8_t direction,
                                const std::vector<Core::Types::IO::AbsoluteFileInformationWithResumeOffset>& items,
                                const std::wstring& mountPoint) override;
        void WriteTransferEntry(const Core::Types::Identifiers::TransferID& transferId, bool anotherFile,
                                const std::wstring& filePath) override;

    private:
        void Append(const std::string& line);

        std::mutex mutex_; // file_
        Pal::IO::RecordFile file_;
    };
}
