#pragma once

#include <cstdint>

namespace Vantorel::Applications::TolvanrixModel
{
    // Told at the end of every status poll; the main window blinks its activity light with it.
    class IMainModelDebugChanged
    {
    public:
        virtual ~IMainModelDebugChanged() = default;
        // The poll counter after this poll.
        virtual void DoneStatusPolling(std::uint32_t pollCounter) = 0;
    };
}
