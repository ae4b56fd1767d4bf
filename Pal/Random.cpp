/*
 * Each function draws from the calling thread's Mersenne Twister through its own thread_local
 * distribution, so no state is shared between threads.
 */
#include "Pal/Random.h"

namespace Pal
{
    std::mt19937& RandomEngine()
    {
        // Seeded from a single random_device value, once per thread on first use.
        thread_local std::mt19937 engine{std::random_device{}()};
        return engine;
    }

    std::int32_t RandomInt()
    {
        thread_local std::uniform_int_distribution<std::int32_t> distribution(0, 9);
        return distribution(RandomEngine());
    }

    double RandomDouble()
    {
        thread_local std::uniform_real_distribution<double> distribution(0.0, 1.0);
        return distribution(RandomEngine());
    }

    std::uint8_t RandomDigitByte()
    {
        // uniform_int_distribution is not defined for 8-bit types.
        thread_local std::uniform_int_distribution<int> distribution(0, 9);
        return static_cast<std::uint8_t>(distribution(RandomEngine()));
    }
}
