/*
 * Tests of RemoteClient's transfer operations against the fake server: how upload and download
 * requests are built, how bad input is refused before anything is sent, and the small per-client
 * settings. RemoteTransferTest adds a temporary folder for local files and helpers that make the
 * server answer "upload" and "downloadPart1". A download lists its files through downloadPart1,
 * registers the transfer through downloadPart2 and reports its end through downloadPart3. Most
 * tests let a handler refuse with a message, so the request the client built can be read back from
 * the server without any data moving.
 */
#include "Vantorel/Core/Client/RemoteClient.h"

#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Types/IO/ResumeData.h"

#include "RemoteOperationsFixture.h"
#include "RemoteTestSupport.h"
#include "support/PartialFileMarks.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using namespace Vantorel::Core::Common::Rpc;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::IO::AbsoluteFileInformation;
    using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;
    using Vantorel::Core::Types::IO::RelativeFileInformation;
    using Vantorel::Core::Types::IO::ResumeData;
    using Vantorel::Core::Types::Identifiers::TransferID;
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
    using Vantorel::Core::Types::Network::OptionalBandwidth;
    using Vantorel::Core::Types::Transfer::TransferData;
    using Vantorel::Core::Types::Transfer::TransferPhase;

    // Keeps only the relative paths of the listed entries, so a whole request's file list can be
    // compared with one vector.
    std::vector<std::wstring> PathsOf(const std::vector<RelativeFileInformation>& entries)
    {
        std::vector<std::wstring> paths;
        for (const RelativeFileInformation& entry : entries)
            paths.push_back(entry.GetRelativePath());
        return paths;
    }

    class RemoteTransferTest : public RemoteOperationsTest
    {
    protected:
        // Answers "upload" with a new transfer and the given resume list.
        void AnswerUploads(std::vector<ResumeData> resumeList = {}, OptionalBandwidth negotiated = std::nullopt)
        {
            // Returns a fresh TransferID for each request, with the same resume list and
            // negotiated limit every time.
            server.On("upload", [resumeList, negotiated](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<UploadResponse>(payload, TransferID(Pal::Guid::NewGuid()), resumeList,
                                                                 negotiated);
            });
        }

        void AnswerDownloadPart1(std::vector<RelativeFileInformation> files)
        {
            // Captures the listing by value; tests that register it again inside a loop rely on
            // the newest handler answering.
            server.On("downloadPart1", [files](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<DownloadPart1Response>(payload, files);
            });
        }

        // Absolute wide path inside the test's temporary folder, the form in which Upload takes
        // its items.
        std::wstring Local(const std::string& relativePath) const
        {
            return (folder.Path() / relativePath).wstring();
        }

        TestSupport::TemporaryFolder folder;
    };

    // In each case nothing is left to send once the client has filtered its items. The
    // .vantorel_part file is skipped, a folder is ignored unless the upload is recursive, and a
    // missing item drops out. Every case gives user error 1, and the server receives no request.
    TEST_F(RemoteTransferTest, AnUploadWithNothingToSendIsUserErrorOneAndSendsNothing)
    {
        folder.WriteFile("src/a.txt.vantorel_part", "partial");
        folder.WriteFile("src/folder/b.txt", "b");
        auto client = Connected();

        struct Case
        {
            const char* what;
            std::vector<std::wstring> items;
            bool recursive;
        };
        const Case cases[] = {
            {"no items", {}, true},
            {"only a partial file", {Local("src/a.txt.vantorel_part")}, true},
            {"only a folder, not recursive", {Local("src/folder")}, false},
            {"only missing items", {Local("src/none.txt")}, true},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.what);
            EXPECT_EQ(1, UserErrorOf([&] {
                          client->Upload("t", L"s", L"d", test.items, L"Data", L"in", std::nullopt, test.recursive);
                      }));
        }
        EXPECT_TRUE(Sent().empty());
    }

    // A client that never connected fails with the closed-channel text. A connected one rejects an
    // unknown share or "/" with user error 5, an empty share with 4 and an empty transfer name
    // with its own message, all before any request is sent.
    TEST_F(RemoteTransferTest, AnUploadIsRefusedBeforeAnythingIsListedOrSent)
    {
        folder.WriteFile("a.txt", "a");
        const std::vector<std::wstring> items{Local("a.txt")};
        auto neverConnected = MakeClient();
        EXPECT_EQ("Closed, not connected or trying to reconnect.",
                  FailureText([&] { neverConnected->Upload("t", L"s", L"d", items, L"Data", L"", std::nullopt, false); }));

        auto client = Connected();
        EXPECT_EQ(5, UserErrorOf([&] { client->Upload("t", L"s", L"d", items, L"Other", L"", std::nullopt, false); }));
        // The root is no share to upload into.
        EXPECT_EQ(5, UserErrorOf([&] { client->Upload("t", L"s", L"d", items, L"/", L"", std::nullopt, false); }));
        EXPECT_EQ(4, UserErrorOf([&] { client->Upload("t", L"s", L"d", items, L"", L"", std::nullopt, false); }));
        // The data channel cannot run a transfer without a name; the server is not asked to register one.
        EXPECT_EQ("Object is not expected to be empty: transferName",
                  FailureText([&] { client->Upload("", L"s", L"d", items, L"Data", L"", std::nullopt, false); }));
        EXPECT_TRUE(Sent().empty());
    }

    // The server refuses with "Disk full.", which becomes the failure text, but the upload request
    // the client built is still recorded and read back here.
    TEST_F(RemoteTransferTest, TheUploadRequestDescribesTheTransferAndItsArrivalPaths)
    {
        folder.WriteFile("src/one.txt", "1");
        folder.WriteFile("src/tree/two.txt", "22");
        folder.WriteFile("src/tree/skip.txt.vantorel_part", "x");
        folder.WriteFile("src/tree/deeper/three.txt", "333");
        server.On("upload", [](const tinyxml2::XMLElement*) { return MakeExceptionResponse("Disk full."); });
        auto client = Connected();

        EXPECT_EQ("Disk full.", FailureText([&] {
                      client->Upload("Nightly", L"My computer", L"Server", {Local("src/one.txt"), Local("src/tree")},
                                     L"Media", L"in/box", OptionalBandwidth(BandwidthBitsPerSecond(8000000)), true);
                  }));
        const std::string text = server.LastRequest("upload");
        const auto request = ReadRequest<UploadRequest>(text);
        EXPECT_EQ("Nightly", request->transferName);
        EXPECT_EQ(L"My computer", request->sourceLabel);
        EXPECT_EQ(L"Server", request->destinationLabel);
        EXPECT_EQ(L"Media", request->mountPoint);
        // Each path sits under the destination folder "in/box", and the "tree" item keeps its own
        // name. The .vantorel_part file is absent. The subfolder "deeper" gets its own entry,
        // listed before two.txt, while three.txt inside it comes last.
        EXPECT_EQ((std::vector<std::wstring>{L"in/box/one.txt", L"in/box/tree/deeper", L"in/box/tree/two.txt",
                                             L"in/box/tree/deeper/three.txt"}),
                  PathsOf(request->fileInformations));
        EXPECT_EQ(ChannelType::Tcp, request->channelType);
        ASSERT_TRUE(request->proposedBandwidthLimit.has_value());
        EXPECT_EQ(8000000, request->proposedBandwidthLimit->GetValue());
        EXPECT_TRUE(request->isRecursive);
        // Neither the buffer size nor the protocol version was passed by the test, so the client
        // chooses both; the downloadPart2 request repeats the same buffer size.
        EXPECT_EQ(33554432, request->socketBufferSize);
        EXPECT_FALSE(request->isSimulated);
        EXPECT_EQ("1", RequestAttribute(text, "protocolVersion"));
        EXPECT_EQ("7.7", RequestAttribute(text, "softwareVersion"));
    }

    // The server names resume index 1, but the upload lists only one file, at index 0. The client
    // therefore rejects the answer with an out-of-range message rather than resuming a file it
    // never listed.
    TEST_F(RemoteTransferTest, AResumeEntryForAFileNotSentFailsTheUpload)
    {
        folder.WriteFile("a.txt", std::string(8192, 'a'));
        AnswerUploads({ResumeData(1, 4096)});
        auto client = Connected();
        EXPECT_EQ("Invalid index for resume offset, value is outside the size of the collection it is intended for.",
                  FailureText([&] {
                      client->Upload("t", L"s", L"d", {Local("a.txt")}, L"Data", L"", std::nullopt, false);
                  }));
    }

    // Download checks its source paths before the share. No paths give user error 2, and any
    // absolute path gives 3 even when the share is also unknown. An unknown share or "/" gives 5.
    // None of these reaches the server.
    TEST_F(RemoteTransferTest, ADownloadNeedsRelativeSourcePathsAndAKnownShare)
    {
        auto client = Connected();
        const std::wstring target = folder.WidePath();
        struct Case
        {
            const char* what;
            std::vector<std::wstring> paths;
            std::wstring mountPoint;
            std::int32_t error;
        };
        const Case cases[] = {
            {"no paths", {}, L"Data", 2},
            {"an absolute path", {L"a", L"/a"}, L"Data", 3},
            {"the paths are checked before the share", {L"/a"}, L"Other", 3},
            {"an unknown share", {L"a"}, L"Other", 5},
            {"the root is no share", {L"a"}, L"/", 5},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.what);
            EXPECT_EQ(test.error, UserErrorOf([&] {
                          client->Download("t", L"s", L"d", test.mountPoint, test.paths, target, std::nullopt, true);
                      }));
        }
        EXPECT_TRUE(Sent().empty());

        auto neverConnected = MakeClient();
        EXPECT_EQ("Closed, not connected or trying to reconnect.", FailureText([&] {
                      neverConnected->Download("t", L"s", L"d", L"Data", {}, target, std::nullopt, true);
                  }));
    }

    // Each bad server path follows an acceptable "fine.txt" entry, so the whole listing must be
    // checked before anything is written. The destination stays empty, no downloadPart2 is sent,
    // and nothing lands beside the target folder. The test checks only that an exception is
    // thrown, not its text.
    TEST_F(RemoteTransferTest, ADownloadRefusesServerPathsThatLeaveTheDestinationBeforeRegisteringOrWriting)
    {
        auto client = Connected();
        const TestSupport::TemporaryFolder target;
        for (const std::wstring& path : {std::wstring(L"../outside.txt"), std::wstring(L"/etc/passwd"),
                                         std::wstring(L"a/../../b"), std::wstring(L"")})
        {
            // Narrows by copying each wide character, which works because every path here is plain
            // ASCII.
            SCOPED_TRACE(std::string(path.begin(), path.end()));
            AnswerDownloadPart1({RelativeFileInformation(L"fine.txt", 10, 0, Pal::UtcDateTime(), false),
                                 RelativeFileInformation(path, 10, 0, Pal::UtcDateTime(), false)});
            EXPECT_NE("(no exception)", FailureText([&] {
                          client->Download("t", L"s", L"d", L"Data", {L"x"}, target.WidePath(), std::nullopt, true);
                      }));
        }
        EXPECT_EQ(0u, server.Count("downloadPart2"));
        EXPECT_TRUE(std::filesystem::is_empty(target.Path()));
        EXPECT_FALSE(std::filesystem::exists(target.Path().parent_path() / "outside.txt"));
    }

    // Three refusals, all before the transfer is registered: a single file of 2^62 bytes; files of
    // 2^50 and 1 bytes whose sum passes the limit; and one file of 2^49 bytes, more than the
    // destination has free.
    TEST_F(RemoteTransferTest, ADownloadOfSizesNoDiskHoldsIsRefusedBeforeRegisteringOrWriting)
    {
        auto client = Connected();
        const TestSupport::TemporaryFolder target;
        const std::int64_t perTransferLimit = std::int64_t(1) << 50;
        struct Case
        {
            const char* name;
            std::vector<std::int64_t> sizes;
            std::string failure;
        };
        const std::vector<Case> cases = {
            {"a hostile server's 2^62", {std::int64_t(1) << 62}, "Transfer too large: a file of 4611686018427387904"},
            {"sizes within the limit that add up beyond it", {perTransferLimit, 1},
             "Transfer too large: its files exceed the limit"},
            {"more than the destination's free space", {perTransferLimit / 2}, "Not enough free space in "},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::vector<RelativeFileInformation> files;
            for (std::size_t i = 0; i < c.sizes.size(); ++i)
                files.emplace_back(L"file" + std::to_wstring(i), c.sizes[i], 0644, Pal::UtcDateTime(), false);
            AnswerDownloadPart1(files);
            const std::string failure = FailureText([&] {
                client->Download("t", L"s", L"d", L"Data", {L"x"}, target.WidePath(), std::nullopt, true);
            });
            // rfind with position 0 can only match at the start, so this checks that the failure
            // begins with the expected text, and it prints the full text when it does not.
            EXPECT_EQ(0u, failure.rfind(c.failure, 0)) << failure;
        }
        EXPECT_EQ(0u, server.Count("downloadPart2"));
        EXPECT_TRUE(std::filesystem::is_empty(target.Path()));
    }

    // An empty listing from downloadPart1 gives user error 1 and no downloadPart2, so
    // downloadPart1 is the only request sent.
    TEST_F(RemoteTransferTest, ADownloadThatExpandsToNothingRegistersNoTransfer)
    {
        AnswerDownloadPart1({});
        auto client = Connected();
        EXPECT_EQ(1, UserErrorOf([&] {
                      client->Download("t", L"s", L"d", L"Data", {L"empty"}, folder.WidePath(), std::nullopt, false);
                  }));
        EXPECT_EQ((std::vector<std::string>{"downloadPart1"}), Sent());
    }

    TEST_F(RemoteTransferTest, TheDownloadRegistersTheResumeOffsetsOfThePartialFilesFound)
    {
        // 70,000 bytes resume at 69,632 (whole pages); 3,000 bytes at 0; a partial file longer than its
        // file, or one that is a folder, resumes nothing.
        // Each partial file records the listed file it is part of, as the receiver that began it did.
        const Pal::UtcDateTime listedTime;
        // Writes a partial file and marks it with the source size and listing time it belongs to.
        // The marks use listedTime, the same time the listing reports, so they match the listing's
        // entries.
        const auto partialOf = [&](const std::string& path, const std::string& content, std::int64_t sourceSize) {
            const auto partial = folder.WriteFile(path, content);
            ASSERT_TRUE(TestSupport::MarkPartialOf(partial.string(), sourceSize,
                                                   Vantorel::Core::Types::IO::ListedSeconds(listedTime.SecondsSinceEpoch())));
        };
        partialOf("in/big.bin.vantorel_part", std::string(70000, 'x'), 100000);
        partialOf("in/small.bin.vantorel_part", std::string(3000, 'x'), 100000);
        partialOf("in/short.bin.vantorel_part", std::string(8192, 'x'), 5000);
        std::filesystem::create_directories(folder.Path() / "in" / "folder.bin.vantorel_part");
        // The listing's order fixes the resume indices. new.bin at 0 has no partial file, and
        // big.bin at 1 resumes at 69,632, which is 70,000 rounded down to 17 × 4,096. small.bin at
        // 2 resumes at 0. short.bin at 3 and folder.bin at 4 get no entry.
        AnswerDownloadPart1({RelativeFileInformation(L"in/new.bin", 5, 0, listedTime, false),
                             RelativeFileInformation(L"in/big.bin", 100000, 0, listedTime, false),
                             RelativeFileInformation(L"in/small.bin", 100000, 0, listedTime, false),
                             RelativeFileInformation(L"in/short.bin", 5000, 0, listedTime, false),
                             RelativeFileInformation(L"in/folder.bin", 100000, 0, listedTime, false)});
        // Refusing part 2 ends the call with the server's text, so both requests can be read back
        // without any data moving.
        server.On("downloadPart2", [](const tinyxml2::XMLElement*) { return MakeExceptionResponse("No."); });
        auto client = Connected();

        EXPECT_EQ("No.", FailureText([&] {
                      client->Download("Pull", L"Server", L"Here", L"Media", {L"in"}, folder.WidePath(),
                                       OptionalBandwidth(BandwidthBitsPerSecond(1000)), true);
                  }));
        const auto part1 = ReadRequest<DownloadPart1Request>(server.LastRequest("downloadPart1"));
        EXPECT_EQ(L"Media", part1->mountPoint);
        EXPECT_EQ((std::vector<std::wstring>{L"in"}), part1->paths);
        EXPECT_TRUE(part1->isRecursive);

        const auto part2 = ReadRequest<DownloadPart2Request>(server.LastRequest("downloadPart2"));
        EXPECT_EQ((std::vector<ResumeData>{ResumeData(1, 69632), ResumeData(2, 0)}), part2->resumeDataList);
        EXPECT_EQ("Pull", part2->transferName);
        // The labels stay with the client.
        EXPECT_EQ(L"", part2->sourceLabel);
        EXPECT_EQ(L"", part2->destinationLabel);
        EXPECT_EQ(L"Media", part2->mountPoint);
        EXPECT_EQ(ChannelType::Tcp, part2->channelType);
        ASSERT_TRUE(part2->proposedBandwidthLimit.has_value());
        EXPECT_EQ(1000, part2->proposedBandwidthLimit->GetValue());
        EXPECT_EQ(33554432, part2->socketBufferSize);
        EXPECT_FALSE(part2->isSimulated);
    }

    TEST_F(RemoteTransferTest, OnlyTheRunningTransferCanBeCancelled)
    {
        auto client = Connected();
        // No transfer runs: nothing to cancel and nothing sent.
        EXPECT_FALSE(client->CancelTransfer(Pal::Guid::NewGuid()));
        EXPECT_TRUE(Sent().empty());
    }

    // The session id the fake server hands out at login matches, and any other id does not. After
    // Disconnect even the login's own id stops matching.
    TEST_F(RemoteTransferTest, TheSessionMatchesOnlyWhileItIsTheClientsOwn)
    {
        AuthenticationAnswer login;
        auto client = ConnectedWith(login);
        EXPECT_TRUE(client->MatchesSessionId(login.sessionID));
        EXPECT_FALSE(client->MatchesSessionId(Pal::Guid::NewGuid()));
        client->Disconnect();
        EXPECT_FALSE(client->MatchesSessionId(login.sessionID));
        // A default-constructed Guid does not match either.
        EXPECT_FALSE(client->MatchesSessionId(Pal::Guid()));
    }

    // Before any set, the client reports no size. Accepted sizes are stored as given. A refused
    // one throws user error 13 and leaves the last accepted value, 1500, in place.
    TEST_F(RemoteTransferTest, TheUdpSegmentSizeMustLieBetween1024And9000)
    {
        auto client = MakeClient();
        EXPECT_FALSE(client->GetMaximumUdpSegmentSize().has_value());
        for (const std::int32_t accepted : {1024, 9000, 1500})
        {
            client->SetMaximumUdpSegmentSize(accepted);
            EXPECT_EQ(accepted, client->GetMaximumUdpSegmentSize());
        }
        for (const std::int32_t refused : {1023, 9001, 0, -1500})
        {
            EXPECT_EQ(13, UserErrorOf([&] { client->SetMaximumUdpSegmentSize(refused); }));
            EXPECT_EQ(1500, client->GetMaximumUdpSegmentSize());
        }
    }

    TEST_F(RemoteTransferTest, ASendersBandwidthLimitIsKeptLocally)
    {
        auto client = Connected();
        const OptionalBandwidth limit(BandwidthBitsPerSecond(2000000));
        // Before any transfer as well: there is no data channel to limit yet.
        client->SetDynamicBandwidth(limit);
        EXPECT_EQ(limit, client->GetDynamicBandwidth());
        client->SetDynamicBandwidth(std::nullopt);
        EXPECT_FALSE(client->GetDynamicBandwidth().has_value());
        EXPECT_TRUE(Sent().empty());

        // A new login starts without one.
        client->SetDynamicBandwidth(limit);
        client->Connect("127.0.0.1", "alice", "secret", std::nullopt, Vantorel::Core::Types::Network::ClientType::Desktop);
        EXPECT_FALSE(client->GetDynamicBandwidth().has_value());
    }

    // SendDownloadPart3 sends a request only when the login set downloadsRequireConfirmation, the
    // client was not built with the true flag, and at least one file is passed. The first three
    // calls send nothing. The last one carries the record's fields and the file count.
    TEST_F(RemoteTransferTest, TheEndOfADownloadIsConfirmedOnlyToAServerThatAsksAndOnlyForRealFiles)
    {
        TransferData record;
        record.transferID = TransferID(Pal::Guid::NewGuid());
        record.transferName = "Pull";
        record.transferState = TransferPhase::AbortedOrCancelled;
        record.startTime = Pal::DateTime::FromDate(2021, 3, 4, 60);
        record.duration = 17;
        record.bytes = 123456;
        record.faultString = "Connection reset.";
        const std::vector<AbsoluteFileInformationWithResumeOffset> files{
            {AbsoluteFileInformation(L"/tmp/a", 1, 0, Pal::UtcDateTime(), false), 0},
            {AbsoluteFileInformation(L"/tmp/b", 2, 0, Pal::UtcDateTime(), false), 0}};

        server.On("downloadPart3", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<DownloadPart3Response>(payload);
        });
        AuthenticationAnswer login;
        login.downloadsRequireConfirmation = false;
        auto notAsked = ConnectedWith(login);
        notAsked->SendDownloadPart3(record, files);

        login.downloadsRequireConfirmation = true;
        server.SetAuthenticationAnswer(login);
        // Differs from MakeClient only in passing true as the second argument and leaving out the
        // data port argument.
        auto simulated = std::make_unique<Vantorel::Core::Client::RemoteClient>(
            Pal::Guid::NewGuid(), true, ChannelType::Tcp, std::nullopt, std::nullopt, std::nullopt, server.Port());
        simulated->Connect("127.0.0.1", "alice", "secret", std::nullopt, Vantorel::Core::Types::Network::ClientType::Desktop);
        simulated->SendDownloadPart3(record, files);

        auto asked = ConnectedWith(login);
        asked->SendDownloadPart3(record, {});
        EXPECT_TRUE(Sent().empty());

        asked->SendDownloadPart3(record, files);
        const auto request = ReadRequest<DownloadPart3Request>(server.LastRequest("downloadPart3"));
        EXPECT_EQ(record.transferID, request->transferID);
        EXPECT_EQ("Pull", request->transferName);
        EXPECT_EQ(TransferPhase::AbortedOrCancelled, request->transferState);
        // The count comes from the files vector, two here, since the record holds no count.
        EXPECT_EQ(2, request->numberOfFilesDownloaded);
        EXPECT_EQ(123456, request->bytesToOrFromDisk);
        EXPECT_EQ(record.startTime, request->startTime);
        EXPECT_EQ(17, request->duration);
        EXPECT_EQ("Connection reset.", request->faultString);
        EXPECT_EQ((std::vector<std::string>{"downloadPart3"}), Sent());
    }

    TEST_F(RemoteTransferTest, AServerThatRefusesADownloadConfirmationIsHeard)
    {
        server.On("downloadPart3", [](const tinyxml2::XMLElement*) { return MakeExceptionResponse("Unknown transfer."); });
        AuthenticationAnswer login;
        login.downloadsRequireConfirmation = true;
        auto client = ConnectedWith(login);
        TransferData record;
        record.transferID = TransferID(Pal::Guid::NewGuid());
        record.transferName = "Pull";
        const std::vector<AbsoluteFileInformationWithResumeOffset> files{
            {AbsoluteFileInformation(L"/tmp/a", 1, 0, Pal::UtcDateTime(), false), 0}};

        // Read like every other answer: the server's text is the failure's.
        EXPECT_EQ("Unknown transfer.", FailureText([&] { client->SendDownloadPart3(record, files); }));
        // Exactly one request went out: the refusal is not retried.
        EXPECT_EQ(1u, server.Count("downloadPart3"));
    }
}
