// Transfers of the remote client with their data connections: the fake control server settles the
// transfer, the fake data server accepts the data connection and runs the server's end of it.

#include "Vantorel/Core/Client/RemoteClient.h"

#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Types/IO/ResumeData.h"

#include "FakeDataServer.h"
#include "Pal/Network/NetworkTestSupport.h"
#include "RemoteOperationsFixture.h"
#include "RemoteTestSupport.h"
#include "support/PartialFileMarks.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using namespace Vantorel::Core::Common::Rpc;
    using Vantorel::Core::Common::Channel::NetworkDirection;
    using Vantorel::Core::Common::Channel::OverallStatus;
    using Vantorel::Core::Types::IO::AbsoluteFileInformation;
    using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;
    using Vantorel::Core::Types::IO::DiskStatus;
    using Vantorel::Core::Types::IO::RelativeFileInformation;
    using Vantorel::Core::Types::IO::ResumeData;
    using Vantorel::Core::Types::Identifiers::ServerApplicationID;
    using Vantorel::Core::Types::Identifiers::SessionID;
    using Vantorel::Core::Types::Identifiers::TransferID;
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
    using Vantorel::Core::Types::Network::OptionalBandwidth;
    using Vantorel::Core::Types::Transfer::TransferPhase;

    // Bytes that differ from one position to the next, so that a piece in the wrong place shows.
    std::string Content(std::size_t size, std::uint32_t seed)
    {
        // Fills the string in place; a size of 0 returns an empty string without running the loop.
        std::string bytes(size, '\0');
        std::uint32_t state = seed;
        for (char& byte : bytes)
        {
            // A linear congruential step. Unsigned 32-bit arithmetic wraps modulo 2^32, so the
            // overflow is defined. The same seed always gives the same bytes, so a test can
            // rebuild the expected content from its seed alone.
            state = state * 1664525u + 1013904223u;
            // Keeps the top 8 bits. The low bits of this recurrence repeat over short periods (the
            // lowest one simply alternates), while the high bits do not.
            byte = static_cast<char>(state >> 24);
        }
        return bytes;
    }

    std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from parsing as a function
        // declaration. A file that cannot be opened reads as an empty string, which then fails the
        // comparison with the expected content.
        return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    }

    // The file as it stands on disk, under another path (where the other side keeps it).
    AbsoluteFileInformation As(const std::filesystem::path& onDisk, const std::filesystem::path& path)
    {
        // Reads the size, permissions and modification time from the real file; only the path is
        // replaced.
        const AbsoluteFileInformation file(onDisk.wstring());
        return AbsoluteFileInformation(path.wstring(), file.GetSize(), file.GetPermissions(), file.GetLastModifiedTime(),
                                       false);
    }

    // The share's file as the server lists it for a download.
    RelativeFileInformation Listed(const std::filesystem::path& onDisk, const std::wstring& relativePath)
    {
        // Works like As, but gives the share-relative path that a downloadPart1 answer lists.
        const AbsoluteFileInformation file(onDisk.wstring());
        return RelativeFileInformation(relativePath, file.GetSize(), file.GetPermissions(), file.GetLastModifiedTime(), false);
    }

    bool Contains(const std::vector<std::string>& methods, const std::string& method)
    {
        // Exact, case-sensitive match of a method name in the order-preserving list from Sent().
        return std::find(methods.begin(), methods.end(), method) != methods.end();
    }

    class RemoteDataTransferTest : public RemoteOperationsTest
    {
    protected:
        // Sets the base fixture's tcpDataPort to the fake data server's port, so data connections
        // reach that server. The data member is already constructed when this body runs, so its
        // port is known.
        RemoteDataTransferTest() { tcpDataPort = data.Port(); }

        void AnswerUploads(std::vector<ResumeData> resumeList = {})
        {
            // Captures the resume list by value because the handler runs long after this call
            // returns. It captures this for transferId. Every upload gets the same transfer ID, so
            // tests can compare it with the IDs that Upload returns.
            server.On("upload", [this, resumeList](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<UploadResponse>(payload, transferId, resumeList, OptionalBandwidth());
            });
        }

        void AnswerDownloads(std::vector<RelativeFileInformation> files)
        {
            // The download is answered in three requests. Part 1 lists the files by share-relative
            // path. Part 2 hands out transferId, and its request carries the client's resume list.
            // Part 3 acknowledges the end-of-download confirmation.
            server.On("downloadPart1", [files](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<DownloadPart1Response>(payload, files);
            });
            server.On("downloadPart2", [this](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<DownloadPart2Response>(payload, transferId, OptionalBandwidth());
            });
            server.On("downloadPart3", [](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<DownloadPart3Response>(payload);
            });
        }

        void AnswerStatusQueries()
        {
            // The server's status carries the user name "server", so a test can tell it apart from
            // a status the client builds itself, which carries the login's user.
            server.On("overallStatus", [](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<OverallStatusResponse>(
                    payload, OverallStatus(SessionID(Pal::Guid::NewGuid()), Pal::DateTime(), "server",
                                           ServerApplicationID(Pal::Guid::NewGuid()), "", "", {}, std::nullopt, nullptr, {}));
            });
            // This single disk entry is the one that the download test expects to find in the
            // client's own status.
            server.On("getMountPointStatus", [](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<GetMountPointStatusResponse>(
                    payload, std::vector<DiskStatus>{DiskStatus(L"Data", 1000, 400)}, std::nullopt);
            });
            // Acknowledges the status reports that the client pushes to a 6.1.0 server while it
            // receives.
            server.On("setClientUploadTransferOverallStatus", [](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<SetClientUploadTransferOverallStatusResponse>(payload);
            });
        }

        // A download of one small file whose data the data server never sends, so that the client's
        // data channel stays the open, receiving one.
        Vantorel::Core::Types::Job::TransferAndSessionIDs StartIdleDownload(Vantorel::Core::Client::RemoteClient& client)
        {
            // A fixed 5000-byte file in the source folder supplies the size, permissions and time
            // that part 1 lists.
            const std::filesystem::path file = source.WriteFile("idle.bin", Content(5000, 9));
            AnswerDownloads({Listed(file, L"idle.bin")});
            const auto ids = client.Download("Idle", L"s", L"d", L"Data", {L"idle.bin"}, destination.WidePath(),
                                             std::nullopt, false);
            // This uses EXPECT rather than ASSERT because gtest's ASSERT macros return from the
            // function, which only compiles in a void one. The data server accepts the connection,
            // but Serve is never called, so no bytes flow.
            EXPECT_TRUE(data.Accept());
            return ids;
        }

        // One ID per test; every answer handler above reuses it.
        const TransferID transferId{Pal::Guid::NewGuid()};
        TestSupport::TemporaryFolder source;
        TestSupport::TemporaryFolder destination;
        // Declared after the folders and constructed before the constructor body, which reads its
        // port.
        FakeDataServer data;
    };

    TEST_F(RemoteDataTransferTest, AnUploadSendsEachFileFromWhereTheServerHoldsItAndTheServerThenGivesTheStatus)
    {
        // The files are 10,000 and 100,000 bytes, made from different seeds so their contents
        // differ from each other too.
        const std::string first = Content(10000, 1);
        const std::string second = Content(100000, 2);
        const auto firstPath = source.WriteFile("first.bin", first);
        const auto secondPath = source.WriteFile("second.bin", second);
        // The server already holds the second file's first 16 pages.
        const auto secondPartial = destination.WriteFile("second.bin.vantorel_part", second.substr(0, 65536));
        // Marks the partial with the full 100,000-byte size and the source's modification time,
        // tying it to the file it continues.
        ASSERT_TRUE(TestSupport::MarkPartialOf(secondPartial.string(), static_cast<std::int64_t>(second.size()),
                                               TestSupport::ModifiedSecondsOf(secondPath.string(), 0)));
        // Resume entry for file index 1, the second in the upload list, at offset 65,536 = 16 ×
        // 4,096.
        AnswerUploads({ResumeData(1, 65536)});
        AnswerStatusQueries();
        AuthenticationAnswer login;
        auto client = ConnectedWith(login);

        const auto ids = client->Upload("Push", L"here", L"there", {firstPath.wstring(), secondPath.wstring()}, L"Data",
                                        L"", std::nullopt, false);
        // Upload returns the transfer ID from the server's answer, paired with the login's session
        // ID.
        EXPECT_EQ(transferId.GetGuid(), ids.first);
        EXPECT_EQ(login.sessionID, ids.second);

        ASSERT_TRUE(data.Accept());
        // The handshake on the data connection names the same session and transfer that the
        // control server handed out.
        EXPECT_EQ(login.sessionID, data.handshake->GetSessionID());
        EXPECT_EQ(transferId.GetGuid(), data.handshake->GetTransferID());
        // The server's end receives the first file from offset 0 and the second from 65,536, under
        // the destination paths where it keeps them. Only the remaining 100,000 − 65,536 = 34,464
        // bytes of the second file travel.
        data.Serve(NetworkDirection::Receive,
                   {AbsoluteFileInformationWithResumeOffset(As(firstPath, destination.Path() / "first.bin"), 0),
                    AbsoluteFileInformationWithResumeOffset(As(secondPath, destination.Path() / "second.bin"), 65536)});
        // WaitFor polls until the data server reports the transfer's end.
        ASSERT_TRUE(WaitFor([&] { return data.Ended().has_value(); }));
        EXPECT_EQ(TransferPhase::Completed, data.Ended()->transferState);
        EXPECT_TRUE(ReadFile(destination.Path() / "first.bin") == first);
        // A whole second file shows that the sent bytes landed after the 65,536 already held.
        EXPECT_TRUE(ReadFile(destination.Path() / "second.bin") == second);

        // The client sends: the status is the server's, and a new limit paces the local sender only.
        const std::optional<OverallStatus> status = client->GetOverallStatus();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ("server", status->UserName());
        // The limit is kept locally during an upload; Sent() below shows no request for it.
        client->SetDynamicBandwidth(OptionalBandwidth(BandwidthBitsPerSecond(3000000)));
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(3000000)), client->GetDynamicBandwidth());
        // Exactly two requests follow the login: the upload and the status query.
        EXPECT_EQ((std::vector<std::string>{"upload", "overallStatus"}), Sent());
    }

    TEST_F(RemoteDataTransferTest, TheHandshakeTakesTheFormTheServersVersionCallsFor)
    {
        const auto file = source.WriteFile("a.bin", Content(100, 3));
        // Registered once, and the handler stays in place for every case of the loop. Each case
        // connects a new client to the same data server.
        AnswerUploads();
        struct Case
        {
            const char* version;
            int size;
            bool networkByteOrder;
        };
        // 5.2.0 gets the 40-byte form in host order. 5.3.0 through 5.9.0 get 4,096 bytes in
        // network order. 6.0.0 and 7.7.0 get 4,096 bytes in host order.
        for (const Case& test : {Case{"5.2.0", 40, false}, Case{"5.3.0", 4096, true}, Case{"5.9.0", 4096, true},
                                 Case{"6.0.0", 4096, false}, Case{"7.7.0", 4096, false}})
        {
            SCOPED_TRACE(test.version);
            AuthenticationAnswer login;
            login.softwareVersion = test.version;
            auto client = ConnectedWith(login);
            client->Upload("Push", L"s", L"d", {file.wstring()}, L"Data", L"", std::nullopt, false);
            ASSERT_TRUE(data.Accept());
            EXPECT_EQ(test.size, data.handshakeSize);
            EXPECT_EQ(test.networkByteOrder, data.networkByteOrder);
            EXPECT_EQ(login.sessionID, data.handshake->GetSessionID());
            // The bare form's reader converts the session only: the transfer stays as an old server,
            // which reads both in network order, expects it.
            EXPECT_EQ(test.size == 40 ? Pal::Guid::SwapByteOrder(transferId.GetGuid()) : transferId.GetGuid(),
                      data.handshake->GetTransferID());
        }
    }

    TEST_F(RemoteDataTransferTest, ADownloadResumesItsPartialFilesReportsItsOwnStatusAndConfirmsItsEnd)
    {
        const std::string big = Content(100000, 4);
        const std::string notes = Content(3000, 5);
        const auto bigPath = source.WriteFile("big.bin", big);
        const auto notesPath = source.WriteFile("notes.txt", notes);
        // 70,000 bytes of an earlier attempt: the download resumes at 69,632, a whole number of pages.
        const auto bigPartial = destination.WriteFile("big.bin.vantorel_part", big.substr(0, 70000));
        // The mark ties the partial to the full 100,000-byte size and the source's modification
        // time.
        ASSERT_TRUE(TestSupport::MarkPartialOf(bigPartial.string(), static_cast<std::int64_t>(big.size()),
                                               TestSupport::ModifiedSecondsOf(bigPath.string(), 0)));
        AnswerDownloads({Listed(bigPath, L"big.bin"), Listed(notesPath, L"notes.txt")});
        AnswerStatusQueries();
        AuthenticationAnswer login;
        // With confirmation required, the client sends downloadPart3 once the data has ended, and
        // the test waits for that request.
        login.downloadsRequireConfirmation = true;
        auto client = ConnectedWith(login);

        const auto ids = client->Download("Pull", L"Server", L"Here", L"Data", {L"big.bin", L"notes.txt"},
                                          destination.WidePath(), std::nullopt, false);
        EXPECT_EQ(transferId.GetGuid(), ids.first);
        EXPECT_EQ(login.sessionID, ids.second);
        // The resume entry is file index 0, big.bin, at 69,632. That is 17 × 4,096, the last page
        // boundary not above 70,000. notes.txt has no partial and so gets no entry.
        EXPECT_EQ((std::vector<ResumeData>{ResumeData(0, 69632)}),
                  ReadRequest<DownloadPart2Request>(server.LastRequest("downloadPart2"))->resumeDataList);

        ASSERT_TRUE(data.Accept());
        // The server's end sends, starting big.bin at the offset the client asked for.
        data.Serve(NetworkDirection::Send, {AbsoluteFileInformationWithResumeOffset(AbsoluteFileInformation(bigPath.wstring()), 69632),
                                            AbsoluteFileInformationWithResumeOffset(AbsoluteFileInformation(notesPath.wstring()), 0)});
        // The confirmation signals that both files are written, so the contents are read only
        // after it arrives.
        ASSERT_TRUE(WaitFor([&] { return server.Count("downloadPart3") == 1; }));
        EXPECT_TRUE(ReadFile(destination.Path() / "big.bin") == big);
        EXPECT_TRUE(ReadFile(destination.Path() / "notes.txt") == notes);

        const auto confirmation = ReadRequest<DownloadPart3Request>(server.LastRequest("downloadPart3"));
        EXPECT_EQ(transferId, confirmation->transferID);
        EXPECT_EQ("Pull", confirmation->transferName);
        EXPECT_EQ(TransferPhase::Completed, confirmation->transferState);
        // Both files are counted, including the resumed one.
        EXPECT_EQ(2, confirmation->numberOfFilesDownloaded);

        // The ended download's channel is still the open one: the client builds the status itself.
        const std::optional<OverallStatus> status = client->GetOverallStatus();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(login.sessionID, status->SessionID().GetGuid());
        EXPECT_EQ(login.vantorelID, status->VantorelID().GetGuid());
        // This is the login's user, not the "server" name that the control server would answer
        // with.
        EXPECT_EQ("alice", status->UserName());
        EXPECT_EQ((std::vector<DiskStatus>{DiskStatus(L"Data", 1000, 400)}), status->DiskStatusList());
        // Named from the server's side: its own end is the "local" one.
        EXPECT_EQ("127.0.0.1:" + std::to_string(server.Port()), status->LocalEndPointAddress());
        // rfind with position 0 is a starts-with test. The port on this end is picked when the
        // connection opens, so only the address is compared.
        EXPECT_EQ(0u, status->RemoteEndPointAddress().rfind("127.0.0.1:", 0));
        ASSERT_NE(nullptr, status->TransferStatus());
        EXPECT_EQ(1, status->TransferStatus()->networkDirection);
        EXPECT_EQ(transferId, status->TransferStatus()->guidId);
        EXPECT_EQ(TransferPhase::Completed, status->TransferStatus()->transferState);

        // The client's own status also went to the server, carrying the same session and transfer.
        const auto report = ReadRequest<SetClientUploadTransferOverallStatusRequest>(
            server.LastRequest("setClientUploadTransferOverallStatus"));
        EXPECT_EQ(login.sessionID, report->overallStatus.SessionID().GetGuid());
        ASSERT_NE(nullptr, report->overallStatus.TransferStatus());
        EXPECT_EQ(transferId, report->overallStatus.TransferStatus()->guidId);
        // The server's status was never asked for.
        EXPECT_FALSE(Contains(Sent(), "overallStatus"));
    }

    TEST_F(RemoteDataTransferTest, AServerThatRefusesTheConfirmationOfADownloadIsHeardInTheLog)
    {
        const auto path = source.WriteFile("one.bin", Content(3000, 7));
        AnswerDownloads({Listed(path, L"one.bin")});
        // Registered after AnswerDownloads, this replaces its part 3 handler with an exception.
        server.On("downloadPart3", [](const tinyxml2::XMLElement*) { return MakeExceptionResponse("Unknown transfer."); });
        AnswerStatusQueries();
        AuthenticationAnswer login;
        login.downloadsRequireConfirmation = true;
        auto client = ConnectedWith(login);
        // Captures log lines from here on, before the download starts.
        NetworkTests::LogCapture log;

        client->Download("Pull", L"Server", L"Here", L"Data", {L"one.bin"}, destination.WidePath(), std::nullopt, false);
        ASSERT_TRUE(data.Accept());
        data.Serve(NetworkDirection::Send,
                   {AbsoluteFileInformationWithResumeOffset(AbsoluteFileInformation(path.wstring()), 0)});
        const std::string line = "Cannot confirm the end of download " + transferId.ToString() + ": Unknown transfer.";
        // The warning names the transfer and carries the server's message. It is written
        // asynchronously, hence the wait.
        EXPECT_TRUE(WaitFor([&] { return log.Contains(Pal::Logging::Warning, line); })) << line;
        // By the time of the warning, exactly one confirmation has been sent.
        EXPECT_EQ(1u, server.Count("downloadPart3"));
    }

    TEST_F(RemoteDataTransferTest, OnlyServersAboveSixReceiveTheClientsOwnStatusOncePerPoll)
    {
        AnswerStatusQueries();
        // 6.0.0 gets no reports; 6.1.0 gets one per poll, two in all.
        for (const auto& [version, reports] : {std::pair<const char*, std::size_t>{"6.0.0", 0}, {"6.1.0", 2}})
        {
            SCOPED_TRACE(version);
            AuthenticationAnswer login;
            login.softwareVersion = version;
            auto client = ConnectedWith(login);
            StartIdleDownload(*client);
            // The counters accumulate over both cases on the same server, so only the differences
            // across the two polls are compared.
            const std::size_t before = server.Count("setClientUploadTransferOverallStatus");
            const std::size_t diskQueries = server.Count("getMountPointStatus");
            for (int poll = 0; poll < 2; ++poll)
            {
                const std::optional<OverallStatus> status = client->GetOverallStatus();
                ASSERT_TRUE(status.has_value());
                EXPECT_EQ(login.sessionID, status->SessionID().GetGuid());
            }
            EXPECT_EQ(reports, server.Count("setClientUploadTransferOverallStatus") - before);
            // Both versions query the disks once per poll to build the status.
            EXPECT_EQ(2u, server.Count("getMountPointStatus") - diskQueries);
        }
        // No case asks the server for its status, because the receiving channel stays open
        // throughout.
        EXPECT_EQ(0u, server.Count("overallStatus"));
    }

    TEST_F(RemoteDataTransferTest, WhileReceivingTheServerIsAskedToPaceTheTransfer)
    {
        // No status handlers are registered, since this test makes no status query.
        auto client = Connected();
        StartIdleDownload(*client);

        client->SetDynamicBandwidth(OptionalBandwidth(BandwidthBitsPerSecond(5000000)));
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(5000000)), client->GetDynamicBandwidth());
        // While receiving, each change goes to the server as setDynamicBandwidth.
        const auto limited = ReadRequest<SetDynamicBandwidthRequest>(server.LastRequest("setDynamicBandwidth"));
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(5000000)), limited->bandwidthLimit);

        client->SetDynamicBandwidth(std::nullopt);
        EXPECT_FALSE(client->GetDynamicBandwidth().has_value());
        // Clearing the limit sends the request with no bandwidthLimit attribute at all.
        EXPECT_FALSE(RequestAttribute(server.LastRequest("setDynamicBandwidth"), "bandwidthLimit").has_value());
        EXPECT_EQ(2u, server.Count("setDynamicBandwidth"));
    }

    TEST_F(RemoteDataTransferTest, CancellingTheRunningTransferTellsTheServerAndClosesTheDataConnectionWhateverItAnswers)
    {
        // The server refuses every cancel; the client still closes the data connection.
        server.On("cancelTransfer", [](const tinyxml2::XMLElement*) { return MakeExceptionResponse("Unknown transfer."); });
        AnswerStatusQueries();
        auto client = Connected();
        const auto ids = StartIdleDownload(*client);

        // An ID that is not the running transfer is refused locally with false, and nothing is
        // sent.
        EXPECT_FALSE(client->CancelTransfer(Pal::Guid::NewGuid()));
        EXPECT_EQ(0u, server.Count("cancelTransfer"));

        NetworkTests::LogCapture log;
        EXPECT_TRUE(client->CancelTransfer(ids.first));
        EXPECT_EQ(transferId, ReadRequest<CancelTransferRequest>(server.LastRequest("cancelTransfer"))->transferID);
        // The close does not wait on a successful answer; here the server answered with an
        // exception.
        EXPECT_TRUE(data.WaitForClose());
        // The refusal is the server's word all the same: it reaches the log.
        EXPECT_TRUE(log.Contains(Pal::Logging::Warning, "The server did not cancel transfer " +
                                                            transferId.ToString() + ": Unknown transfer."));

        // Nothing runs any more: nothing to cancel, and the status is the server's again.
        EXPECT_FALSE(client->CancelTransfer(ids.first));
        // Still one request: the second cancel stopped before reaching the server.
        EXPECT_EQ(1u, server.Count("cancelTransfer"));
        ASSERT_TRUE(client->GetOverallStatus().has_value());
        // With no transfer running, the status comes from the server again: one overallStatus
        // request and no disk query.
        EXPECT_EQ(1u, server.Count("overallStatus"));
        EXPECT_EQ(0u, server.Count("getMountPointStatus"));
    }
}
