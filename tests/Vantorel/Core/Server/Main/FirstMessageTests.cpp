/*
 * Tests FirstMessage::Judge, which decides from a connection's first bytes, how many bytes are
 * waiting and whether the peer has ended whether its first message is still Awaited, already
 * Whole, or can Never arrive. Each test lists Cases for one judge (a TLS handshake record, a data
 * handshake, any byte) and ExpectJudged runs every case through that judge.
 */
#include "Vantorel/Core/Server/FirstMessage.h"

#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Channel::TributaryHandshake;
    using Vantorel::Core::Server::FirstMessage;
    using Arrival = FirstMessage::Arrival;

    // The bytes there to read: their start is what the judge sees of them.
    struct Case
    {
        // Names the case in a failed expectation's message.
        const char* what;
        std::vector<std::uint8_t> start;
        // How many bytes are waiting in all; it may exceed start's size, since Judge sees only the
        // head of them.
        std::size_t waiting;
        // Whether the peer has ended its side, so that no more bytes will come.
        bool ended;
        Arrival expected;
    };

    void ExpectJudged(const FirstMessage& message, const std::vector<Case>& cases)
    {
        for (const Case& item : cases)
        {
            // Judge is never shown more than are waiting or than fits its head: with start {0x16}
            // and one byte waiting, one byte is passed, whatever HeadSize is.
            const std::size_t copied = std::min({item.start.size(), item.waiting, FirstMessage::HeadSize});
            EXPECT_EQ(item.expected, message.Judge(item.start.data(), copied, item.waiting, item.ended)) << item.what;
        }
    }

    std::vector<std::uint8_t> MarkerOf(const Pal::Guid& marker)
    {
        // The marker's bytes in the order GetBytes gives them, so that they can start a case.
        return {marker.GetBytes().begin(), marker.GetBytes().end()};
    }

    TEST(FirstMessageTest, ATlsHelloIsWholeOnceItsFirstRecordIs)
    {
        // A handshake record of 512 bytes of body: 517 in all.
        const std::vector<std::uint8_t> hello{0x16, 0x03, 0x01, 0x02, 0x00};
        // A record's body may run from 1 to 0x4000 bytes, so 0x4000 plus the 5-byte header gives
        // 16389. A length of 0x4001 or 0 is refused from the header alone, as is any first record
        // that is not a handshake (0x16).
        ExpectJudged(FirstMessage::TlsHandshakeRecord(),
                     {
                         {"nothing yet", {}, 0, false, Arrival::Awaited},
                         {"its first byte", {0x16}, 1, false, Arrival::Awaited},
                         {"its header", hello, 5, false, Arrival::Awaited},
                         {"all but its last byte", hello, 516, false, Arrival::Awaited},
                         {"whole", hello, 517, false, Arrival::Whole},
                         {"whole and more after it", hello, 4000, false, Arrival::Whole},
                         {"whole, then the peer's end", hello, 517, true, Arrival::Whole},
                         {"the peer ended before anything", {}, 0, true, Arrival::Never},
                         {"the peer ended within the header", {0x16, 0x03}, 2, true, Arrival::Never},
                         {"the peer ended within the record", hello, 300, true, Arrival::Never},
                         {"TLS 1.2's record version", {0x16, 0x03, 0x03, 0x00, 0x10}, 21, false, Arrival::Whole},
                         {"the largest plaintext record", {0x16, 0x03, 0x01, 0x40, 0x00}, 16389, false, Arrival::Whole},
                         {"longer than a plaintext record", {0x16, 0x03, 0x01, 0x40, 0x01}, 5, false, Arrival::Never},
                         {"an empty record", {0x16, 0x03, 0x01, 0x00, 0x00}, 5, false, Arrival::Never},
                         {"application data first", {0x17, 0x03, 0x03, 0x00, 0x10}, 21, false, Arrival::Never},
                         {"an alert first", {0x15, 0x03, 0x03, 0x00, 0x02}, 7, false, Arrival::Never},
                         {"an SSL 2 hello", {0x80, 0x2e, 0x01, 0x00, 0x02}, 48, false, Arrival::Never},
                         {"plain text", {'G', 'E', 'T', ' ', '/'}, 18, false, Arrival::Never},
                     });
    }

    TEST(FirstMessageTest, ADataHandshakeIsWholeInEitherForm)
    {
        // The marker is the full form's first bytes, and each of its two byte orders counts as a
        // full form.
        const std::vector<std::uint8_t> marker = MarkerOf(TributaryHandshake::FormatMarker);
        const std::vector<std::uint8_t> swapped = MarkerOf(TributaryHandshake::SwappedFormatMarker);
        // The bare form begins with the session in network order: any bytes.
        const std::vector<std::uint8_t> bare(16, 0x5a);
        const std::size_t full = TributaryHandshake::FullFormSize;
        // The bare form's size, which holds the session and so begins with any bytes.
        const std::size_t record = TributaryHandshake::BareFormSize;
        // A start that begins with either marker must reach FullFormSize; with BareFormSize bytes
        // it is still Awaited rather than read as a bare form. Any other start is Whole at
        // BareFormSize.
        ExpectJudged(FirstMessage::DataHandshake(),
                     {
                         {"a start shorter than the marker", {marker.begin(), marker.begin() + 8}, 8, false,
                          Arrival::Awaited},
                         {"the marker, then all but the last byte", marker, full - 1, false, Arrival::Awaited},
                         {"the full form", marker, full, false, Arrival::Whole},
                         {"the full form in network order", swapped, full, false, Arrival::Whole},
                         {"the network order's marker, short", swapped, record, false, Arrival::Awaited},
                         {"the bare form, short", bare, record - 1, false, Arrival::Awaited},
                         {"the bare form", bare, record, false, Arrival::Whole},
                         {"the peer ended within the full form", marker, 1000, true, Arrival::Never},
                         {"the peer ended within the bare form", bare, 20, true, Arrival::Never},
                     });
    }

    TEST(FirstMessageTest, AnyByteIsWholeAtItsFirstByte)
    {
        // Any byte at all makes the message whole, and an end before one comes means Never.
        ExpectJudged(FirstMessage::AnyByte(), {
                                                  {"nothing yet", {}, 0, false, Arrival::Awaited},
                                                  {"a byte", {0x00}, 1, false, Arrival::Whole},
                                                  {"a byte, then the end", {0x00}, 1, true, Arrival::Whole},
                                                  {"the end", {}, 0, true, Arrival::Never},
                                              });
    }
}
