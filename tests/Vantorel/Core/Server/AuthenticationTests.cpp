/*
 * Tests the operating system the server announces and its two login paths, password and direct.
 * GetServerOperatingSystem is checked against demo config files written into a temporary machine
 * config folder. The login tests wire strict user-management and disk mocks into HostCallbacks and
 * call AuthenticateUser or AuthenticateUserDirect. They then check the account, connection ID and
 * share names written to the fixture's output fields, and how a refusal and a missing callback are
 * reported.
 */
#include "Vantorel/Core/Server/Authentication.h"
#include "Vantorel/Core/Server/Session/IInitialAuthenticationCallbacksForRpc.h"

#include "ServerTestSupport.h"

#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/Shares.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        using ::testing::_;
        using ::testing::DoAll;
        using ::testing::Return;
        using ::testing::SetArgReferee;
        using ::testing::StrictMock;
        using Types::Network::OperatingSystemType;
        using Types::Network::UploadDownloadLimits;

        // Fixed IDs that the mocks match exactly, which shows the logins pass them to the host
        // unchanged.
        const ServerApplicationID Server(Pal::Guid::Parse("aaaaaaaa-0000-0000-0000-000000000001"));
        const Pal::Guid Application = Pal::Guid::Parse("bbbbbbbb-0000-0000-0000-000000000002");
        const ConnectionID Connection(Pal::Guid::Parse("cccccccc-0000-0000-0000-000000000003"));

        class ServerOperatingSystemTests : public ::testing::Test
        {
        protected:
            void WriteDemoConfig(const std::string& content) const
            {
                // The data folder override maps the machine config folder into the temporary
                // folder, so this path is where the getter looks for the demo config.
                folder_.WriteFile("machine-config/Pemvara/Vantorel/demo.config", content);
            }

            TestSupport::TemporaryFolder folder_;
            TestSupport::DataFolderOverride dataFolders_{folder_};
        };

        TEST_F(ServerOperatingSystemTests, ThePlatformsOwnSystemWithoutADemoConfiguration)
        {
            // Without a demo config the answer is the build platform's own system, which this test
            // expects to be Linux.
            EXPECT_EQ(GetServerOperatingSystem(), OperatingSystemType::Linux);
            // Asking does not make the machine-wide folder.
            EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "machine-config/Pemvara"));
        }

        TEST_F(ServerOperatingSystemTests, TheDemoConfigurationNamesTheSystemAnnounced)
        {
            struct Case
            {
                const char* name;
                OperatingSystemType type;
            };
            // FreeBSD is announced as Linux, while the other names map to their own type.
            for (const Case& c : {Case{"Windows", OperatingSystemType::Windows}, Case{"Linux", OperatingSystemType::Linux},
                                  Case{"FreeBSD", OperatingSystemType::Linux}, Case{"Darwin", OperatingSystemType::Darwin}})
            {
                WriteDemoConfig(std::string("<demo><server><ServerOperatingSystem>") + c.name +
                                "</ServerOperatingSystem></server></demo>");
                // Every round overwrites the same file, so a correct answer in each round shows
                // the file is read again on each call.
                EXPECT_EQ(GetServerOperatingSystem(), c.type) << c.name;
            }

            // Names compare exactly.
            WriteDemoConfig("<demo><ServerOperatingSystem>linux</ServerOperatingSystem></demo>");
            // The element is found at any depth, not only under server, since here it sits
            // directly in demo. An unknown name throws an error whose message quotes the name.
            EXPECT_EQ(FailureText([]() { GetServerOperatingSystem(); }), "Unsupported operating system string type: linux");
        }

        TEST_F(ServerOperatingSystemTests, TheDeepestFirstElementWinsAndAnEmptyOneKeepsThePlatformsName)
        {
            // Descendants are visited before their ancestors.
            WriteDemoConfig("<demo><ServerOperatingSystem>Windows<ServerOperatingSystem>Darwin</ServerOperatingSystem>"
                            "</ServerOperatingSystem></demo>");
            EXPECT_EQ(GetServerOperatingSystem(), OperatingSystemType::Darwin);

            // An empty element, or the lack of any such element, falls back to the platform's own
            // name.
            WriteDemoConfig("<demo><ServerOperatingSystem/></demo>");
            EXPECT_EQ(GetServerOperatingSystem(), OperatingSystemType::Linux);
            WriteDemoConfig("<demo><other>Windows</other></demo>");
            EXPECT_EQ(GetServerOperatingSystem(), OperatingSystemType::Linux);
        }

        class ServerLoginTests : public ::testing::Test
        {
        protected:
            ServerLoginTests()
            {
                callbacks_.SetUserManagementCallback(&userManagement_);
                callbacks_.SetDiskOperationsCallback(&disk_);
                // The bandwidth limits the nice configuration mock answers by default. The
                // password login must pass them to the host exactly.
                ON_CALL(configuration_, GetBandwidthLimits()).WillByDefault(Return(UploadDownloadLimits(Bits(1000), std::nullopt)));
                callbacks_.SetConfigurationCallback(&configuration_);
            }

            ::testing::NiceMock<MockConfigurationCallback> configuration_;
            StrictMock<MockUserManagementCallback> userManagement_;
            StrictMock<MockDiskOperationsCallback> disk_;
            HostCallbacks callbacks_;
            Shares shares_{callbacks_, PhysicalView([]() { return std::vector<Pal::IO::ShellPlace>(); })};
            // Output fields that the login functions fill in.
            UserAccountData account_;
            std::optional<ConnectionID> connectionId_;
            std::vector<std::wstring> mountPoints_;
        };

        TEST_F(ServerLoginTests, APasswordLoginGivesTheAccountTheConnectionAndTheShares)
        {
            // The mock writes the account into argument 6 and the connection into argument 7 and
            // returns true. The test then checks that both reach the caller's output fields.
            EXPECT_CALL(userManagement_, AuthenticateUser(Server, std::optional<Pal::Guid>(Application), "anna", "secret",
                                                          "127.0.0.1:4000", UploadDownloadLimits(Bits(1000), std::nullopt),
                                                          _, _))
                .WillOnce(DoAll(SetArgReferee<6>(MakeAccount("anna")), SetArgReferee<7>(Connection), Return(true)));
            // The account's share names come from the disk callback.
            EXPECT_CALL(disk_, GetShareNames(_)).WillOnce(SetArgReferee<0>(std::vector<std::wstring>{L"Public"}));

            AuthenticateUser(callbacks_, shares_, Server, Application, "anna", "secret", "127.0.0.1:4000", account_,
                             connectionId_, mountPoints_);
            EXPECT_EQ(account_.GetUserName(), "anna");
            EXPECT_EQ(connectionId_, Connection);
            EXPECT_EQ(mountPoints_, std::vector<std::wstring>{L"Public"});
        }

        TEST_F(ServerLoginTests, ADirectLoginOfALockedUserGetsTheSingleRoot)
        {
            // The direct login already knows its connection and takes no password or limits. The
            // account comes back through argument 4.
            EXPECT_CALL(userManagement_, AuthenticateUserDirect(Server, Application, "lena", Connection, _))
                .WillOnce(DoAll(SetArgReferee<4>(MakeAccount("lena", false, L"Home")), Return(true)));

            AuthenticateUserDirect(callbacks_, shares_, Server, Application, "lena", Connection, account_, mountPoints_);
            EXPECT_EQ(account_.GetLockedToHomeMountPoint(), L"Home");
            // A user locked to a home share is given only the root "/". No share names are asked
            // for, which the strict disk mock confirms.
            EXPECT_EQ(mountPoints_, std::vector<std::wstring>{L"/"});
        }

        // A refusal is told by its type, which the login answers as refused credentials; a host that
        // cannot be asked fails otherwise, as a failure to check.
        TEST_F(ServerLoginTests, ARefusalOrAnAnswerWithoutAccountCannotBeValidated)
        {
            // A false answer and a true answer that fills in no account are both treated as
            // refusals, so "ghost" fails like "anna".
            EXPECT_CALL(userManagement_, AuthenticateUser(_, _, "anna", _, _, _, _, _)).WillOnce(Return(false));
            EXPECT_CALL(userManagement_, AuthenticateUser(_, _, "ghost", _, _, _, _, _)).WillOnce(Return(true));
            EXPECT_CALL(userManagement_, AuthenticateUserDirect(_, _, "anna", _, _)).WillOnce(Return(false));

            // Returns the message of a CredentialsRefused. Any other exception's message is
            // prefixed, so the two kinds of failure compare differently.
            const auto refusalOf = [](const std::function<void()>& login) {
                try
                {
                    login();
                }
                catch (const Session::CredentialsRefused& refused)
                {
                    return std::string(refused.what());
                }
                catch (const std::exception& other)
                {
                    return "not a refusal: " + std::string(other.what());
                }
                return std::string("no failure");
            };
            EXPECT_EQ(refusalOf([&]() {
                          AuthenticateUser(callbacks_, shares_, Server, std::nullopt, "anna", "x", "", account_, connectionId_,
                                           mountPoints_);
                      }),
                      "Cannot validate user.");
            EXPECT_EQ(refusalOf([&]() {
                          AuthenticateUser(callbacks_, shares_, Server, std::nullopt, "ghost", "x", "", account_, connectionId_,
                                           mountPoints_);
                      }),
                      "Cannot validate user.");
            EXPECT_EQ(refusalOf([&]() {
                          AuthenticateUserDirect(callbacks_, shares_, Server, Application, "anna", Connection, account_,
                                                 mountPoints_);
                      }),
                      "Cannot validate user.");

            // With the callback cleared, the next login fails before any host call is made.
            callbacks_.SetUserManagementCallback(nullptr);
            EXPECT_EQ(refusalOf([&]() {
                          AuthenticateUser(callbacks_, shares_, Server, std::nullopt, "anna", "x", "", account_, connectionId_,
                                           mountPoints_);
                      }),
                      "not a refusal: The user management callback has not been set");
        }
    }
}
