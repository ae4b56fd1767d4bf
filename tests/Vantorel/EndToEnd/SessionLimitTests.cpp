#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Client/ControlChannel.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Common/User/UserAccountFile.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Host/ServerHost.h"
#include "Vantorel/Host/ServerSettings.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

// The session limits of "vantorel.config" as the real host reads them, held by a real server against
// real clients on loopback.
namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Common::User::UserAccountData;

    const char* const PerUserRefusal =
        "User anna already has 2 sessions, the most the server allows for one user. Close one of them and try again.";
    // Of the 4 slots, one is kept for administrators: ordinary accounts on the server's machine, as
    // these clients are, get the other 3.
    const char* const TotalRefusal = "The server already has 3 sessions, the most it allows ordinary accounts on its "
                                     "own machine; 1 more is kept for administrators. Try again later.";

    // What the host's accounts hold: three users and the administrator root, with the password "secret".
    std::vector<UserAccountData> Accounts(const std::string& leftOut = std::string())
    {
        std::vector<UserAccountData> accounts;
        for (const char* user : {"anna", "bob", "carl", "root"})
        {
            if (user != leftOut)
                accounts.push_back(UserAccountData::Create(user, "secret", std::string(user) == "root", L""));
        }
        return accounts;
    }

    class SessionLimitTest : public ::testing::Test, public EndToEndSetUp
    {
    protected:
        // At most 2 sessions per user and 4 in all, written into the host's files and read back by a
        // freshly loaded host.
        SessionLimitTest()
        {
            const Vantorel::Host::HostFiles files = host_.host->Files();
            Vantorel::Host::ServerSettings settings = Vantorel::Host::LoadServerSettings(files.configuration);
            settings.sessionLimits = Server::SessionLimits{2, 4};
            Vantorel::Host::SaveServerSettings(settings, files.configuration);
            Common::User::UserAccountFile::Save(Accounts(), files.accounts);
            host_.host = Vantorel::Host::ServerHost::Load(files.folder);
            host_.SetCallbacks(server_);
            run_ = server_.Open(Pal::Guid::NewGuid());
        }

        ~SessionLimitTest() override { server_.Close(); }

        std::unique_ptr<Client::RemoteClient> MakeClient()
        {
            return std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, ChannelType::Tcp, std::nullopt,
                                                          std::nullopt, std::nullopt, host_.controlPort,
                                                          host_.tcpDataPort);
        }

        // A logged-in client of the user, or null with the refusal's text in refusal.
        std::unique_ptr<Client::RemoteClient> LogIn(const std::string& user, std::string& refusal)
        {
            auto client = MakeClient();
            try
            {
                client->Connect("127.0.0.1", user, "secret", ChannelType::Tcp, Types::Network::ClientType::Desktop);
                refusal.clear();
                return client;
            }
            catch (const std::exception& exception)
            {
                refusal = exception.what();
                return nullptr;
            }
        }

        // A login of the user once the server has let a slot go; null when none came free in time.
        std::unique_ptr<Client::RemoteClient> LogInOnceFree(const std::string& user)
        {
            std::unique_ptr<Client::RemoteClient> client;
            std::string refusal;
            ServerMainTests::WaitUntil([&]() { return (client = LogIn(user, refusal)) != nullptr; });
            EXPECT_TRUE(client) << refusal;
            return client;
        }

        Server::ServerMain server_;
        std::future<void> run_;
    };

    TEST_F(SessionLimitTest, ALoginBeyondTheUsersOrTheTotalLimitIsRefusedWithWhyAndTheOthersCarryOn)
    {
        struct Step
        {
            const char* user;
            const char* refusal; // null: the login goes through
        };
        const Step steps[] = {
            {"anna", nullptr}, {"anna", nullptr},       {"anna", PerUserRefusal},
            {"bob", nullptr},  {"carl", TotalRefusal},  {"bob", TotalRefusal},
        };
        std::vector<std::unique_ptr<Client::RemoteClient>> sessions;
        for (const Step& step : steps)
        {
            SCOPED_TRACE(std::string(step.user) + (step.refusal ? " refused" : " logs in"));
            std::string refusal;
            std::unique_ptr<Client::RemoteClient> client = LogIn(step.user, refusal);
            if (step.refusal == nullptr)
            {
                ASSERT_TRUE(client) << refusal;
                sessions.push_back(std::move(client));
            }
            else
            {
                EXPECT_FALSE(client);
                EXPECT_EQ(refusal, step.refusal);
            }
        }

        // The refusals ended no session: each still answers.
        EXPECT_EQ(server_.GetSessionCount(), 3u);
        for (const auto& session : sessions)
            EXPECT_EQ(session->GetMountPoints().size(), 1u);
    }

    TEST_F(SessionLimitTest, ASessionsSlotComesFreeWhicheverWayItEnds)
    {
        std::string refusal;
        auto anna = LogIn("anna", refusal);
        auto bob = LogIn("bob", refusal);
        ASSERT_TRUE(anna && bob) << refusal;

        struct WayOut
        {
            const char* name;
            // Logs carl in and hands back how that session ends.
            std::function<std::function<void()>()> start;
        };
        const WayOut waysOut[] = {
            {"logout",
             [&]() -> std::function<void()> {
                 std::shared_ptr<Client::RemoteClient> carl = LogIn("carl", refusal);
                 EXPECT_TRUE(carl) << refusal;
                 return [carl]() {
                     if (carl)
                         carl->Disconnect();
                 };
             }},
            {"connection lost",
             [&]() -> std::function<void()> {
                 auto channel = std::make_shared<std::unique_ptr<Client::ControlChannel>>(
                     std::make_unique<Client::ControlChannel>(Pal::Guid::NewGuid(), std::nullopt, host_.controlPort));
                 (*channel)->OpenOnControlPort("127.0.0.1", "carl", "secret", std::nullopt,
                                               Types::Network::ClientType::Desktop);
                 // Its stream closes without a word to the server.
                 return [channel]() { channel->reset(); };
             }},
            {"dropped by an administrator",
             [&]() -> std::function<void()> {
                 std::shared_ptr<Client::RemoteClient> carl = LogIn("carl", refusal);
                 EXPECT_TRUE(carl) << refusal;
                 return [this, carl]() { server_.DropBlockedSessions(Accounts("carl")); };
             }},
        };
        for (const WayOut& wayOut : waysOut)
        {
            SCOPED_TRACE(wayOut.name);
            // The server is full only until the session of carl ends.
            ASSERT_TRUE(ServerMainTests::WaitUntil([&]() { return server_.GetSessionCount() == 2; }));
            const std::function<void()> end = wayOut.start();
            EXPECT_FALSE(LogIn("bob", refusal));
            EXPECT_EQ(refusal, TotalRefusal);

            end();
            auto next = LogInOnceFree("bob");
            ASSERT_TRUE(next);
            EXPECT_EQ(next->GetMountPoints().size(), 1u);
            next->Disconnect();
        }
        EXPECT_EQ(anna->GetMountPoints().size(), 1u);
    }

    TEST_F(SessionLimitTest, TheAdministratorLogsInWithEveryOrdinarySlotTaken)
    {
        // Logins from other machines (other loopback addresses than the server's).
        std::vector<std::unique_ptr<ServerMainTests::ControlClient>> sessions;
        const auto logIn = [&](const std::string& source, const std::string& user) {
            auto client = ServerMainTests::ControlClient::ConnectFrom(source, host_.controlPort);
            if (client == nullptr)
                return std::string("no connection");
            const std::string refusal =
                ServerMainTests::ExceptionMessage(client->Exchange(ServerMainTests::AuthenticationText(user, "secret")));
            if (refusal.empty())
                sessions.push_back(std::move(client));
            return refusal;
        };
        // Of the 4 slots, one is kept for administrators and one for the server's machine.
        EXPECT_EQ("", logIn("127.0.0.2", "anna"));
        EXPECT_EQ("", logIn("127.0.0.3", "bob"));
        EXPECT_EQ("The server already has 2 sessions, the most it allows ordinary accounts; 2 more are kept for "
                  "administrators and for the server's own machine. Try again later.",
                  logIn("127.0.0.4", "carl"));
        EXPECT_EQ("", logIn("127.0.0.5", "root"));
        EXPECT_EQ("The server already has 3 sessions, the most it allows from another machine; 1 more is kept for the "
                  "server's own machine. Try again later.",
                  logIn("127.0.0.5", "root"));
        EXPECT_EQ(server_.GetSessionCount(), 3u);
    }
}
