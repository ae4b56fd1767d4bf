#pragma once

#include <cstddef>

namespace Vantorel::Core::Server
{
    // What a prepared transfer's file list keeps for its session. Nothing is kept in the request
    // memory: the token holds nothing.
    class KeptMemory
    {
    public:
        std::size_t Held() const { return 0; }
        void Release() {}
    };
}
