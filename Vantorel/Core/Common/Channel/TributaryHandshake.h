#pragma once

#include "Pal/Guid.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Pal::Network
{
    class Socket;
    class UdtSocket;
}

namespace Vantorel::Core::Common::Channel
{
    // How a client writes its handshake. Older servers know neither the marker nor the Windows
    // layout of GUIDs, so the client picks both from the server's software version (its server
    // capabilities).
    struct HandshakeForm
    {
        // The 40-byte record alone instead of the 4096-byte form with marker and filler.
        bool bare = false;
        // The marker and both GUIDs with Data1, Data2 and Data3 big-endian.
        bool networkByteOrder = false;
    };

    // The record that opens every data connection: it names the session and the transfer that the
    // connection belongs to. Only the connecting side writes it; nothing is answered.
    //
    // Full form (4096 bytes): marker (16), session (16), transfer (16), index (4, little-endian),
    // tributary count (4, little-endian), 4040 filler bytes of 0xEE. The bare form is bytes 16 to 55.
    class TributaryHandshake
    {
    public:
        static constexpr int MarkerSize = 16;
        static constexpr int RecordSize = 40;
        // The marker and the two GUIDs: the part that network order converts.
        static constexpr int GuidHeaderSize = 48;
        static constexpr int FillerSize = 4040;
        static constexpr int FullFormSize = MarkerSize + RecordSize + FillerSize;
        static constexpr int BareFormSize = RecordSize;
        static constexpr std::uint8_t FillerByte = 0xEE;
        static constexpr std::int32_t MaximumTributaryCount = 16;

        // Tells a reader that one of the system's own programs speaks and the full form follows.
        static const Pal::Guid FormatMarker;
        // The marker in network order.
        static const Pal::Guid SwappedFormatMarker;

        // Index 0 of 1 tributary. Throws "Value is not expected to be empty: " with "sessionID" or
        // "transferID" for an empty identifier.
        TributaryHandshake(const Pal::Guid& sessionID, const Pal::Guid& transferID);

        // The 40 record bytes exactly as they stand, without any check or conversion.
        static TributaryHandshake FromRecord(const std::uint8_t* record);
        void ToRecord(std::uint8_t* record) const;

        const Pal::Guid& GetSessionID() const { return sessionID; }
        const Pal::Guid& GetTransferID() const { return transferID; }
        std::int32_t GetIndex() const { return index; }
        std::int32_t GetTributaryCount() const { return tributaryCount; }

        // Converts the three 16-byte fields at offsets 0, 16 and 32 of a full form's first 48 bytes
        // between the native (Windows) layout and network order; its own inverse.
        static void ToNetworkOrder(std::uint8_t* header);

        // The checks every reader applies, in order: session not empty ("SessionID"), transfer not
        // empty ("TransferID"), count 1 to 16, index below the count. Returns the index.
        static std::int32_t Validate(const TributaryHandshake& record);

        // The bytes a client writes right after connecting.
        std::vector<std::uint8_t> ToWireForm(HandshakeForm form) const;
        void WriteTo(Pal::Network::Socket& socket, HandshakeForm form) const;
        void WriteTo(Pal::Network::UdtSocket& socket, HandshakeForm form) const;

        // Reads exactly one length bytes or throws.
        using ReadAllFunction = std::function<void(void* buffer, int length)>;

        // Reads whichever form the peer sent and returns the validated record. A start that matches
        // neither marker is the bare form, whose session (only) arrives in network order.
        static TributaryHandshake Read(const ReadAllFunction& readAll);
        static TributaryHandshake Read(Pal::Network::Socket& socket);
        static TributaryHandshake Read(Pal::Network::UdtSocket& socket);

    private:
        TributaryHandshake() = default;

        Pal::Guid sessionID;
        Pal::Guid transferID;
        std::int32_t index = 0;
        std::int32_t tributaryCount = 1;
    };
}
