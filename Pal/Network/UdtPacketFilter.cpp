#include "Pal/Network/UdtPacketFilter.h"

#include <linux/filter.h>
#include <sys/socket.h>

namespace Pal::Network
{
    namespace UdtFilterDetail
    {
        // Offsets from the start of the UDP header, where a UDP socket's filter starts reading; the
        // library writes its header, and a control packet's body, as 32-bit words in network order.
        constexpr std::uint32_t FirstWord = 8;
        constexpr std::uint32_t DestinationSocket = 20;
        constexpr std::uint32_t HandshakeVersion = 24;
        constexpr std::uint32_t HandshakeSocketType = 28;
        constexpr std::uint32_t HandshakeInitialSequence = 32;
        constexpr std::uint32_t HandshakeSegmentSize = 36;
        constexpr std::uint32_t HandshakeFlightFlagSize = 40;
        // The last word of the 48-byte handshake: a load past the packet ends the program, dropping it.
        constexpr std::uint32_t HandshakeLastWord = 68;

        constexpr std::uint32_t ControlFlag = 0x80000000u;
        constexpr std::uint32_t SequenceMask = 0x7FFFFFFFu;
        constexpr std::uint32_t ControlTypeMask = 0x7FFFu;
        constexpr std::uint32_t HandshakeType = 0;

        constexpr std::uint32_t Keep = 0xFFFFFFFFu;
        constexpr std::uint32_t Drop = 0;

        sock_filter Statement(std::uint16_t code, std::uint32_t k)
        {
            return sock_filter{code, 0, 0, k};
        }

        sock_filter Jump(std::uint16_t code, std::uint32_t k, std::uint8_t whenTrue, std::uint8_t whenFalse)
        {
            return sock_filter{code, whenTrue, whenFalse, k};
        }

        sock_filter LoadWord(std::uint32_t offset)
        {
            return Statement(BPF_LD | BPF_W | BPF_ABS, offset);
        }

        void AppendControlSection(std::vector<sock_filter>& program)
        {
            // Jumps count the instructions they skip; DropAt is the position of the final drop.
            constexpr std::uint8_t Next = 0;
            std::vector<sock_filter> section = {
                Statement(BPF_ALU | BPF_RSH | BPF_K, 16),
                Statement(BPF_ALU | BPF_AND | BPF_K, ControlTypeMask),
                Jump(BPF_JMP | BPF_JEQ | BPF_K, HandshakeType, 1, Next),
                Statement(BPF_RET | BPF_K, Keep),
                LoadWord(HandshakeLastWord),
                LoadWord(HandshakeVersion),
                Jump(BPF_JMP | BPF_JEQ | BPF_K, UdtHandshakeLimits::Version, Next, 0),
                LoadWord(HandshakeSocketType),
                Jump(BPF_JMP | BPF_JEQ | BPF_K, UdtHandshakeLimits::StreamSocketType, Next, 0),
                LoadWord(HandshakeInitialSequence),
                Jump(BPF_JMP | BPF_JSET | BPF_K, ControlFlag, 0, Next),
                // Unsigned comparisons: a negative size is a huge one.
                LoadWord(HandshakeSegmentSize),
                Jump(BPF_JMP | BPF_JGE | BPF_K, UdtHandshakeLimits::MinimumSegmentSize, Next, 0),
                Jump(BPF_JMP | BPF_JGT | BPF_K, UdtHandshakeLimits::MaximumSegmentSize, 0, Next),
                LoadWord(HandshakeFlightFlagSize),
                Jump(BPF_JMP | BPF_JGE | BPF_K, UdtHandshakeLimits::MinimumFlightFlagSize, Next, 0),
                Jump(BPF_JMP | BPF_JGT | BPF_K, UdtHandshakeLimits::MaximumFlightFlagSize, 0, Next),
                Statement(BPF_RET | BPF_K, Keep),
                Statement(BPF_RET | BPF_K, Drop),
            };
            // Every check's failing branch (the 0 placeholders above, other than the Next ones) goes to
            // the final drop.
            const std::size_t dropAt = section.size() - 1;
            for (std::size_t index = 4; index < dropAt; ++index)
            {
                sock_filter& instruction = section[index];
                if (BPF_CLASS(instruction.code) != BPF_JMP)
                    continue;
                const auto toDrop = static_cast<std::uint8_t>(dropAt - index - 1);
                if (BPF_OP(instruction.code) == BPF_JEQ || BPF_OP(instruction.code) == BPF_JGE)
                    instruction.jf = toDrop;
                else
                    instruction.jt = toDrop;
            }
            program.insert(program.end(), section.begin(), section.end());
        }

        void AppendDataSection(std::vector<sock_filter>& program, const std::vector<UdtLimitedConnection>& limited)
        {
            program.push_back(LoadWord(DestinationSocket));
            for (const UdtLimitedConnection& connection : limited)
            {
                // Not this socket: on to the next entry, six instructions on.
                program.push_back(
                    Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(connection.socketId), 0, 6));
                program.push_back(LoadWord(FirstWord));
                program.push_back(Statement(BPF_ALU | BPF_SUB | BPF_K, static_cast<std::uint32_t>(connection.firstSequence)));
                program.push_back(Statement(BPF_ALU | BPF_AND | BPF_K, SequenceMask));
                program.push_back(Jump(BPF_JMP | BPF_JGE | BPF_K, static_cast<std::uint32_t>(connection.allowedPackets), 0, 1));
                program.push_back(Statement(BPF_RET | BPF_K, Drop));
                program.push_back(Statement(BPF_RET | BPF_K, Keep));
            }
            program.push_back(Statement(BPF_RET | BPF_K, Keep));
        }
    }

    std::vector<sock_filter> BuildUdtPacketFilter(const std::vector<UdtLimitedConnection>& limited)
    {
        using namespace UdtFilterDetail;
        std::vector<sock_filter> program;
        program.push_back(LoadWord(FirstWord));
        // A data packet goes to the data section, past the control section's instructions.
        program.push_back(Jump(BPF_JMP | BPF_JSET | BPF_K, ControlFlag, 0, 0));
        const std::size_t branch = program.size() - 1;
        AppendControlSection(program);
        program[branch].jf = static_cast<std::uint8_t>(program.size() - branch - 1);
        AppendDataSection(program, limited);
        return program;
    }

    bool AttachUdtPacketFilter(int descriptor, const std::vector<sock_filter>& program)
    {
        sock_fprog attached = {};
        attached.len = static_cast<unsigned short>(program.size());
        attached.filter = const_cast<sock_filter*>(program.data());
        return ::setsockopt(descriptor, SOL_SOCKET, SO_ATTACH_FILTER, &attached, sizeof(attached)) == 0;
    }
}
