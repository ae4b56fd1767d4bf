#pragma once

#include <cstdint>
#include <string>

namespace Pal::Network
{
    // The UDT library's time-out error (major 6, minor 3).
    constexpr std::int32_t UdtTimeoutErrorCode = 6003;

    // The calling thread's last UDT error as major code * 1000 + minor code.
    std::int32_t GetLastUdtErrorCode();
    // Its text, or "Unknown exception" when the library has none.
    std::string GetLastUdtErrorText();

    // At debug level: label + " error: errorCode: " + code + " error: " + text. Read on the thread
    // whose call failed, right after the call, since UDT keeps the last error per thread.
    void LogUdtError(const std::string& label);
}
