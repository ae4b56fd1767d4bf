#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // the windows' sums) get BytesPerPeriod of the report per Period. A record is written only when
    // its bytes fit in what is left of that room, and they are charged in the same call that lets it
    // be written, so records written at once never overshoot it together. A refusal or a window's sum
    // whose record does not fit is summed into one record at the period's end, which is written
    // beside the room. A day thus adds at most 24 periods' room and 24 period sums, whatever the rate
    // of refusals.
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

        // Whether the refusal is recorded in full, its record's bytes then charged to the period's room;
        // otherwise it is counted in a sum. recordBytes makes the record and tells its bytes: called
        // only for a refusal that would be recorded in full, if it fits.
        bool Admit(const std::string& address, const std::string& userName,
                   const std::function<std::size_t()>& recordBytes, Clock::time_point now);
        // The sums of a window that has passed by now, or of the current one too when finishing; the
        // window's counts start over.
        std::vector<Sum> TakeEnded(Clock::time_point now, bool finishing = false);
        // Whether the record of a sum taken out is written: a period's sum always (beside the room); a
        // window's when its recordBytes fit in the period's room, which they are then charged to.
        // Otherwise the window's sum joins the period's.
        bool AdmitSum(const Sum& sum, std::size_t recordBytes);

        // The address part of "address:port" (an IPv6 address without its brackets).
        static std::string AddressOf(const std::string& endpoint);

    private:
        bool HasRoom() const { return periodBytes_ < BytesPerPeriod; }
        bool HasRoomFor(std::size_t bytes) const { return bytes <= BytesPerPeriod - periodBytes_; }
        // Counts refusals without room in the period's sum.
        void AddToPeriodSum(std::uint64_t count, const std::string& lastUserName);

        bool periodOpen_ = false;
        Clock::time_point periodStart_;
        std::size_t periodBytes_ = 0; // never more than BytesPerPeriod
        Sum periodSum_; // beyond the period's room
        bool windowOpen_ = false;
        Clock::time_point windowStart_;
        std::size_t fullRecords_ = 0;
        // Only addresses with a full record in this window: at most FullRecordsPerWindow.
        std::map<std::string, Sum> perAddress_;
        Sum others_;
    };
}
