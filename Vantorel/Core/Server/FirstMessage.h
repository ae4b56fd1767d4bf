#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorel::Core::Server
{
    // What a connection's peer must have sent whole before the connection is put to work. A real
    // client sends its first message at once, in the first segments of the connection; a peer that
    // sends only its start and then waits is nothing the server should spend a working place on.
    class FirstMessage
    {
    public:
        enum class Arrival
        {
            Awaited, // not yet whole
            Whole,
            Never // the peer ended before it was whole, or what came begins no such message
        };

        // Any first byte.
        static FirstMessage AnyByte();
        // A TLS handshake record (a client's hello), whole: content type 22, protocol major version
        // 3 and a length of at most a plaintext record's 16,384 bytes.
        static FirstMessage TlsHandshakeRecord();
        // A data connection's handshake, whole: 4,096 bytes when it begins with the format marker
        // (in either byte order), the 40 bytes of the bare form otherwise.
        static FirstMessage DataHandshake();

        // What the connected socket's peer has sent of it, looked at without reading anything.
        Arrival Peek(int descriptor) const;
        // The same from the bytes there to read: how many, the first of them (copied at most
        // HeadSize) and whether the peer has ended its side.
        Arrival Judge(const std::uint8_t* first, std::size_t copied, std::size_t waiting, bool ended) const;

        // The largest head Judge looks at.
        static constexpr std::size_t HeadSize = 16;
        static constexpr std::size_t LargestTlsRecord = 5 + 16384;

    private:
        // The whole message's size from its head; 0 when the head begins no such message.
        using SizeOfMessage = std::size_t (*)(const std::uint8_t* head);

        FirstMessage(std::size_t headSize, SizeOfMessage sizeOf) : headSize_(headSize), sizeOf_(sizeOf) {}

        std::size_t headSize_;
        SizeOfMessage sizeOf_;
    };
}
