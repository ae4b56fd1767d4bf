/*
 * Tests the tributary handshake's wire forms by building expected bytes by hand and comparing them
 * with what TributaryHandshake writes and reads. The full form is a 16-byte marker, a 40-byte
 * record (session, transfer, index, count) and filler up to 4096 bytes, in native or network byte
 * order. The bare form is the record alone. The helpers build records and full forms independently
 * of the writer and replay them through an in-memory reader. The later tests send each form over
 * connected TCP and UDT pairs and check validation failures and early connection close.
 */
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"

#include "Pal/Network/Socket.h"
#include "Pal/RuntimeException.h"

#include "Pal/Network/NetworkTestSupport.h"
#include "Pal/Network/Udt/UdtTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Channel::HandshakeForm;
    using Vantorel::Core::Common::Channel::TributaryHandshake;
    using Bytes = std::vector<std::uint8_t>;

    // Every byte of each identifier differs from the others in it, so any misplaced byte changes a
    // compared slice.
    const Pal::Guid SessionID("00112233-4455-6677-8899-aabbccddeeff");
    const Pal::Guid TransferID("10213243-5465-7687-98a9-bacbdcedfe0f");

    HandshakeForm Form(bool bare, bool networkByteOrder)
    {
        HandshakeForm form;
        form.bare = bare;
        form.networkByteOrder = networkByteOrder;
        return form;
    }

    // Copies the Guid's stored bytes; the layout test shows Data1 stored little-endian, so these
    // are native-order wire bytes.
    Bytes GuidBytes(const Pal::Guid& guid)
    {
        return Bytes(guid.GetBytes().begin(), guid.GetBytes().end());
    }

    // Does no bounds check; the caller keeps offset + count within bytes.size().
    Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count)
    {
        return Bytes(bytes.begin() + offset, bytes.begin() + offset + count);
    }

    // A reader over bytes in memory that fails like a read-all primitive when they run out.
    TributaryHandshake::ReadAllFunction ReaderOver(const Bytes& bytes, std::size_t& position)
    {
        // Captures both by reference, so bytes and position must outlive the returned function. A
        // read either copies exactly length bytes and advances position, or throws and leaves
        // position unchanged. For example, with 4096 bytes and position 4090, a 16-byte read gives
        // 4106 > 4096 and throws.
        return [&bytes, &position](void* buffer, int length) {
            if (position + static_cast<std::size_t>(length) > bytes.size())
                throw std::runtime_error("connection closed");
            std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(length));
            position += static_cast<std::size_t>(length);
        };
    }

    TributaryHandshake ReadFromBytes(const Bytes& bytes)
    {
        std::size_t position = 0;
        TributaryHandshake handshake = TributaryHandshake::Read(ReaderOver(bytes, position));
        // An overshooting Read would already have thrown, so this catches a Read that stops short
        // of the input's end.
        EXPECT_EQ(bytes.size(), position) << "the reader must consume exactly one handshake";
        return handshake;
    }

    // A bare record with the given identifiers (as they are to stand on the wire) and numbers.
    Bytes BareRecord(const Pal::Guid& session, const Pal::Guid& transfer, std::int32_t index, std::int32_t count)
    {
        // Offsets are session 0, transfer 16, index 32 and count 36. The shifts write each number
        // little-endian whatever the host order, so count 16 becomes 10 00 00 00 and index -1
        // becomes FF FF FF FF.
        Bytes record(TributaryHandshake::RecordSize);
        std::memcpy(record.data(), session.GetBytes().data(), 16);
        std::memcpy(record.data() + 16, transfer.GetBytes().data(), 16);
        for (int i = 0; i < 4; ++i)
        {
            record[32 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(index) >> (8 * i));
            record[36 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
        }
        return record;
    }

    // The full native form around a record.
    Bytes FullForm(const Bytes& record, std::uint8_t filler = TributaryHandshake::FillerByte)
    {
        // The marker goes in native order, so the reader treats the appended record as native and
        // does no conversion.
        Bytes bytes = GuidBytes(TributaryHandshake::FormatMarker);
        bytes.insert(bytes.end(), record.begin(), record.end());
        bytes.insert(bytes.end(), TributaryHandshake::FillerSize, filler);
        return bytes;
    }

    TEST(TributaryHandshakeTests, MarkersAreFixedForEveryProgramOfTheSystem)
    {
        // The swapped marker is the network-order image of the native one. It must differ from it
        // so the two full forms can be told apart by their first 16 bytes.
        EXPECT_EQ("3c9d5e17-a2b4-4f68-8e0d-71c6b5f2a9e3", TributaryHandshake::FormatMarker.ToString());
        EXPECT_EQ(Pal::Guid::SwapByteOrder(TributaryHandshake::FormatMarker), TributaryHandshake::SwappedFormatMarker);
        EXPECT_NE(TributaryHandshake::FormatMarker, TributaryHandshake::SwappedFormatMarker);
    }

    TEST(TributaryHandshakeTests, FullNativeFormLaysOutEveryByte)
    {
        const Bytes bytes = TributaryHandshake(SessionID, TransferID).ToWireForm(Form(false, false));

        // 16 marker + 16 session + 16 transfer + 4 index + 4 count + 4040 filler = 4096.
        ASSERT_EQ(4096u, bytes.size());
        EXPECT_EQ(GuidBytes(TributaryHandshake::FormatMarker), Slice(bytes, 0, 16));
        EXPECT_EQ(GuidBytes(SessionID), Slice(bytes, 16, 16));
        EXPECT_EQ(GuidBytes(TransferID), Slice(bytes, 32, 16));
        // Windows layout: Data1 of the session text "00112233" stands little-endian.
        EXPECT_EQ((Bytes{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99}), Slice(bytes, 16, 10));
        // Index 0 then count 1, each as a little-endian int32, the defaults for a two-identifier
        // handshake.
        EXPECT_EQ((Bytes{0, 0, 0, 0, 1, 0, 0, 0}), Slice(bytes, 48, 8));
        EXPECT_EQ(Bytes(4040, 0xEE), Slice(bytes, 56, 4040));
    }

    TEST(TributaryHandshakeTests, NetworkOrderReversesTheFirstThreeGroupsOfEachGuidOnly)
    {
        const TributaryHandshake handshake(SessionID, TransferID);
        const Bytes native = handshake.ToWireForm(Form(false, false));
        const Bytes network = handshake.ToWireForm(Form(false, true));

        ASSERT_EQ(4096u, network.size());
        // Byte i of each network-order field comes from native byte order[i]. This reverses Data1
        // (bytes 0-3) and swaps Data2 (4-5) and Data3 (6-7). The loop visits the marker, session
        // and transfer at offsets 0, 16 and 32.
        const int order[8] = {3, 2, 1, 0, 5, 4, 7, 6};
        for (int field = 0; field < 48; field += 16)
        {
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(native[field + order[i]], network[field + i]) << "field " << field << " byte " << i;
            EXPECT_EQ(Slice(native, field + 8, 8), Slice(network, field + 8, 8)) << "field " << field;
        }
        EXPECT_EQ(GuidBytes(TributaryHandshake::SwappedFormatMarker), Slice(network, 0, 16));
        // Index, count and filler are identical in both orders, so only the 48 identifier bytes
        // are converted.
        EXPECT_EQ(Slice(native, 48, 4048), Slice(network, 48, 4048));
        // The session text reads in order on the wire.
        EXPECT_EQ((Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}), Slice(network, 16, 8));

        Bytes header = Slice(network, 0, 48);
        // Converts the 48 bytes in place. Applied to network-order bytes it yields the native
        // bytes again.
        TributaryHandshake::ToNetworkOrder(header.data());
        EXPECT_EQ(Slice(native, 0, 48), header) << "the conversion is its own inverse";
    }

    TEST(TributaryHandshakeTests, BareFormIsTheFortyRecordBytesOfTheConvertedFullForm)
    {
        const TributaryHandshake handshake(SessionID, TransferID);
        const Bytes bare = handshake.ToWireForm(Form(true, true));
        // The bare form has no marker or filler, so it is exactly bytes 16 to 55 of the full form
        // in the same byte order.
        ASSERT_EQ(40u, bare.size());
        EXPECT_EQ(Slice(handshake.ToWireForm(Form(false, true)), 16, 40), bare);
        EXPECT_EQ(GuidBytes(Pal::Guid::ToNetworkByteOrder(SessionID)), Slice(bare, 0, 16));

        EXPECT_EQ(Slice(handshake.ToWireForm(Form(false, false)), 16, 40), handshake.ToWireForm(Form(true, false)));
    }

    TEST(TributaryHandshakeTests, SenderRefusesEmptyIdentifiers)
    {
        EXPECT_EQ("Value is not expected to be empty: sessionID",
                  NetworkTests::FailureText([] { TributaryHandshake(Pal::Guid(), TransferID); }));
        EXPECT_EQ("Value is not expected to be empty: transferID",
                  NetworkTests::FailureText([] { TributaryHandshake(SessionID, Pal::Guid()); }));
    }

    TEST(TributaryHandshakeTests, ReaderReturnsTheSendersIdentifiersFromBothFullForms)
    {
        // Both markers decode to the original identifiers, so the reader undoes network order when
        // it sees the swapped marker.
        for (const bool networkByteOrder : {false, true})
        {
            const TributaryHandshake read =
                ReadFromBytes(TributaryHandshake(SessionID, TransferID).ToWireForm(Form(false, networkByteOrder)));
            EXPECT_EQ(SessionID, read.GetSessionID()) << networkByteOrder;
            EXPECT_EQ(TransferID, read.GetTransferID()) << networkByteOrder;
            EXPECT_EQ(0, read.GetIndex());
            EXPECT_EQ(1, read.GetTributaryCount());
        }
    }

    TEST(TributaryHandshakeTests, ReaderAcceptsAnyFillerContent)
    {
        // Filler 0x00 instead of FillerByte still reads, so the reader consumes the filler without
        // checking its value.
        const TributaryHandshake read = ReadFromBytes(FullForm(BareRecord(SessionID, TransferID, 0, 1), 0x00));
        EXPECT_EQ(SessionID, read.GetSessionID());
        EXPECT_EQ(TransferID, read.GetTransferID());
    }

    TEST(TributaryHandshakeTests, BareFormConvertsOnlyTheSession)
    {
        const Pal::Guid sessionOnWire = Pal::Guid::ToNetworkByteOrder(SessionID);
        // A bare record has no marker. The reader converts only the session from network order and
        // keeps the transfer as it arrived, so a network-order session and a native transfer both
        // come back as constructed.
        const TributaryHandshake read = ReadFromBytes(BareRecord(sessionOnWire, TransferID, 0, 1));
        EXPECT_EQ(SessionID, read.GetSessionID());
        EXPECT_EQ(TransferID, read.GetTransferID());

        // What a client writes for an old server reads back with the transfer still in network order.
        const TributaryHandshake fromWriter =
            ReadFromBytes(TributaryHandshake(SessionID, TransferID).ToWireForm(Form(true, true)));
        EXPECT_EQ(SessionID, fromWriter.GetSessionID());
        EXPECT_EQ(Pal::Guid::ToNetworkByteOrder(TransferID), fromWriter.GetTransferID());
    }

    TEST(TributaryHandshakeTests, ReaderValidatesCountIndexAndIdentifiersInOrder)
    {
        struct Case
        {
            Pal::Guid session;
            Pal::Guid transfer;
            std::int32_t index;
            std::int32_t count;
            std::string failure; // empty: accepted
        };
        const std::string invalidCount = "Invalid TributaryCount.";
        const std::string outOfRange = "TributaryCount is outside the range defined by the tributary count.";
        // Accepted counts run from 1 to 16, and the index must lie in [0, count). The two
        // empty-identifier cases also carry invalid counts, yet they report the identifier, so
        // empty identifiers are rejected before the numbers are checked.
        const Case cases[] = {
            {SessionID, TransferID, 0, 1, ""},
            {SessionID, TransferID, 15, 16, ""},
            {SessionID, TransferID, 0, 0, invalidCount},
            {SessionID, TransferID, 0, 17, invalidCount},
            {SessionID, TransferID, 0, -1, invalidCount},
            {SessionID, TransferID, 1, 1, outOfRange},
            {SessionID, TransferID, -1, 1, outOfRange},
            {SessionID, TransferID, 16, 16, outOfRange},
            {Pal::Guid(), TransferID, 0, 0, "Value is not expected to be empty: SessionID"},
            {SessionID, Pal::Guid(), 5, 0, "Value is not expected to be empty: TransferID"},
        };
        for (const Case& c : cases)
        {
            // Each case is wrapped in the native full form, so its numbers and identifiers reach
            // validation untranslated.
            const Bytes wire = FullForm(BareRecord(c.session, c.transfer, c.index, c.count));
            if (c.failure.empty())
            {
                EXPECT_EQ(c.index, ReadFromBytes(wire).GetIndex());
                // FromRecord parses the 40 bytes after the marker, and Validate returns the index
                // of an accepted record, matching what Read yields.
                EXPECT_EQ(c.index, TributaryHandshake::Validate(TributaryHandshake::FromRecord(wire.data() + 16)));
            }
            else
            {
                EXPECT_EQ(c.failure, NetworkTests::FailureText([&] { ReadFromBytes(wire); }))
                    << "index " << c.index << " count " << c.count;
            }
        }
    }

    TEST(TributaryHandshakeTests, EveryFormTravelsOverTcp)
    {
        // Native full, network full and bare network forms are sent; the bare native form is not.
        for (const HandshakeForm form : {Form(false, false), Form(false, true), Form(true, true)})
        {
            auto pair = NetworkTests::MakeConnectedPair();
            TributaryHandshake(SessionID, TransferID).WriteTo(*pair.client, form);
            // Something after the handshake stays for the data that follows it.
            const std::uint8_t next = 0x5A;
            // This trailing byte must still be readable after Read, which shows Read takes exactly
            // the handshake's bytes, 4096 or 40, and no more.
            pair.client->WriteAll(&next, 1);

            const TributaryHandshake read = TributaryHandshake::Read(*pair.server);
            EXPECT_EQ(SessionID, read.GetSessionID());
            // The bare form's transfer arrives in network order, as in the in-memory bare test.
            EXPECT_EQ(form.bare ? Pal::Guid::ToNetworkByteOrder(TransferID) : TransferID, read.GetTransferID());
            std::uint8_t received = 0;
            pair.server->ReadAll(&received, 1);
            EXPECT_EQ(next, received);
        }
    }

    TEST(TributaryHandshakeTests, ConnectionClosedInsideTheHandshakeFailsTheRead)
    {
        auto pair = NetworkTests::MakeConnectedPair();
        const Bytes full = TributaryHandshake(SessionID, TransferID).ToWireForm(Form(false, false));
        // 100 bytes is the marker, the record and 44 filler bytes, so the connection closes
        // partway through the filler. Read must then throw instead of returning the already
        // complete record.
        pair.client->WriteAll(full.data(), 100);
        pair.client->Close();
        EXPECT_THROW(TributaryHandshake::Read(*pair.server), Pal::RuntimeException);
    }

    class TributaryHandshakeUdtTests : public UdtTests::UdtTest
    {
    };

    TEST_F(TributaryHandshakeUdtTests, FullFormTravelsOverUdt)
    {
        UdtTests::ConnectedPair pair = UdtTests::MakeConnectedPair();
        TributaryHandshake(SessionID, TransferID).WriteTo(pair.client, Form(false, true));
        // Bounds how long the server's Read can wait for the client's bytes.
        pair.server.SetReceiveTimeout(5);
        const TributaryHandshake read = TributaryHandshake::Read(pair.server);
        EXPECT_EQ(SessionID, read.GetSessionID());
        EXPECT_EQ(TransferID, read.GetTransferID());
    }
}
