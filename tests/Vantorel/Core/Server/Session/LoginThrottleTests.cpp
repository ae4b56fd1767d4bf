#include "Vantorel/Core/Server/Session/LoginThrottle.h"

#include "Vantorel/Core/Server/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace
{
    using Vantorel::Core::Server::Session::LoginThrottle;
    using Vantorel::Core::Server::Testing::LogCapture;
    using std::chrono::milliseconds;

    // Waits until a login from the address has started to wait for its turn.
    bool WaitForWaitingLogin(const LogCapture& log, const std::string& sourceAddress)
    {
        const std::string line = "A login from " + sourceAddress + " waits for its turn";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!log.Contains(Pal::Logging::Debug, line))
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    }

    TEST(LoginThrottle, TheDelayDoublesWithEveryFailureAfterTheFreeOnesUpToTheLimit)
    {
        struct Case
        {
            int failures;
            int freeFailures;
            milliseconds delay;
        };
        const Case cases[] = {
            {0, 2, milliseconds(0)},    {2, 2, milliseconds(0)},     {3, 2, milliseconds(1000)},
            {4, 2, milliseconds(2000)}, {5, 2, milliseconds(4000)},  {6, 2, milliseconds(5000)},
            {60, 2, milliseconds(5000)}, {10, 10, milliseconds(0)}, {11, 10, milliseconds(1000)},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.delay, LoginThrottle::DelayAfter(c.failures, c.freeFailures))
                << c.failures << " failures, " << c.freeFailures << " free";
    }

    TEST(LoginThrottle, FailuresSlowTheirNameInAnyCaseFromTheirAddressButNoOtherNameNorAddress)
    {
        LogCapture log;
        LoginThrottle throttle;
        const std::string warning =
            "Repeated failed logins for user name 'mallory' from 10.0.0.2: further logins are delayed";
        for (int failure = 0; failure < LoginThrottle::FreeFailuresPerName; ++failure)
            throttle.RecordFailure("mallory", "10.0.0.2");
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait("mallory", "10.0.0.2"));
        EXPECT_FALSE(log.Contains(Pal::Logging::Warning, warning));

        throttle.RecordFailure("Mallory", "10.0.0.2");
        EXPECT_GT(throttle.GetWait("MALLORY", "10.0.0.2"), milliseconds(500));
        EXPECT_LE(throttle.GetWait("MALLORY", "10.0.0.2"), milliseconds(1000));
        throttle.RecordFailure("mallory", "10.0.0.2");
        EXPECT_GT(throttle.GetWait("mallory", "10.0.0.2"), milliseconds(1500));
        // Another name from there, and the same name from an address without failures, go at once:
        // nobody can slow the administrator down by failing as "admin" from elsewhere.
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait("anna", "10.0.0.2"));
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait("mallory", "10.0.0.3"));
        EXPECT_TRUE(throttle.WaitForTurn("MALLORY", "10.0.0.3"));

        // Logged once for the burst.
        const auto lines = log.Lines();
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(), std::make_pair(Pal::Logging::Warning, warning)));

        // A success elsewhere clears nothing here; one from here does.
        throttle.RecordSuccess("mallory", "10.0.0.3");
        EXPECT_GT(throttle.GetWait("mallory", "10.0.0.2"), milliseconds(500));
        throttle.RecordSuccess("MALLORY", "10.0.0.2");
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait("mallory", "10.0.0.2"));
    }

    TEST(LoginThrottle, AnAddressMayFailMoreOftenBeforeItIsSlowed)
    {
        LoginThrottle throttle;
        for (int failure = 0; failure < LoginThrottle::FreeFailuresPerAddress; ++failure)
            throttle.RecordFailure("user" + std::to_string(failure), "10.0.0.9");
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait("someone", "10.0.0.9"));
        throttle.RecordFailure("another", "10.0.0.9");
        EXPECT_GT(throttle.GetWait("someone", "10.0.0.9"), milliseconds(500));
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait("someone", "10.0.0.10"));
    }

    TEST(LoginThrottle, TurnsComeOneDelayApartAndStopRefusesTheWaitingLogin)
    {
        LoginThrottle throttle;
        for (int failure = 0; failure <= LoginThrottle::FreeFailuresPerName; ++failure)
            throttle.RecordFailure("mallory", "10.0.0.1");
        // Another name from another address goes at once.
        EXPECT_TRUE(throttle.WaitForTurn("anna", "10.0.0.2"));

        auto waiting = std::async(std::launch::async, [&]() { return throttle.WaitForTurn("mallory", "10.0.0.1"); });
        ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(20)));
        EXPECT_TRUE(waiting.get());
        // That turn was taken: the next one is a whole delay later.
        EXPECT_GT(throttle.GetWait("mallory", "10.0.0.1"), milliseconds(500));

        LogCapture log;
        auto stopped = std::async(std::launch::async, [&]() { return throttle.WaitForTurn("mallory", "10.0.0.1"); });
        ASSERT_TRUE(WaitForWaitingLogin(log, "10.0.0.1"));
        throttle.Stop();
        ASSERT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(20)));
        EXPECT_FALSE(stopped.get());
        EXPECT_FALSE(throttle.WaitForTurn("anna", "10.0.0.2"));
        throttle.Resume();
        EXPECT_TRUE(throttle.WaitForTurn("anna", "10.0.0.2"));
    }

    TEST(LoginThrottle, AnAbandonedLoginStopsWaitingWhenWokenAndTakesNoTurn)
    {
        LoginThrottle throttle;
        for (int failure = 0; failure <= LoginThrottle::FreeFailuresPerName + 3; ++failure)
            throttle.RecordFailure("anna", "10.0.0.1");
        const auto waitBefore = throttle.GetWait("anna", "10.0.0.1");
        ASSERT_GT(waitBefore, milliseconds(4500));

        LogCapture log;
        std::atomic<bool> abandoned{false};
        auto waiting = std::async(std::launch::async, [&]() {
            return throttle.WaitForTurn("anna", "10.0.0.1", [&]() { return abandoned.load(); });
        });
        ASSERT_TRUE(WaitForWaitingLogin(log, "10.0.0.1"));
        abandoned = true;
        throttle.Wake();
        // Before its turn would have come.
        ASSERT_EQ(std::future_status::ready, waiting.wait_for(milliseconds(4000)));
        EXPECT_FALSE(waiting.get());
        // It took no turn: the next login's turn did not move.
        EXPECT_LE(throttle.GetWait("anna", "10.0.0.1"), waitBefore);
    }

    TEST(LoginThrottle, AHugeNameCostsNoMoreThanItsFirstBytes)
    {
        LoginThrottle throttle;
        const std::string prefix(LoginThrottle::MaximumNameBytes, 'n');
        for (int failure = 0; failure <= LoginThrottle::FreeFailuresPerName; ++failure)
            throttle.RecordFailure(prefix + std::string(64 * 1024, static_cast<char>('a' + failure)), "10.0.0.1");
        // Names alike in their first bytes share one record.
        EXPECT_GT(throttle.GetWait(prefix + "zzz", "10.0.0.1"), milliseconds(500));
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait(prefix.substr(1), "10.0.0.1"));
    }
}
