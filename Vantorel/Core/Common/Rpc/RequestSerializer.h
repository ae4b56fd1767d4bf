#pragma once

#include "Pal/TaskService/TaskService.h"
#include "Pal/Threading/TurnLock.h"

#include <functional>
#include <mutex>
#include <string>
#include <type_traits>

namespace Vantorel::Core::Common::Rpc
{
    // Runs a server's request handlers, and the jobs posted to it, one at a time and in the order
    // they came: a handler on its session's own thread once that has the turn, a posted job on the
    // one worker. The turn guards the state that handlers share (sessions' records, the host's
    // configuration); work of a handler that needs none of it, such as a folder's walk, an upload's
    // resume check or printing a long answer, runs outside the turn (RunOutsideTurn), so that one
    // session's large request does not hold every other session's requests behind it.
    class RequestSerializer
    {
    public:
        explicit RequestSerializer(std::string name);
        RequestSerializer(const RequestSerializer&) = delete;
        RequestSerializer& operator=(const RequestSerializer&) = delete;

        // Runs the callable on the calling thread in its turn; its result or exception comes back.
        template <typename Callable>
        auto RunInTurn(Callable&& callable) -> std::invoke_result_t<Callable&>
        {
            const std::lock_guard<Pal::Threading::TurnLock> turn(turn_);
            const HeldTurn held(turn_);
            return callable();
        }

        // Queues a job for the worker, which runs it in its turn; the caller does not wait. The job's
        // place in the order is taken now: a request that asks for the turn after Post returns runs
        // after the job (a drop posted by a handler comes before the dropped session's next request).
        // An exception that escapes the job is logged.
        void Post(std::function<void()> job);

        // Waits until the jobs posted so far, and the handlers that asked for the turn so far, have run.
        void Drain();

        // The turn the calling thread holds, if any: RunOutsideTurn gives it back for a while.
        static Pal::Threading::TurnLock* TurnOfThisThread();

    private:
        // Marks the turn as this thread's while it lives; restores what was marked before.
        class HeldTurn
        {
        public:
            explicit HeldTurn(Pal::Threading::TurnLock& turn);
            ~HeldTurn();
            HeldTurn(const HeldTurn&) = delete;
            HeldTurn& operator=(const HeldTurn&) = delete;

        private:
            Pal::Threading::TurnLock* outer_;
        };

        Pal::Threading::TurnLock turn_;
        // Taking a posted job's ticket and queueing the job happen under it as one step, so that the
        // worker meets the jobs in the order of their tickets.
        std::mutex postMutex_;
        Pal::TaskService worker_;
    };

    // Runs the work with the calling thread's turn given back, and takes a new turn, behind those who
    // asked meanwhile, before it returns or throws. Other handlers run meanwhile: the work must touch
    // no state they share, and what the caller read of that state before may have changed after.
    // A thread that holds no turn (a handler called directly) runs the work as it is.
    template <typename Work>
    auto RunOutsideTurn(Work&& work) -> std::invoke_result_t<Work&>
    {
        Pal::Threading::TurnLock* const turn = RequestSerializer::TurnOfThisThread();
        if (turn == nullptr)
            return work();
        // Taken back on every way out: the caller's turn ends where it was begun.
        struct Retake
        {
            Pal::Threading::TurnLock& turn;
            ~Retake() { turn.lock(); }
        };
        turn->unlock();
        const Retake retake{*turn};
        return work();
    }
}
