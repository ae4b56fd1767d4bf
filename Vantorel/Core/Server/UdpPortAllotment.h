#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Vantorel::Core::Server
{
    // The UDT data port of each interface address: the first address gets 5001, every new one the
    // next number. An address keeps its port for the lifetime of the object, across runs of the
    // server. The interface log, the UDT listeners and new sessions ask from different threads.
    class UdpPortAllotment
    {
    public:
        static constexpr std::int32_t FirstPort = 5001;

        std::int32_t Allocate(const std::string& key);

    private:
        std::mutex mutex_;
        std::map<std::string, std::int32_t> ports_;
        bool allotted_ = false;
        std::int32_t lastPort_ = 0;
    };
}
