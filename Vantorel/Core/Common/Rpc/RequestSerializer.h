#pragma once

#include "Pal/TaskService/TaskService.h"
#include "Pal/Threading/LaneTurnLock.h"
#include "Pal/Threading/TurnLock.h"

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Vantorel::Core::Common::Rpc
{
    // Runs a server's request handlers, and the jobs posted to it, one at a time: a handler on its
    // session's own thread once that has the turn, a posted job on the one worker. The turn goes
    // round the accounts that wait for it, and within an account in the order asked, so that one
    // account's many requests hold another's back by one turn each round, not by all of them. The
    // turn guards the state that handlers share (sessions' records, the host's configuration); work
    // of a handler that needs none of it, such as a folder's walk, an upload's resume check or
    // printing a long answer, runs outside the turn (RunOutsideTurn), so that one session's large
    // request does not hold every other session's requests behind it. Such work runs in its
    // account's lane, one at a time for each account and in the order asked, so that an account's
    // many sessions get no more of the machine and of the request memory than one would, and never
    // keep another account's work out.
    class RequestSerializer
    {
        struct Held;

    public:
        explicit RequestSerializer(std::string name);
        RequestSerializer(const RequestSerializer&) = delete;
        RequestSerializer& operator=(const RequestSerializer&) = delete;

        // Runs the callable on the calling thread in its turn, which it asks for in the lane named (an
        // account; strangers share the empty one); its result or exception comes back. Its work outside
        // the turn goes in the lane too, or in none when it is empty.
        template <typename Callable>
        auto RunInTurn(Callable&& callable, const std::string& lane = std::string()) -> std::invoke_result_t<Callable&>
        {
            const HeldTurn held(*this, lane);
            ThrowIfClientGone();
            return callable();
        }

        // Queues a job for the worker, which runs it in its turn; the caller does not wait. The job's
        // place in the order is taken now, in the jobs' own lane, which has a turn a round as an
        // account does: a request that asks for the turn after Post returns runs after the job (a
        // drop posted by a handler comes before the dropped session's next request). An exception
        // that escapes the job is logged.
        void Post(std::function<void()> job);

        // Waits until the jobs posted so far, and the handlers that asked for the turn so far, have run.
        void Drain();

        // How many handlers and posted jobs wait for the turn now.
        std::size_t WaitingForTurn() const;

        // How many handlers wait to run their work in the lane now.
        std::size_t WaitingInLane(const std::string& lane) const;

        // While it lives, the request that the calling thread handles is given up where its client is
        // found gone (the check says so) as it gets the turn or steps out of it: a handler whose
        // client broke the connection off then holds nobody up with work whose answer nobody reads.
        // It stops there with ClientGoneException, holding the turn as it did before.
        class ClientGoneWatch
        {
        public:
            explicit ClientGoneWatch(std::function<bool()> clientGone);
            ~ClientGoneWatch();
            ClientGoneWatch(const ClientGoneWatch&) = delete;
            ClientGoneWatch& operator=(const ClientGoneWatch&) = delete;

        private:
            std::function<bool()> clientGone_;
            ClientGoneWatch* outer_;

            friend class RequestSerializer;
        };

        // Whether the calling thread holds a turn that RunOutsideTurn can give back for a while.
        static bool ThisThreadHoldsATurn();

        // The calling thread out of its turn and in its lane while it lives (RunOutsideTurn): gives
        // the turn back and waits for the lane; then gives the lane back and waits for a new turn,
        // in its account's next round, on every way out. Only on a thread that holds a turn. Where
        // the thread's client is gone it throws instead, before it gives anything back.
        class OutsideTurn
        {
        public:
            OutsideTurn();
            ~OutsideTurn();
            OutsideTurn(const OutsideTurn&) = delete;
            OutsideTurn& operator=(const OutsideTurn&) = delete;

        private:
            Held* held_;
        };
        // The calling thread out of its lane while it lives, where it holds one outside its turn: for
        // a wait for what another of the account's sessions may hold (memory) while it waits for
        // the lane. Enters the lane again, behind those who asked meanwhile, on every way out.
        class OutsideLane
        {
        public:
            OutsideLane();
            ~OutsideLane();
            OutsideLane(const OutsideLane&) = delete;
            OutsideLane& operator=(const OutsideLane&) = delete;

        private:
            Held* held_ = nullptr;
        };

    private:
        // What a thread holds of a serializer: its turn, and the lane of its work outside the turn.
        struct Held
        {
            RequestSerializer* serializer = nullptr;
            std::string lane;
            bool outside = false;
            Held* outer = nullptr;
        };

        // The turn, as the calling thread's while it lives: asked for in the lane, or one the thread
        // was granted already (AdoptTurn). Gives it back and restores what the thread held before.
        struct AdoptTurn
        {
        };
        class HeldTurn
        {
        public:
            HeldTurn(RequestSerializer& serializer, const std::string& lane);
            HeldTurn(RequestSerializer& serializer, AdoptTurn);
            ~HeldTurn();
            HeldTurn(const HeldTurn&) = delete;
            HeldTurn& operator=(const HeldTurn&) = delete;

        private:
            Held held_;
        };

        // Throws ClientGoneException where the calling thread's watch finds its client gone.
        static void ThrowIfClientGone();

        // What the calling thread holds of a serializer, the innermost first, and its watch.
        static thread_local Held* heldByThisThread_;
        static thread_local ClientGoneWatch* watchOfThisThread_;

        // One account's lane: a turn of its own, and how many hold it or wait for it.
        struct Lane
        {
            Pal::Threading::TurnLock turn;
            std::size_t users = 0;
        };

        // Waits for the lane, and gives it back.
        void EnterLane(const std::string& name);
        void LeaveLane(const std::string& name);

        Pal::Threading::LaneTurnLock turn_;
        mutable std::mutex lanesMutex_; // lanes_: the lanes that someone holds or waits for
        std::map<std::string, Lane> lanes_;
        // Taking a posted job's ticket and queueing the job happen under it as one step, so that the
        // worker meets the jobs in the order of their tickets.
        std::mutex postMutex_;
        Pal::TaskService worker_;
    };

    // A request given up because its client has gone (RequestSerializer::ClientGoneWatch).
    class ClientGoneException : public std::runtime_error
    {
    public:
        ClientGoneException() : std::runtime_error("The client broke the connection off before its request was answered")
        {
        }
    };

    // Runs the work with the calling thread's turn given back and in its account's lane, and takes a
    // new turn, in its account's next round, before it returns or throws. Other handlers run
    // meanwhile: the work must touch no state they share, and what the caller read of that state
    // before may have changed after. A thread that holds no turn (a handler called directly), or
    // that is outside it already, runs the work as it is.
    template <typename Work>
    auto RunOutsideTurn(Work&& work) -> std::invoke_result_t<Work&>
    {
        if (!RequestSerializer::ThisThreadHoldsATurn())
            return work();
        const RequestSerializer::OutsideTurn outside;
        return work();
    }
}
