/*
 * Turns host events into report lines and answers queries over them. UserReport builds a
 * UserReportLogInformation record for each event and serialises it to one XML line with ToLine. It
 * appends that line through index_, whose Select later finds the lines a query wants;
 * GetUserReportRecords then seeks to each entry's offset in the report file, parses it back and
 * cuts it to what clients read. Refused logins pass through refused_ under refusedMutex_: the
 * ended sums are taken and the new refusal is admitted in one locked step, and the lines are
 * written after the lock is released. The destructor writes the sums still open. TransferReport
 * puts a timestamp before each line and appends whole texts under its mutex, so a transfer's file
 * list goes out in one write.
 */
#include "Vantorel/Host/HostReports.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Time/DateTime.h"
#include "Pal/Xml/DeferredChildren.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include <tinyxml2.h>

#include <algorithm>
#include <fstream>
#include <limits>

namespace Vantorel::Host
{
    namespace
    {
        using Core::Types::Logging::ClientOperation;
        using Core::Types::Logging::UserReportLogInformation;

        void CutWide(std::wstring& text, std::size_t utf8Bytes)
        {
            // The text is measured in UTF-8 because the limits are byte counts. It is changed only
            // when it is over the limit; for example, a 12-byte text against a 10-byte limit is
            // cut by Pal::CutUtf8 and converted back to wide.
            std::string utf8 = Pal::ToUtf8(text);
            if (utf8.size() > utf8Bytes)
                text = Pal::FromUtf8(Pal::CutUtf8(std::move(utf8), utf8Bytes));
        }

        // Records that earlier builds wrote may hold longer texts (refused logins kept names of up to
        // 64 KiB) than a client reads in an answer: they are cut as they are read, to what every
        // attribute may hold once written again (URL-encoded texts take three bytes for a byte).
        void CutToWhatClientsRead(UserReportLogInformation& record)
        {
            using namespace Core::Common::Rpc;
            // Host and user names get NameAttributeLimit itself. The message and every path get a
            // third of their attribute's limit.
            record.clientHost = Pal::CutUtf8(std::move(record.clientHost), NameAttributeLimit);
            record.clientUser = Pal::CutUtf8(std::move(record.clientUser), NameAttributeLimit);
            record.message = Pal::CutUtf8(std::move(record.message), TextAttributeLimit / 3);
            // These fields are wide strings, so they go through CutWide, which measures them in
            // UTF-8 bytes.
            CutWide(record.name, PathAttributeLimit / 3);
            CutWide(record.fromRelative, PathAttributeLimit / 3);
            CutWide(record.toRelative, PathAttributeLimit / 3);
            // Each item's path is cut as well, so an old record with a long list cannot exceed the
            // per-attribute limits through its items.
            for (Core::Types::Logging::UserReportLogItem& item : record.items)
                CutWide(item.path, PathAttributeLimit / 3);
        }

        UserReportLogInformation Record(const std::string& clientEndpoint, const std::string& userName,
                                        ClientOperation operation)
        {
            // Every record starts with the current time, the client's endpoint, the user name and
            // the operation. Each Report method then fills only its own fields.
            return UserReportLogInformation(Pal::DateTime::Now(), clientEndpoint, userName, operation);
        }

        // One line of text, without its line end (the file adds it): line ends inside values are
        // written as character references by the XML writer. The items are printed one at a time
        // rather than held in the document.
        std::string ToLine(const UserReportLogInformation& record)
        {
            // The record is written under a throwaway holder element "r", and only the record's
            // own element is turned into text, so the holder never reaches the line.
            tinyxml2::XMLDocument document;
            Pal::Xml::DeferredChildren deferred(document);
            tinyxml2::XMLElement* const holder = document.NewElement("r");
            document.InsertEndChild(holder);
            UserReportLogInformation::WriteXml(record, holder);
            std::string line = Pal::Xml::ElementToString(*holder->FirstChildElement(), true);
            // Line ends inside values are already character references, so erasing raw '\n' here
            // only joins the element's markup onto one line.
            line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
            return line;
        }

        // What a line takes in the report, with its line end.
        std::size_t LineBytes(const std::string& line)
        {
            // For example, a 120-byte line takes 121 bytes of the report.
            return line.size() + 1;
        }

        std::string Timestamp()
        {
            // Used by TransferReport as the prefix of each line.
            return Pal::DateTime::Now().ToIsoString();
        }
    }

    // index_ is initialised from reportPath_, which is declared before it and so is already set.
    // Without a clock, the steady RefusedLogins::Clock is used.
    UserReport::UserReport(std::wstring reportPath, std::wstring serverLogPath,
                           std::function<RefusedLogins::Clock::time_point()> clock)
        : reportPath_(std::move(reportPath))
        , serverLogPath_(std::move(serverLogPath))
        , index_(reportPath_)
        , clock_(clock ? std::move(clock) : []() { return RefusedLogins::Clock::now(); })
    {
    }

    void UserReport::Append(const UserReportLogInformation& record)
    {
        // All records except the refused-login lines reach the file through here.
        index_.Append(ToLine(record));
    }

    void UserReport::ReportLoginSuccess(const std::string& userName, const Core::Types::Identifiers::SessionID&,
                                        const std::string& clientEndpoint)
    {
        // The session id is not recorded.
        Append(Record(clientEndpoint, userName, ClientOperation::Login));
    }

    void UserReport::ReportLoginDone(const std::string& userName, const Core::Types::Identifiers::SessionID&,
                                     const std::string& clientEndpoint)
    {
        // A logout is recorded the same way as a login, with ClientOperation::Logout.
        Append(Record(clientEndpoint, userName, ClientOperation::Logout));
    }

    UserReport::~UserReport()
    {
        // A destructor is implicitly noexcept, so an escaping exception would terminate the
        // process; failures are logged instead.
        try
        {
            std::vector<std::string> lines;
            {
                std::lock_guard<std::mutex> lock(refusedMutex_);
                // finishing is true, so sums whose minute or hour has not yet ended are also taken
                // and written.
                lines = TakeEndedSumsLocked(clock_(), true);
            }
            // The lines are appended after the lock is released, as in ReportLoginFailure.
            for (std::string& line : lines)
                index_.Append(std::move(line));
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Warning, "Cannot write the refused logins to the user report: " << exception.what());
        }
    }

    // The caller must hold refusedMutex_. Each ended sum becomes one LoginError record under its
    // address and last user name. The line is kept only if AdmitSum accepts its byte count;
    // otherwise it is dropped.
    std::vector<std::string> UserReport::TakeEndedSumsLocked(RefusedLogins::Clock::time_point now, bool finishing)
    {
        std::vector<std::string> lines;
        for (const RefusedLogins::Sum& sum : refused_.TakeEnded(now, finishing))
        {
            UserReportLogInformation record = Record(sum.address, sum.lastUserName, ClientOperation::LoginError);
            // For example, a count of 3 gives "3 more refused logins", and a count of 1 gives "1
            // more refused login".
            record.message = std::to_string(sum.count) + (sum.count == 1 ? " more refused login" : " more refused logins");
            // An hour's sum covers refusals beyond the hour's room. A minute's sum with an empty
            // address stands for refusals from other addresses.
            if (sum.ofPeriod)
                record.message += " within the hour, beyond what the report records of them one by one, the last one "
                                  "for this user name";
            else
                record.message += std::string(sum.address.empty() ? " from other addresses" : " from this address") +
                                  " within a minute, the last one for this user name";
            // The line is built before admission so that its exact size, line end included, is
            // what gets charged.
            std::string line = ToLine(record);
            if (refused_.AdmitSum(sum, LineBytes(line)))
                lines.push_back(std::move(line));
        }
        return lines;
    }

    void UserReport::ReportLoginFailure(const std::string& userName, const std::string& clientEndpoint,
                                        const std::string& failureText)
    {
        // The clock is read once, so taking the ended sums and admitting this refusal both see the
        // same moment.
        const RefusedLogins::Clock::time_point now = clock_();
        std::string line;
        // Made only for a refusal that is recorded in full, when the room it takes must be known.
        const auto lineBytes = [&]() {
            // Endpoint, name and text are cut to RefusedLogins' bounds before the line is made, so
            // the room charged matches what is written.
            UserReportLogInformation record = Record(Pal::CutUtf8(clientEndpoint, RefusedLogins::MaximumNameBytes),
                                                     Pal::CutUtf8(userName, RefusedLogins::MaximumNameBytes),
                                                     ClientOperation::LoginError);
            record.message = Pal::CutUtf8(failureText, RefusedLogins::MaximumTextBytes);
            // The lambda fills line as a side effect; that line is pushed when Admit returns true.
            line = ToLine(record);
            return LineBytes(line);
        };
        std::vector<std::string> lines;
        {
            std::lock_guard<std::mutex> lock(refusedMutex_);
            // The sums that have ended come first, so they are written before this refusal.
            lines = TakeEndedSumsLocked(now, false);
            // The per-address sums are keyed by AddressOf(clientEndpoint). The user name is passed
            // uncut.
            if (refused_.Admit(RefusedLogins::AddressOf(clientEndpoint), userName, lineBytes, now))
                lines.push_back(std::move(line));
        }
        // The report is written outside refusedMutex_, so a slow append does not hold up other
        // refusals.
        for (std::string& admitted : lines)
            index_.Append(std::move(admitted));
    }

    void UserReport::ReportCreateDirectory(const std::wstring& fullPath,
                                           const Core::Common::User::UserAccountData& account,
                                           const Core::Types::Identifiers::SessionID&, const std::string& clientEndpoint)
    {
        UserReportLogInformation record = Record(clientEndpoint, account.GetUserName(), ClientOperation::Create);
        // The full path is recorded in name.
        record.name = fullPath;
        Append(record);
    }

    void UserReport::ReportRemove(const Core::Types::IO::AbsoluteFileInformation& removedItem,
                                  const Core::Common::User::UserAccountData& account,
                                  const Core::Types::Identifiers::SessionID&, const std::string& clientEndpoint)
    {
        UserReportLogInformation record = Record(clientEndpoint, account.GetUserName(), ClientOperation::Delete);
        // The removed item's path is recorded in name.
        record.name = removedItem.GetPath();
        Append(record);
    }

    void UserReport::ReportRename(const Core::Common::User::UserAccountData& account,
                                  const Core::Types::Identifiers::SessionID&, const std::string& clientEndpoint,
                                  const std::wstring& fromPath, const std::wstring& toPath)
    {
        UserReportLogInformation record = Record(clientEndpoint, account.GetUserName(), ClientOperation::Rename);
        // Both paths are recorded, in fromRelative and toRelative.
        record.fromRelative = fromPath;
        record.toRelative = toPath;
        Append(record);
    }

    void UserReport::ReportTransfer(const Core::Types::Transfer::TransferData& transfer,
                                    const std::vector<Core::Types::IO::AbsoluteFileInformationWithResumeOffset>& files,
                                    const std::string& clientEndpoint)
    {
        // Any direction other than Upload is recorded as a download.
        const ClientOperation operation = transfer.direction == Core::Types::Transfer::DataTransferDirection::Upload
                                              ? ClientOperation::Upload
                                              : ClientOperation::Download;
        UserReportLogInformation record = Record(clientEndpoint, transfer.userName, operation);
        // transferName is UTF-8 and is converted to wide.
        record.name = Pal::FromUtf8(transfer.transferName);
        record.startTime = transfer.startTime;
        record.duration = transfer.duration;
        record.totalBytes = transfer.bytes;
        // The fault text, if any, becomes the record's message.
        record.message = transfer.faultString;
        record.items.reserve(files.size());
        for (const Core::Types::IO::AbsoluteFileInformationWithResumeOffset& file : files)
            record.items.emplace_back(file.fileInformation.GetPath(), 0, file.fileInformation.GetSize(), std::nullopt);
        Append(record);
    }

    void UserReport::GetUserReportRecords(std::vector<UserReportLogInformation>& records,
                                          const Core::Types::Logging::UserReportLogQuery& query,
                                          std::int32_t& totalNumberOfRecords)
    {
        records.clear();
        // The query's local-tick dates become UTC seconds for Select. After ScanWait, Select
        // answers with whatever is indexed by then.
        const std::vector<UserReportIndex::Entry> matches =
            index_.Select(query.username, Pal::DateTime::FromLocalTicks(query.startDate).ToUtcSeconds(),
                          Pal::DateTime::FromLocalTicks(query.endDate).ToUtcSeconds(), ScanWait);
        // The total counts every match, clamped to the int32 maximum.
        totalNumberOfRecords =
            static_cast<std::int32_t>(std::min<std::size_t>(matches.size(), std::numeric_limits<std::int32_t>::max()));
        // A negative or absent first position becomes 0.
        const std::size_t first = static_cast<std::size_t>(std::max<std::int32_t>(0, query.positionOfFirstRecord.value_or(0)));
        // The maximum is clamped to the range 0 to MaximumRecords. For example, 50000 gives 10000,
        // -5 gives 0 (an empty answer), and absent gives 10000.
        const std::size_t maximum = static_cast<std::size_t>(
            std::clamp<std::int32_t>(query.maximumNumberOfRecords.value_or(MaximumRecords), 0, MaximumRecords));

        std::ifstream stream(Pal::ToUtf8(reportPath_), std::ios::binary);
        std::size_t answerBytes = 0;
        for (std::size_t position = first; position < matches.size() && records.size() < maximum; ++position)
        {
            const UserReportIndex::Entry& entry = matches[position];
            // entry.length minus headLength is the item list's bytes. For example, with a 300 KiB
            // entry and a 1 KiB head, the list is 299 KiB, which is over 256 KiB, so only the 1
            // KiB head is read.
            const bool withItems = entry.length - entry.headLength <= MaximumItemListBytes;
            const std::size_t length = withItems ? entry.length : entry.headLength;
            // The answer stops at the first record that would exceed MaximumAnswerBytes instead of
            // skipping it, so the records returned stay consecutive.
            if (answerBytes + length > MaximumAnswerBytes)
                break;
            answerBytes += length;

            std::string text(length, '\0');
            // Clearing the stream resets any fail state left by an earlier read, so seekg can
            // work.
            stream.clear();
            stream.seekg(static_cast<std::streamoff>(entry.offset));
            // A short read means the file holds less than the index expects, and the answer ends
            // there.
            if (!stream.read(text.data(), static_cast<std::streamsize>(length)))
                break;
            if (!withItems)
                text = UserReportIndex::WithoutItems(text, entry);
            tinyxml2::XMLDocument document;
            try
            {
                // ReadXml adds the parsed record to records, so back() is that record, and it is
                // cut at once.
                if (document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS && document.RootElement() != nullptr)
                {
                    UserReportLogInformation::ReadXml(document.RootElement(), records);
                    CutToWhatClientsRead(records.back());
                }
            }
            catch (const std::exception&)
            {
                // The index took the line for a record; one it cannot read is passed over.
            }
        }
    }

    void UserReport::GetServerLog(std::string& log)
    {
        log.clear();
        // Opening at the end makes tellg give the file's size. A missing file leaves the log
        // empty.
        std::ifstream stream(Pal::ToUtf8(serverLogPath_), std::ios::binary | std::ios::ate);
        if (!stream)
            return;
        const std::streamoff size = stream.tellg();
        // For example, a 1 MiB log starts at 1048576 - 262144 = 786432, so the last 256 KiB are
        // read.
        const std::streamoff start = std::max<std::streamoff>(0, size - static_cast<std::streamoff>(MaximumServerLogBytes));
        stream.seekg(start);
        log.resize(static_cast<std::size_t>(size - start));
        stream.read(log.data(), static_cast<std::streamsize>(log.size()));
        // gcount trims the string if the file shrank between tellg and read.
        log.resize(static_cast<std::size_t>(stream.gcount()));
        // Begin at a whole line when the start was cut.
        if (start > 0)
        {
            const std::size_t lineEnd = log.find('\n');
            // When the tail holds no line end, nothing is erased and the whole tail is kept.
            log.erase(0, lineEnd == std::string::npos ? 0 : lineEnd + 1);
        }
    }

    // The file is opened with Private access.
    TransferReport::TransferReport(std::wstring path) : file_(std::move(path), Pal::IO::NewFileAccess::Private) {}

    namespace
    {
        // One line of the report: its time, then the text with any line end in it made a space.
        void AppendReportLine(std::string& text, const std::string& stamp, const std::string& line)
        {
            // Only the newly added part is scanned, so the line ends of earlier lines in the same
            // text survive.
            const std::size_t start = text.size();
            text += stamp;
            text += line;
            // This also turns a '\n' inside the stamp or the text into a space.
            std::replace(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), '\n', ' ');
            text += '\n';
        }
    }

    void TransferReport::Append(const std::string& line)
    {
        std::string text;
        // The text is built before taking the lock; only the file append is serialised.
        AppendReportLine(text, Timestamp() + " ", line);
        std::lock_guard<std::mutex> lock(mutex_);
        file_.Append(text);
    }

    void TransferReport::WriteRestartBanner()
    {
        // Written through the same timestamped path as every other line.
        Append("Server started");
    }

    void TransferReport::WriteTransferStart(const Core::Types::Identifiers::TransferID& transferId,
                                            std::uint8_t direction,
                                            const std::vector<Core::Types::IO::AbsoluteFileInformationWithResumeOffset>& items,
                                            const std::wstring& mountPoint)
    {
        // One write for the whole list: a transfer of 200,000 files is not 200,000 writes.
        const std::string stamp = Timestamp() + " ";
        // The GUID text starts every line of the transfer, so its lines can be matched.
        const std::string transfer = transferId.GetGuid().ToString();
        std::string text;
        // A direction of 0 is an upload; any other value is a download.
        AppendReportLine(text, stamp,
                         transfer + (direction == 0 ? " upload into '" : " download from '") + Pal::ToUtf8(mountPoint) +
                             "', " + std::to_string(items.size()) + " files");
        std::string line;
        for (const Core::Types::IO::AbsoluteFileInformationWithResumeOffset& item : items)
        {
            // The line is reused with assign, so each item does not allocate afresh.
            line.assign(transfer);
            line += "   ";
            line += Pal::ToUtf8(item.fileInformation.GetPath());
            line += " from byte ";
            line += std::to_string(item.resumeOffset);
            // A list's lines are alike: the first tells about how much room the whole text needs
            // (a guess only, so a long first path does not set aside more than a large list takes).
            if (&item == &items.front())
                text.reserve(std::min<std::size_t>(256 * 1024 * 1024,
                                                   text.size() + (stamp.size() + line.size() + 32) * items.size()));
            // For example, a 30-byte stamp and a 70-byte first line with 1,000,000 items reserve
            // (30+70+32)x1,000,000 = 132 MB, below the 256 MiB cap. An empty list never reaches
            // the reserve.
            AppendReportLine(text, stamp, line);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The whole list, the header line included, goes in one append.
        file_.Append(text);
    }

    void TransferReport::WriteTransferEntry(const Core::Types::Identifiers::TransferID& transferId, bool anotherFile,
                                            const std::wstring& filePath)
    {
        // anotherFile chooses "finished"; otherwise the line says "received".
        Append(transferId.GetGuid().ToString() + (anotherFile ? " finished " : " received ") + Pal::ToUtf8(filePath));
    }
}
