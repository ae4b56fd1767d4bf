/*
 * Encodes and decodes the record that opens a data connection. Small helpers copy GUIDs and
 * little-endian 32-bit integers at fixed offsets. ToRecord and FromRecord lay out the 40-byte
 * record. ToWireForm puts the marker and filler around it, may convert the GUID header to network
 * order, and the WriteTo overloads send the result. Read takes the first 16 bytes, decides from
 * them which form follows, reads the rest, converts byte order where needed and validates before
 * returning. The socket overloads only adapt ReadAll to that shared reader.
 */
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/UdtSocket.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        // Offsets inside the 40-byte record.
        constexpr int SessionOffset = 0;
        constexpr int TransferOffset = 16;
        // The index and the count follow the two 16-byte GUIDs and end the record at 32 + 4 + 4 =
        // 40 bytes.
        constexpr int IndexOffset = 32;
        constexpr int CountOffset = 36;

        Pal::Guid GuidAt(const std::uint8_t* bytes)
        {
            Pal::Guid::Bytes value;
            std::memcpy(value.data(), bytes, value.size());
            return Pal::Guid(value);
        }

        void PutGuid(const Pal::Guid& guid, std::uint8_t* bytes)
        {
            std::memcpy(bytes, guid.GetBytes().data(), guid.GetBytes().size());
        }

        std::int32_t Int32At(const std::uint8_t* bytes)
        {
            // Assembled byte by byte, so the result does not depend on host byte order: 01 00 00
            // 00 gives 1, and FF FF FF FF gives -1 after the cast.
            const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
            return static_cast<std::int32_t>(value);
        }

        void PutInt32(std::int32_t value, std::uint8_t* bytes)
        {
            // Shifting the unsigned bits keeps negative values well defined: -1 becomes four 0xFF
            // bytes.
            const auto bits = static_cast<std::uint32_t>(value);
            bytes[0] = static_cast<std::uint8_t>(bits);
            bytes[1] = static_cast<std::uint8_t>(bits >> 8);
            bytes[2] = static_cast<std::uint8_t>(bits >> 16);
            bytes[3] = static_cast<std::uint8_t>(bits >> 24);
        }

        void SwapGuidAt(std::uint8_t* bytes)
        {
            PutGuid(Pal::Guid::SwapByteOrder(GuidAt(bytes)), bytes);
        }
    }

    const Pal::Guid TributaryHandshake::FormatMarker("3c9d5e17-a2b4-4f68-8e0d-71c6b5f2a9e3");
    // Both statics are defined in this translation unit, with FormatMarker first, so FormatMarker
    // is initialized before this line swaps it.
    const Pal::Guid TributaryHandshake::SwappedFormatMarker = Pal::Guid::SwapByteOrder(TributaryHandshake::FormatMarker);

    TributaryHandshake::TributaryHandshake(const Pal::Guid& session, const Pal::Guid& transfer)
        : sessionID(session), transferID(transfer)
    {
        Vantorel::Core::Types::Identifiers::ThrowIfEmpty(sessionID, "sessionID");
        Vantorel::Core::Types::Identifiers::ThrowIfEmpty(transferID, "transferID");
    }

    TributaryHandshake TributaryHandshake::FromRecord(const std::uint8_t* record)
    {
        // FromRecord overwrites all four fields and checks none of them; callers must Validate.
        TributaryHandshake handshake;
        handshake.sessionID = GuidAt(record + SessionOffset);
        handshake.transferID = GuidAt(record + TransferOffset);
        handshake.index = Int32At(record + IndexOffset);
        handshake.tributaryCount = Int32At(record + CountOffset);
        return handshake;
    }

    void TributaryHandshake::ToRecord(std::uint8_t* record) const
    {
        PutGuid(sessionID, record + SessionOffset);
        PutGuid(transferID, record + TransferOffset);
        PutInt32(index, record + IndexOffset);
        PutInt32(tributaryCount, record + CountOffset);
    }

    void TributaryHandshake::ToNetworkOrder(std::uint8_t* header)
    {
        // 48 / 16 gives three fields: the marker, the session and the transfer. The index and the
        // count stay little-endian.
        for (int offset = 0; offset < GuidHeaderSize; offset += 16)
            SwapGuidAt(header + offset);
    }

    std::int32_t TributaryHandshake::Validate(const TributaryHandshake& record)
    {
        Pal::CheckNotEmptyValue(record.sessionID, "SessionID");
        Pal::CheckNotEmptyValue(record.transferID, "TransferID");
        // The count is checked first, because the index bound below relies on a valid count; a
        // count of 0 or 17 fails here.
        if (record.tributaryCount < 1 || record.tributaryCount > MaximumTributaryCount)
            Pal::Throw("Invalid TributaryCount.");
        if (record.index < 0 || record.index >= record.tributaryCount)
            Pal::Throw("TributaryCount is outside the range defined by the tributary count.");
        return record.index;
    }

    std::vector<std::uint8_t> TributaryHandshake::ToWireForm(HandshakeForm form) const
    {
        // Filling the whole buffer first leaves bytes 56 to 4095 as filler once the marker and the
        // record are written over the start.
        std::vector<std::uint8_t> bytes(FullFormSize, FillerByte);
        PutGuid(FormatMarker, bytes.data());
        ToRecord(bytes.data() + MarkerSize);
        // The conversion runs on the full buffer before any slicing, so a bare form in network
        // order carries both GUIDs converted, and only the marker is dropped.
        if (form.networkByteOrder)
            ToNetworkOrder(bytes.data());
        if (form.bare)
            return std::vector<std::uint8_t>(bytes.begin() + MarkerSize, bytes.begin() + MarkerSize + RecordSize);
        return bytes;
    }

    void TributaryHandshake::WriteTo(Pal::Network::Socket& socket, HandshakeForm form) const
    {
        const auto bytes = ToWireForm(form);
        socket.WriteAll(bytes.data(), static_cast<int>(bytes.size()));
    }

    void TributaryHandshake::WriteTo(Pal::Network::UdtSocket& socket, HandshakeForm form) const
    {
        const auto bytes = ToWireForm(form);
        socket.WriteAll(bytes.data(), static_cast<int>(bytes.size()));
    }

    TributaryHandshake TributaryHandshake::Read(const ReadAllFunction& readAll)
    {
        std::array<std::uint8_t, MarkerSize> start{};
        // These 16 bytes are read before the form is known; in the bare form they are already the
        // session.
        readAll(start.data(), MarkerSize);
        const Pal::Guid marker = GuidAt(start.data());

        std::array<std::uint8_t, RecordSize> record{};
        TributaryHandshake handshake;
        // Either marker means the full form follows, and which marker arrived tells whether the
        // two GUIDs after it are in network order.
        if (marker == FormatMarker || marker == SwappedFormatMarker)
        {
            readAll(record.data(), RecordSize);
            // The filler only keeps old readers in step; its content means nothing.
            std::array<std::uint8_t, FillerSize> filler{};
            readAll(filler.data(), FillerSize);
            handshake = FromRecord(record.data());
            if (marker == SwappedFormatMarker)
            {
                handshake.sessionID = Pal::Guid::FromNetworkByteOrder(handshake.sessionID);
                handshake.transferID = Pal::Guid::FromNetworkByteOrder(handshake.transferID);
            }
        }
        else
        {
            // The bare form: the 16 bytes already read are the session in network order. Only the
            // session is converted; the transfer is kept exactly as it arrived.
            std::copy(start.begin(), start.end(), record.begin());
            // The other 24 bytes complete the 40-byte record after the 16 already read.
            readAll(record.data() + MarkerSize, RecordSize - MarkerSize);
            handshake = FromRecord(record.data());
            handshake.sessionID = Pal::Guid::FromNetworkByteOrder(handshake.sessionID);
        }
        // Throws on a bad record; the index it returns is not needed here.
        Validate(handshake);
        return handshake;
    }

    TributaryHandshake TributaryHandshake::Read(Pal::Network::Socket& socket)
    {
        // The lambda holds the socket by reference, which is safe only because Read uses it solely
        // during this call.
        return Read([&socket](void* buffer, int length) { socket.ReadAll(buffer, length); });
    }

    TributaryHandshake TributaryHandshake::Read(Pal::Network::UdtSocket& socket)
    {
        return Read([&socket](void* buffer, int length) { socket.ReadAll(buffer, length); });
    }
}
