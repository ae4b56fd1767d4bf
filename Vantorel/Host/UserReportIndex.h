#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Vantorel::Host
{
    // Where each record of the user report file lies and what a query selects it by, so that a query
    // reads only the records it returns. The file is indexed once by a thread of this object's own
    // when it is made; every record appended afterwards through Append is indexed as it is written.
    // The file is only ever appended to, so a byte once written stays where it is.
    //
    // Locking: mutex_ guards entries_, users_, userIndexes_, scanned_ and stopping_, and every append
    // to the file; the scan reads the file without it, below the size the file had when it began.
    class UserReportIndex
    {
    public:
        // One record: its line's place in the file (without the line end), the length of its part
        // before the item list (the whole line when it has none), its time and its user.
        struct Entry
        {
            std::uint64_t offset = 0;
            std::uint32_t length = 0;
            std::uint32_t headLength = 0;
            std::int64_t utcSeconds = 0;
            std::uint32_t user = 0;
        };

        explicit UserReportIndex(std::wstring path);
        ~UserReportIndex();

        UserReportIndex(const UserReportIndex&) = delete;
        UserReportIndex& operator=(const UserReportIndex&) = delete;

        // Appends one line (a record's XML, with its line feed or without, when the file adds it) to
        // the file and indexes it.
        void Append(const std::string& line);

        // The records of the user (every user when empty; letter case ignored) whose time lies within
        // the range, in the order written. Waits at most the given time for the first scan; records
        // it has not reached by then are not among them.
        std::vector<Entry> Select(const std::string& userName, std::int64_t fromUtcSeconds, std::int64_t toUtcSeconds,
                                  std::chrono::milliseconds scanWait);

        // What the index keeps of a line (without its line end), or nothing for a line that does not
        // hold a whole record; the record's user goes to userName.
        static std::optional<Entry> Describe(std::string_view line, std::uint64_t offset, std::string& userName);
        // The text of the record's element without its item list, from the line's first headLength bytes.
        static std::string WithoutItems(const std::string& head, const Entry& entry);

    private:
        void Scan(std::uint64_t end);
        // Under mutex_.
        void AddLocked(Entry entry, const std::string& userName, std::vector<Entry>& into);

        const std::wstring path_;
        std::mutex mutex_;
        std::condition_variable scanDone_;
        std::vector<Entry> entries_;
        // The scan's entries go before those appended meanwhile.
        std::vector<Entry> appended_;
        std::vector<std::string> users_;
        std::unordered_map<std::string, std::uint32_t> userIndexes_;
        bool scanned_ = false;
        bool stopping_ = false;
        std::thread scanner_;
    };
}
