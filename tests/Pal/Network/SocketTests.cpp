/*
 * Tests for Socket and its helpers: endpoints, error classification, I/O vectors, time
 * conversions, the state rules of connect, bind and accept, and error reporting for send and
 * receive. They also cover shutdown and close, socket options, and buffer sizing with the grants
 * it logs. Most tests run under SocketTest, whose NetworkInitializer lives for each test, and
 * build loopback sockets with MakeConnectedPair. Failures are checked by the exact text of the
 * Pal::RuntimeException caught through FailureText, and log lines through LogCapture. Several
 * tests use raw calls such as getsockopt, shutdown, dup3 and setrlimit to check what the kernel
 * actually holds.
 */
#include "Pal/Network/Socket.h"

#include "Pal/Network/IOVector.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/SocketBuffers.h"
#include "Pal/Network/SocketFunctions.h"
#include "Pal/Network/SocketSet.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using NetworkTests::FailureText;
    using NetworkTests::MakeConnectedPair;
    using NetworkTests::MakeListener;
    using Pal::Network::NetworkError;
    using Pal::Network::Socket;

    bool StartsWith(const std::string& text, const std::string& prefix)
    {
        return text.compare(0, prefix.size(), prefix) == 0;
    }

    bool EndsWith(const std::string& text, const std::string& suffix)
    {
        // The size check comes first because text.size() - suffix.size() would wrap around for a
        // text shorter than the suffix.
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    std::vector<char> Pattern(std::size_t size)
    {
        // Byte i is i * 7 + i / 251 truncated to char, so bytes 256 apart differ and data landing
        // at a wrong offset does not compare equal. For i = 300: 2100 + 1 = 2101, whose low byte
        // is 53.
        std::vector<char> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        return bytes;
    }

    class SocketTest : public ::testing::Test
    {
    protected:
        // A member, so the network setup exists for the whole of each TEST_F and ends with it.
        Pal::Network::NetworkInitializer network;
    };
}

TEST(EndpointTest, TextAndNegativePorts)
{
    EXPECT_EQ(Pal::Network::Endpoint("127.0.0.1", 80).ToString(), "127.0.0.1:80");
    // An empty host gives empty text, like a default Endpoint, not ":80".
    EXPECT_EQ(Pal::Network::Endpoint("", 80).ToString(), "");
    EXPECT_EQ(Pal::Network::Endpoint().ToString(), "");
    // A negative port throws in the constructor with this text.
    EXPECT_EQ(FailureText([] { Pal::Network::Endpoint("host", -1); }), "Port numbers cannot be negative.");
}

TEST(NetworkErrorTest, KindsFromErrorCodes)
{
    // EAGAIN and EWOULDBLOCK both map to TimedOut, which is what a receive past its timeout
    // reports; ETIMEDOUT, ECONNRESET and EPIPE fall under Other.
    const std::pair<int, Pal::Network::NetworkErrorKind> cases[] = {
        {0, Pal::Network::NetworkErrorNone},
        {EAGAIN, Pal::Network::NetworkErrorTimedOut},
        {EWOULDBLOCK, Pal::Network::NetworkErrorTimedOut},
        {EINTR, Pal::Network::NetworkErrorInterrupted},
        {ETIMEDOUT, Pal::Network::NetworkErrorOther},
        {ECONNRESET, Pal::Network::NetworkErrorOther},
        {EPIPE, Pal::Network::NetworkErrorOther},
    };
    for (const auto& test : cases)
    {
        NetworkError error;
        // FromLastError reads errno, so errno is set just before the call.
        errno = test.first;
        error.FromLastError();
        EXPECT_EQ(error.GetKind(), test.second) << test.first;
        EXPECT_EQ(error.GetCode(), test.first);
    }
    NetworkError error;
    errno = ECONNRESET;
    error.FromLastError();
    EXPECT_FALSE(error.GetMessage().empty());
    // After FromLastError has filled code and message, SetKind clears both, so a kind set by hand
    // carries no system text.
    error.SetKind(Pal::Network::NetworkErrorWouldBlock);
    EXPECT_EQ(error.GetKind(), Pal::Network::NetworkErrorWouldBlock);
    EXPECT_EQ(error.GetCode(), 0);
    EXPECT_EQ(error.GetMessage(), "");
}

TEST(IOVectorTest, HoldsEightEntries)
{
    Pal::Network::IOVector vector;
    char buffers[9][4] = {};
    // Push returns the new count: 1 through 8. The ninth push throws and leaves the count at 8.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(vector.Push(buffers[i], 4), i + 1);
    EXPECT_EQ(FailureText([&] { vector.Push(buffers[8], 4); }), "I/O vector overflow, not enough buffer space.");
    EXPECT_EQ(vector.GetCount(), 8);
    EXPECT_EQ(vector.GetBuffer(7), buffers[7]);

    for (int i = 0; i < 8; ++i)
        vector.Pop();
    // Popping past empty throws and leaves the count at 0.
    EXPECT_EQ(FailureText([&] { vector.Pop(); }), "Cannot pop an empty IOVector buffer.");
    EXPECT_EQ(vector.GetCount(), 0);
}

TEST(TimevalTest, ConversionsKeepWholeMilliseconds)
{
    timeval value = {};
    // 1500 ms splits into 1 s and 500000 us; converting back gives exactly 1500.
    Pal::Network::MillisecondsToTimeval(1500, &value);
    EXPECT_EQ(value.tv_sec, 1);
    EXPECT_EQ(value.tv_usec, 500000);
    EXPECT_EQ(Pal::Network::TimevalToMilliseconds(&value), 1500);
    Pal::Network::SecondsToTimeval(7, &value);
    EXPECT_EQ(value.tv_sec, 7);
    EXPECT_EQ(value.tv_usec, 0);
    // A null timeval throws with the parameter's name in the text.
    EXPECT_EQ(FailureText([] { Pal::Network::MillisecondsToTimeval(1, nullptr); }), "Null pointer: tval");
    // -1 passes through as an unlimited poll wait, 3 s becomes 3000 ms, and INT64_MAX saturates at
    // INT_MAX.
    EXPECT_EQ(Pal::Network::SecondsToPollTimeout(-1), -1);
    EXPECT_EQ(Pal::Network::SecondsToPollTimeout(3), 3000);
    EXPECT_EQ(Pal::Network::SecondsToPollTimeout(INT64_MAX), INT_MAX);
}

TEST_F(SocketTest, ConnectAcceptAndExchangeData)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    const int port = pair.listener->GetLocalEndpoint().GetPort();
    ASSERT_GT(port, 0);
    EXPECT_EQ(pair.listener->GetLocalEndpoint().GetHost(), "127.0.0.1");

    EXPECT_TRUE(pair.client->IsConnected());
    EXPECT_EQ(pair.client->GetRemoteEndpoint(), Pal::Network::Endpoint("127.0.0.1", port));
    EXPECT_EQ(pair.client->GetLocalEndpoint().GetHost(), "127.0.0.1");
    EXPECT_TRUE(pair.server->IsConnected());
    // The accepted socket reports not bound, yet its local endpoint equals the listener's.
    EXPECT_FALSE(pair.server->IsBound());
    EXPECT_EQ(pair.server->GetRemoteEndpoint(), pair.client->GetLocalEndpoint());
    EXPECT_EQ(pair.server->GetLocalEndpoint(), pair.listener->GetLocalEndpoint());
    // The ToString format is descriptor, then local address, then remote address.
    EXPECT_EQ(pair.client->ToString(), "Socket: " + std::to_string(pair.client->GetDescriptor()) +
                                           ", LocalAddress: " + pair.client->GetLocalEndpoint().ToString() +
                                           ", RemoteAddress: 127.0.0.1:" + std::to_string(port));

    // More than the socket buffers hold, so both loops run more than once.
    const std::vector<char> sent = Pattern(4 * 1024 * 1024);
    // The writer runs on its own thread because WriteAll would block once the buffers fill, and
    // only the ReadAll below drains them.
    std::thread writer([&] { pair.client->WriteAll(sent.data(), static_cast<int>(sent.size())); });
    std::vector<char> received(sent.size());
    pair.server->ReadAll(received.data(), static_cast<int>(received.size()));
    writer.join();
    EXPECT_EQ(received, sent);
}

TEST_F(SocketTest, ScatterGatherSendAndReceive)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    char first[3] = {'a', 'b', 'c'};
    char second[5] = {'d', 'e', 'f', 'g', 'h'};
    Pal::Network::IOVector out;
    out.Push(first, sizeof(first));
    out.Push(second, sizeof(second));
    // SendVector gathers 3 + 5 bytes in one call and returns the total, 8.
    EXPECT_EQ(pair.client->SendVector(out), 8);

    char head[2] = {};
    char tail[6] = {};
    Pal::Network::IOVector in;
    in.Push(head, sizeof(head));
    in.Push(tail, sizeof(tail));
    int received = 0;
    // The bytes may arrive in pieces. The first ReceiveVector fills head and then tail, and later
    // reads continue in tail at offset received - 2. For example, after 5 bytes the next 3 go to
    // tail + 3.
    for (int attempt = 0; attempt < 100 && received < 8; ++attempt)
    {
        ASSERT_TRUE(pair.server->Poll(5000, Pal::Network::PollRead));
        if (received == 0)
            received = pair.server->ReceiveVector(in);
        else
            received += pair.server->ReceiveOrThrow(tail + (received - 2), 8 - received);
    }
    ASSERT_EQ(received, 8);
    EXPECT_EQ(std::string(head, 2) + std::string(tail, 6), "abcdefgh");
}

TEST_F(SocketTest, SendOfNothingLeavesTheErrorRecordAlone)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    NetworkError error;
    // The record is preset to Interrupted so the test can see whether Send touches it.
    error.Set(Pal::Network::NetworkErrorInterrupted, EINTR);
    // A zero-length send returns 0 and leaves the preset record as it was.
    EXPECT_EQ(pair.client->Send("x", 0, &error), 0);
    EXPECT_EQ(error.GetKind(), Pal::Network::NetworkErrorInterrupted);
    EXPECT_EQ(error.GetCode(), EINTR);

    // A send that writes bytes resets the record to None with code 0.
    EXPECT_EQ(pair.client->Send("xy", 2, &error), 2);
    EXPECT_EQ(error.GetKind(), Pal::Network::NetworkErrorNone);
    EXPECT_EQ(error.GetCode(), 0);
}

TEST_F(SocketTest, ReceiveAfterPeerClosedGivesZeroWithoutError)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    // Destroying the client closes its end, so the server reads end of stream.
    pair.client.reset();
    NetworkError error;
    error.Set(Pal::Network::NetworkErrorOther, ECONNRESET);
    char buffer[16];
    // 0 marks the peer's end, not a failure: the stale ECONNRESET is cleared to None.
    EXPECT_EQ(pair.server->Receive(buffer, sizeof(buffer), &error), 0);
    EXPECT_EQ(error.GetKind(), Pal::Network::NetworkErrorNone);
    EXPECT_EQ(error.GetCode(), 0);
}

TEST_F(SocketTest, ReceivePastTheTimeoutIsTimedOut)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    // A 200 ms receive timeout with nothing sent: Receive returns -1 with TimedOut and EAGAIN.
    pair.server->SetReceiveTimeout(200);
    EXPECT_EQ(pair.server->GetReceiveTimeout(), 200);
    NetworkError error;
    char buffer[16];
    EXPECT_EQ(pair.server->Receive(buffer, sizeof(buffer), &error), -1);
    EXPECT_EQ(error.GetKind(), Pal::Network::NetworkErrorTimedOut);
    EXPECT_EQ(error.GetCode(), EAGAIN);

    // Without an error record the same failure throws.
    const std::string text = FailureText([&] { pair.server->ReceiveOrThrow(buffer, sizeof(buffer)); });
    // The text carries the byte count (16) and the socket's ToString before the system's reason.
    EXPECT_TRUE(StartsWith(text, "Socket read of 16 bytes failed, " + pair.server->ToString() + ", ")) << text;

    pair.server->SetSendTimeout(300);
    EXPECT_EQ(pair.server->GetSendTimeout(), 300);
}

TEST_F(SocketTest, WritingToAResetConnectionFailsWithoutASignal)
{
    // With the default action a broken pipe would end the test program: sends must not raise it.
    struct sigaction previous = {};
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    // previous saves the action in force before, which is put back at the end.
    sigaction(SIGPIPE, &defaultAction, &previous);

    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    pair.server->SetLinger(0); // closing sends a reset
    // With linger 0 the server's close resets the connection instead of ending it in order.
    pair.server.reset();

    const std::vector<char> block(64 * 1024, 'x');
    NetworkError error;
    int result = 0;
    // The first sends may still fit in the local buffer; the loop stops at the first failure,
    // bounded at 1000 blocks of 64 KiB.
    for (int attempt = 0; attempt < 1000 && result >= 0; ++attempt)
        result = pair.client->Send(block.data(), static_cast<int>(block.size()), &error);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error.GetKind(), Pal::Network::NetworkErrorOther);
    // Either code is accepted for the reset connection.
    EXPECT_TRUE(error.GetCode() == EPIPE || error.GetCode() == ECONNRESET) << error.GetCode();

    // WriteAll turns the same failure into an exception whose text starts with the count of 10
    // bytes.
    const std::string text = FailureText([&] { pair.client->WriteAll(block.data(), 10); });
    EXPECT_TRUE(StartsWith(text, "Socket write of 10 bytes failed, ")) << text;

    sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(SocketTest, AConnectionIsBrokenOffWhenResetOrShutBothWaysButNotWhenThePeerOnlyEndedItsSending)
{
    // Waits, within the patience, for the check to give the answer expected.
    const auto becomes = [](Pal::Network::Socket& socket, bool expected) {
        // Checks every millisecond for up to 20 s and then returns the last answer.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (socket.HasBrokenOff() != expected && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return socket.HasBrokenOff() == expected;
    };
    {
        NetworkTests::ConnectedPair pair = MakeConnectedPair();
        // A fresh connection is not broken off.
        EXPECT_FALSE(pair.server->HasBrokenOff());
        // A client that sent its request and ended its sending still waits for the answer.
        ASSERT_EQ(0, ::shutdown(pair.client->GetDescriptor(), SHUT_WR));
        char byte = 0;
        NetworkError error;
        // The server reads 0 (end of stream), yet neither end counts as broken off: a half-closed
        // connection still carries the answer.
        EXPECT_EQ(0, pair.server->Receive(&byte, 1, &error));
        EXPECT_FALSE(pair.server->HasBrokenOff());
        EXPECT_FALSE(pair.client->HasBrokenOff());
        pair.client->SetLinger(0); // closing sends a reset
        pair.client.reset();
        // The reset reaches the server asynchronously, hence waiting instead of a single check.
        EXPECT_TRUE(becomes(*pair.server, true));
    }
    {
        NetworkTests::ConnectedPair pair = MakeConnectedPair();
        pair.server->Shutdown();
        // After the server's own Shutdown the check is true at once, and it stays true after
        // Disconnect.
        EXPECT_TRUE(pair.server->HasBrokenOff());
        pair.server->Disconnect();
        EXPECT_TRUE(pair.server->HasBrokenOff());
    }
}

TEST_F(SocketTest, ReadAllFailsWhenThePeerClosesEarly)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    // 3 bytes arrive and then end of stream, so ReadAll of 10 fails with 7 still missing, as the
    // text states.
    pair.client->WriteAll("abc", 3);
    pair.client.reset();
    char buffer[10];
    const std::string text = FailureText([&] { pair.server->ReadAll(buffer, sizeof(buffer)); });
    EXPECT_TRUE(StartsWith(text, "Socket read of 7 bytes failed, Socket: ")) << text;
    // The text ends with the reason for the short read.
    EXPECT_TRUE(EndsWith(text, "connection closed by peer")) << text;
}

TEST_F(SocketTest, ReadAllAndWriteAllArguments)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    char buffer[4];
    EXPECT_EQ(FailureText([&] { pair.server->ReadAll(nullptr, 4); }), "Null buffer pointer passed.");
    // A negative length throws with this text, while a length of 0 below returns without reading.
    EXPECT_EQ(FailureText([&] { pair.server->ReadAll(buffer, -1); }), "Length cannot be zero");
    EXPECT_EQ(FailureText([&] { pair.client->WriteAll(nullptr, 4); }), "Null buffer pointer passed.");
    pair.server->ReadAll(buffer, 0);
    pair.client->WriteAll(buffer, 0);
    // WriteAll with 0 and with -5 both return without sending anything, which the Poll below
    // confirms.
    pair.client->WriteAll(buffer, -5);
    EXPECT_FALSE(pair.server->Poll(0, Pal::Network::PollRead)) << "nothing was sent";

    NetworkError error;
    // Send with -1 does not throw; it returns -1 with EINVAL in the record.
    EXPECT_EQ(pair.client->Send(buffer, -1, &error), -1);
    EXPECT_EQ(error.GetCode(), EINVAL);
}

TEST_F(SocketTest, AcceptFailures)
{
    auto listener = MakeListener();
    // A zero wait with no connection queued throws this text.
    EXPECT_EQ(FailureText([&] { listener->Accept(0); }), "Select on socket failed");

    auto fresh = Socket::CreateTcp();
    // Before Open the socket has no descriptor; after Open it is valid but unbound, and each state
    // has its own text.
    EXPECT_EQ(FailureText([&] { fresh->Accept(0); }), "Socket invalid");
    fresh->Open();
    EXPECT_EQ(FailureText([&] { fresh->Accept(0); }), "Socket not bound");

    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    // A connected socket cannot accept.
    EXPECT_EQ(FailureText([&] { pair.client->Accept(0); }), "Unable to accept on connected socket");
}

TEST_F(SocketTest, ConnectAndBindStateRules)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    const Pal::Network::Endpoint remote = pair.client->GetRemoteEndpoint();
    pair.client->Connect("127.0.0.1", 1); // already connected: nothing happens
    EXPECT_EQ(pair.client->GetRemoteEndpoint(), remote);

    const Pal::Network::Endpoint local = pair.listener->GetLocalEndpoint();
    pair.listener->BindAndListen("127.0.0.2", 9); // already bound: nothing happens
    EXPECT_EQ(pair.listener->GetLocalEndpoint(), local);
    // A bound socket refuses to connect with an exception instead of ignoring the call.
    EXPECT_EQ(FailureText([&] { pair.listener->Connect("127.0.0.1", local.GetPort()); }),
              "Unable to connect on bound socket");

    EXPECT_EQ(FailureText([&] { pair.client->SetProtocolTcp(); }), "Unable to set protocol on established socket");
    // Create without TCP gives a socket whose ToString is "Invalid socket".
    EXPECT_EQ(Socket::Create()->ToString(), "Invalid socket");
}

TEST_F(SocketTest, ConnectFailures)
{
    // Created first so the warnings logged by the failed connects below are recorded.
    NetworkTests::LogCapture log;
    // 0 and 65536 lie outside 1..65535; both fail with the host and port in the text and log an
    // "Invalid port" warning.
    for (const int port : {0, 65536})
    {
        auto socket = Socket::CreateTcp();
        const std::string text = FailureText([&] { socket->Connect("127.0.0.1", port); });
        // The message format puts a space before the colon and before the closing quote.
        EXPECT_TRUE(StartsWith(text, "Connect to '127.0.0.1 :" + std::to_string(port) + " ' failed: ")) << text;
    }
    EXPECT_TRUE(log.Contains(Pal::Logging::Warning, "Invalid port"));

    auto unnamed = Socket::CreateTcp();
    EXPECT_TRUE(StartsWith(FailureText([&] { unnamed->Connect("", 80); }), "Connect to ' :80 ' failed: "));
    // An empty host fails the same way and logs its own warning.
    EXPECT_TRUE(log.Contains(Pal::Logging::Warning, "Invalid hostname"));

    auto unknown = Socket::CreateTcp();
    // .invalid is a reserved top-level domain that never resolves, so this fails in name lookup.
    EXPECT_TRUE(StartsWith(FailureText([&] { unknown->Connect("no-such-host.invalid", 80); }),
                           "Unable to resolve hostname no-such-host.invalid: "));

    // A port that is bound but not listening refuses the connection.
    const int bound = Pal::Network::OpenTcpSocket();
    ASSERT_GE(bound, 0);
    // The port actually bound is read back with getsockname; listen is never called, so
    // connections to it are refused.
    sockaddr_in address = Pal::Network::MakeSockaddrIn();
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    auto refused = Socket::CreateTcp();
    EXPECT_EQ(FailureText([&] { refused->Connect("127.0.0.1", port); }),
              "Connect to '127.0.0.1 :" + std::to_string(port) + " ' failed: Connection refused");
    auto refusedByAddress = Socket::CreateTcp();
    // ConnectTo with the raw record gives the same text as Connect by name.
    EXPECT_EQ(FailureText([&] { refusedByAddress->ConnectTo(address); }),
              "Connect to '127.0.0.1 :" + std::to_string(port) + " ' failed: Connection refused");
    close(bound);
}

TEST_F(SocketTest, ConnectToAnAddressRecord)
{
    auto listener = MakeListener();
    sockaddr_in address = Pal::Network::MakeSockaddrIn();
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port takes network byte order, hence htons on the listener's port.
    address.sin_port = htons(static_cast<std::uint16_t>(listener->GetLocalEndpoint().GetPort()));
    EXPECT_TRUE(Pal::Network::IsValidSockaddrIn(address));
    auto client = Socket::CreateTcp();
    client->ConnectTo(address);
    // A connect by record fills the remote endpoint just as a connect by name does.
    EXPECT_TRUE(client->IsConnected());
    EXPECT_EQ(client->GetRemoteEndpoint(), listener->GetLocalEndpoint());
    auto server = listener->Accept(10);
    EXPECT_EQ(server->GetRemoteEndpoint(), client->GetLocalEndpoint());
}

TEST_F(SocketTest, BindFailures)
{
    auto listener = MakeListener();
    const int port = listener->GetLocalEndpoint().GetPort();

    auto zero = Socket::CreateTcp();
    // BindAndListen refuses port 0 rather than letting the system pick one, and the socket stays
    // unbound.
    EXPECT_EQ(FailureText([&] { zero->BindAndListen("127.0.0.1", 0); }), "Invalid port");
    EXPECT_FALSE(zero->IsBound());

    // The wildcard address overlaps the listener's port, which address reuse does not lift.
    auto taken = Socket::CreateTcp();
    // The empty host binds the wildcard address; its text has no port, unlike the INADDR_ANY
    // spelling below.
    EXPECT_EQ(FailureText([&] { taken->BindAndListen("", port); }), "Bind to '' failed.");
    auto takenByName = Socket::CreateTcp();
    EXPECT_EQ(FailureText([&] { takenByName->BindAndListen("INADDR_ANY", port); }),
              "Bind to 'INADDR_ANY:" + std::to_string(port) + "' failed.");

    auto unknown = Socket::CreateTcp();
    EXPECT_TRUE(StartsWith(FailureText([&] { unknown->BindAndListen("no-such-host.invalid", 5); }),
                           "Unable to resolve hostname to IPV4 address 'no-such-host.invalid': "));

    const int descriptor = Pal::Network::OpenTcpSocket();
    // BindSocket gives the same "Invalid port" text for 65536 as BindAndListen does for 0.
    EXPECT_EQ(FailureText([&] { Pal::Network::BindSocket(descriptor, htonl(INADDR_LOOPBACK), 65536); }),
              "Invalid port");
    close(descriptor);
}

TEST_F(SocketTest, PollModes)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    // A fresh connection has nothing to read but has room to write.
    EXPECT_FALSE(pair.server->Poll(0, Pal::Network::PollRead));
    EXPECT_TRUE(pair.server->Poll(0, Pal::Network::PollWrite));
    pair.client->WriteAll("z", 1);
    EXPECT_TRUE(pair.server->Poll(5000, Pal::Network::PollRead));

    // Casting 2 to PollMode gives a mode Poll rejects; the text names the local endpoint and the
    // number.
    const std::string text = FailureText([&] { pair.server->Poll(0, static_cast<Pal::Network::PollMode>(2)); });
    EXPECT_EQ(text, "Poll socket '" + pair.server->GetLocalEndpoint().ToString() + "' unsupported mode: 2");

    // A listening socket is readable once a connection waits.
    auto listener = MakeListener();
    EXPECT_FALSE(listener->Poll(0, Pal::Network::PollRead));
    auto client = Socket::CreateTcp();
    client->Connect("127.0.0.1", listener->GetLocalEndpoint().GetPort());
    // The client's connect completes into the listener's queue, which makes the listener readable
    // before any Accept.
    EXPECT_TRUE(listener->Poll(5000, Pal::Network::PollRead));
}

TEST_F(SocketTest, SelectKeepsOnlyReadableSockets)
{
    NetworkTests::ConnectedPair first = MakeConnectedPair();
    NetworkTests::ConnectedPair second = MakeConnectedPair();
    Pal::Network::SocketSet set;
    set.Add(first.server.get());
    set.Add(second.server.get());

    // Select with nothing ready returns false and keeps both sockets in the set.
    EXPECT_FALSE(Pal::Network::Select(set, 0));
    EXPECT_EQ(set.GetCount(), 2u) << "a time-out leaves the set as it was";

    second.client->WriteAll("r", 1);
    // A successful Select prunes the set to the readable socket: only second.server remains.
    EXPECT_TRUE(Pal::Network::Select(set, 5));
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_TRUE(set.Contains(second.server.get()));

    Pal::Network::SocketSet closedOnly;
    auto closed = Socket::CreateTcp();
    closedOnly.Add(closed.get());
    // A socket never opened is dropped from the set, and Select returns false.
    EXPECT_FALSE(Pal::Network::Select(closedOnly, 0));
    EXPECT_TRUE(closedOnly.IsEmpty());
}

TEST_F(SocketTest, ShutdownWakesABlockedReceive)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    pair.server->SetReceiveTimeout(30000); // a safety net: the shutdown must end the wait long before
    NetworkError error;
    // -2 is no value Receive returns here, so a reader that never stored its result cannot pass
    // the check below.
    int result = -2;
    std::thread reader([&] {
        char buffer[8];
        result = pair.server->Receive(buffer, sizeof(buffer), &error);
    });
    // Give the reader a moment to block; the outcome does not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Shutdown from this thread ends the reader's Receive with 0 and no error, long before the 30
    // s timeout.
    pair.server->Shutdown();
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error.GetKind(), Pal::Network::NetworkErrorNone);
}

TEST_F(SocketTest, ShutdownFromAnotherThreadNeverReachesAReusedDescriptor)
{
    // Each round closes a connection while another thread shuts it down, then opens a new one, which
    // the system gives the freed descriptor number. The new connection must stay whole.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int round = 0; round < 100 && std::chrono::steady_clock::now() < deadline; ++round)
    {
        NetworkTests::ConnectedPair closing = MakeConnectedPair();
        std::atomic<bool> stop{false};
        // The waker keeps calling Shutdown on the client while this thread closes it, so a
        // Shutdown may come after Close has freed the number.
        std::thread waker([&] {
            while (!stop)
                closing.client->Shutdown();
        });
        closing.client->Close();
        // The new pair may receive the number Close just freed while the waker is still running.
        NetworkTests::ConnectedPair reused = MakeConnectedPair();
        stop = true;
        waker.join();

        const char sent = 'x';
        // One byte each way: a shutdown that reached the reused descriptor would make these writes
        // or reads fail.
        reused.client->WriteAll(&sent, 1);
        char received = 0;
        reused.server->ReadAll(&received, 1);
        ASSERT_EQ(sent, received) << "round " << round;
        reused.server->WriteAll(&sent, 1);
        reused.client->ReadAll(&received, 1);
        ASSERT_EQ(sent, received) << "round " << round;
    }
}

TEST_F(SocketTest, OptionsOnTheDescriptor)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    pair.client->SetNoDelay(true);
    EXPECT_TRUE(pair.client->GetNoDelay());
    int value = 0;
    socklen_t length = sizeof(value);
    // Read back with getsockopt, so the kernel's value is checked and not only what the getter
    // reports.
    ASSERT_EQ(getsockopt(pair.client->GetDescriptor(), IPPROTO_TCP, TCP_NODELAY, &value, &length), 0);
    EXPECT_EQ(value, 1);

    // A new TCP socket lingers 3 seconds; a negative time turns lingering off.
    linger lingerValue = {};
    length = sizeof(lingerValue);
    ASSERT_EQ(getsockopt(pair.client->GetDescriptor(), SOL_SOCKET, SO_LINGER, &lingerValue, &length), 0);
    EXPECT_EQ(lingerValue.l_onoff, 1);
    EXPECT_EQ(lingerValue.l_linger, 3);
    // SetLinger(-1) turns lingering off, so l_onoff reads 0.
    pair.client->SetLinger(-1);
    length = sizeof(lingerValue);
    ASSERT_EQ(getsockopt(pair.client->GetDescriptor(), SOL_SOCKET, SO_LINGER, &lingerValue, &length), 0);
    EXPECT_EQ(lingerValue.l_onoff, 0);

    EXPECT_TRUE(pair.client->SetCork(true));
    EXPECT_TRUE(pair.client->GetCork());
    auto closed = Socket::CreateTcp();
    // SetCork on a socket never opened returns false, while CheckCorkable throws.
    EXPECT_FALSE(closed->SetCork(true));
    EXPECT_EQ(FailureText([&] { closed->CheckCorkable(); }), "Cannot set cork on invalid socket");
    // Timeout setters and getters throw on a socket never opened.
    EXPECT_EQ(FailureText([&] { closed->SetReceiveTimeout(5); }), "Cannot set socket receive timeout");
    EXPECT_EQ(FailureText([&] { closed->GetSendTimeout(); }), "Cannot get socket send timeout");
}

TEST_F(SocketTest, ClosingNeverWaitsForAPeerThatTakesNothing)
{
    // The peer reads nothing, so the data the client still holds can never go and its end of the
    // connection is never acknowledged. Closing must not wait the client's lingering seconds for it
    // (3 by default; a minute here, so that a wait stands out from a busy machine's slowness).
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    ASSERT_EQ(pair.client->GetLinger(), 3);
    pair.client->SetLinger(60);
    // A 100 ms send timeout makes Send fail with TimedOut once the peer's window and the local
    // buffer are full, instead of blocking.
    pair.client->SetSendTimeout(100);
    const std::vector<char> block(64 * 1024, 'x');
    NetworkError error;
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        if (pair.client->Send(block.data(), static_cast<int>(block.size()), &error) < 0)
            break;
    }
    ASSERT_EQ(error.GetKind(), Pal::Network::NetworkErrorTimedOut) << "the peer's window never filled";

    const auto start = std::chrono::steady_clock::now();
    // The close is timed: a 60 s linger would push it past the 30 s bound.
    pair.client->Close();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(30));
    // After Close the socket is no longer valid.
    EXPECT_FALSE(pair.client->IsValid());
}

TEST_F(SocketTest, BufferSizesAreSetAndTheirGrantsLoggedForDebugging)
{
    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    {
        // Linux grants twice a modest request: that is logged for debugging, never as a warning.
        NetworkTests::LogCapture log;
        // 64 KiB is below the maximum; the sizes read back must appear word for word in the debug
        // lines.
        Pal::Network::SetTcpBufferSizes(*pair.client, 65536);
        const int sendSize = pair.client->GetSendBufferSize();
        const int receiveSize = pair.client->GetReceiveBufferSize();
        EXPECT_GE(sendSize, 65536) << "Linux grants at least what is asked for below its maximum";
        EXPECT_GE(receiveSize, 65536);
        const std::string sendLine = "Requested TCP send buffer size: 65536, allocated buffer size: " + std::to_string(sendSize);
        const std::string receiveLine =
            "Requested TCP receive buffer size: 65536, allocated buffer size: " + std::to_string(receiveSize);
        EXPECT_TRUE(log.Contains(Pal::Logging::Debug, sendLine));
        EXPECT_TRUE(log.Contains(Pal::Logging::Debug, receiveLine));
        EXPECT_FALSE(log.Contains(Pal::Logging::Warning, sendLine));
        EXPECT_FALSE(log.Contains(Pal::Logging::Warning, receiveLine));
        // One line for each direction, so each direction is logged once per call.
        EXPECT_EQ(1u, log.TextsStartingWith("Requested TCP send buffer size: ").size());
        EXPECT_EQ(1u, log.TextsStartingWith("Requested TCP receive buffer size: ").size());
    }
    {
        // A request above the system's maximum is capped; a stock kernel caps the default size, so
        // the grant goes to the debug log, not to every transfer's warnings.
        NetworkTests::LogCapture log;
        // 1 GiB exceeds any stock maximum, so the grant is whatever the kernel capped it to.
        constexpr int Huge = 1 << 30;
        Pal::Network::SetTcpBufferSizes(*pair.client, Huge);
        const int sendSize = pair.client->GetSendBufferSize();
        EXPECT_GT(sendSize, 0);
        EXPECT_TRUE(log.Contains(Pal::Logging::Debug, "Requested TCP send buffer size: " + std::to_string(Huge) +
                                                          ", allocated buffer size: " + std::to_string(sendSize)));
        // Exactly two lines again, one for send and one for receive.
        EXPECT_TRUE(log.TextsStartingWith("Requested TCP").size() == 2u);
        EXPECT_FALSE(log.Contains(Pal::Logging::Warning, "Requested TCP send buffer size: " + std::to_string(Huge) +
                                                            ", allocated buffer size: " + std::to_string(sendSize)));
    }

    // A request far above the system's maximum is capped, not refused.
    int granted = 0;
    // A capped request still returns true and reports the capped size in granted, equal to what
    // the getter reads.
    EXPECT_TRUE(pair.client->SetSendBufferSize(1 << 30, granted));
    EXPECT_GT(granted, 0);
    EXPECT_EQ(granted, pair.client->GetSendBufferSize());

    auto closed = Socket::CreateTcp();
    // The send and receive setters have different failure texts.
    EXPECT_EQ(FailureText([&] { closed->SetSendBufferSize(4096, granted); }),
              "Set send buffers size on invalid socket");
    EXPECT_EQ(FailureText([&] { closed->SetReceiveBufferSize(4096, granted); }),
              "Cannot set receive buffer size on invalid socket");
    EXPECT_TRUE(StartsWith(FailureText([&] { closed->GetReceiveBufferSize(); }), "Get Receive Buffer size failed: "));

    // Size 0 asks for no buffer size; the timeout argument 1 reads back as a 5000 ms receive
    // timeout.
    Pal::Network::SetTcpBufferSizesAndTimeout(*pair.server, 0, 1);
    EXPECT_EQ(pair.server->GetReceiveTimeout(), 5000);
}

namespace
{
    // What the kernel keeps as the connection's largest receive window (the autotuning raises it
    // as it grows the buffer; a buffer set after the handshake leaves it where it was).
    int WindowClamp(const Socket& socket)
    {
        int clamp = 0;
        socklen_t length = sizeof(clamp);
        // EXPECT rather than ASSERT because the helper returns a value; a failed call leaves 0.
        EXPECT_EQ(0, getsockopt(socket.GetDescriptor(), IPPROTO_TCP, TCP_WINDOW_CLAMP, &clamp, &length));
        return clamp;
    }

    tcp_info InfoOf(const Socket& socket)
    {
        // Zero-filled so any fields the kernel does not write read as 0.
        tcp_info info{};
        socklen_t length = sizeof(info);
        EXPECT_EQ(0, getsockopt(socket.GetDescriptor(), IPPROTO_TCP, TCP_INFO, &info, &length));
        return info;
    }
}

// The grant is worked out from the system's floor and maximum, read once per process: it must be what a
// socket of its own is granted for the same request, small, in range and oversized alike.
TEST_F(SocketTest, TheGrantForARequestIsWhatASocketIsGrantedForIt)
{
    using Pal::Network::SocketBuffer;
    // Both directions and requests from 1 to INT_MAX, so requests raised to the floor and requests
    // capped at the maximum are both covered.
    for (const SocketBuffer which : {SocketBuffer::Send, SocketBuffer::Receive})
    {
        for (const int request : {1, 1000, 64 * 1024, 256 * 1024, 1 << 30, INT_MAX})
        {
            SCOPED_TRACE(std::string(which == SocketBuffer::Send ? "send " : "receive ") + std::to_string(request));
            const std::unique_ptr<Socket> socket = Socket::CreateTcp();
            // Open gives the socket a descriptor, which ResizeSocketBuffer needs.
            socket->Open();
            int granted = 0;
            ASSERT_TRUE(Pal::Network::ResizeSocketBuffer(*socket, which, request, granted));
            // GrantedTcpBufferSize works the grant out without a socket; it must equal the real
            // one.
            EXPECT_EQ(granted, Pal::Network::GrantedTcpBufferSize(which, request));
        }
    }
}

TEST_F(SocketTest, BuffersSizedBeforeConnectAreSetWhenGrantedInFullAndOtherwiseLeftToTheKernel)
{
    using Pal::Network::SocketBuffer;
    const std::unique_ptr<Socket> fresh = Socket::CreateTcp();
    fresh->Open();
    // The sizes of an untouched socket, to tell a buffer left to the kernel from one that was set.
    const int defaults[] = {fresh->GetSendBufferSize(), fresh->GetReceiveBufferSize()};

    struct Case
    {
        int size;
        const char* what;
    };
    // 256 KiB is below every stock kernel's maximum; 1 GiB above any.
    for (const Case& test : {Case{256 * 1024, "granted in full"}, Case{1 << 30, "above the system's maximum"}})
    {
        SCOPED_TRACE(test.what);
        auto listener = NetworkTests::MakeListener();
        auto client = Socket::CreateTcp();
        client->Open();
        NetworkTests::LogCapture log;
        // Called on an open, unconnected client under its own LogCapture, so only this call's
        // lines are seen.
        Pal::Network::SizeTcpBuffersBeforeConnect(*client, test.size);
        EXPECT_TRUE(log.TextsStartingWith("Requested TCP").size() == 2u);
        EXPECT_TRUE(log.TextsStartingWith("Cannot set TCP").empty());
        bool receivePinned = false;
        for (const SocketBuffer which : {SocketBuffer::Send, SocketBuffer::Receive})
        {
            const bool send = which == SocketBuffer::Send;
            SCOPED_TRACE(send ? "send" : "receive");
            const int grant = Pal::Network::GrantedTcpBufferSize(which, test.size);
            const int size = send ? client->GetSendBufferSize() : client->GetReceiveBufferSize();
            // Below 1 GiB the request must be granted at least in full.
            if (test.size < (1 << 30))
            {
                ASSERT_GE(grant, test.size);
            }
            // There are three outcomes. A grant in full gives a buffer at least the request. A
            // capped grant above the autotuning ceiling sets the buffer to the grant. Otherwise
            // the default is kept so that autotuning can grow it.
            if (grant >= test.size)
                EXPECT_GE(size, test.size);
            else if (grant > Pal::Network::TcpAutotuningCeiling(which))
                EXPECT_EQ(grant, size) << "the kernel would grow it less far than the system grants";
            else
                EXPECT_EQ(defaults[send ? 0 : 1], size) << "left to the kernel, which grows it with the path";
            if (!send)
                receivePinned = size != defaults[1];
        }
        EXPECT_FALSE(log.Contains(Pal::Logging::Warning, "Requested TCP"));

        client->Connect("127.0.0.1", listener->GetLocalEndpoint().GetPort());
        // The accept completes the handshake, after which the negotiated TCP options can be read.
        auto server = listener->Accept(10);
        ASSERT_NE(server, nullptr);
        const tcp_info info = InfoOf(*client);
        EXPECT_NE(0, info.tcpi_options & TCPI_OPT_WSCALE) << "window scaling negotiated";
        if (receivePinned)
        {
            // Set before the handshake: the scale it offered and the window's ceiling cover the buffer.
            const int receive = client->GetReceiveBufferSize();
            // 65535 shifted by the offered scale is the largest window that can be advertised, and
            // it must cover half the buffer. For a 512 KiB buffer, 262144 is first met at scale 3:
            // 65535 << 3 = 524280.
            EXPECT_GE(65535LL << info.tcpi_rcv_wscale, receive / 2);
            // The clamp must reach half of the smaller of the request and the buffer.
            EXPECT_GE(WindowClamp(*client), std::min(test.size, receive) / 2);
        }
        else
        {
            // With the buffer left to the kernel, a scale above 0 is still offered.
            EXPECT_GT(info.tcpi_rcv_wscale, 0) << "the offered scale leaves room to grow";
        }
    }

    auto closed = Socket::CreateTcp();
    // On a socket never opened it throws; only a non-empty text is required.
    EXPECT_FALSE(FailureText([&] { Pal::Network::SizeTcpBuffersBeforeConnect(*closed, 4096); }).empty());
}

TEST_F(SocketTest, BufferSizeFailuresPropagateWithTheSettersTexts)
{
    // A socket whose descriptor number now names a pipe: the system refuses every socket option.
    const auto refusing = [] {
        auto socket = Socket::CreateTcp();
        socket->Open();
        int ends[2] = {-1, -1};
        EXPECT_EQ(0, pipe2(ends, O_CLOEXEC));
        // dup3 closes the socket on that number and puts the pipe's read end there, so the Socket
        // keeps a number whose option calls fail.
        EXPECT_EQ(socket->GetDescriptor(), dup3(ends[0], socket->GetDescriptor(), O_CLOEXEC));
        // The originals can go: the duplicate on the socket's number keeps the pipe open.
        close(ends[0]);
        close(ends[1]);
        return socket;
    };
    struct Operation
    {
        const char* name;
        void (*apply)(Socket&);
    };
    const Operation operations[] = {
        {"SetTcpBufferSizes", [](Socket& socket) { Pal::Network::SetTcpBufferSizes(socket, 4096); }},
        {"SetTcpBufferSizesAndTimeout",
         [](Socket& socket) { Pal::Network::SetTcpBufferSizesAndTimeout(socket, 4096, 1); }},
        // 4096 is granted in full, so it is set before the connect.
        {"SizeTcpBuffersBeforeConnect", [](Socket& socket) { Pal::Network::SizeTcpBuffersBeforeConnect(socket, 4096); }},
    };
    for (const Operation& operation : operations)
    {
        SCOPED_TRACE(operation.name);
        NetworkTests::LogCapture log;
        const std::unique_ptr<Socket> closed = Socket::CreateTcp();
        // A socket never opened fails with the send setter's text in each of the three operations.
        EXPECT_EQ(FailureText([&] { operation.apply(*closed); }), "Set send buffers size on invalid socket");
        const std::unique_ptr<Socket> refused = refusing();
        // On the refusing socket every operation fails setting the send buffer, with the size in
        // the text.
        EXPECT_EQ(FailureText([&] { operation.apply(*refused); }), "Set send buffer size failed, size: 4096");
        EXPECT_TRUE(log.TextsStartingWith("Requested TCP").empty()) << "no grant is claimed for a failed option";
    }
    // Nothing is asked for 0, not even of an invalid socket.
    const std::unique_ptr<Socket> closed = Socket::CreateTcp();
    Pal::Network::SetTcpBufferSizes(*closed, 0);
}

namespace
{
    // Raises the soft limit on open descriptors for one test and puts it back afterwards.
    class DescriptorLimit
    {
    public:
        explicit DescriptorLimit(rlim_t needed)
        {
            // original is kept for the destructor. A soft limit already infinite or at least
            // needed changes nothing and counts as enough.
            getrlimit(RLIMIT_NOFILE, &original);
            if (original.rlim_cur != RLIM_INFINITY && original.rlim_cur < needed)
            {
                // The soft limit cannot be raised past the hard one, so a hard limit below needed
                // leaves enough false.
                if (original.rlim_max != RLIM_INFINITY && original.rlim_max < needed)
                    return;
                rlimit raised = original;
                raised.rlim_cur = needed;
                // A failed raise leaves both changed and enough false, so nothing is restored.
                if (setrlimit(RLIMIT_NOFILE, &raised) != 0)
                    return;
                changed = true;
            }
            enough = true;
        }

        ~DescriptorLimit()
        {
            // The limit is restored only if this object raised it.
            if (changed)
                setrlimit(RLIMIT_NOFILE, &original);
        }

        DescriptorLimit(const DescriptorLimit&) = delete;
        DescriptorLimit& operator=(const DescriptorLimit&) = delete;

        bool IsEnough() const { return enough; }

    private:
        rlimit original = {};
        bool changed = false;
        bool enough = false;
    };

    class OpenDescriptors
    {
    public:
        explicit OpenDescriptors(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                // Any file does; /dev/null only takes up descriptor numbers. A failed open stops
                // the loop, and GetCount shows the shortfall.
                const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
                if (descriptor < 0)
                    break;
                descriptors.push_back(descriptor);
            }
        }

        ~OpenDescriptors()
        {
            for (const int descriptor : descriptors)
                close(descriptor);
        }

        OpenDescriptors(const OpenDescriptors&) = delete;
        OpenDescriptors& operator=(const OpenDescriptors&) = delete;

        std::size_t GetCount() const { return descriptors.size(); }

    private:
        std::vector<int> descriptors;
    };
}

TEST_F(SocketTest, DescriptorsAboveTheSelectLimitStillAcceptAndPoll)
{
    const int extra = 1100;
    // extra + 512 leaves room beyond the 1100 fillers for the test's sockets and the descriptors
    // the process already holds.
    const DescriptorLimit limit(extra + 512);
    if (!limit.IsEnough())
        GTEST_SKIP() << "the hard limit on open descriptors is too low for this test";

    const OpenDescriptors filler(extra);
    // Fewer fillers would leave the sockets below the number the test needs.
    ASSERT_EQ(filler.GetCount(), static_cast<std::size_t>(extra));

    NetworkTests::ConnectedPair pair = MakeConnectedPair();
    // 1024 is FD_SETSIZE on Linux, the most a select fd_set holds; these sockets must sit above
    // it.
    ASSERT_GE(pair.listener->GetDescriptor(), 1024);
    ASSERT_GE(pair.server->GetDescriptor(), 1024);

    EXPECT_FALSE(pair.server->Poll(0, Pal::Network::PollRead));
    pair.client->WriteAll("1100", 4);
    EXPECT_TRUE(pair.server->Poll(5000, Pal::Network::PollRead));
    Pal::Network::SocketSet set;
    set.Add(pair.server.get());
    // Select on a set holding a descriptor above 1024 must still report it readable.
    EXPECT_TRUE(Pal::Network::Select(set, 5));
    char buffer[4];
    pair.server->ReadAll(buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer, 4), "1100");
    // With no connection waiting, Accept(0) gives the same text as it does for low descriptor
    // numbers.
    EXPECT_EQ(FailureText([&] { pair.listener->Accept(0); }), "Select on socket failed");
}
