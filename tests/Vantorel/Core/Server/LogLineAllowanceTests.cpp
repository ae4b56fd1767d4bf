#include "Vantorel/Core/Server/LogLineAllowance.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Vantorel::Core::Server::LogLineAllowance;
    using namespace std::chrono_literals;

    // Three lines a minute: a burst beyond them is counted, and the count comes with the next line
    // written, once, whether that is in the next minute or many minutes later.
    TEST(LogLineAllowanceTest, LinesBeyondTheIntervalsAllowanceAreCountedAndToldWithTheNextLine)
    {
        LogLineAllowance::Clock::time_point now{};
        LogLineAllowance allowance(3, 1min, [&now]() { return now; });
        const struct
        {
            LogLineAllowance::Clock::duration after; // since the step before
            bool written;
            std::size_t leftOutTold;
        } steps[] = {
            {0s, true, 0},  {1s, true, 0},  {1s, true, 0},  {1s, false, 0}, {50s, false, 0},
            {7s, true, 2},  {0s, true, 0},  {0s, true, 0},  {0s, false, 0}, {0s, false, 0},
            {0s, false, 0}, {10min, true, 3}, {0s, true, 0},
        };
        int index = 0;
        for (const auto& step : steps)
        {
            now += step.after;
            std::size_t leftOut = 99;
            EXPECT_EQ(step.written, allowance.Take(leftOut)) << "step " << index;
            if (step.written)
            {
                EXPECT_EQ(step.leftOutTold, leftOut) << "step " << index;
            }
            ++index;
        }
    }
}
