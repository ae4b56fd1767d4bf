/*
 * Admit sorts each refusal into a full record, an address's sum, the window's shared sum or the
 * period's sum. TakeEnded later hands out the window's sums and the period's sum, and the caller
 * passes each one to AdmitSum before writing it. The window and the period run as two independent
 * clocks. The period opens at the first refusal of all, the window only at the first refusal that
 * finds room, and each closes only in TakeEnded. Admit and AdmitSum both charge periodBytes_, and
 * HasRoom decides whether anything but the period's sum is kept.
 */
#include "Vantorel/Host/RefusedLogins.h"

#include "Pal/Text/Utf8.h"

#include <utility>

namespace Vantorel::Host
{
    bool RefusedLogins::Admit(const std::string& address, const std::string& userName,
                              const std::function<std::size_t()>& recordBytes, Clock::time_point now)
    {
        // The period opens even when the window will not, so a refusal that finds no room still
        // starts the hour that frees the room again.
        if (!periodOpen_)
        {
            periodOpen_ = true;
            periodStart_ = now;
        }
        // Once the room is spent, the window's counters are bypassed, and recordBytes is never
        // called.
        if (!HasRoom())
        {
            AddToPeriodSum(1, Pal::CutUtf8(userName, MaximumNameBytes));
            return false;
        }
        if (!windowOpen_)
        {
            windowOpen_ = true;
            windowStart_ = now;
        }
        const auto found = perAddress_.find(address);
        if (found != perAddress_.end())
        {
            // The Sum was made with count 0 when the address got its full record, so count holds
            // only the refusals after that record; an address refused once yields no sum.
            ++found->second.count;
            found->second.lastUserName = Pal::CutUtf8(userName, MaximumNameBytes);
            return false;
        }
        // This check comes after the address lookup, so an address already known keeps counting in
        // its own sum even after the 20 full records are used up.
        if (fullRecords_ >= FullRecordsPerWindow)
        {
            ++others_.count;
            others_.lastUserName = Pal::CutUtf8(userName, MaximumNameBytes);
            return false;
        }
        // recordBytes runs only after the cheaper checks, so no record is made for a refusal that
        // ends up summed by count alone.
        const std::size_t bytes = recordBytes();
        // HasRoom can pass while this fails: with 98000 of the 98304 bytes charged, a 400-byte
        // record does not fit and goes to the period's sum.
        if (!HasRoomFor(bytes))
        {
            AddToPeriodSum(1, Pal::CutUtf8(userName, MaximumNameBytes));
            return false;
        }
        periodBytes_ += bytes;
        ++fullRecords_;
        Sum& sum = perAddress_[address];
        sum.address = address;
        return true;
    }

    bool RefusedLogins::AdmitSum(const Sum& sum, std::size_t recordBytes)
    {
        if (sum.ofPeriod)
            return true;
        if (!HasRoomFor(recordBytes))
        {
            AddToPeriodSum(sum.count, sum.lastUserName);
            return false;
        }
        periodBytes_ += recordBytes;
        return true;
    }

    void RefusedLogins::AddToPeriodSum(std::uint64_t count, const std::string& lastUserName)
    {
        periodSum_.count += count;
        periodSum_.lastUserName = lastUserName;
    }

    std::vector<RefusedLogins::Sum> RefusedLogins::TakeEnded(Clock::time_point now, bool finishing)
    {
        std::vector<Sum> ended;
        // Finishing closes the window whatever its age, and the period check below likewise closes
        // the period.
        if (windowOpen_ && (finishing || now - windowStart_ >= Window))
        {
            for (auto& item : perAddress_)
            {
                if (item.second.count > 0)
                    ended.push_back(std::move(item.second));
            }
            if (others_.count > 0)
                ended.push_back(std::move(others_));
            perAddress_.clear();
            others_ = Sum();
            fullRecords_ = 0;
            windowOpen_ = false;
            // The sums are moved out first and only then folded into the period's sum, which the
            // period check below may return in this same call.
            if (!HasRoom())
            {
                // No room left for them: they join the period's sum.
                for (const Sum& sum : ended)
                    AddToPeriodSum(sum.count, sum.lastUserName);
                ended.clear();
            }
        }
        if (periodOpen_ && (finishing || now - periodStart_ >= Period))
        {
            if (periodSum_.count > 0)
            {
                periodSum_.ofPeriod = true;
                ended.push_back(std::move(periodSum_));
            }
            periodSum_ = Sum();
            periodBytes_ = 0;
            periodOpen_ = false;
        }
        return ended;
    }

    std::string RefusedLogins::AddressOf(const std::string& endpoint)
    {
        if (!endpoint.empty() && endpoint.front() == '[')
        {
            const std::size_t close = endpoint.find(']');
            // For "[::1]:80" this gives "::1"; with no closing bracket, everything after '[' is
            // returned.
            return endpoint.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        const std::size_t colon = endpoint.find(':');
        // More than one colon: an IPv6 address without a port.
        if (colon == std::string::npos || endpoint.find(':', colon + 1) != std::string::npos)
            return endpoint;
        return endpoint.substr(0, colon);
    }
}
