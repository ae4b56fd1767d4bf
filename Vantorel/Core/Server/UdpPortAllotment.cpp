/*
 * Under the mutex, a key asked for before gets its stored port; a new key gets FirstPort if it is
 * the first, else the last port plus one.
 */
#include "Vantorel/Core/Server/UdpPortAllotment.h"

namespace Vantorel::Core::Server
{
    std::int32_t UdpPortAllotment::Allocate(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = ports_.find(key);
        if (found != ports_.end())
            return found->second;
        lastPort_ = allotted_ ? lastPort_ + 1 : FirstPort;
        allotted_ = true;
        ports_.emplace(key, lastPort_);
        return lastPort_;
    }
}
