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

        // The refusals of a window that were not recorded one by one: of one address, or of every
        // address without a full record (address empty).
        struct Sum
        {
            std::string address;
            std::string lastUserName;
            std::uint64_t count = 0;
        };

        // Whether the refusal is recorded in full; otherwise it is counted in a sum.
        bool Admit(const std::string& address, const std::string& userName, Clock::time_point now);
        // The sums of a window that has passed by now, or of the current one too when finishing; the
        // window's counts start over.
        std::vector<Sum> TakeEnded(Clock::time_point now, bool finishing = false);

        // The address part of "address:port" (an IPv6 address without its brackets).
        static std::string AddressOf(const std::string& endpoint);

    private:
        bool windowOpen_ = false;
        Clock::time_point windowStart_;
        std::size_t fullRecords_ = 0;
        // Only addresses with a full record in this window: at most FullRecordsPerWindow.
        std::map<std::string, Sum> perAddress_;
        Sum others_;
    };
}
