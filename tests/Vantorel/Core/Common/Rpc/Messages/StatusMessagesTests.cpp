/*
 * Tests the XML writing and reading of four status messages: the overall status response, the
 * request that carries waiting jobs, the client upload request that carries a status plus jobs,
 * and the answer listing every session's status. Documents are produced by each message's ToXml
 * and read back through the shared readers. Some are first edited by text substitution to fake an
 * older peer or a malformed element. The tests pin down what protocol version 2 adds, the exact
 * attribute order and indentation of a status element, which empty identifiers the writers refuse,
 * and the error texts readers give for missing or bad parts.
 */
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"

#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"

#include "MessageTestSupport.h"

#include <gtest/gtest.h>

namespace Vantorel::Core::Common::Rpc
{
    using namespace Testing;
    using Channel::OverallStatus;
    using Types::Transfer::PendingJobsSnapshot;

    namespace
    {
        // Replaces only the first match; when the text is absent, the failure is recorded and the
        // text comes back unchanged, so the test goes on and reports its later checks too.
        std::string Replace(std::string text, const std::string& from, const std::string& to)
        {
            const std::size_t at = text.find(from);
            EXPECT_NE(std::string::npos, at) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
            return text;
        }

        // A status with no disks, no transfer status, no waiting jobs, mount points version 3 and
        // a zero offset, which keeps the written element short enough to compare in full.
        OverallStatus MinimalStatus(const std::string& userName, const Pal::Guid& sessionID, const Pal::Guid& vantorelID)
        {
            return OverallStatus(Types::Identifiers::SessionID(sessionID), Pal::DateTime::FromComponents(2021, 2, 3, 4, 5, 6, 0),
                                 userName, Types::Identifiers::ServerApplicationID(vantorelID), "10.0.0.1:30303",
                                 "10.0.0.2:40000", {}, 3, nullptr, {});
        }
    }

    TEST(StatusMessagesTests, FullStatusRoundTripsAtProtocolVersion2)
    {
        const OverallStatus sent = SampleOverallStatus();
        const std::string text = OverallStatusResponse::ToXml(OverallStatusResponse(MessageId, Version77, sent));
        // The message element's attributes come in the order messageID, protocolVersion,
        // softwareVersion.
        EXPECT_NE(std::string::npos, text.find("<overallStatus messageID=\"" + MessageId.ToString() +
                                               "\" protocolVersion=\"2\" softwareVersion=\"7.7\">"));
        // 0.1 is written with 17 significant digits, enough for the double to read back equal.
        EXPECT_NE(std::string::npos, text.find("receiveBandwidthInBytesPerSecond=\"0.10000000000000001\""));

        const auto read = ReadResponse<OverallStatusResponse>(text);
        EXPECT_EQ(2, read->protocolVersion);
        EXPECT_EQ(MessageId, read->messageID);
        const OverallStatus& status = read->overallStatus;
        EXPECT_TRUE(status == sent);
        EXPECT_EQ(std::optional<std::int32_t>(42), status.MountPointsVersion());
        ASSERT_NE(nullptr, status.TransferStatus());
        EXPECT_EQ(SampleTransferStatus(), *status.TransferStatus());
        ASSERT_EQ(2u, status.DiskStatusList().size());
        ASSERT_EQ(4u, status.PendingJobsSnapshots().size());
        EXPECT_EQ(Channel::ChannelType::Udt, status.PendingJobsSnapshots()[1].channelType);
        // The sample's +120 minute offset is read back as given.
        EXPECT_EQ(120, status.ConnectionTime().GetOffsetMinutes());
        EXPECT_EQ("192.168.1.20:30303", status.LocalEndPointAddress());
        EXPECT_EQ("192.168.1.7:51234", status.RemoteEndPointAddress());

        // The request carries the whole status plus one job; number 2 is the even case, which has
        // a bandwidth limit.
        const std::string request = SetClientUploadTransferOverallStatusRequest::ToXml(
            SetClientUploadTransferOverallStatusRequest(MessageId, Version77, sent, {SampleSnapshot(2)}));
        const auto readRequest = ReadRequest<SetClientUploadTransferOverallStatusRequest>(request);
        EXPECT_TRUE(readRequest->overallStatus == sent);
        EXPECT_EQ(std::vector<PendingJobsSnapshot>{SampleSnapshot(2)}, readRequest->pendingJobsSnapshots);
    }

    TEST(StatusMessagesTests, OlderProtocolVersionsLeaveOutTheIdentityAndTheTransferDetails)
    {
        const std::string text = OverallStatusResponse::ToXml(OverallStatusResponse(MessageId, Version77, SampleOverallStatus()));
        // Each pass fakes an older peer, first by writing version 1 and then by dropping the
        // attribute; the leading space in the search keeps the element free of a doubled space.
        // Both passes must read the same way.
        for (const std::string& version : {std::string(" protocolVersion=\"1\""), std::string()})
        {
            SCOPED_TRACE(version);
            const auto read = ReadResponse<OverallStatusResponse>(Replace(text, " protocolVersion=\"2\"", version));
            const OverallStatus& status = read->overallStatus;
            // These older documents leave the identity fields empty or default, yet disks, jobs,
            // mount points version and most transfer fields still come through.
            EXPECT_TRUE(status.SessionID().IsEmpty());
            EXPECT_TRUE(status.VantorelID().IsEmpty());
            EXPECT_TRUE(status.ConnectionTime().IsDefault());
            EXPECT_EQ("", status.UserName());
            EXPECT_EQ("", status.LocalEndPointAddress());
            EXPECT_EQ("", status.RemoteEndPointAddress());
            EXPECT_EQ(2u, status.DiskStatusList().size());
            EXPECT_EQ(4u, status.PendingJobsSnapshots().size());
            EXPECT_EQ(std::optional<std::int32_t>(42), status.MountPointsVersion());

            ASSERT_NE(nullptr, status.TransferStatus());
            const Types::Transfer::TransferStatus& transfer = *status.TransferStatus();
            // Labels, start time and direction of the transfer are not read from the older
            // documents, while its id, byte count and bandwidth are.
            EXPECT_EQ(L"", transfer.sourceLabel);
            EXPECT_EQ(L"", transfer.destinationLabel);
            EXPECT_TRUE(transfer.transferStartDateTime.IsDefault());
            EXPECT_EQ(std::nullopt, transfer.dataTransferDirection);
            EXPECT_EQ(Types::Identifiers::TransferID(TransferId), transfer.guidId);
            EXPECT_EQ(5000000000LL, transfer.bytesTransferred);
            EXPECT_EQ(0.1, transfer.receiveBandwidthInBytesPerSecond);
        }

        // Zero and negative versions are both rejected with the same text.
        for (const char* version : {"0", "-3"})
        {
            EXPECT_EQ("Invalid version number",
                      FailureText([&] {
                          ReadResponse<OverallStatusResponse>(
                              Replace(text, "protocolVersion=\"2\"", std::string("protocolVersion=\"") + version + "\""));
                      }));
        }
    }

    TEST(StatusMessagesTests, StatusElementHasItsAttributesInOrderAndKeepsTheEncodedUserName)
    {
        const OverallStatus sent = MinimalStatus("a b", SessionId, ServerId);
        // No message id is given, so the outer element is written without a messageID attribute.
        const std::string text = OverallStatusResponse::ToXml(OverallStatusResponse(std::nullopt, Version77, sent));
        // The match includes the writer's indentation and newlines. remoteEndPointAddress comes
        // before localEndPointAddress, empty lists are self-closing, and the space in the user
        // name appears as %20.
        const std::string expected =
            "        <overallStatus protocolVersion=\"2\" softwareVersion=\"7.7\">\n"
            "            <overallStatus sessionID=\"12345678-9abc-def0-1234-56789abcdef0\" "
            "connectionTime=\"2021-02-03T04:05:06+00:00\" userName=\"a%20b\" "
            "vantorelID=\"99999999-8888-7777-6666-555555555555\" remoteEndPointAddress=\"10.0.0.2:40000\" "
            "localEndPointAddress=\"10.0.0.1:30303\" mountPointsVersion=\"3\">\n"
            "                <diskStatusList/>\n"
            "                <pendingJobsSnapshots/>\n"
            "            </overallStatus>\n"
            "        </overallStatus>\n";
        EXPECT_NE(std::string::npos, text.find(expected)) << text;

        // Peers read the name as it stands, so the receiver holds the encoded form.
        const auto read = ReadResponse<OverallStatusResponse>(text);
        EXPECT_EQ("a%20b", read->overallStatus.UserName());
        // A status written without a transfer status reads back with a null one.
        EXPECT_EQ(nullptr, read->overallStatus.TransferStatus());
        EXPECT_TRUE(read->overallStatus.PendingJobsSnapshots().empty());
    }

    TEST(StatusMessagesTests, WritersRefuseEmptyIdentifiers)
    {
        // Identifiers are checked while writing, so a default Guid in the status or in a waiting
        // job's clientID makes ToXml throw with that field's name.
        EXPECT_EQ("sessionID cannot be empty", FailureText([] {
                      OverallStatusResponse::ToXml(OverallStatusResponse(MessageId, Version77, MinimalStatus("x", Pal::Guid(), ServerId)));
                  }));
        EXPECT_EQ("vantorelID cannot be empty", FailureText([] {
                      OverallStatusResponse::ToXml(OverallStatusResponse(MessageId, Version77, MinimalStatus("x", SessionId, Pal::Guid())));
                  }));
        PendingJobsSnapshot withoutClient = SampleSnapshot(0);
        withoutClient.clientID = {};
        EXPECT_EQ("clientID cannot be empty", FailureText([&] {
                      OverallStatusRequest::ToXml(OverallStatusRequest(MessageId, Version77, {withoutClient}));
                  }));
    }

    TEST(StatusMessagesTests, MissingElementsFailWithTheirTexts)
    {
        // The message element is present but holds no status element.
        const std::string noStatus = ResponseDocument("<overallStatus protocolVersion=\"2\"/>");
        EXPECT_EQ("Overall status is missing from response.",
                  FailureText([&] { ReadResponse<OverallStatusResponse>(noStatus); }));
        EXPECT_EQ("Overall status is missing from response.", FailureText([] {
                      ReadRequest<SetClientUploadTransferOverallStatusRequest>(
                          RequestDocument("<setClientUploadTransferOverallStatus protocolVersion=\"2\"><pendingJobsSnapshots/>"
                                          "</setClientUploadTransferOverallStatus>"));
                  }));
        EXPECT_EQ("overallStatusOfAllSessions tag is missing in response received.", FailureText([] {
                      ReadResponse<GetOverallStatusOfAllSessionsResponse>(
                          ResponseDocument("<getOverallStatusOfAllSessions protocolVersion=\"2\"/>"));
                  }));
        // At version 1, a status without diskStatusList fails, while the same status without
        // pendingJobsSnapshots reads as an empty list, as shown below.
        EXPECT_EQ("Null pointer: diskStatusList", FailureText([] {
                      ReadResponse<OverallStatusResponse>(ResponseDocument(
                          "<overallStatus protocolVersion=\"1\"><overallStatus><pendingJobsSnapshots/></overallStatus></overallStatus>"));
                  }));
        // A sessionID that is not a GUID fails at read time.
        EXPECT_EQ("Not a valid GUID string.", FailureText([] {
                      ReadResponse<OverallStatusResponse>(ResponseDocument(
                          "<overallStatus protocolVersion=\"2\"><overallStatus sessionID=\"nope\" "
                          "connectionTime=\"2021-02-03T04:05:06+00:00\"><diskStatusList/></overallStatus></overallStatus>"));
                  }));

        // An old server's answer without snapshots is an empty list.
        const auto read = ReadResponse<OverallStatusResponse>(
            ResponseDocument("<overallStatus protocolVersion=\"1\"><overallStatus><diskStatusList/></overallStatus></overallStatus>"));
        EXPECT_TRUE(read->overallStatus.PendingJobsSnapshots().empty());
        // A missing mountPointsVersion attribute gives an empty optional rather than zero.
        EXPECT_EQ(std::nullopt, read->overallStatus.MountPointsVersion());
    }

    TEST(StatusMessagesTests, AllSessionsAreTheDirectChildrenOfTheirList)
    {
        // One full status and one minimal status with a different session.
        const std::vector<OverallStatus> sent{SampleOverallStatus("alice"), MinimalStatus("bob", OtherSessionId, ServerId)};
        const std::string text = GetOverallStatusOfAllSessionsResponse::ToXml(
            GetOverallStatusOfAllSessionsResponse(MessageId, Version77, sent));
        const auto read = ReadResponse<GetOverallStatusOfAllSessionsResponse>(text);
        EXPECT_EQ(sent, read->statuses);

        // A status nested inside another entry is not a session of the list.
        const std::string nested = Replace(text, "<pendingJobsSnapshots/>",
                                           "<pendingJobsSnapshots/><overallStatus><diskStatusList/></overallStatus>");
        // The extra status element sits after the first empty snapshot list, inside a session
        // entry; only direct children of the list count as sessions, so two are still found.
        EXPECT_EQ(2u, ReadResponse<GetOverallStatusOfAllSessionsResponse>(nested)->statuses.size());

        // An empty list writes and reads back as no sessions.
        const auto none = ReadResponse<GetOverallStatusOfAllSessionsResponse>(
            GetOverallStatusOfAllSessionsResponse::ToXml(GetOverallStatusOfAllSessionsResponse(MessageId, Version77, {})));
        EXPECT_TRUE(none->statuses.empty());
    }

    TEST(StatusMessagesTests, StatusRequestCarriesTheWaitingJobs)
    {
        const std::vector<PendingJobsSnapshot> jobs{SampleSnapshot(0), SampleSnapshot(1), SampleSnapshot(2), SampleSnapshot(3)};
        // The request element has the same overallStatus name as the response and carries version
        // 2.
        const std::string text = OverallStatusRequest::ToXml(OverallStatusRequest(MessageId, Version77, jobs));
        EXPECT_NE(std::string::npos, text.find("<overallStatus messageID="));
        EXPECT_NE(std::string::npos, text.find("protocolVersion=\"2\""));
        EXPECT_EQ(jobs, ReadRequest<OverallStatusRequest>(text)->pendingJobsSnapshots);

        // A request with no pendingJobsSnapshots element reads as an empty job list.
        EXPECT_TRUE(ReadRequest<OverallStatusRequest>(RequestDocument("<overallStatus protocolVersion=\"2\"/>"))
                        ->pendingJobsSnapshots.empty());
    }

    TEST(StatusMessagesTests, ExceptionResponsesFailInFromXml)
    {
        // One exception document is fed to three response types, and each FromXml throws with the
        // document's message.
        const std::string text = MakeExceptionResponse("Session not found.");
        EXPECT_EQ("Session not found.", FailureText([&] { ReadResponse<OverallStatusResponse>(text); }));
        EXPECT_EQ("Session not found.", FailureText([&] { ReadResponse<GetOverallStatusOfAllSessionsResponse>(text); }));
        EXPECT_EQ("Session not found.",
                  FailureText([&] { ReadResponse<SetClientUploadTransferOverallStatusResponse>(text); }));
    }
}
