#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Vantorel::Host
{
    // Decides which refused logins the user report records one by one and sums up the rest, so that
    // peers who never logged in cannot grow the report (or the memory of its index) without bound.
    // Within one window, an address gets its first refusal recorded in full and the following ones
    // summed; at most FullRecordsPerWindow refusals are recorded in full in all, and the refusals of
    // every other address are summed together. When the window has passed, the sums are taken out
    // for the report and counting starts over. Names and texts are cut to a bound before they are
    // kept or recorded.
    //
    // What that writes is bounded over longer spans too: the records of refused logins (in full and
    // the windows' sums) get BytesPerPeriod of the report per Period, as the report tells what it
    // wrote. Once a period's room is used up, its further refusals, and the sums of its windows,
    // are summed into one record at the period's end. A day thus adds at most 24 periods' room, a
    // few of the windows' sums past it and 24 period sums, whatever the rate of refusals.
    //
    // Not thread-safe: its owner serialises the calls.
    class RefusedLogins
    {
    public:
        using Clock = std::chrono::steady_clock;

        static constexpr std::chrono::seconds Window{60};
        static constexpr std::size_t FullRecordsPerWindow = 20;
        // What a recorded name and failure text keep at most, in bytes of UTF-8.
        static constexpr std::size_t MaximumNameBytes = 256;
        static constexpr std::size_t MaximumTextBytes = 512;
        static constexpr std::chrono::hours Period{1};
        static constexpr std::size_t BytesPerPeriod = 96 * 1024;

        // The refusals of a window that were not recorded one by one: of one address, or of every
        // address without a full record (address empty); or those of a period beyond its room
        // (address empty).
        struct Sum
        {
            std::string address;
            std::string lastUserName;
            std::uint64_t count = 0;
            bool ofPeriod = false;
        };

        // Whether the refusal is recorded in full; otherwise it is counted in a sum.
        bool Admit(const std::string& address, const std::string& userName, Clock::time_point now);
        // The sums of a window that has passed by now, or of the current one too when finishing; the
        // window's counts start over.
        std::vector<Sum> TakeEnded(Clock::time_point now, bool finishing = false);
        // The report wrote a record of refused logins of this many bytes.
        void NoteWritten(std::size_t bytes) { periodBytes_ += bytes; }

        // The address part of "address:port" (an IPv6 address without its brackets).
        static std::string AddressOf(const std::string& endpoint);

    private:
        bool HasRoom() const { return periodBytes_ < BytesPerPeriod; }

        bool periodOpen_ = false;
        Clock::time_point periodStart_;
        std::size_t periodBytes_ = 0;
        Sum periodSum_; // beyond the period's room
        bool windowOpen_ = false;
        Clock::time_point windowStart_;
        std::size_t fullRecords_ = 0;
        // Only addresses with a full record in this window: at most FullRecordsPerWindow.
        std::map<std::string, Sum> perAddress_;
        Sum others_;
    };
}
