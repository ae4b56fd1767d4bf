#pragma once

#include <chrono>

namespace Vantorel::Core::Client
{
    // A receiving data channel that gets no byte for this long fails: a server that declared more
    // than it sends must not leave the download waiting for ever.
    constexpr std::chrono::milliseconds DefaultReceiveIdleLimit{60000};
}
