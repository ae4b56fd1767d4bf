// The record that opens a data connection, read by the server from whoever connects.

#include "FuzzSupport.h"

#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Vantorel::Core::Common::Channel::TributaryHandshake;
    Fuzz::Silence();
    // Counts the bytes already handed out, so each read continues where the last one ended.
    std::size_t position = 0;
    Fuzz::Refusable([&] {
        TributaryHandshake::Read([&](void* buffer, int length) {
            // A negative length, or more bytes than remain, throws as a closed connection would,
            // so Read treats a short input as the peer leaving.
            if (length < 0 || static_cast<std::size_t>(length) > size - position)
                throw std::runtime_error("the peer closed the connection");
            std::memcpy(buffer, data + position, static_cast<std::size_t>(length));
            position += static_cast<std::size_t>(length);
        });
    });
    return 0;
}
