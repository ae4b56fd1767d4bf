#include "Pal/Network/ReadinessWatch.h"

#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>

namespace Pal::Network
{
    namespace
    {
        constexpr std::uint64_t WakeMark = std::numeric_limits<std::uint64_t>::max();

        [[noreturn]] void ThrowCannotWatch(int error)
        {
            Pal::Throw("Cannot watch waiting connections: ", Pal::GetSystemErrorMessage(error));
        }
    }

    SocketArrival PeekSocketArrival(int descriptor)
    {
        char byte = 0;
        const ssize_t received = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (received > 0)
            return SocketArrival::Bytes;
        if (received == 0)
            return SocketArrival::Ended;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? SocketArrival::Nothing
                                                                        : SocketArrival::Ended;
    }

    ReadinessWatch::ReadinessWatch()
        : poll_(::epoll_create1(EPOLL_CLOEXEC))
        , wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (!poll_.IsOpen() || !wake_.IsOpen())
            ThrowCannotWatch(errno);
        if (!Add(wake_.Get(), WakeMark))
            ThrowCannotWatch(errno);
    }

    bool ReadinessWatch::Add(int descriptor, std::uint64_t id)
    {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = id;
        return ::epoll_ctl(poll_.Get(), EPOLL_CTL_ADD, descriptor, &event) == 0;
    }

    void ReadinessWatch::Remove(int descriptor)
    {
        ::epoll_ctl(poll_.Get(), EPOLL_CTL_DEL, descriptor, nullptr);
    }

    void ReadinessWatch::Wake()
    {
        const std::uint64_t one = 1;
        static_cast<void>(::write(wake_.Get(), &one, sizeof(one)));
    }

    std::vector<std::uint64_t> ReadinessWatch::Wait(int timeoutMilliseconds)
    {
        std::array<epoll_event, 256> events{};
        const int ready = ::epoll_wait(poll_.Get(), events.data(), static_cast<int>(events.size()), timeoutMilliseconds);
        std::vector<std::uint64_t> ids;
        for (int index = 0; index < ready; ++index)
        {
            const std::uint64_t id = events[static_cast<std::size_t>(index)].data.u64;
            if (id == WakeMark)
            {
                std::uint64_t count = 0;
                static_cast<void>(::read(wake_.Get(), &count, sizeof(count)));
            }
            else
                ids.push_back(id);
        }
        return ids;
    }
}
