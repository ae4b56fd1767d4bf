/*
 * Watches connected sockets for readable bytes or their end through one epoll instance, and peeks
 * at what a socket holds without consuming it. The constructor registers an eventfd under a
 * reserved identifier next to the callers' sockets. Wake writes to that eventfd so a blocked Wait
 * returns, and Wait drains it and leaves its identifier out of the result.
 */
#include "Pal/Network/ReadinessWatch.h"

#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

namespace Pal::Network
{
    namespace
    {
        // The largest 64-bit value is reserved for the wake event: a socket added under this
        // identifier would never be reported by Wait.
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
        // A would-block or interrupted peek means nothing has arrived yet; any other error counts
        // as the end of the connection.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? SocketArrival::Nothing
                                                                        : SocketArrival::Ended;
    }

    SocketBacklog PeekSocketBacklog(int descriptor, std::uint8_t* buffer, std::size_t length)
    {
        SocketBacklog backlog;
        // The end first: once it is seen, every byte before it is there to count.
        pollfd entry{descriptor, POLLRDHUP, 0};
        // With a zero time-out, poll only reports the current state; a failing poll is also taken
        // as the end.
        if (::poll(&entry, 1, 0) < 0 || (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0)
            backlog.ended = true;
        int waiting = 0;
        if (::ioctl(descriptor, FIONREAD, &waiting) != 0)
        {
            backlog.ended = true;
            return backlog;
        }
        backlog.waiting = static_cast<std::size_t>(std::max(waiting, 0));
        if (length > 0 && backlog.waiting > 0)
        {
            const ssize_t copied = ::recv(descriptor, buffer, length, MSG_PEEK | MSG_DONTWAIT);
            if (copied > 0)
                backlog.copied = static_cast<std::size_t>(copied);
        }
        // Bytes that came between the count and the copy.
        backlog.waiting = std::max(backlog.waiting, backlog.copied);
        return backlog;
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

    bool ReadinessWatch::Add(int descriptor, std::uint64_t id, Reporting reporting)
    {
        epoll_event event{};
        event.events = static_cast<std::uint32_t>(EPOLLIN | EPOLLRDHUP) |
                       (reporting == Reporting::OnEachArrival ? static_cast<std::uint32_t>(EPOLLET) : 0u);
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
        // Each write adds 1 to the eventfd's counter, which keeps it readable until Wait reads the
        // counter back to zero.
        static_cast<void>(::write(wake_.Get(), &one, sizeof(one)));
    }

    std::vector<std::uint64_t> ReadinessWatch::Wait(int timeoutMilliseconds)
    {
        // At most 256 events are taken per call; any further ready sockets are left for the next
        // Wait.
        std::array<epoll_event, 256> events{};
        const int ready = ::epoll_wait(poll_.Get(), events.data(), static_cast<int>(events.size()), timeoutMilliseconds);
        std::vector<std::uint64_t> ids;
        for (int index = 0; index < ready; ++index)
        {
            const std::uint64_t id = events[static_cast<std::size_t>(index)].data.u64;
            if (id == WakeMark)
            {
                std::uint64_t count = 0;
                // Reading resets the counter, so several Wakes before one Wait end only that one
                // wait.
                static_cast<void>(::read(wake_.Get(), &count, sizeof(count)));
            }
            else
                ids.push_back(id);
        }
        return ids;
    }
}
