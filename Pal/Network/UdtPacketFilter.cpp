#include "Pal/Network/UdtPacketFilter.h"

#include <linux/filter.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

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

        // The IPv4 source address, from the start of the network header.
        constexpr std::uint32_t SourceAddress = static_cast<std::uint32_t>(SKF_NET_OFF + 12);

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

        // What happens to a connection request that passed the checks of its fields.
        enum class RequestVerdict
        {
            Keep,
            Drop,
            // Judged by its source address (AppendSourceSection); the section's jump is returned.
            BySource
        };

        // Gives the position of the jump to the source section, for BySource.
        std::size_t AppendControlSection(std::vector<sock_filter>& program, RequestVerdict verdict)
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
                verdict == RequestVerdict::BySource ? Statement(BPF_JMP | BPF_JA, 0)
                                                    : Statement(BPF_RET | BPF_K, verdict == RequestVerdict::Keep ? Keep : Drop),
                Statement(BPF_RET | BPF_K, Drop),
            };
            // Every check's failing branch (the 0 placeholders above, other than the Next ones) goes to
            // the final drop.
            const std::size_t dropAt = section.size() - 1;
            for (std::size_t index = 4; index < dropAt; ++index)
            {
                sock_filter& instruction = section[index];
                if (BPF_CLASS(instruction.code) != BPF_JMP || BPF_OP(instruction.code) == BPF_JA)
                    continue;
                const auto toDrop = static_cast<std::uint8_t>(dropAt - index - 1);
                if (BPF_OP(instruction.code) == BPF_JEQ || BPF_OP(instruction.code) == BPF_JGE)
                    instruction.jf = toDrop;
                else
                    instruction.jt = toDrop;
            }
            const std::size_t toSources = program.size() + dropAt - 1;
            program.insert(program.end(), section.begin(), section.end());
            return toSources;
        }

        // A request passes from a listed source address only. Each address has a test and a keep of
        // its own, so that no jump reaches past the 255 instructions a conditional jump can skip.
        void AppendSourceSection(std::vector<sock_filter>& program, const std::vector<std::uint32_t>& sources)
        {
            if (!sources.empty())
                program.push_back(LoadWord(SourceAddress));
            for (const std::uint32_t source : sources)
            {
                program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, source, 0, 1));
                program.push_back(Statement(BPF_RET | BPF_K, Keep));
            }
            program.push_back(Statement(BPF_RET | BPF_K, Drop));
        }

        // Every data packet passes (a socket whose connections are not held).
        void AppendOpenDataSection(std::vector<sock_filter>& program)
        {
            program.push_back(Statement(BPF_RET | BPF_K, Keep));
        }

        // A data packet passes to an admitted socket, or to a limited one within its allowance, and
        // nowhere else. Each limited entry loads its first sequence number into X, moved back by what
        // its allowance falls short of the largest one, and jumps to one shared check of the offset
        // against that largest allowance: a packet before the first one the library drops unparked.
        void AppendHoldingDataSection(std::vector<sock_filter>& program, const UdtHeldPort& port)
        {
            std::int32_t mostAllowed = 1;
            for (const UdtLimitedConnection& connection : port.limited)
                mostAllowed = std::max(mostAllowed, connection.allowedPackets);

            program.push_back(LoadWord(DestinationSocket));
            for (const std::int32_t socketId : port.admitted)
            {
                program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(socketId), 0, 1));
                program.push_back(Statement(BPF_RET | BPF_K, Keep));
            }
            std::vector<std::size_t> jumpsToCheck;
            for (const UdtLimitedConnection& connection : port.limited)
            {
                const std::uint32_t shiftedFirst =
                    (static_cast<std::uint32_t>(connection.firstSequence) -
                     static_cast<std::uint32_t>(mostAllowed - std::max(connection.allowedPackets, 0))) &
                    SequenceMask;
                program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(connection.socketId), 0, 2));
                program.push_back(Statement(BPF_LDX | BPF_W | BPF_IMM, shiftedFirst));
                jumpsToCheck.push_back(program.size());
                program.push_back(Statement(BPF_JMP | BPF_JA, 0));
            }
            program.push_back(Statement(BPF_RET | BPF_K, Drop));
            const std::size_t check = program.size();
            for (const std::size_t jump : jumpsToCheck)
                program[jump].k = static_cast<std::uint32_t>(check - jump - 1);
            program.push_back(LoadWord(FirstWord));
            program.push_back(Statement(BPF_ALU | BPF_SUB | BPF_X, 0));
            program.push_back(Statement(BPF_ALU | BPF_AND | BPF_K, SequenceMask));
            program.push_back(Jump(BPF_JMP | BPF_JGE | BPF_K, static_cast<std::uint32_t>(mostAllowed), 0, 1));
            program.push_back(Statement(BPF_RET | BPF_K, Drop));
            program.push_back(Statement(BPF_RET | BPF_K, Keep));
        }

        // The sources are judged when given.
        template <typename AppendData>
        std::vector<sock_filter> BuildProgram(AppendData appendData, bool takesHandshakes = true,
                                              const std::vector<std::uint32_t>* sources = nullptr)
        {
            std::vector<sock_filter> program;
            program.push_back(LoadWord(FirstWord));
            // A data packet goes to the data section, past the control section's instructions.
            program.push_back(Jump(BPF_JMP | BPF_JSET | BPF_K, ControlFlag, 0, 0));
            const std::size_t branch = program.size() - 1;
            const RequestVerdict verdict = !takesHandshakes ? RequestVerdict::Drop
                                           : sources        ? RequestVerdict::BySource
                                                            : RequestVerdict::Keep;
            const std::size_t toSources = AppendControlSection(program, verdict);
            program[branch].jf = static_cast<std::uint8_t>(program.size() - branch - 1);
            appendData(program);
            if (verdict == RequestVerdict::BySource)
            {
                program[toSources].k = static_cast<std::uint32_t>(program.size() - toSources - 1);
                AppendSourceSection(program, *sources);
            }
            return program;
        }

        // Whether the socket, without a filter, takes this one while it replaces the same one: two of
        // them at once.
        bool FitsTwice(int descriptor, const UdtHeldPort& port)
        {
            const std::vector<sock_filter> program = BuildUdtHoldingFilter(port);
            int unused = 0;
            ::setsockopt(descriptor, SOL_SOCKET, SO_DETACH_FILTER, &unused, sizeof(unused));
            return AttachUdtPacketFilter(descriptor, program) && AttachUdtPacketFilter(descriptor, program);
        }

        // The largest port of each kind of entry, with made-up sockets. The limited one also lists a
        // request source, whose section costs most beside limited connections.
        UdtHeldPort LimitedPort(std::size_t count)
        {
            UdtHeldPort port;
            port.restrictsRequests = true;
            if (count > 0)
                port.requestSources.push_back(INADDR_LOOPBACK);
            for (std::size_t index = 1; index < count; ++index)
                port.limited.push_back({static_cast<std::int32_t>(index + 1), static_cast<std::int32_t>(index), 8});
            return port;
        }

        UdtHeldPort AdmittedPort(std::size_t count)
        {
            UdtHeldPort port;
            for (std::size_t index = 0; index < count; ++index)
                port.admitted.push_back(static_cast<std::int32_t>(index + 1));
            return port;
        }
    }

    std::vector<sock_filter> BuildUdtPacketFilter()
    {
        return UdtFilterDetail::BuildProgram(UdtFilterDetail::AppendOpenDataSection);
    }

    std::vector<sock_filter> BuildUdtHoldingFilter(const UdtHeldPort& port)
    {
        return UdtFilterDetail::BuildProgram(
            [&port](std::vector<sock_filter>& program) { UdtFilterDetail::AppendHoldingDataSection(program, port); },
            !port.closing, port.restrictsRequests ? &port.requestSources : nullptr);
    }

    std::size_t ProbeUdtHoldingCapacity(int descriptor)
    {
        using namespace UdtFilterDetail;
        const auto fits = [descriptor](std::size_t count) {
            return FitsTwice(descriptor, LimitedPort(count)) && FitsTwice(descriptor, AdmittedPort(count));
        };
        if (!fits(0))
            return 0;
        // The largest count that fits lies in [low, high).
        std::size_t low = 0;
        std::size_t high = MaximumHeldConnections + 1;
        while (high - low > 1)
        {
            const std::size_t middle = low + (high - low) / 2;
            if (fits(middle))
                low = middle;
            else
                high = middle;
        }
        return low;
    }

    bool AttachUdtPacketFilter(int descriptor, const std::vector<sock_filter>& program)
    {
        sock_fprog attached = {};
        attached.len = static_cast<unsigned short>(program.size());
        attached.filter = const_cast<sock_filter*>(program.data());
        return ::setsockopt(descriptor, SOL_SOCKET, SO_ATTACH_FILTER, &attached, sizeof(attached)) == 0;
    }

    bool SteerUdpPortToItsReplacement(int descriptor)
    {
        sock_filter secondSocket = BPF_STMT(BPF_RET | BPF_K, 1);
        sock_fprog program = {};
        program.len = 1;
        program.filter = &secondSocket;
        return ::setsockopt(descriptor, SOL_SOCKET, SO_ATTACH_REUSEPORT_CBPF, &program, sizeof(program)) == 0;
    }
}
