/*
 * Tests for the UDT socket wrapper, run against the real library and system sockets on loopback.
 * They cover closed-socket refusals, handle hand-over on move, option setters read back through
 * UDT::getsockopt, UDP buffer sizes found through /proc/self/fd, logged set-up failures, connect
 * retries against a port that never answers, time-outs and a closed peer, and waits for
 * acknowledgements. The helpers in the anonymous namespace only read state back: options, linger,
 * the process's UDP descriptor by port, granted buffers and system limits. Logged failures are
 * checked with LogCapture by text prefix, and thrown ones are compared as the text FailureText
 * returns.
 */
#include "Pal/Network/NetworkError.h"
#include "Pal/Network/NetworkTestSupport.h"
#include "Pal/Network/UdtSocket.h"
#include "Pal/Network/Udt/UdtTestSupport.h"

#include <gtest/gtest.h>
#include <udt/udt.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <tuple>
#include <vector>

using Pal::Network::NetworkError;
using Pal::Network::UdtSocket;
using NetworkTests::FailureText;
using NetworkTests::LogCapture;
using UdtTests::SecondsSince;
using UdtTests::UdtTest;

namespace
{
    // A UDP port on loopback that receives and never answers.
    class SilentUdpPort
    {
    public:
        // Binding to port 0 lets the system pick a free loopback port, which getsockname then
        // reads back. If the socket or the bind fails, the test is marked failed but goes on, and
        // the port stays 0 because sin_port was never filled in.
        SilentUdpPort() : descriptor(::socket(AF_INET, SOCK_DGRAM, 0))
        {
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            // The order matters: a bad descriptor stops the chain before bind or getsockname is
            // called on it.
            if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
                ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
                ADD_FAILURE() << "cannot bind a UDP socket on loopback";
            // sin_port is in network byte order, so ntohs turns it into the number Connect
            // expects.
            port = ntohs(address.sin_port);
        }

        // The descriptor is closed only if the socket call succeeded; a negative one is left
        // alone.
        ~SilentUdpPort()
        {
            if (descriptor >= 0)
                ::close(descriptor);
        }

        // Copying is deleted so that two objects never close the same descriptor.
        SilentUdpPort(const SilentUdpPort&) = delete;
        SilentUdpPort& operator=(const SilentUdpPort&) = delete;

        int GetPort() const { return port; }

    private:
        int descriptor;
        int port = 0;
    };

    // Reads an integer option from the library through the wrapped handle. If the read fails, a
    // non-fatal failure is recorded and 0 comes back, so a later comparison fails too.
    int GetIntegerOption(const UdtSocket& socket, UDT::SOCKOPT option)
    {
        int value = 0;
        int length = sizeof(value);
        EXPECT_NE(UDT::ERROR, UDT::getsockopt(socket.GetHandle(), 0, option, &value, &length));
        return value;
    }

    // The UDP socket of this process that is bound to the local port, or -1.
    int FindUdpDescriptor(int port)
    {
        // /proc/self/fd lists every descriptor this process holds; without it (outside Linux), -1
        // is returned and the caller's assertion fails.
        DIR* folder = ::opendir("/proc/self/fd");
        if (folder == nullptr)
            return -1;
        int found = -1;
        // Every entry is checked, so if two UDP sockets shared the port, the last one listed would
        // win. The directory's own descriptor is skipped because SO_TYPE fails on it.
        while (const dirent* entry = ::readdir(folder))
        {
            const int descriptor = std::atoi(entry->d_name);
            int type = 0;
            socklen_t typeLength = sizeof(type);
            sockaddr_storage address = {};
            socklen_t addressLength = sizeof(address);
            if (entry->d_name[0] == '.' ||
                ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_DGRAM ||
                ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0 ||
                address.ss_family != AF_INET)
                continue;
            // The storage may be read as sockaddr_in only because the family was checked to be
            // AF_INET just above.
            if (ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port) == port)
                found = descriptor;
        }
        ::closedir(folder);
        return found;
    }

    // What the system grants a socket's buffer (it reports twice that, half for its bookkeeping).
    int GrantedBuffer(int descriptor, int option)
    {
        // For example, a socket given 1 MiB reports 2 MiB here, and 1 MiB is returned.
        int granted = 0;
        socklen_t length = sizeof(granted);
        EXPECT_EQ(0, ::getsockopt(descriptor, SOL_SOCKET, option, &granted, &length));
        return granted / 2;
    }

    // Reads the first integer in a /proc file; a missing or unreadable file gives 0, which the
    // caller asserts against.
    int SystemLimit(const char* file)
    {
        std::ifstream stream(file);
        int limit = 0;
        stream >> limit;
        return limit;
    }

    // Reads the library's linger option back as the system linger record, so that l_onoff and
    // l_linger can be checked apart.
    linger GetLinger(const UdtSocket& socket)
    {
        linger value = {};
        int length = sizeof(value);
        EXPECT_NE(UDT::ERROR, UDT::getsockopt(socket.GetHandle(), 0, UDT_LINGER, &value, &length));
        return value;
    }
}

// Closing twice must be harmless, and a closed socket reports -1 as its handle.
TEST_F(UdtTest, ClosedSocketRefusesEveryOperationButClose)
{
    UdtSocket socket;
    ASSERT_TRUE(socket.IsOpen());
    socket.Close();
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(-1, socket.GetHandle());

    char buffer[16] = {};
    NetworkError error;
    // Each entry pairs a name with a call, so a failing call names itself in the report; every
    // call on a closed socket must throw the same text.
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"CheckOpen", [&] { socket.CheckOpen(); }},
        {"Connect", [&] { socket.Connect("127.0.0.1", 9, 0); }},
        {"Bind", [&] { socket.Bind("127.0.0.1", 0); }},
        {"Listen", [&] { socket.Listen(10); }},
        {"Accept", [&] { socket.Accept(); }},
        {"GetLocalPort", [&] { socket.GetLocalPort(); }},
        {"Send", [&] { socket.Send(buffer, sizeof(buffer), &error); }},
        {"Receive", [&] { socket.Receive(buffer, sizeof(buffer), &error); }},
        {"SendOrLog", [&] { socket.SendOrLog(buffer, sizeof(buffer)); }},
        {"ReceiveOrLog", [&] { socket.ReceiveOrLog(buffer, sizeof(buffer)); }},
        {"WriteAll", [&] { socket.WriteAll(buffer, sizeof(buffer)); }},
        {"ReadAll", [&] { socket.ReadAll(buffer, sizeof(buffer)); }},
        {"DisableLinger", [&] { socket.DisableLinger(true); }},
        {"SetMaximumSegmentSize", [&] { socket.SetMaximumSegmentSize(1400); }},
        {"SetSendBufferSize", [&] { socket.SetSendBufferSize(0); }},
        {"SetReceiveBufferSize", [&] { socket.SetReceiveBufferSize(65536); }},
        {"SetUdpSendBufferSize", [&] { socket.SetUdpSendBufferSize(65536); }},
        {"SetUdpReceiveBufferSize", [&] { socket.SetUdpReceiveBufferSize(65536); }},
        {"SetUdpBufferSizes", [&] { socket.SetUdpBufferSizes(65536); }},
        {"SetSendTimeout", [&] { socket.SetSendTimeout(1); }},
        {"SetReceiveTimeout", [&] { socket.SetReceiveTimeout(1); }},
    };
    for (const auto& operation : operations)
        EXPECT_EQ("Socket is currently closed.", FailureText(operation.second)) << operation.first;

    // A move gives a closed object a handle again.
    UdtSocket other;
    // Move assignment onto a closed object takes over the other's open handle.
    socket = std::move(other);
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_TRUE(socket.SetReceiveTimeout(1));
}

// Move construction leaves the source closed. Move assignment exchanges the two handles, so the
// moved-from object ends up holding the target's old handle.
TEST_F(UdtTest, MovesHandOverTheHandle)
{
    UdtSocket first;
    const std::int32_t firstHandle = first.GetHandle();
    UdtSocket taken(std::move(first));
    EXPECT_EQ(firstHandle, taken.GetHandle());
    EXPECT_FALSE(first.IsOpen());

    UdtSocket second;
    const std::int32_t secondHandle = second.GetHandle();
    taken = std::move(second);
    EXPECT_EQ(secondHandle, taken.GetHandle());
    EXPECT_EQ(firstHandle, second.GetHandle());
    EXPECT_NE(firstHandle, secondHandle);
}

TEST_F(UdtTest, OptionSettersReachTheLibrary)
{
    LogCapture log;
    UdtSocket socket;

    // Timeouts are given in seconds and stored in milliseconds: 5 reads back as 5000.
    EXPECT_TRUE(socket.SetReceiveTimeout(5));
    EXPECT_EQ(5000, GetIntegerOption(socket, UDT_RCVTIMEO));
    EXPECT_TRUE(socket.SetSendTimeout(2));
    EXPECT_EQ(2000, GetIntegerOption(socket, UDT_SNDTIMEO));
    // A negative timeout reaches the library as a negative value, which means no time limit.
    EXPECT_TRUE(socket.SetSendTimeout(-1));
    EXPECT_GT(0, GetIntegerOption(socket, UDT_SNDTIMEO));

    EXPECT_TRUE(socket.SetMaximumSegmentSize(1000));
    EXPECT_EQ(1000, GetIntegerOption(socket, UDT_MSS));
    // One call sets the UDP send and receive buffers alike.
    EXPECT_TRUE(socket.SetUdpBufferSizes(1 << 20));
    EXPECT_EQ(1 << 20, GetIntegerOption(socket, UDP_SNDBUF));
    EXPECT_EQ(1 << 20, GetIntegerOption(socket, UDP_RCVBUF));

    // A size of 0 keeps what is set.
    const int udtSendBuffer = GetIntegerOption(socket, UDT_SNDBUF);
    const int udtReceiveBuffer = GetIntegerOption(socket, UDT_RCVBUF);
    // Every size setter treats 0 as "leave as is", and still reports success.
    EXPECT_TRUE(socket.SetSendBufferSize(0));
    EXPECT_TRUE(socket.SetReceiveBufferSize(0));
    EXPECT_TRUE(socket.SetUdpSendBufferSize(0));
    EXPECT_TRUE(socket.SetUdpReceiveBufferSize(0));
    EXPECT_TRUE(socket.SetUdpBufferSizes(0));
    EXPECT_EQ(udtSendBuffer, GetIntegerOption(socket, UDT_SNDBUF));
    EXPECT_EQ(udtReceiveBuffer, GetIntegerOption(socket, UDT_RCVBUF));
    EXPECT_EQ(1 << 20, GetIntegerOption(socket, UDP_SNDBUF));
    // A real size does change the UDT send buffer, which shows that 0 was kept on purpose and not
    // ignored.
    EXPECT_TRUE(socket.SetSendBufferSize(4 << 20));
    EXPECT_NE(udtSendBuffer, GetIntegerOption(socket, UDT_SNDBUF));

    // The 32-bit linger record: on/off in the low half, seconds in the high half.
    EXPECT_TRUE(UdtSocket::SetOption(socket.GetHandle(), (30 << 16) | 1, Pal::Network::UdtOptionLinger));
    EXPECT_EQ(1, GetLinger(socket).l_onoff);
    EXPECT_EQ(30, GetLinger(socket).l_linger);
    // After DisableLinger, the test expects linger off with 180 seconds stored as the time.
    EXPECT_TRUE(socket.DisableLinger(true));
    EXPECT_EQ(0, GetLinger(socket).l_onoff);
    EXPECT_EQ(180, GetLinger(socket).l_linger);
    Pal::Network::UdtLinger linger;
    linger.onOff = 1;
    linger.seconds = 7;
    EXPECT_TRUE(UdtSocket::SetLingerOption(socket.GetHandle(), linger));
    EXPECT_EQ(1, GetLinger(socket).l_onoff);
    EXPECT_EQ(7, GetLinger(socket).l_linger);

    // Zero and negative segment sizes are rejected by the wrapper itself and thrown, unlike sizes
    // the library refuses.
    for (const int size : {0, -1})
        EXPECT_EQ("Maximum segment size must be greater than zero",
                  FailureText([&] { socket.SetMaximumSegmentSize(size); }));

    // Refused options are logged and reported, never thrown.
    EXPECT_FALSE(socket.SetMaximumSegmentSize(50));
    // After the library refuses 50, the earlier 1000 stays in force.
    EXPECT_EQ(1000, GetIntegerOption(socket, UDT_MSS));
    EXPECT_FALSE(socket.SetSendBufferSize(-5));
    EXPECT_FALSE(UdtSocket::SetOption(-1, 1000, Pal::Network::UdtOptionReceiveTimeout));
    // Three refusals came before this line: segment size 50, send buffer -5, and a timeout on
    // handle -1. Each one logs exactly one line.
    EXPECT_EQ(3u, log.TextsStartingWith("UDP::SetSocketOption error: errorCode: ").size());
}

// The UDP buffers must reach the requested size when the process is privileged, and otherwise stay
// capped at the system limit.
TEST_F(UdtTest, UdpBuffersGetTheSizeAskedForPastTheSystemLimitWhereTheProcessMay)
{
    // The larger of the two limits is taken, so the request exceeds both.
    const int systemLimit = std::max(SystemLimit("/proc/sys/net/core/rmem_max"), SystemLimit("/proc/sys/net/core/wmem_max"));
    ASSERT_GT(systemLimit, 0);
    // For example, with a limit of 212992 the request is 425984 + 1048576 = 1474560 bytes, past
    // either limit.
    const int requested = 2 * systemLimit + (1 << 20);
    // Whether this process may go past the limit (CAP_NET_ADMIN), tried on a socket of its own.
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_LE(0, probe);
    // SO_RCVBUFFORCE succeeds only when the process may go past the system limit, so its result
    // picks which expectation applies below.
    const bool mayExceedLimit = ::setsockopt(probe, SOL_SOCKET, SO_RCVBUFFORCE, &requested, sizeof(requested)) == 0;
    ::close(probe);

    UdtSocket listening;
    // The sizes are set before Bind, and the checks below read them off the UDP socket that the
    // bind left behind.
    ASSERT_TRUE(listening.SetUdpBufferSizes(requested));
    listening.Bind("127.0.0.1", 0);
    listening.Listen(10);
    // A connecting socket binds a local address of its own first, so it gets the same.
    UdtSocket client;
    ASSERT_TRUE(client.SetUdpBufferSizes(requested));
    client.Connect("127.0.0.1", listening.GetLocalPort(), 5);

    for (const UdtSocket* socket : {&listening, &client})
    {
        // The UDP descriptor is found through the local port that the UDT socket reports.
        const int descriptor = FindUdpDescriptor(socket->GetLocalPort());
        ASSERT_LE(0, descriptor);
        for (const int option : {SO_RCVBUF, SO_SNDBUF})
        {
            // A privileged process gets at least the request. Otherwise the system caps it, so the
            // granted half cannot exceed the limit.
            if (mayExceedLimit)
                EXPECT_LE(requested, GrantedBuffer(descriptor, option));
            else
                EXPECT_GE(systemLimit, GrantedBuffer(descriptor, option));
        }
    }
}

// Each failed set-up call throws its own text and logs exactly one line with its own prefix.
TEST_F(UdtTest, SetUpFailuresAreLoggedAndThrown)
{
    LogCapture log;

    UdtSocket unbound;
    // Listen on a socket that was never bound fails.
    EXPECT_EQ("UDP::Listen failed", FailureText([&] { unbound.Listen(10); }));
    EXPECT_EQ(1u, log.TextsStartingWith("UDP::listen error: errorCode: ").size());

    // An address that belongs to no interface of this machine.
    EXPECT_EQ("Socket bind failed for 192.0.2.1:0", FailureText([&] { unbound.Bind("192.0.2.1", 0); }));
    EXPECT_EQ(1u, log.TextsStartingWith("UDP::bind error: errorCode: ").size());

    // Accept on a socket that is bound but not listening fails.
    UdtSocket bound;
    bound.Bind("127.0.0.1", 0);
    EXPECT_NE(0, bound.GetLocalPort());
    EXPECT_EQ("Socket accept failed", FailureText([&] { bound.Accept(); }));
    EXPECT_EQ(1u, log.TextsStartingWith("UDP::accept error: errorCode: ").size());

    // A failed bind leaves the local port at 0.
    EXPECT_EQ(0, unbound.GetLocalPort());
}

// Connecting to a port that never answers must fail each time. With a limit above 0, it retries on
// new handles that keep the options and the bound port.
TEST_F(UdtTest, ConnectToASilentPortTriesUntilTheLimitOnFreshSockets)
{
    LogCapture log;
    SilentUdpPort silent;
    const int port = silent.GetPort();

    // All three run at once: each attempt waits for the library's own connection time-out.
    struct Outcome
    {
        std::string failure;
        std::int32_t handleBefore = -1;
        std::int32_t handleAfter = -1;
        double seconds = 0;
        int receiveTimeout = 0;
        int segmentSize = 0;
        int localPortBefore = 0;
        int localPortAfter = 0;
    };
    // The port is captured by value, so each async thread has its own copy while the silent socket
    // lives on in this frame.
    const auto attempt = [port](std::int64_t limit, bool bindFirst) {
        Outcome outcome;
        UdtSocket socket;
        // Options set before connecting let the test see whether retries on new sockets carry them
        // over.
        socket.SetReceiveTimeout(7);
        socket.SetMaximumSegmentSize(1000);
        if (bindFirst)
        {
            socket.Bind("127.0.0.1", 0);
            outcome.localPortBefore = socket.GetLocalPort();
        }
        outcome.handleBefore = socket.GetHandle();
        const auto start = std::chrono::steady_clock::now();
        // The time taken covers every attempt, including retries on new handles.
        outcome.failure = FailureText([&] { socket.Connect("127.0.0.1", port, limit); });
        outcome.seconds = SecondsSince(start);
        outcome.handleAfter = socket.GetHandle();
        outcome.receiveTimeout = GetIntegerOption(socket, UDT_RCVTIMEO);
        outcome.segmentSize = GetIntegerOption(socket, UDT_MSS);
        outcome.localPortAfter = socket.GetLocalPort();
        return outcome;
    };
    // Limit 0 without a bind, limit 4 without a bind, and limit 4 after a bind, all started at
    // once.
    auto once = std::async(std::launch::async, attempt, 0, false);
    auto repeated = std::async(std::launch::async, attempt, 4, false);
    auto repeatedBound = std::async(std::launch::async, attempt, 4, true);
    for (auto* pending : {&once, &repeated, &repeatedBound})
        ASSERT_EQ(std::future_status::ready, pending->wait_for(std::chrono::seconds(30)));
    const Outcome first = once.get();
    const Outcome second = repeated.get();
    const Outcome third = repeatedBound.get();

    EXPECT_EQ("UDP::connect failed", first.failure);
    EXPECT_EQ("UDP::connect failed", second.failure);
    EXPECT_EQ("UDP::connect failed", third.failure);
    // A limit of 0 makes exactly one attempt, on the socket itself.
    EXPECT_EQ(first.handleBefore, first.handleAfter);
    // Further attempts run on fresh sockets that keep the options and the local port.
    for (const Outcome* outcome : {&second, &third})
    {
        EXPECT_NE(outcome->handleBefore, outcome->handleAfter);
        // A limit of 4 must keep trying for at least four seconds, and the receive timeout must
        // read back as 7 seconds in milliseconds.
        EXPECT_GE(outcome->seconds, 4.0);
        EXPECT_EQ(7000, outcome->receiveTimeout);
        EXPECT_EQ(1000, outcome->segmentSize);
    }
    // The bound attempt really had a port, and its new socket rebinds the same one.
    EXPECT_NE(0, third.localPortBefore);
    EXPECT_EQ(third.localPortBefore, third.localPortAfter);

    // Every final failure is the library's connection time-out, not a refused reuse of a socket.
    EXPECT_EQ(3u, log.TextsStartingWith("UDP::connect error: errorCode: 1001 error: ").size());
}

// Time-outs report WouldBlock and log nothing. Once the peer closes, both directions fail as
// Other, and the whole-record calls throw.
TEST_F(UdtTest, TimeOutsReportWouldBlockAndAClosedPeerFails)
{
    LogCapture log;
    UdtTests::ConnectedPair pair = UdtTests::MakeConnectedPair();
    UdtSocket& socket = pair.client;
    ASSERT_TRUE(socket.SetReceiveTimeout(5));
    ASSERT_TRUE(socket.SetSendTimeout(1));
    // Data the peer never reads must not hold the close back.
    ASSERT_TRUE(socket.DisableLinger(true));

    // Nothing arrives while the same socket fills the peer's buffers until a send times out.
    auto receive = std::async(std::launch::async, [&socket] {
        char buffer[64];
        NetworkError error;
        // The error is preset to another kind and code, so seeing WouldBlock with code 0
        // afterwards proves that Receive overwrote it.
        error.Set(Pal::Network::NetworkErrorOther, 99);
        const auto start = std::chrono::steady_clock::now();
        const int received = socket.Receive(buffer, sizeof(buffer), &error);
        return std::make_tuple(received, error.GetKind(), error.GetCode(), SecondsSince(start));
    });
    auto send = std::async(std::launch::async, [&socket] {
        std::vector<char> chunk(1 << 20, 'x');
        NetworkError error;
        std::int64_t queued = 0;
        // Sending stops after at most 2000 MiB, or earlier when a send times out.
        for (int i = 0; i < 2000; ++i)
        {
            const int sent = socket.Send(chunk.data(), static_cast<int>(chunk.size()), &error);
            // A send of 0 or less ends the loop and reports how much had been queued before it.
            if (sent <= 0)
                return std::make_tuple(sent, error.GetKind(), queued);
            EXPECT_EQ(Pal::Network::NetworkErrorNone, error.GetKind());
            queued += sent;
        }
        // Returning 1 marks a loop that never blocked, which fails the check that sent is 0.
        return std::make_tuple(1, error.GetKind(), queued);
    });
    ASSERT_EQ(std::future_status::ready, receive.wait_for(std::chrono::seconds(30)));
    ASSERT_EQ(std::future_status::ready, send.wait_for(std::chrono::seconds(30)));

    const auto [received, receiveKind, receiveCode, receiveSeconds] = receive.get();
    // A timed-out receive returns 0, not -1, and reports WouldBlock.
    EXPECT_EQ(0, received);
    EXPECT_EQ(Pal::Network::NetworkErrorWouldBlock, receiveKind);
    EXPECT_EQ(0, receiveCode);
    // The receive waited on its own time-out, not the send's second. The library times its wait by
    // the wall clock, which a busy virtual machine may step forward while it waits, so the measure
    // here may come out short of the five seconds.
    EXPECT_GE(receiveSeconds, 2.5);
    const auto [sent, sendKind, queued] = send.get();
    EXPECT_EQ(0, sent);
    EXPECT_EQ(Pal::Network::NetworkErrorWouldBlock, sendKind);
    EXPECT_GT(queued, 0);
    // Time-outs are no failures: nothing was logged for them.
    EXPECT_TRUE(log.TextsStartingWith("UDP::").empty());
    // Reading a whole record, though, fails at a time-out: a silent peer must not hold the reader.
    {
        // ReadAll throws at the time-out and does not return a partial count.
        ASSERT_TRUE(socket.SetReceiveTimeout(1));
        char record[40];
        EXPECT_EQ("Cannot read UDP data.", FailureText([&] { socket.ReadAll(record, sizeof(record)); }));
    }

    // Once the peer is gone, both directions fail instead of reporting 0 bytes.
    pair.server.Close();
    char buffer[64];
    NetworkError error;
    int result = 0;
    // Each try waits its second of time-out until the peer's close has arrived.
    for (int i = 0; i < 30 && result == 0; ++i)
        result = socket.Receive(buffer, sizeof(buffer), &error);
    // The peer's close gives -1 with the Other kind and code 0, unlike the 0 and WouldBlock of a
    // time-out.
    EXPECT_EQ(-1, result);
    EXPECT_EQ(Pal::Network::NetworkErrorOther, error.GetKind());
    EXPECT_EQ(0, error.GetCode());
    EXPECT_EQ(-1, socket.Send(buffer, sizeof(buffer), &error));
    EXPECT_EQ(Pal::Network::NetworkErrorOther, error.GetKind());
    EXPECT_EQ(0, error.GetCode());
    // SendOrLog passes the -1 through rather than throwing.
    EXPECT_EQ(-1, socket.SendOrLog(buffer, sizeof(buffer)));
    EXPECT_EQ("Cannot read UDP data.", FailureText([&] { socket.ReadAll(buffer, sizeof(buffer)); }));
    EXPECT_EQ("Cannot write UDP data.", FailureText([&] { socket.WriteAll(buffer, sizeof(buffer)); }));
    // Unlike time-outs, these failures are logged.
    EXPECT_FALSE(log.TextsStartingWith("UDP::recv error: errorCode: ").empty());
    EXPECT_FALSE(log.TextsStartingWith("UDP::send error: errorCode: ").empty());
}

// Waiting for the peer's acknowledgements ends once they have all come; it also ends when a peer that
// keeps the connection and acknowledges nothing lets the idle limit pass, or when told to stop, so
// that such a peer holds no thread.
TEST_F(UdtTest, AWaitForAcknowledgementsEndsWhenTheyCameOrThePeerAcknowledgesNothing)
{
    // The stop flag stays false for the first two waits and is set only before the last one.
    std::atomic<bool> stop{false};
    {
        UdtTests::ConnectedPair pair = UdtTests::MakeConnectedPair();
        const std::vector<char> data(256 << 10, 'x');
        // The reader has to drain the data, or the server's sends would never be acknowledged.
        auto reader = std::async(std::launch::async, [&pair, size = data.size()]() {
            std::vector<char> received(size);
            pair.client.ReadAll(received.data(), static_cast<int>(received.size()));
        });
        pair.server.WriteAll(data.data(), static_cast<int>(data.size()));
        // With the reader draining, every acknowledgement comes well within 30 seconds.
        EXPECT_TRUE(pair.server.AwaitSentAcknowledged(std::chrono::seconds(30), stop));
        ASSERT_EQ(std::future_status::ready, reader.wait_for(std::chrono::seconds(30)));
        reader.get();
    }

    // The raw peer completes the handshake but never acknowledges data, so the accepted side's
    // sends stay unconfirmed.
    UdtSocket listening = UdtTests::MakeListeningSocket();
    const int port = listening.GetLocalPort();
    Pal::Network::UdtAcceptor acceptor(std::move(listening));
    UdtTests::RawUdtPeer silent(port);
    ASSERT_TRUE(silent.Connect(UdtTests::RawUdtPeer::Handshake(), std::chrono::seconds(5)).has_value());
    UdtSocket accepted;
    // The accepted socket is closed first, so it holds no handle until the accept callback moves
    // one in.
    accepted.Close();
    ASSERT_TRUE(acceptor.WaitAndAccept([&](UdtSocket&& socket) { accepted = std::move(socket); }, 10));
    const std::vector<char> unacknowledged(4096, 'y');
    // No error object is passed; only a positive count is required.
    ASSERT_GT(accepted.Send(unacknowledged.data(), static_cast<int>(unacknowledged.size()), nullptr), 0);
    EXPECT_FALSE(accepted.HasSentEverything());
    // The idle limit of 300 ms passes with nothing acknowledged, so the wait returns false.
    EXPECT_FALSE(accepted.AwaitSentAcknowledged(std::chrono::milliseconds(300), stop));
    stop = true;
    // With stop set, the wait returns false even under a 60-second limit, and the test finishing
    // proves it did not wait that long.
    EXPECT_FALSE(accepted.AwaitSentAcknowledged(std::chrono::seconds(60), stop));
}
