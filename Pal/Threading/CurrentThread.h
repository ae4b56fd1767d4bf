#pragma once

#include <cstdint>
#include <string>

namespace Pal::Threading
{
    // Names the calling thread for debuggers and process listings. The system keeps at most 15
    // bytes; a longer name is cut at a character boundary. A null or empty name changes nothing.
    void SetThreadName(const char* name);
    void SetThreadName(const std::string& name);

    // The calling thread's system-wide id (as ps and debuggers show it).
    std::uint32_t GetCurrentThreadId();
}
