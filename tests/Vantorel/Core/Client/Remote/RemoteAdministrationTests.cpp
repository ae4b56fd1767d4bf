/*
 * Tests the administration calls of RemoteClient against a FakeControlServer through the
 * RemoteOperationsTest fixture. Each test registers handlers for the methods it needs and connects
 * a client as administrator or ordinary user. It then checks both what the client returns and
 * which requests it sent. AdministrationOperations lists every call with valid arguments, so one
 * test can run each against a never-connected, a disconnected and a non-administrator client.
 * Other tests cover how share and account answers replace the session's mount points, the version
 * boundary for advanced settings, the report's date checks and request attributes, and how the
 * server log is read.
 */
#include "Vantorel/Core/Client/RemoteClient.h"

#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"

#include "RemoteOperationsFixture.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using namespace Vantorel::Core::Common::Rpc;
    using Vantorel::Core::Client::RemoteClient;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;
    using Vantorel::Core::Types::IO::RelativeFileInformation;
    using Vantorel::Core::Types::Logging::ClientOperation;
    using Vantorel::Core::Types::Logging::UserReportLogInformation;
    using Vantorel::Core::Types::Network::AdvancedInformation;
    using Vantorel::Core::Types::Network::ConnectionConfiguration;

    // The tests compare whole refusal texts, so any change in the client's wording must be made
    // here too.
    const std::string NotAdministrator = "Not currently connected to Vantorel as an administrative user.";
    const std::string Closed = "Closed, not connected or trying to reconnect.";

    std::vector<std::wstring> PathsOf(const std::vector<RelativeFileInformation>& entries)
    {
        std::vector<std::wstring> paths;
        for (const RelativeFileInformation& entry : entries)
            paths.push_back(entry.GetRelativePath());
        return paths;
    }

    // Midnight in January 2018 plus the given seconds; At(2, 1) is one second after At(2).
    Pal::LocalDateTime At(int day, int second = 0)
    {
        return Pal::LocalDateTime::FromComponents(2018, 1, day, 0, 0, second);
    }

    // Every administration operation, with valid arguments, by name.
    struct Operation
    {
        const char* name;
        std::function<void(RemoteClient&)> call;
    };

    // Each call's arguments only need to get past argument checks; in the refusal test every call
    // must be refused before reaching the server.
    std::vector<Operation> AdministrationOperations()
    {
        return {
            {"GetMountPointInformation", [](RemoteClient& client) { client.GetMountPointInformation(); }},
            {"SetMountPointInformation", [](RemoteClient& client) { client.SetMountPointInformation({}); }},
            {"GetAdvancedInformation", [](RemoteClient& client) { client.GetAdvancedInformation(); }},
            {"SetAdvancedInformation", [](RemoteClient& client) { client.SetAdvancedInformation(ChannelType::Udt); }},
            {"GetUserAccountData", [](RemoteClient& client) { client.GetUserAccountData(); }},
            {"SetUserAccountData", [](RemoteClient& client) { client.SetUserAccountData({}, true); }},
            {"GetUserReportLogInformation",
             [](RemoteClient& client) { client.GetUserReportLogInformation(At(2), At(3)); }},
            {"GetServerLogInformation", [](RemoteClient& client) { client.GetServerLogInformation(); }},
        };
    }

    using RemoteAdministrationTest = RemoteOperationsTest;

    // The refusal for SetAdvancedInformation when the server's version has no connection
    // preferences.
    const std::string NoPreferences = "The server does not support connection preferences.";

    TEST_F(RemoteAdministrationTest, EachOperationChecksTheChannelAndTheAdministratorInItsOwnOrder)
    {
        // Three clients that must all be refused: one never opened, one connected as a
        // non-administrator, and one that connected as administrator and then disconnected.
        auto neverConnected = MakeClient();
        auto user = Connected(false);
        auto disconnected = Connected(true);
        // The only request the final check allows is the closeController sent by this disconnect.
        disconnected->Disconnect();
        for (const Operation& operation : AdministrationOperations())
        {
            SCOPED_TRACE(operation.name);
            const std::string name = operation.name;
            // The report and the log refuse a non-administrator first, the others a closed channel.
            const bool administratorFirst = name == "GetUserReportLogInformation" || name == "GetServerLogInformation";
            // An older (here: unknown) server has no advanced settings: refused before anything else.
            const std::string closedRefusal = name == "SetAdvancedInformation" ? NoPreferences
                                              : administratorFirst          ? NotAdministrator
                                                                            : Closed;
            EXPECT_EQ(closedRefusal, FailureText([&] { operation.call(*neverConnected); }));
            EXPECT_EQ(administratorFirst ? NotAdministrator : Closed,
                      FailureText([&] { operation.call(*disconnected); }));
            // A connected non-administrator gets NotAdministrator from every operation in the
            // list.
            EXPECT_EQ(NotAdministrator, FailureText([&] { operation.call(*user); }));
        }
        // None of the refused calls sent a request.
        EXPECT_EQ((std::vector<std::string>{"closeController"}), Sent());
    }

    TEST_F(RemoteAdministrationTest, NewSharesBecomeTheSessionsMountPoints)
    {
        const std::vector<MountPointInformation> shares{{L"Projects", L"/srv/projects", false},
                                                        {L"Archive", L"/srv/archive", true}};
        // The paths in this answer are what the listing below must show as the session's mount
        // points.
        server.On("setMountPointInformation", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<SetMountPointInformationResponse>(
                payload, 12, std::vector<std::wstring>{L"Projects", L"Archive"});
        });
        server.On("getMountPointInformation", [&shares](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<GetMountPointInformationResponse>(payload, shares);
        });
        server.On("createDirectory", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<CreateDirectoryResponse>(payload, true);
        });
        auto client = Connected(true);

        client->SetMountPointInformation(shares);
        // The request carries the shares unchanged.
        EXPECT_EQ(shares,
                  ReadRequest<SetMountPointInformationRequest>(server.LastRequest("setMountPointInformation"))->mountPointInformations);
        // The root listing shows the answer's mount points in the answer's order.
        EXPECT_EQ((std::vector<std::wstring>{L"Projects", L"Archive"}), PathsOf(client->ListFileOrDirectory(L"/", L"", 3)));
        // The mount point checks follow at once: the old share is gone, the new one is there.
        EXPECT_EQ(5, UserErrorOf([&] { client->CreateDirectory(L"Data", L"new"); }));
        // Archive is accepted and reaches the registered createDirectory handler.
        EXPECT_TRUE(client->CreateDirectory(L"Archive", L"new"));

        EXPECT_EQ(shares, client->GetMountPointInformation());
    }

    TEST_F(RemoteAdministrationTest, UserAccountsTravelWholeAndTheAnswersSharesReplaceTheSessions)
    {
        // One account locked to the Data mount point, and one administrator with no lock.
        const std::vector<UserAccountData> accounts{UserAccountData::Create("bob", "pw", false, L"Data"),
                                                    UserAccountData::Create("root", "pw", true, L"")};
        server.On("getUserAccountData", [&accounts](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<GetUserAccountDataResponse>(payload, accounts);
        });
        server.On("setUserAccountData", [](const tinyxml2::XMLElement* payload) {
            // Only this answer's path list matters below: it replaces the session's mount points.
            return FakeControlServer::Answer<SetUserAccountDataResponse>(payload, 4, std::vector<std::wstring>{L"Home"});
        });
        auto client = Connected(true);

        const std::vector<UserAccountData> read = client->GetUserAccountData();
        ASSERT_EQ(2u, read.size());
        EXPECT_EQ("bob", read[0].GetUserName());
        EXPECT_EQ(L"Data", read[0].GetLockedToHomeMountPoint());
        EXPECT_TRUE(read[1].IsAdministrator());

        // Both values of replaceAll must be sent as given, and the accounts must arrive whole each
        // time.
        for (const bool replaceAll : {false, true})
        {
            client->SetUserAccountData(accounts, replaceAll);
            const auto request = ReadRequest<SetUserAccountDataRequest>(server.LastRequest("setUserAccountData"));
            EXPECT_EQ(std::optional<bool>(replaceAll), request->replaceAll);
            ASSERT_EQ(2u, request->userAccountDatas.size());
            EXPECT_EQ("root", request->userAccountDatas[1].GetUserName());
        }
        // After setUserAccountData the root listing has only the answer's Home.
        EXPECT_EQ((std::vector<std::wstring>{L"Home"}), PathsOf(client->ListFileOrDirectory(L"/", L"", 3)));
    }

    TEST_F(RemoteAdministrationTest, AdvancedInformationIsExchangedOnlyAboveSixFive)
    {
        server.On("getAdvancedInformation", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<GetAdvancedInformationResponse>(
                payload, AdvancedInformation::Create(ConnectionConfiguration{ChannelType::Udt}));
        });
        server.On("setAdvancedInformation", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<SetAdvancedInformationResponse>(payload);
        });

        // With 6.5.0 neither call below sends a request, as the empty Sent check shows.
        auto older = Connected(true, "6.5.0");
        // Answered by the client itself, with no preferred channel type.
        EXPECT_FALSE(older->GetAdvancedInformation()->connectionConfiguration.preferredChannelType.has_value());
        // Refused, not passed off as saved; nothing reaches the server.
        EXPECT_EQ(NoPreferences, FailureText([&] { older->SetAdvancedInformation(ChannelType::Udt); }));
        auto olderUser = Connected(false, "6.5.0");
        EXPECT_EQ(NoPreferences, FailureText([&] { olderUser->SetAdvancedInformation(ChannelType::Tcp); }));
        EXPECT_TRUE(Sent().empty());

        // With 6.6.0 both calls reach the server.
        auto newer = Connected(true, "6.6.0");
        EXPECT_EQ(std::optional<ChannelType>(ChannelType::Udt),
                  newer->GetAdvancedInformation()->connectionConfiguration.preferredChannelType);
        newer->SetAdvancedInformation(ChannelType::Udt);
        EXPECT_EQ(std::optional<ChannelType>(ChannelType::Udt),
                  ReadRequest<SetAdvancedInformationRequest>(server.LastRequest("setAdvancedInformation"))->preferredChannelType);
        // Clearing the preference sends the request without a channel type.
        newer->SetAdvancedInformation(std::nullopt);
        EXPECT_FALSE(ReadRequest<SetAdvancedInformationRequest>(server.LastRequest("setAdvancedInformation"))
                         ->preferredChannelType.has_value());
        // Only the newer client's three requests were sent.
        EXPECT_EQ((std::vector<std::string>{"getAdvancedInformation", "setAdvancedInformation", "setAdvancedInformation"}),
                  Sent());

        // Replaces the earlier handler; the server's exception text must reach the caller
        // unchanged.
        server.On("setAdvancedInformation", [](const tinyxml2::XMLElement*) { return MakeExceptionResponse("Refused."); });
        EXPECT_EQ("Refused.", FailureText([&] { newer->SetAdvancedInformation(ChannelType::Tcp); }));
    }

    TEST_F(RemoteAdministrationTest, ReportDatesAreCheckedBeforeAnythingElse)
    {
        struct Case
        {
            const char* what;
            Pal::LocalDateTime start;
            Pal::LocalDateTime end;
            std::int32_t error;
        };
        // A missing start is reported before a missing end: no dates gives the same number as no
        // start. Equal dates pass, as the next test shows.
        const Case cases[] = {
            {"no start", Pal::LocalDateTime(), At(2), 10},
            {"no dates", Pal::LocalDateTime(), Pal::LocalDateTime(), 10},
            {"no end", At(2), Pal::LocalDateTime(), 11},
            {"start one second after the end", At(2, 1), At(2), 12},
            {"start a day after the end", At(3), At(2), 12},
        };
        auto neverConnected = MakeClient();
        auto user = Connected(false);
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.what);
            // Both clients are refused the same way, so the dates are checked before the
            // connection and the administrator.
            EXPECT_EQ(test.error, UserErrorOf([&] { neverConnected->GetUserReportLogInformation(test.start, test.end); }));
            EXPECT_EQ(test.error, UserErrorOf([&] { user->GetUserReportLogInformation(test.start, test.end); }));
        }
        // No invalid date range produced a request.
        EXPECT_TRUE(Sent().empty());
    }

    TEST_F(RemoteAdministrationTest, TheReportAsksForEveryUserBetweenTheDatesAndKeepsTheServersOrder)
    {
        // The records are in reverse date order; the client must return them as the server sent
        // them.
        std::vector<UserReportLogInformation> records{
            UserReportLogInformation(Pal::DateTime::FromDate(2018, 1, 2, 0), "host-b", "bob", ClientOperation::Upload),
            UserReportLogInformation(Pal::DateTime::FromDate(2018, 1, 1, 0), "host-a", "alice", ClientOperation::Login)};
        server.On("getUserReportLogInformation", [&records](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<GetUserReportLogInformationResponse>(payload, records, 40);
        });
        auto client = Connected(true);

        // Equal dates pass.
        EXPECT_EQ(records, client->GetUserReportLogInformation(At(2), At(2)));
        const std::string request = server.LastRequest("getUserReportLogInformation");
        // Dates are sent as date-time text without a zone.
        EXPECT_EQ("2018-01-02T00:00:00", RequestAttribute(request, "startDate"));
        EXPECT_EQ("2018-01-02T00:00:00", RequestAttribute(request, "endDate"));
        // username must be present but empty, which asks for every user; value_or makes an absent
        // attribute fail this check.
        EXPECT_EQ("", RequestAttribute(request, "username").value_or("(absent)"));
        // Paging attributes must be left out.
        EXPECT_FALSE(RequestAttribute(request, "positionOfFirstRecord").has_value());
        EXPECT_FALSE(RequestAttribute(request, "maximumNumberOfRecords").has_value());
    }

    TEST_F(RemoteAdministrationTest, TheServerLogIsThePayloadOfItsFirstRecord)
    {
        server.On("getServerLogInformation", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<GetServerLogInformationResponse>(payload, "line 1\nline 2\n");
        });
        auto client = Connected(true);
        // The log is the text of the answer's first record.
        EXPECT_EQ("line 1\nline 2\n", client->GetServerLogInformation());

        // An answer without the records: a header-only answer renamed.
        server.On("getServerLogInformation", [](const tinyxml2::XMLElement* payload) {
            // A header-only answer whose method name is rewritten, so it reads as a
            // getServerLogInformation answer with no records.
            std::string answer = FakeControlServer::Answer<SetAdvancedInformationResponse>(payload);
            const std::string from = "setAdvancedInformation";
            // Every occurrence of the name is replaced, not just the first.
            for (std::size_t at = answer.find(from); at != std::string::npos; at = answer.find(from))
                answer.replace(at, from.size(), "getServerLogInformation");
            return answer;
        });
        // The missing records are reported with this exact text.
        EXPECT_EQ("serverLogInformations tag is missing in response received.",
                  FailureText([&] { client->GetServerLogInformation(); }));
    }
}
