#pragma once

#include <cstdint>

namespace Vantorel::Core::Server
{
    // How many sessions (authenticated control connections) the server keeps at once: per user name,
    // in any letter case, and for all users together. Each is at least 1.
    struct SessionLimits
    {
        static constexpr std::int32_t DefaultPerUser = 16;
        static constexpr std::int32_t DefaultTotal = 128;

        std::int32_t perUser = DefaultPerUser;
        std::int32_t total = DefaultTotal;

        friend bool operator==(const SessionLimits& left, const SessionLimits& right)
        {
            return left.perUser == right.perUser && left.total == right.total;
        }
        friend bool operator!=(const SessionLimits& left, const SessionLimits& right) { return !(left == right); }
    };
}
