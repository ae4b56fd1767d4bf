#pragma once

#include <cstdint>

namespace Pal
{
    // Milliseconds since 1970-01-01 00:00:00 UTC on the system clock, never negative.
    class EpochMilliseconds
    {
    public:
        // "Values since the epoch must by definition be non-negative." for a negative count.
        explicit EpochMilliseconds(std::int64_t count);

        static EpochMilliseconds Now();

        std::int64_t Count() const { return count_; }

        friend bool operator==(EpochMilliseconds a, EpochMilliseconds b) { return a.count_ == b.count_; }
        friend bool operator!=(EpochMilliseconds a, EpochMilliseconds b) { return a.count_ != b.count_; }
        friend bool operator<(EpochMilliseconds a, EpochMilliseconds b) { return a.count_ < b.count_; }

    private:
        std::int64_t count_;
    };
}
