/*
 * Runs a loop on its own thread that reads active_ each pass, calls Step while it is set and
 * sleeps otherwise, then writes acknowledged_. Start and Stop flip active_ and poll acknowledged_
 * until it matches; Finish ends the loop through stopRequested_.
 */
#include "Pal/Threading/Thread.h"

#include <chrono>

namespace Pal::Threading
{
    namespace
    {
        constexpr std::chrono::milliseconds PollInterval(1);
    }

    // The members are ready before the thread starts, as it is the last one declared.
    Thread::Thread()
        : thread_([this] { Run(); })
    {
    }

    Thread::~Thread()
    {
        Finish();
    }

    void Thread::Finish()
    {
        stopRequested_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    void Thread::Start()
    {
        if (active_)
            Stop();
        OnStarting();
        active_ = true;
        WaitForState(1);
        OnStarted();
    }

    void Thread::Stop()
    {
        if (!active_)
            return;
        active_ = false;
        OnStopping();
        WaitForState(0);
        OnStopped();
    }

    bool Thread::IsRunning() const
    {
        return active_ && !stopRequested_;
    }

    void Thread::WaitForState(std::int32_t state) const
    {
        // A loop that has ended acknowledges nothing more.
        while (acknowledged_ != state && !stopRequested_)
            std::this_thread::sleep_for(PollInterval);
    }

    void Thread::Run()
    {
        while (!stopRequested_)
        {
            // Read once per pass, so the acknowledgement written below matches what this pass did.
            // A Step running when Stop clears the flag finishes and writes 1; only the next idle
            // pass writes 0.
            const bool active = active_;
            if (active)
                Step();
            else
                std::this_thread::sleep_for(PollInterval);
            acknowledged_.exchange(active ? 1 : 0);
        }
    }
}
