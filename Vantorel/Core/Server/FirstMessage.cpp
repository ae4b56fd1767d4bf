/*
 * Decides, from a peek at the socket's queued bytes, whether a connection's first message has
 * arrived whole. Each factory pairs a head size with a function that reads the whole message's
 * size from that head, and Judge compares that size with the number of bytes waiting. Peek copies
 * at most the head and consumes nothing, so the same bytes are read normally later.
 */
#include "Vantorel/Core/Server/FirstMessage.h"

#include "Pal/Network/ReadinessWatch.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"

#include <array>
#include <cstring>

namespace Vantorel::Core::Server
{
    namespace
    {
        using Common::Channel::TributaryHandshake;

        constexpr std::size_t TlsHeaderSize = 5;
        constexpr std::uint8_t TlsHandshakeContentType = 22;
        constexpr std::uint8_t TlsMajorVersion = 3;

        std::size_t SizeOfAnyByte(const std::uint8_t*)
        {
            return 1;
        }

        std::size_t SizeOfTlsHandshakeRecord(const std::uint8_t* head)
        {
            if (head[0] != TlsHandshakeContentType || head[1] != TlsMajorVersion)
                return 0;
            // This is the big-endian 16-bit record length from bytes 3 and 4; byte 2 is not
            // checked. Example: the bytes 22, 3, 1, 1, 0 give a length of 256, so the whole record
            // is 261 bytes.
            const std::size_t length = (static_cast<std::size_t>(head[3]) << 8) | head[4];
            if (length == 0 || TlsHeaderSize + length > FirstMessage::LargestTlsRecord)
                return 0;
            return TlsHeaderSize + length;
        }

        bool IsMarker(const std::uint8_t* head, const Pal::Guid& marker)
        {
            return std::memcmp(head, marker.GetBytes().data(), TributaryHandshake::MarkerSize) == 0;
        }

        std::size_t SizeOfDataHandshake(const std::uint8_t* head)
        {
            const bool full =
                IsMarker(head, TributaryHandshake::FormatMarker) || IsMarker(head, TributaryHandshake::SwappedFormatMarker);
            // Only the marker decides the size. Any other head, even one that matches neither
            // form, is taken as the 40-byte bare form, so this kind never returns 0 and is never
            // judged Never from its head alone.
            return static_cast<std::size_t>(full ? TributaryHandshake::FullFormSize : TributaryHandshake::BareFormSize);
        }

        static_assert(TributaryHandshake::MarkerSize <= static_cast<int>(FirstMessage::HeadSize), "the marker is the head");
    }

    FirstMessage FirstMessage::AnyByte()
    {
        return FirstMessage(1, &SizeOfAnyByte);
    }

    FirstMessage FirstMessage::TlsHandshakeRecord()
    {
        return FirstMessage(TlsHeaderSize, &SizeOfTlsHandshakeRecord);
    }

    FirstMessage FirstMessage::DataHandshake()
    {
        return FirstMessage(TributaryHandshake::MarkerSize, &SizeOfDataHandshake);
    }

    FirstMessage::Arrival FirstMessage::Peek(int descriptor) const
    {
        // The buffer always has room for HeadSize bytes, and each head size is at most that. The
        // static_assert above checks this for the marker.
        std::array<std::uint8_t, HeadSize> head{};
        const Pal::Network::SocketBacklog backlog = Pal::Network::PeekSocketBacklog(descriptor, head.data(), headSize_);
        return Judge(head.data(), backlog.copied, backlog.waiting, backlog.ended);
    }

    FirstMessage::Arrival FirstMessage::Judge(const std::uint8_t* first, std::size_t copied, std::size_t waiting,
                                              bool ended) const
    {
        // There are too few bytes to read a size from yet. Once the peer has ended, they can never
        // grow.
        if (copied < headSize_)
            return ended ? Arrival::Never : Arrival::Awaited;
        const std::size_t size = sizeOf_(first);
        if (size == 0)
            return Arrival::Never;
        // Whole needs every byte of the message queued. With 261 needed and 200 waiting, the
        // answer is Awaited, or Never once the peer has ended.
        if (waiting >= size)
            return Arrival::Whole;
        return ended ? Arrival::Never : Arrival::Awaited;
    }
}
