/*
 * Builds an in-memory index of the report file's records, one Entry per record line, so that
 * records can be selected by user and time without rereading the file. A background thread started
 * by the constructor scans the file up to its size at construction, while Append writes new
 * records and indexes them at once. Until the scan finishes, appended entries wait in appended_;
 * when it ends they are placed behind the scanned ones, so entries_ keeps file order. User names
 * are interned in users_ with their indexes in userIndexes_, and mutex_ guards all of this state.
 */
#include "Vantorel/Host/UserReportIndex.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Time/DateTime.h"

#include <tinyxml2.h>

#include <fstream>
#include <limits>

namespace Vantorel::Host
{
    namespace
    {
        // A line is a record only when it begins with RecordStart; RecordEnd closes a head cut
        // short before ItemsStart so that the head parses on its own.
        constexpr const char* RecordStart = "<userReportLogInformation ";
        constexpr const char* RecordEnd = "</userReportLogInformation>";
        constexpr const char* ItemsStart = "<Items";
    }

    UserReportIndex::UserReportIndex(std::wstring path) : path_(std::move(path))
    {
        // The size at construction is where the scan ends: anything past it comes in through
        // Append, so no record is indexed twice. A missing file leaves nothing to scan.
        const std::uint64_t end = Pal::IO::Exists(path_) ? Pal::IO::GetFileSize(path_) : 0;
        // The thread starts in the body, after every member is initialized, because Scan uses them
        // at once.
        scanner_ = std::thread([this, end]() { Scan(end); });
    }

    UserReportIndex::~UserReportIndex()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The scan checks stopping_ only as it adds an entry, so the join may wait while it
            // reads past lines that are not records.
            stopping_ = true;
        }
        scanner_.join();
    }

    std::optional<UserReportIndex::Entry> UserReportIndex::Describe(std::string_view line, std::uint64_t offset,
                                                                    std::string& userName)
    {
        // Lengths are stored as uint32, so a longer line is not indexed, and neither is a line
        // that does not start with RecordStart.
        if (line.size() > std::numeric_limits<std::uint32_t>::max() || line.rfind(RecordStart, 0) != 0)
            return std::nullopt;
        Entry entry;
        entry.offset = offset;
        entry.length = static_cast<std::uint32_t>(line.size());
        // Markup characters inside values are escaped, so the first "<Items" is the list's own tag.
        const std::size_t items = line.find(ItemsStart);
        // headLength ends where the items begin, or covers the whole line when there are none;
        // only the head is parsed, however many items follow.
        entry.headLength = static_cast<std::uint32_t>(items == std::string::npos ? line.size() : items);
        try
        {
            const std::string head = WithoutItems(std::string(line.substr(0, entry.headLength)), entry);
            tinyxml2::XMLDocument document;
            if (document.Parse(head.data(), head.size()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
                return std::nullopt;
            // Both attributes are required; a line lacking either is not indexed.
            const char* time = document.RootElement()->Attribute("operationDateTime");
            const char* user = document.RootElement()->Attribute("clientUser");
            if (time == nullptr || user == nullptr)
                return std::nullopt;
            // Anything thrown while parsing drops the line through the catch below.
            entry.utcSeconds = Pal::DateTime::ParseIso(time).ToUtcSeconds();
            userName = user;
        }
        catch (const std::exception&)
        {
            return std::nullopt;
        }
        return entry;
    }

    std::string UserReportIndex::WithoutItems(const std::string& head, const Entry& entry)
    {
        // With no items the head is the whole record and parses as it is. Otherwise the closing
        // tag is added: from <userReportLogInformation a="1"><Items>… the parsed text is
        // <userReportLogInformation a="1"></userReportLogInformation>.
        if (entry.headLength >= entry.length)
            return head;
        return head + RecordEnd;
    }

    void UserReportIndex::Append(const std::string& line)
    {
        if (line.empty())
            return;
        // A transfer's record may be large: it is looked at and written where it lies, never copied.
        const std::string_view record = std::string_view(line).substr(0, line.find('\n'));
        std::string userName;
        // Parsing runs before the lock, so a large record does not hold up the scan or Select.
        std::optional<Entry> entry = Describe(record, 0, userName);
        std::lock_guard<std::mutex> lock(mutex_);
        // Who did what from where is for the administrator alone. A line that a crash cut short is
        // ended first, so the record is the last bytes of the file.
        Pal::IO::AppendRecord(path_, line, Pal::IO::NewFileAccess::Private);
        if (!entry)
            return;
        // written counts a newline added when the line lacks one. For example, a 200-byte line
        // without a newline makes written 201; with the file then 1000 bytes long, the record
        // starts at offset 799.
        const std::uint64_t written = line.size() + (line.back() == '\n' ? 0 : 1);
        entry->offset = Pal::IO::GetFileSize(path_) - written;
        // While the scan runs, its entries go first.
        AddLocked(*entry, userName, scanned_ ? entries_ : appended_);
    }

    void UserReportIndex::AddLocked(Entry entry, const std::string& userName, std::vector<Entry>& into)
    {
        // Names are interned by exact spelling; names differing only in case get separate indexes,
        // which Select matches alike.
        const auto known = userIndexes_.find(userName);
        if (known != userIndexes_.end())
            entry.user = known->second;
        else
        {
            // Indexes count up from 0 in order of first sight, so entry.user always indexes
            // users_.
            entry.user = static_cast<std::uint32_t>(users_.size());
            users_.push_back(userName);
            userIndexes_.emplace(userName, entry.user);
        }
        into.push_back(entry);
    }

    void UserReportIndex::Scan(std::uint64_t end)
    {
        try
        {
            std::ifstream stream(Pal::ToUtf8(path_), std::ios::binary);
            std::uint64_t offset = 0;
            std::string line;
            // offset counts bytes from the file's start, one newline per line, matching the
            // offsets Append computes.
            while (offset < end && std::getline(stream, line))
            {
                const std::uint64_t next = offset + line.size() + 1;
                // A line still being appended when the scan began is the appender's.
                if (next > end)
                    break;
                // A CR before the newline is dropped from the text but still counted in next, so
                // offsets stay exact.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::string userName;
                // Lines are parsed outside the lock and only adding an entry takes it, so Append
                // and Select are not held up for the whole scan.
                if (std::optional<Entry> entry = Describe(line, offset, userName))
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // When stopping, the scan returns at once without merging appended_ or
                    // signalling.
                    if (stopping_)
                        return;
                    AddLocked(*entry, userName, entries_);
                }
                offset = next;
            }
        }
        catch (const std::exception& exception)
        {
            // A read failure keeps the entries found so far and still finishes below, so Select
            // stops waiting.
            PAL_LOG(Pal::Logging::Warning, "Cannot read the user report: " << exception.what());
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Appended records lie after the scan's end in the file, so putting them behind the
        // scanned ones keeps file order.
        entries_.insert(entries_.end(), appended_.begin(), appended_.end());
        // Swapping with an empty vector releases appended_'s memory, which clear would keep.
        std::vector<Entry>().swap(appended_);
        scanned_ = true;
        scanDone_.notify_all();
    }

    std::vector<UserReportIndex::Entry> UserReportIndex::Select(const std::string& userName, std::int64_t fromUtcSeconds,
                                                                std::int64_t toUtcSeconds,
                                                                std::chrono::milliseconds scanWait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Once scanWait has passed, Select goes ahead with what is indexed so far, and records
        // from before the scan's end may be missing.
        scanDone_.wait_for(lock, scanWait, [this]() { return scanned_; });
        // An empty name matches every user; otherwise matching is worked out once per interned
        // name, not once per entry.
        std::vector<bool> userMatches(users_.size(), userName.empty());
        if (!userName.empty())
        {
            for (std::size_t index = 0; index < users_.size(); ++index)
                userMatches[index] = Pal::EqualsNoCase(users_[index], userName);
        }
        std::vector<Entry> selected;
        const auto select = [&](const std::vector<Entry>& entries) {
            for (const Entry& entry : entries)
            {
                // The time range includes both ends.
                if (userMatches[entry.user] && entry.utcSeconds >= fromUtcSeconds && entry.utcSeconds <= toUtcSeconds)
                    selected.push_back(entry);
            }
        };
        select(entries_);
        // appended_ is empty once the scan is done; before that it holds the records appended
        // meanwhile, which come after the scanned ones.
        select(appended_);
        return selected;
    }
}
