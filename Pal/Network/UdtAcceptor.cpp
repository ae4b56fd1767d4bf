#include "Pal/Network/UdtAcceptor.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/UdtAdmission.h"
#include "Pal/Network/UdtError.h"
#include "Pal/Network/UdtLibrary.h"
#include "Pal/Network/UdtRequestSources.h"
#include "Pal/RuntimeException.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace Pal::Network
{
    namespace
    {
        constexpr auto PauseAfterFailedAccept = std::chrono::milliseconds(100);

        // Bytes that arrived on the connection and wait to be read.
        bool HasBytesToRead(const UdtSocket& connection)
        {
            int size = 0;
            int length = sizeof(size);
            return LoadedUdt().getsockopt(connection.GetHandle(), 0, UDT_RCVDATA, &size, &length) != UdtFailure &&
                   size > 0;
        }

        std::int64_t MillisecondsOf(std::int64_t seconds)
        {
            constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000;
            if (seconds > limit)
                return limit * 1000;
            if (seconds < 0)
                return -1;
            return seconds * 1000;
        }
    }

    UdtAcceptor::UdtAcceptor(UdtSocket&& listening) : UdtAcceptor(std::move(listening), SilentWait{})
    {
    }

    UdtAcceptor::UdtAcceptor(UdtSocket&& listening, SilentWait silentWait)
    {
        epollId = StartedUdt().epoll_create();
        if (epollId == UdtFailure)
        {
            epollId = -1;
            Throw("epoll_create failure");
        }
        if (LoadedUdt().epoll_add_usock(epollId, listening.GetHandle(), nullptr) < 0)
        {
            LogUdtError("UDP::epoll_add_usock");
            LoadedUdt().epoll_release(epollId);
            epollId = -1;
            Throw("UDP::epoll_add_usock error");
        }
        // Watched first: the library tells a watcher only of connections that come after it watches.
        // A socket that listens already stays as it is.
        try
        {
            listening.Listen(0);
        }
        catch (...)
        {
            LoadedUdt().epoll_release(epollId);
            epollId = -1;
            throw;
        }
        if (silentWait.limit > 0)
        {
            silentEpollId = LoadedUdt().epoll_create();
            if (silentEpollId == UdtFailure)
            {
                silentEpollId = -1;
                LoadedUdt().epoll_release(epollId);
                epollId = -1;
                Throw("epoll_create failure");
            }
            // Each waits listed in the port's filter, whose room the connections that spoke need too:
            // at most half of it waits silent.
            if (listening.Admission())
                silentWait.limit = std::min(silentWait.limit, std::max<std::size_t>(1, listening.Admission()->Capacity() / 2));
            silent = std::make_unique<UdtSilentConnections>(silentWait.limit, silentWait.timeLimit,
                                                            std::vector<std::int32_t>{epollId, silentEpollId});
        }
        socket = std::move(listening);
    }

    UdtAcceptor::~UdtAcceptor()
    {
        // The waiting connections leave the epoll sets before those go.
        silent.reset();
        if (silentEpollId != -1)
            LoadedUdt().epoll_release(silentEpollId);
        if (epollId != -1)
            LoadedUdt().epoll_release(epollId);
        socket.Close();
    }

    std::size_t UdtAcceptor::WaitAndAccept(const Handler& handler, std::int64_t timeoutSeconds)
    {
        return WaitAndAccept(handler, std::chrono::milliseconds(MillisecondsOf(timeoutSeconds)));
    }

    std::size_t UdtAcceptor::WaitAndAccept(const Handler& handler, std::chrono::milliseconds timeout)
    {
        KeepLedger(std::chrono::steady_clock::now());
        if (silent)
            silent->CloseExpired(std::chrono::steady_clock::now());
        const std::set<std::int32_t> readable = Wait(epollId, timeout);
        std::size_t taken = 0;
        for (const std::int32_t handle : readable)
        {
            if (handle != socket.GetHandle())
            {
                if (std::optional<UdtSocket> spoke = silent ? silent->Take(handle) : std::nullopt)
                    HandOver(std::move(*spoke), handler);
                continue;
            }
            // The library hands its queue out newest first: taken one at a time beside a stream of
            // newer connections, the oldest would stay queued, its client connected and unserved, for
            // as long as the stream lasts. So the whole queue goes at once (with what comes meanwhile,
            // up to a bound that keeps a flood from holding the loop).
            do
            {
                ++taken;
                AcceptOne(handler);
            } while (taken < MostAcceptsPerWait && ListenerReady());
        }
        return taken;
    }

    bool UdtAcceptor::ListenerReady()
    {
        return Wait(epollId, std::chrono::milliseconds(0)).count(socket.GetHandle()) != 0;
    }

    void UdtAcceptor::AcceptOne(const Handler& handler)
    {
        try
        {
            // Its address keeps its room for good: the socket told the sources, at the latest now.
            // It counts against no pace before it proves whose it is.
            UdtSocket connection = socket.Accept();
            // A connection its port could not hold gets none of its data through; it goes at once
            // rather than when its handshake's time is up.
            if (socket.Admission() && !socket.Admission()->IsHeld(connection.GetHandle()))
            {
                PAL_LOG(Logging::Debug, "UDT connection " << connection.GetHandle() << " closed: its port cannot hold it");
                connection.Close();
                // The client tries again; its next connection finds the room of the longest silent.
                if (silent)
                    silent->CloseLongestWaiting();
                return;
            }
            // One that spoke while it was queued goes on at once: among the silent ones, those taken
            // with it from the queue could push it out before its bytes were noticed.
            if (silent && !HasBytesToRead(connection))
                silent->Add(std::move(connection), std::chrono::steady_clock::now());
            else
                HandOver(std::move(connection), handler);
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Logging::Info, "Server data channel accept failure: " << exception.what());
            std::this_thread::sleep_for(PauseAfterFailedAccept);
        }
    }

    void UdtAcceptor::WaitForSilent(const Handler& handler, std::chrono::milliseconds timeout)
    {
        if (silent)
            silent->CloseExpired(std::chrono::steady_clock::now());
        if (!silent || silent->Count() == 0)
        {
            std::this_thread::sleep_for(timeout);
            return;
        }
        for (const std::int32_t handle : Wait(silentEpollId, timeout))
            if (std::optional<UdtSocket> spoke = silent->Take(handle))
                HandOver(std::move(*spoke), handler);
    }

    void UdtAcceptor::HandOver(UdtSocket&& accepted, const Handler& handler)
    {
        try
        {
            handler(std::move(accepted));
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Logging::Info, "Server data channel accept failure: " << exception.what());
            std::this_thread::sleep_for(PauseAfterFailedAccept);
        }
    }

    std::set<std::int32_t> UdtAcceptor::Wait(std::int32_t epoll, std::chrono::milliseconds timeout)
    {
        std::set<UDTSOCKET> readable;
        const int count = LoadedUdt().epoll_wait(epoll, &readable, nullptr, timeout.count(), nullptr, nullptr);
        if (count == UdtFailure)
        {
            // UDT 4.11 reports a wait that timed out as a failure with its time-out code.
            if (GetLastUdtErrorCode() == UdtTimeoutErrorCode)
                return {};
            LogUdtError("UDP::epoll_wait");
            Throw("Socket epoll_wait failed");
        }
        if (count <= 0)
            return {};
        return std::set<std::int32_t>(readable.begin(), readable.end());
    }

    void UdtAcceptor::KeepLedger(std::chrono::steady_clock::time_point now)
    {
        const std::shared_ptr<UdtAdmission>& admission = socket.Admission();
        if (!admission || !admission->Sources())
            return;
        const std::size_t unresolved = socket.LearnPeers();
        // A request queued before an address left the filter has been read by the time the queue was
        // seen empty; the connection the library began for it, if any, has its peer learned (its
        // address met) once none is left unresolved, a span later.
        if (quietSince && now - quietSince->since >= QuietSpan && unresolved == 0)
        {
            admission->Sources()->GiveBackUpTo(quietSince->mark, admission.get());
            quietSince.reset();
        }
        if (!quietSince)
        {
            const std::uint64_t mark = admission->Sources()->ChangeMark();
            if (admission->WaitUntilQueueRead(std::chrono::milliseconds(0)))
                quietSince = QuietSince{mark, std::chrono::steady_clock::now()};
        }
    }
}
