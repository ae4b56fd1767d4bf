#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// Header only: the flood benchmark uses it too, and it links no test library.
namespace TestSupport
{
    // Connections to 127.0.0.1:port that never send a byte, one from each of many loopback addresses
    // (127.1.0.1 and up), each reconnecting as soon as the server ends it: a flood that holds every
    // place the server gives such connections. Runs on a thread of its own until destroyed or until
    // the time limit passes. Only that thread touches the descriptors; the count is atomic.
    class SilentChurn
    {
    public:
        SilentChurn(int addressCount, int port, std::chrono::seconds limit)
            : port_(port), thread_([this, addressCount, limit]() { Run(addressCount, limit); })
        {
        }
        ~SilentChurn()
        {
            stop_ = true;
            thread_.join();
        }
        SilentChurn(const SilentChurn&) = delete;
        SilentChurn& operator=(const SilentChurn&) = delete;

        // Connections the server ended so far.
        long Ended() const { return ended_; }

        // The source address of the index-th connection.
        static std::string AddressOf(int index)
        {
            return "127.1." + std::to_string(index / 250) + "." + std::to_string(1 + index % 250);
        }

    private:
        // A non-blocking connection under way from the index-th address; -1 when it could not start.
        int Open(int index) const
        {
            const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (descriptor < 0)
                return -1;
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, AddressOf(index).c_str(), &source.sin_addr);
            sockaddr_in target{};
            target.sin_family = AF_INET;
            target.sin_port = htons(static_cast<std::uint16_t>(port_));
            target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&source), sizeof(source)) != 0 ||
                (::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0 &&
                 errno != EINPROGRESS))
            {
                ::close(descriptor);
                return -1;
            }
            return descriptor;
        }

        void Run(int addressCount, std::chrono::seconds limit)
        {
            const int poll = ::epoll_create1(EPOLL_CLOEXEC);
            std::vector<int> descriptors(static_cast<std::size_t>(addressCount), -1);
            const auto open = [&](int index) {
                const int descriptor = Open(index);
                descriptors[static_cast<std::size_t>(index)] = descriptor;
                if (descriptor < 0)
                    return;
                epoll_event event{};
                event.events = EPOLLIN | EPOLLRDHUP;
                event.data.u32 = static_cast<std::uint32_t>(index);
                ::epoll_ctl(poll, EPOLL_CTL_ADD, descriptor, &event);
            };
            for (int index = 0; index < addressCount; ++index)
                open(index);
            const auto deadline = std::chrono::steady_clock::now() + limit;
            std::vector<epoll_event> events(1024);
            while (!stop_ && std::chrono::steady_clock::now() < deadline)
            {
                const int ready = ::epoll_wait(poll, events.data(), static_cast<int>(events.size()), 50);
                for (int event = 0; event < ready; ++event)
                {
                    const int index = static_cast<int>(events[static_cast<std::size_t>(event)].data.u32);
                    ::close(descriptors[static_cast<std::size_t>(index)]);
                    ++ended_;
                    open(index);
                }
                // Addresses that could not connect try again.
                for (int index = 0; index < addressCount; ++index)
                {
                    if (descriptors[static_cast<std::size_t>(index)] < 0)
                        open(index);
                }
            }
            for (const int descriptor : descriptors)
            {
                if (descriptor >= 0)
                    ::close(descriptor);
            }
            ::close(poll);
        }

        const int port_;
        std::atomic<bool> stop_{false};
        std::atomic<long> ended_{0};
        // Last: it starts once everything it reads is in place.
        std::thread thread_;
    };
}
