#pragma once

#include "Pal/NonCopyable.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace Pal::Threading
{
    // A thread that runs Step over and over while it is started, and idles in 1 ms sleeps while it is
    // stopped. Start and Stop return once the loop has seen the change. The thread begins at
    // construction and ends at destruction, which joins it; so an object is destroyed from another
    // thread than its own. Derived classes must call Finish in their destructor, before their own
    // members go, so that Step never runs on a half-destroyed object.
    //
    // active and stopRequested are written by the owner and read by the loop; acknowledged is written
    // by the loop and read by the owner. All three are atomic; the owner waits in 1 ms sleeps. Start,
    // Stop and Finish are for one owner thread at a time.
    class Thread : public NonCopyable
    {
    public:
        virtual ~Thread();

        // When started, stops first; then OnStarting, start, wait until the loop runs, OnStarted.
        void Start();
        // When started: stop, OnStopping, wait until the loop idles, OnStopped.
        void Stop();
        // Started and not ending.
        bool IsRunning() const;

    protected:
        Thread();

        // Ends the loop and joins the thread; safe to call more than once.
        void Finish();

        // Hooks around Start and Stop; empty here.
        virtual void OnStarting() {}
        virtual void OnStarted() {}
        virtual void OnStopping() {}
        virtual void OnStopped() {}
        // One step of the work; catches its own exceptions (the loop does not).
        virtual void Step() = 0;

        // Waits until the loop has acknowledged the state: 1 running, 0 idle.
        void WaitForState(std::int32_t state) const;

    private:
        void Run();

        std::atomic<bool> active_{false};
        std::atomic<bool> stopRequested_{false};
        std::atomic<std::int32_t> acknowledged_{0};
        std::thread thread_;
    };
}
