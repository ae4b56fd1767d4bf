#include "Pal/Network/Udt/UdtTestSupport.h"
#include "Pal/Network/UdtAcceptsInFlight.h"
#include "Pal/Network/UdtSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

using Pal::Network::UdtAcceptsInFlight;
using Pal::Network::UdtSocket;
using UdtTests::UdtTest;

namespace
{
    // No socket of the library has it: it numbers its sockets down from below 2^30 + 1.
    constexpr std::int32_t NeverRegistered = 0x7FFFFFF0;
    constexpr std::chrono::milliseconds ShortLimit{50};
}

TEST_F(UdtTest, ClosingWaitsOnlyForConnectionsTheLibraryHasNotRegistered)
{
    UdtSocket registered;
    UdtAcceptsInFlight inFlight;

    // A connection the library knows (it has reached the listening socket's queue, or is gone from
    // it) is not waited for.
    inFlight.Began(registered.GetHandle());
    EXPECT_TRUE(inFlight.WaitUntilRegistered(ShortLimit));
    EXPECT_EQ(0u, inFlight.CountBegun());

    // One the library is still accepting holds the close up to the limit, and goes once it ends.
    inFlight.Began(NeverRegistered);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(inFlight.WaitUntilRegistered(ShortLimit));
    EXPECT_LE(ShortLimit, std::chrono::steady_clock::now() - start);
    EXPECT_EQ(1u, inFlight.CountBegun());
    inFlight.Ended(NeverRegistered);
    EXPECT_TRUE(inFlight.WaitUntilRegistered(ShortLimit));
}
