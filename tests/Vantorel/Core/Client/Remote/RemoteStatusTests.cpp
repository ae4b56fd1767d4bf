/*
 * Tests of RemoteClient's GetOverallStatus and GetOverallStatusOfAllSessions against the fake
 * server. RemoteStatusTest queues upload and download jobs built by Job, backed by an ITransfer
 * stub, so a test can check how the status request describes queued work. AnswerStatus makes the
 * server reply with a chosen OverallStatus. The tests cover a closed or lost control channel, the
 * job snapshots sent with the request, server refusals, and the server version the all-sessions
 * call needs.
 */
#include "Vantorel/Core/Client/RemoteClient.h"

#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Types/Job/DownloadData.h"
#include "Vantorel/Core/Types/Job/UploadData.h"

#include "RemoteOperationsFixture.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using namespace Vantorel::Core::Common::Rpc;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Common::Channel::OverallStatus;
    using Vantorel::Core::Types::Identifiers::ServerApplicationID;
    using Vantorel::Core::Types::Identifiers::SessionID;
    using Vantorel::Core::Types::IO::DiskStatus;
    using Vantorel::Core::Types::Job::TransferAndSessionIDs;
    using Vantorel::Core::Types::Transfer::DataTransferDirection;
    using Vantorel::Core::Types::Transfer::PendingJobsSnapshot;

    // Jobs need a client to hold; these tests never start them.
    class UnusedTransfer : public Vantorel::Core::Types::Job::ITransfer
    {
    public:
        // Every override returns an empty value, false or nullopt; the jobs only need an object to
        // hold.
        TransferAndSessionIDs Upload(const std::string&, const std::wstring&, const std::wstring&,
                                     const std::vector<std::wstring>&, const std::wstring&, const std::wstring&,
                                     const Vantorel::Core::Types::Network::OptionalBandwidth&, bool) override
        {
            return {};
        }
        TransferAndSessionIDs Download(const std::string&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, const std::vector<std::wstring>&, const std::wstring&,
                                       const Vantorel::Core::Types::Network::OptionalBandwidth&, bool) override
        {
            return {};
        }
        bool CancelTransfer(const Pal::Guid&) override { return false; }
        bool MatchesSessionId(const Pal::Guid&) override { return false; }
        void SetDynamicBandwidth(const Vantorel::Core::Types::Network::OptionalBandwidth&) override {}
        Vantorel::Core::Types::Network::OptionalBandwidth GetDynamicBandwidth() override { return std::nullopt; }
        std::optional<std::int32_t> GetMaximumUdpSegmentSize() override { return std::nullopt; }
        void SetMaximumUdpSegmentSize(std::int32_t) override {}
    };

    // Reduces a bandwidth limit to its plain bit count, so expectations can compare against
    // std::optional<std::int64_t>; an absent limit stays absent.
    std::optional<std::int64_t> BitsOf(const Vantorel::Core::Types::Network::OptionalBandwidth& limit)
    {
        return limit ? std::optional<std::int64_t>(limit->GetValue()) : std::nullopt;
    }

    // Builds an OverallStatus with fresh session and application GUIDs, one disk entry and the
    // given user name. Each call therefore yields a distinct status, which lets the all-sessions
    // test check that both order and content survive the round trip.
    OverallStatus ServerStatus(const std::string& userName)
    {
        return OverallStatus(SessionID(Pal::Guid::NewGuid()), Pal::DateTime::FromDate(2020, 5, 6, 60), userName,
                             ServerApplicationID(Pal::Guid::NewGuid()), "10.0.0.1:30303", "10.0.0.2:50000",
                             {DiskStatus(L"Data", 1000, 400)}, 3, nullptr, {});
    }

    class RemoteStatusTest : public RemoteOperationsTest
    {
    protected:
        // The status is captured by value, so the handler outlives the caller's variable. A later
        // registration for the same method is the one that answers, which the refusal test relies
        // on.
        void AnswerStatus(const OverallStatus& status)
        {
            server.On("overallStatus", [status](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<OverallStatusResponse>(payload, status);
            });
        }

        // Derives every field from number, so the snapshot test can predict each one. Even numbers
        // get a limit of 1,000,000 bits per unit of number (job 4 gets 4,000,000), and multiples
        // of 3 are recursive. Number also serves as the item count. Uploads name "Data" as their
        // destination mount point; downloads name "Media" as their source.
        std::unique_ptr<Vantorel::Core::Types::Job::IUploadDownload> Job(int number, bool upload)
        {
            const std::string name = "job " + std::to_string(number);
            const std::wstring label = L"label " + std::to_wstring(number);
            const Vantorel::Core::Types::Network::OptionalBandwidth limit =
                number % 2 == 0 ? Vantorel::Core::Types::Network::OptionalBandwidth(1000000 * number) : std::nullopt;
            if (upload)
                return std::make_unique<Vantorel::Core::Types::Job::UploadData>(
                    serverId, clientId, name, label, L"to", L"", L"Data", number, transfers,
                    std::vector<std::wstring>{L"/home/a"}, L"in", limit, number % 3 == 0);
            return std::make_unique<Vantorel::Core::Types::Job::DownloadData>(
                serverId, clientId, name, label, L"to", L"Media", L"", number, transfers,
                std::vector<std::wstring>{L"a"}, L"/home", limit, number % 3 == 0);
        }

        const Pal::Guid serverId = Pal::Guid::NewGuid();
        const Pal::Guid clientId = Pal::Guid::NewGuid();
        const std::shared_ptr<UnusedTransfer> transfers = std::make_shared<UnusedTransfer>();
    };

    // A client that never connected and a disconnected one both throw user error 7. A client whose
    // control channel was marked lost returns no status instead of throwing. The lone
    // closeController in Sent shows that the lost-channel call sent no request.
    TEST_F(RemoteStatusTest, ClosedChannelIsUserErrorSevenAndLostChannelGivesNoStatus)
    {
        auto neverConnected = MakeClient();
        EXPECT_EQ(7, UserErrorOf([&] { neverConnected->GetOverallStatus(); }));

        auto client = Connected();
        client->MarkControlChannelLost();
        EXPECT_FALSE(client->GetOverallStatus().has_value());

        client->Disconnect();
        EXPECT_EQ(7, UserErrorOf([&] { client->GetOverallStatus(); }));
        EXPECT_EQ((std::vector<std::string>{"closeController"}), Sent());
    }

    // Six jobs are queued, and only job 2 is a download. The request carries snapshots of just the
    // first four, in queue order, each matching the values Job derived from its number.
    TEST_F(RemoteStatusTest, ASenderAsksTheServerAndDescribesTheFirstFourQueuedJobs)
    {
        const OverallStatus status = ServerStatus("alice");
        AnswerStatus(status);
        // Built by hand rather than through Connected, which always uses TCP, so the snapshots can
        // be seen to carry UDT.
        auto client = MakeClient(ChannelType::Udt);
        server.SetAuthenticationAnswer(AuthenticationAnswer());
        client->Connect("127.0.0.1", "alice", "secret", std::nullopt, Vantorel::Core::Types::Network::ClientType::Desktop);
        for (int number = 1; number <= 6; ++number)
            client->AddTransfer(Job(number, number != 2));

        const std::optional<OverallStatus> answer = client->GetOverallStatus();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(status, *answer);
        EXPECT_EQ(status.MountPointsVersion(), answer->MountPointsVersion());

        const std::string request = server.LastRequest("overallStatus");
        // The status request carries protocolVersion 2 and softwareVersion 7.7 as attributes; the
        // upload request in the transfer tests carries protocolVersion 1.
        EXPECT_EQ("2", RequestAttribute(request, "protocolVersion"));
        EXPECT_EQ("7.7", RequestAttribute(request, "softwareVersion"));
        const std::vector<PendingJobsSnapshot> snapshots = ReadRequest<OverallStatusRequest>(request)->pendingJobsSnapshots;
        ASSERT_EQ(4u, snapshots.size());
        Vantorel::Core::Types::Job::IUploadDownload* first = nullptr;
        // The first queued job supplies the start time that the first snapshot must repeat.
        client->TryGetFirstTransfer(&first);
        for (int number = 1; number <= 4; ++number)
        {
            const PendingJobsSnapshot& snapshot = snapshots[number - 1];
            SCOPED_TRACE(number);
            EXPECT_EQ(serverId, snapshot.vantorelID.GetGuid());
            EXPECT_EQ(clientId, snapshot.clientID.GetGuid());
            EXPECT_EQ(number, snapshot.numberOfItems);
            EXPECT_EQ(ChannelType::Udt, snapshot.channelType);
            EXPECT_EQ(number == 2 ? DataTransferDirection::Download : DataTransferDirection::Upload,
                      snapshot.dataTransferDirection);
            EXPECT_EQ(number % 2 == 0 ? std::optional<std::int64_t>(1000000 * number) : std::nullopt,
                      BitsOf(snapshot.proposedBandwidthLimit));
            EXPECT_EQ(number % 3 == 0, snapshot.isRecursive);
            EXPECT_EQ("job " + std::to_string(number), snapshot.name);
            EXPECT_EQ(L"label " + std::to_wstring(number), snapshot.sourceLabel);
            EXPECT_EQ(L"to", snapshot.destinationLabel);
            EXPECT_EQ(number == 2 ? L"Media" : L"", snapshot.sourceMountPoint);
            EXPECT_EQ(number == 2 ? L"" : L"Data", snapshot.destinationMountPoint);
        }
        EXPECT_EQ(first->GetStartTime(), snapshots[0].startTime);
        // No receiving data channel: the server alone is asked.
        EXPECT_EQ((std::vector<std::string>{"overallStatus"}), Sent());
    }

    // With nothing queued, the request carries an empty snapshot list. Once the handler is
    // replaced by an exception response, GetOverallStatus throws with exactly the server's text.
    TEST_F(RemoteStatusTest, AnEmptyQueueSendsAnEmptyJobListAndARefusalCarriesTheServersText)
    {
        AnswerStatus(ServerStatus("alice"));
        auto client = Connected();
        ASSERT_TRUE(client->GetOverallStatus().has_value());
        EXPECT_TRUE(ReadRequest<OverallStatusRequest>(server.LastRequest("overallStatus"))->pendingJobsSnapshots.empty());

        server.On("overallStatus", [](const tinyxml2::XMLElement*) { return MakeExceptionResponse("Session gone."); });
        EXPECT_EQ("Session gone.", FailureText([&] { client->GetOverallStatus(); }));
    }

    // The all-sessions call goes only to servers whose login reported a version above 5.6. For
    // 5.6.0 and 5.2 it gives user error 6 and sends no request. For 5.7.0 and 7.7.0 it returns the
    // server's list unchanged.
    TEST_F(RemoteStatusTest, AllSessionsNeedAServerAboveFiveSix)
    {
        const std::vector<OverallStatus> statuses{ServerStatus("bob"), ServerStatus("alice"), ServerStatus("carol")};
        server.On("getOverallStatusOfAllSessions", [&statuses](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<GetOverallStatusOfAllSessionsResponse>(payload, statuses);
        });

        struct Case
        {
            const char* version;
            bool sent;
        };
        for (const Case& test : {Case{"5.6.0", false}, Case{"5.2", false}, Case{"5.7.0", true}, Case{"7.7.0", true}})
        {
            SCOPED_TRACE(test.version);
            auto client = Connected(false, test.version);
            // Counting before each case shows that exactly one request, or none, went out for that
            // version, whatever earlier cases sent.
            const std::size_t before = server.Count("getOverallStatusOfAllSessions");
            if (test.sent)
            {
                EXPECT_EQ(statuses, client->GetOverallStatusOfAllSessions());
                EXPECT_EQ("2", RequestAttribute(server.LastRequest("getOverallStatusOfAllSessions"), "protocolVersion"));
            }
            else
            {
                EXPECT_EQ(6, UserErrorOf([&] { client->GetOverallStatusOfAllSessions(); }));
            }
            EXPECT_EQ(before + (test.sent ? 1 : 0), server.Count("getOverallStatusOfAllSessions"));
        }

        // A client that never connected fails with the closed-channel text rather than the version
        // error.
        auto neverConnected = MakeClient();
        EXPECT_EQ("Closed, not connected or trying to reconnect.",
                  FailureText([&] { neverConnected->GetOverallStatusOfAllSessions(); }));
    }
}
