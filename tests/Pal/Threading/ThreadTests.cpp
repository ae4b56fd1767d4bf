/*
 * Tests the Thread base class through a subclass that counts Step calls and logs each lifecycle
 * hook. The tests check that steps run only between Start and Stop and that the hooks come as
 * starting, started, stopping, stopped. A second Start first stops the running loop, a repeated
 * Stop adds no hooks, and destroying a started object ends its loop.
 */
#include "Pal/Threading/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{
    // Counts its steps and records the hooks in order.
    class CountingThread : public Pal::Threading::Thread
    {
    public:
        // Finish runs while steps and hooks still exist; DestructionEndsARunningLoop destroys a
        // started object through this path.
        ~CountingThread() override { Finish(); }

        // Atomic because Step increments it on the loop thread while the test reads it from its
        // own thread.
        std::atomic<int> steps{0};
        // A plain vector; the test reads it only after Stop has returned.
        std::vector<std::string> hooks;

    protected:
        void OnStarting() override { hooks.push_back("starting"); }
        void OnStarted() override { hooks.push_back("started"); }
        void OnStopping() override { hooks.push_back("stopping"); }
        void OnStopped() override { hooks.push_back("stopped"); }
        void Step() override
        {
            ++steps;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };

    // The Thread owns a running loop, so the checks require that copying is not allowed.
    static_assert(!std::is_copy_constructible_v<CountingThread>, "a thread is never copied");
    static_assert(!std::is_copy_assignable_v<CountingThread>, "a thread is never copied");

    TEST(ThreadTests, StepsRunOnlyBetweenStartAndStop)
    {
        CountingThread thread;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(0, thread.steps);
        EXPECT_FALSE(thread.IsRunning());

        thread.Start();
        EXPECT_TRUE(thread.IsRunning());
        // Start returns once the loop has taken at least one step.
        EXPECT_GE(thread.steps, 1);

        thread.Stop();
        EXPECT_FALSE(thread.IsRunning());
        const int stepsAtStop = thread.steps;
        // After Stop, 20 ms gives a loop that still ran time to add steps, which would change the
        // count.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(stepsAtStop, thread.steps);

        EXPECT_EQ((std::vector<std::string>{"starting", "started", "stopping", "stopped"}), thread.hooks);
    }

    TEST(ThreadTests, StartingAStartedThreadStopsItFirstAndStopIsIdempotent)
    {
        CountingThread thread;
        thread.Start();
        // This second Start produces stopping and stopped before its own starting and started; the
        // second Stop then adds nothing.
        thread.Start();
        thread.Stop();
        thread.Stop();
        EXPECT_EQ((std::vector<std::string>{"starting", "started", "stopping", "stopped", "starting", "started",
                                            "stopping", "stopped"}),
                  thread.hooks);
    }

    TEST(ThreadTests, DestructionEndsARunningLoop)
    {
        auto thread = std::make_unique<CountingThread>();
        thread->Start();
        thread.reset();
        SUCCEED();
    }
}
