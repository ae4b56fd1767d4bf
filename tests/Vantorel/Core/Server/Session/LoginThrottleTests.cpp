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

    // Whether a login waits for the delay set at or after `since`: what GetWait tells is left of it,
    // which the time since then (however long a busy machine made it) may have shortened, never
    // lengthened.
    ::testing::AssertionResult WaitsFor(const LoginThrottle& throttle, const std::string& userName,
                                        const std::string& sourceAddress, LoginThrottle::Clock::duration delay,
                                        LoginThrottle::Clock::time_point since)
    {
        const LoginThrottle::Clock::duration wait = throttle.GetWait(userName, sourceAddress);
        const LoginThrottle::Clock::duration passed = LoginThrottle::Clock::now() - since;
        if (wait <= delay && wait + passed >= delay)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "waits " << std::chrono::duration_cast<milliseconds>(wait).count() << " ms for a delay of "
            << std::chrono::duration_cast<milliseconds>(delay).count() << " ms set within the last "
            << std::chrono::duration_cast<milliseconds>(passed).count() << " ms";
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

        const auto third = LoginThrottle::Clock::now();
        throttle.RecordFailure("Mallory", "10.0.0.2");
        EXPECT_TRUE(WaitsFor(throttle, "MALLORY", "10.0.0.2", milliseconds(1000), third));
        const auto fourth = LoginThrottle::Clock::now();
        throttle.RecordFailure("mallory", "10.0.0.2");
        EXPECT_TRUE(WaitsFor(throttle, "mallory", "10.0.0.2", milliseconds(2000), fourth));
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
        EXPECT_TRUE(WaitsFor(throttle, "mallory", "10.0.0.2", milliseconds(2000), fourth));
        throttle.RecordSuccess("MALLORY", "10.0.0.2");
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait("mallory", "10.0.0.2"));
    }

    TEST(LoginThrottle, AnAddressMayFailMoreOftenBeforeItIsSlowed)
    {
        LoginThrottle throttle;
        for (int failure = 0; failure < LoginThrottle::FreeFailuresPerAddress; ++failure)
            throttle.RecordFailure("user" + std::to_string(failure), "10.0.0.9");
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait("someone", "10.0.0.9"));
        const auto slowing = LoginThrottle::Clock::now();
        throttle.RecordFailure("another", "10.0.0.9");
        EXPECT_TRUE(WaitsFor(throttle, "someone", "10.0.0.9", milliseconds(1000), slowing));
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait("someone", "10.0.0.10"));
    }

    TEST(LoginThrottle, TurnsComeOneDelayApartAndStopRefusesTheWaitingLogin)
    {
        LoginThrottle throttle;
        for (int failure = 0; failure <= LoginThrottle::FreeFailuresPerName; ++failure)
            throttle.RecordFailure("mallory", "10.0.0.1");
        // Another name from another address goes at once.
        EXPECT_TRUE(throttle.WaitForTurn("anna", "10.0.0.2"));

        const auto beforeTheTurn = LoginThrottle::Clock::now();
        auto waiting = std::async(std::launch::async, [&]() { return throttle.WaitForTurn("mallory", "10.0.0.1"); });
        ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(20)));
        EXPECT_TRUE(waiting.get());
        // That turn was taken: the next one is a whole delay later.
        EXPECT_TRUE(WaitsFor(throttle, "mallory", "10.0.0.1", milliseconds(1000), beforeTheTurn));

        // No earlier than this, the next turn comes.
        const auto nextTurn = LoginThrottle::Clock::now() + throttle.GetWait("mallory", "10.0.0.1");
        LogCapture log;
        auto stopped = std::async(std::launch::async, [&]() { return throttle.WaitForTurn("mallory", "10.0.0.1"); });
        // A busy machine may start the login only once its turn has come: it then goes at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!log.Contains(Pal::Logging::Debug, "A login from 10.0.0.1 waits for its turn") &&
               stopped.wait_for(milliseconds(5)) != std::future_status::ready)
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        throttle.Stop();
        const auto stoppedAt = LoginThrottle::Clock::now();
        ASSERT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(20)));
        if (stopped.get())
        {
            EXPECT_GE(stoppedAt, nextTurn) << "a waiting login went on after Stop, before its turn";
        }
        EXPECT_FALSE(throttle.WaitForTurn("anna", "10.0.0.2"));
        throttle.Resume();
        EXPECT_TRUE(throttle.WaitForTurn("anna", "10.0.0.2"));
    }

    TEST(LoginThrottle, AnAbandonedLoginStopsWaitingWhenWokenAndTakesNoTurn)
    {
        LoginThrottle throttle;
        const auto failing = LoginThrottle::Clock::now();
        for (int failure = 0; failure <= LoginThrottle::FreeFailuresPerName + 3; ++failure)
            throttle.RecordFailure("anna", "10.0.0.1");
        ASSERT_TRUE(WaitsFor(throttle, "anna", "10.0.0.1", milliseconds(5000), failing));
        const auto waitBefore = throttle.GetWait("anna", "10.0.0.1");

        LogCapture log;
        std::atomic<bool> abandoned{false};
        auto waiting = std::async(std::launch::async, [&]() {
            return throttle.WaitForTurn("anna", "10.0.0.1", [&]() { return abandoned.load(); });
        });
        // A busy machine may start the login only once its turn has come: it then goes at once, and
        // there is no wait to abandon.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!log.Contains(Pal::Logging::Debug, "A login from 10.0.0.1 waits for its turn") &&
               waiting.wait_for(milliseconds(5)) != std::future_status::ready)
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        abandoned = true;
        const auto abandonedAfter = LoginThrottle::Clock::now() - failing;
        throttle.Wake();
        ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(20)));
        if (waiting.get())
        {
            // Only a machine too busy to abandon the login within its delay lets its turn come first.
            EXPECT_GE(abandonedAfter, milliseconds(5000)) << "an abandoned login took its turn";
            return;
        }
        // It took no turn: the next login's turn did not move.
        EXPECT_LE(throttle.GetWait("anna", "10.0.0.1"), waitBefore);
    }

    TEST(LoginThrottle, AHugeNameCostsNoMoreThanItsFirstBytes)
    {
        LoginThrottle throttle;
        const std::string prefix(LoginThrottle::MaximumNameBytes, 'n');
        const auto failing = LoginThrottle::Clock::now();
        for (int failure = 0; failure <= LoginThrottle::FreeFailuresPerName; ++failure)
            throttle.RecordFailure(prefix + std::string(64 * 1024, static_cast<char>('a' + failure)), "10.0.0.1");
        // Names alike in their first bytes share one record.
        EXPECT_TRUE(WaitsFor(throttle, prefix + "zzz", "10.0.0.1", milliseconds(1000), failing));
        EXPECT_EQ(LoginThrottle::Clock::duration::zero(), throttle.GetWait(prefix.substr(1), "10.0.0.1"));
    }
}
