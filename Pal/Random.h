#pragma once

#include <cstdint>
#include <random>

namespace Pal
{
    // Random numbers for non-security use (jitter, test data). Each thread has its own engine,
    // seeded once from std::random_device on the thread's first use, so no locking is needed.
    std::mt19937& RandomEngine();

    // Uniform in 0..9.
    std::int32_t RandomInt();
    // Uniform in [0, 1).
    double RandomDouble();
    // Uniform in 0..9.
    std::uint8_t RandomDigitByte();
}
