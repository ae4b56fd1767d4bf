/*
 * Drives AdministrationRequests with serialized RPC requests and parses its answers, while mock
 * host callbacks stand in for user management, disk operations and configuration. Each handler is
 * given a RequestFor built from the request XML and the account sending it, and the returned text
 * is parsed into the matching response type. The tests cover the version gate on reading accounts
 * and shares, and the administrator check that every handler makes. They also cover the account
 * lists handed to the session callback, the requester's shares after a change, the preferred
 * channel setting, and the errors raised when a host callback is missing.
 */
#include "Vantorel/Core/Server/AdministrationRequests.h"

#include "RequestContextSupport.h"
#include "ServerTestSupport.h"

#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/Shares.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        namespace Rpc = Common::Rpc;
        using ::testing::_;
        using ::testing::NiceMock;
        using ::testing::Return;
        using ::testing::SetArgReferee;
        using ::testing::StrictMock;
        using Common::Channel::ChannelType;
        using Types::IO::MountPointInformation;
        using Types::SoftwareVersion;

        // Every request carries this message ID, and the answers must echo it back.
        const Pal::Guid Message = Pal::Guid::Parse("dddddddd-0000-0000-0000-000000000004");
        // Requests are written with this version. The answers report it as their softwareVersion,
        // not the version passed to the handler.
        const SoftwareVersion Current(7, 7);

        class AdministrationRequestsTests : public ::testing::Test
        {
        protected:
            AdministrationRequestsTests()
            {
                // These setters run after shares_ and requests_ have been built from callbacks_,
                // so the tests rely on both of them reading the callbacks only when a request is
                // handled.
                callbacks_.SetUserManagementCallback(&userManagement_);
                callbacks_.SetDiskOperationsCallback(&disk_);
                callbacks_.SetConfigurationCallback(&configuration_);
            }

            std::string GetUserAccountDataText() const
            {
                // Each helper serializes one request with the shared message ID and the current
                // version, giving the XML that RequestFor hands to a handler.
                return Rpc::GetUserAccountDataRequest::ToXml(Rpc::GetUserAccountDataRequest(Message, Current));
            }

            std::string SetUserAccountDataText(const std::vector<UserAccountData>& accounts,
                                               const std::optional<bool>& replaceAll) const
            {
                return Rpc::SetUserAccountDataRequest::ToXml(
                    Rpc::SetUserAccountDataRequest(Message, Current, accounts, replaceAll));
            }

            std::string GetMountPointInformationText() const
            {
                return Rpc::GetMountPointInformationRequest::ToXml(Rpc::GetMountPointInformationRequest(Message, Current));
            }

            std::string SetMountPointInformationText(const std::vector<MountPointInformation>& shares) const
            {
                return Rpc::SetMountPointInformationRequest::ToXml(
                    Rpc::SetMountPointInformationRequest(Message, Current, shares));
            }

            std::string GetAdvancedInformationText() const
            {
                return Rpc::GetAdvancedInformationRequest::ToXml(Rpc::GetAdvancedInformationRequest(Message, Current));
            }

            // An empty optional asks for no preferred channel type.
            std::string SetAdvancedInformationText(const std::optional<ChannelType>& preferred) const
            {
                return Rpc::SetAdvancedInformationRequest::ToXml(
                    Rpc::SetAdvancedInformationRequest(Message, Current, preferred));
            }

            // The configuration mock is nice, so reads the test does not expect pass silently. The
            // user and disk mocks are strict, so any host call a test did not expect fails it.
            NiceMock<MockConfigurationCallback> configuration_;
            StrictMock<MockUserManagementCallback> userManagement_;
            StrictMock<MockDiskOperationsCallback> disk_;
            HostCallbacks callbacks_;
            Shares shares_{callbacks_, PhysicalView([]() { return std::vector<Pal::IO::ShellPlace>(); })};
            // Holds each list that the handlers pass to the session callback, in the order of the
            // calls.
            std::vector<std::vector<UserAccountData>> dropped_;
            AdministrationRequests requests_{callbacks_, shares_,
                                             [this](const std::vector<UserAccountData>& accounts) {
                                                 dropped_.push_back(accounts);
                                             }};
            // The requester for most tests. The true argument makes it an administrator; the
            // refusal test shows that accounts made without it are refused.
            const UserAccountData administrator_ = MakeAccount("root", true);
        };

        TEST_F(AdministrationRequestsTests, ClientsFrom61OnGetTheHostsAccountsAndShares)
        {
            const std::vector<UserAccountData> accounts = {MakeAccount("root", true), MakeAccount("anna", false, L"Home")};
            const std::vector<MountPointInformation> shares = {{L"Public", L"/srv/public", false}};
            // Each host getter is expected twice, once for each of the two versions in the loop.
            EXPECT_CALL(userManagement_, GetUserAccounts(_)).Times(2).WillRepeatedly(SetArgReferee<0>(accounts));
            EXPECT_CALL(disk_, GetMountPointInformation(_)).Times(2).WillRepeatedly(SetArgReferee<0>(shares));

            // 6.1 is the lowest version that is given the real lists.
            for (const SoftwareVersion version : {SoftwareVersion(6, 1), SoftwareVersion(7, 7)})
            {
                const RequestFor getAccounts(GetUserAccountDataText(), administrator_);
                const auto accountsAnswer = ParseResponse<Rpc::GetUserAccountDataResponse>(
                    requests_.HandleGetUserAccountData(getAccounts.Context(), version));
                EXPECT_EQ(accountsAnswer->messageID, Message);
                EXPECT_EQ(accountsAnswer->softwareVersion, Current);
                // Both versions are answered with protocol version 1.
                EXPECT_EQ(accountsAnswer->protocolVersion, 1);
                ASSERT_EQ(accountsAnswer->userAccountDatas.size(), 2u);
                EXPECT_EQ(accountsAnswer->userAccountDatas[1].GetUserName(), "anna");
                // The lock to a home share survives the trip through the answer XML.
                EXPECT_EQ(accountsAnswer->userAccountDatas[1].GetLockedToHomeMountPoint(), L"Home");

                const RequestFor getShares(GetMountPointInformationText(), administrator_);
                EXPECT_EQ(ParseResponse<Rpc::GetMountPointInformationResponse>(
                              requests_.HandleGetMountPointInformation(getShares.Context(), version))
                              ->mountPointInformations,
                          shares);
            }
        }

        TEST_F(AdministrationRequestsTests, ClientsBefore61GetEmptyListsWithoutTheHostBeingAsked)
        {
            // No host call is expected here, so the strict mocks would fail the test if a handler
            // asked the host for the empty lists it answers.
            for (const SoftwareVersion version : {SoftwareVersion(6, 0), SoftwareVersion(5, 9), SoftwareVersion(5, 2)})
            {
                const RequestFor getAccounts(GetUserAccountDataText(), administrator_);
                EXPECT_TRUE(ParseResponse<Rpc::GetUserAccountDataResponse>(
                                requests_.HandleGetUserAccountData(getAccounts.Context(), version))
                                ->userAccountDatas.empty());
                const RequestFor getShares(GetMountPointInformationText(), administrator_);
                EXPECT_TRUE(ParseResponse<Rpc::GetMountPointInformationResponse>(
                                requests_.HandleGetMountPointInformation(getShares.Context(), version))
                                ->mountPointInformations.empty());
            }
        }

        TEST_F(AdministrationRequestsTests, OnlyAdministratorsReadOrChangeTheConfiguration)
        {
            // The strict mocks fail the test if any host operation is reached.
            for (const UserAccountData& account : {MakeAccount("anna"), MakeAccount("lena", false, L"Home")})
            {
                // Every handler refuses with this same text ending in the requester's name,
                // whether or not the account is locked to a home share.
                const std::string refusal = "User does not have administrative privilege: " + account.GetUserName();
                const RequestFor getAccounts(GetUserAccountDataText(), account);
                EXPECT_EQ(FailureText([&]() { requests_.HandleGetUserAccountData(getAccounts.Context(), Current); }), refusal);
                const RequestFor setAccounts(SetUserAccountDataText({account}, true), account);
                EXPECT_EQ(FailureText([&]() { requests_.HandleSetUserAccountData(setAccounts.Context(), "anna"); }), refusal);
                const RequestFor getShares(GetMountPointInformationText(), account);
                EXPECT_EQ(FailureText([&]() { requests_.HandleGetMountPointInformation(getShares.Context(), Current); }),
                          refusal);
                const RequestFor setShares(SetMountPointInformationText({}), account);
                EXPECT_EQ(FailureText([&]() { requests_.HandleSetMountPointInformation(setShares.Context()); }), refusal);
                const RequestFor getAdvanced(GetAdvancedInformationText(), account);
                EXPECT_EQ(FailureText([&]() { requests_.HandleGetAdvancedInformation(getAdvanced.Context()); }), refusal);
                const RequestFor setAdvanced(SetAdvancedInformationText(ChannelType::Udt), account);
                EXPECT_EQ(FailureText([&]() { requests_.HandleSetAdvancedInformation(setAdvanced.Context()); }), refusal);
            }
            // A refused change never reaches the session callback.
            EXPECT_TRUE(dropped_.empty());
        }

        TEST_F(AdministrationRequestsTests, NewAccountsEndBlockedSessionsAndAnswerTheRequestersShares)
        {
            const std::vector<UserAccountData> accounts = {MakeAccount("ROOT", true), MakeAccount("anna")};
            // The replace and merge calls are told apart by their flag: the replace answers data
            // version 41 and the merge answers 42, and each version must reappear in its own
            // answer.
            EXPECT_CALL(userManagement_, SetUserAccounts(_, true)).WillOnce(Return(41));
            EXPECT_CALL(userManagement_, SetUserAccounts(_, false)).WillOnce(Return(42));
            // The requester's share names are asked for once per change.
            EXPECT_CALL(disk_, GetShareNames(_))
                .Times(2)
                .WillRepeatedly(SetArgReferee<0>(std::vector<std::wstring>{L"Public", L"Media"}));

            // Without replaceAll the whole list replaces the accounts.
            const RequestFor replace(SetUserAccountDataText(accounts, std::nullopt), administrator_);
            const auto replaced = ParseResponse<Rpc::SetUserAccountDataResponse>(
                requests_.HandleSetUserAccountData(replace.Context(), "root"));
            EXPECT_EQ(replaced->messageID, Message);
            EXPECT_EQ(replaced->dataVersion, 41);
            // The requester is found without regard to letter case.
            EXPECT_EQ(replaced->mountPoints, (std::vector<std::wstring>{L"Public", L"Media"}));

            // A partial list changes only the accounts it names: the sessions, and the requester's
            // shares, are weighed against the host's whole list after the change.
            const std::vector<UserAccountData> afterMerge = {MakeAccount("ROOT", true), MakeAccount("anna"),
                                                             MakeAccount("bert")};
            // Only the merge is expected to read the host's accounts back, so the strict mock
            // fails if the replace also reads them.
            EXPECT_CALL(userManagement_, GetUserAccounts(_)).WillOnce(SetArgReferee<0>(afterMerge));
            const RequestFor merge(SetUserAccountDataText({MakeAccount("anna")}, false), administrator_);
            const auto merged = ParseResponse<Rpc::SetUserAccountDataResponse>(
                requests_.HandleSetUserAccountData(merge.Context(), "root"));
            EXPECT_EQ(merged->dataVersion, 42);
            EXPECT_EQ(merged->mountPoints, (std::vector<std::wstring>{L"Public", L"Media"}));

            // Each change hands one list to the session callback: first the two accounts sent in
            // the replace, then the three read back after the merge.
            ASSERT_EQ(dropped_.size(), 2u);
            ASSERT_EQ(dropped_[0].size(), 2u);
            EXPECT_EQ(dropped_[0][0].GetUserName(), "ROOT");
            ASSERT_EQ(dropped_[1].size(), 3u);
            EXPECT_EQ(dropped_[1][0].GetUserName(), "ROOT");
            EXPECT_EQ(dropped_[1][2].GetUserName(), "bert");
        }

        TEST_F(AdministrationRequestsTests, AnAdministratorWhoRemovesItsOwnAccountIsAnsweredTheSingleRoot)
        {
            EXPECT_CALL(userManagement_, SetUserAccounts(_, true)).WillOnce(Return(7));
            const RequestFor request(SetUserAccountDataText({MakeAccount("anna")}, true), administrator_);
            const auto answer = ParseResponse<Rpc::SetUserAccountDataResponse>(
                requests_.HandleSetUserAccountData(request.Context(), "root"));
            // With the requester's own account missing from the new list, the answer is only the
            // root "/", and no share names are asked for.
            EXPECT_EQ(answer->mountPoints, std::vector<std::wstring>{L"/"});
            // The session callback is still given the new list once.
            EXPECT_EQ(dropped_.size(), 1u);

            // The lookup by name ignores letter case here too: "lena" finds "Lena", who is locked
            // to Home and so is answered the single root.
            EXPECT_EQ(requests_.GetMountPointsAfterAccountChange("lena", {MakeAccount("Lena", false, L"Home")}),
                      std::vector<std::wstring>{L"/"});
        }

        TEST_F(AdministrationRequestsTests, NewSharesGoToTheHostAndTheRequesterGetsTheNewShareNames)
        {
            const std::vector<MountPointInformation> shares = {{L"Public", L"/srv/public", false},
                                                               {L"Media", L"/srv/media", true}};
            // The mock matches only when the handler passes the shares through unchanged and in
            // order. Its return value 3 becomes the answer's data version.
            EXPECT_CALL(disk_, SetMountPointInformation(shares)).WillOnce(Return(3));
            EXPECT_CALL(disk_, GetShareNames(_)).WillOnce(SetArgReferee<0>(std::vector<std::wstring>{L"Public", L"Media"}));

            const RequestFor request(SetMountPointInformationText(shares), administrator_);
            const auto answer =
                ParseResponse<Rpc::SetMountPointInformationResponse>(requests_.HandleSetMountPointInformation(request.Context()));
            EXPECT_EQ(answer->messageID, Message);
            EXPECT_EQ(answer->dataVersion, 3);
            EXPECT_EQ(answer->mountPoints, (std::vector<std::wstring>{L"Public", L"Media"}));
        }

        TEST_F(AdministrationRequestsTests, ThePreferredChannelTypeIsTheConfigurations)
        {
            // The two answers are used in turn by the two rounds of the loop that follows.
            EXPECT_CALL(configuration_, GetAdvancedConnectionConfiguration())
                .WillOnce(Return(ChannelType::Udt))
                .WillOnce(Return(std::nullopt));
            for (const std::optional<ChannelType> expected : {std::optional<ChannelType>(ChannelType::Udt),
                                                              std::optional<ChannelType>()})
            {
                const RequestFor request(GetAdvancedInformationText(), administrator_);
                const auto answer = ParseResponse<Rpc::GetAdvancedInformationResponse>(
                    requests_.HandleGetAdvancedInformation(request.Context()));
                EXPECT_EQ(answer->messageID, Message);
                // The advanced information is present in the answer even when no channel type is
                // preferred.
                ASSERT_TRUE(answer->advancedInformation);
                EXPECT_EQ(answer->advancedInformation->connectionConfiguration.preferredChannelType, expected);
            }

            // Each set must arrive with the exact optional it was sent, including the empty one
            // for no preference.
            EXPECT_CALL(configuration_, SetAdvancedConnectionConfiguration(std::optional<ChannelType>(ChannelType::Tcp)));
            EXPECT_CALL(configuration_, SetAdvancedConnectionConfiguration(std::optional<ChannelType>()));
            for (const std::optional<ChannelType> preferred : {std::optional<ChannelType>(ChannelType::Tcp),
                                                               std::optional<ChannelType>()})
            {
                const RequestFor request(SetAdvancedInformationText(preferred), administrator_);
                EXPECT_EQ(ParseResponse<Rpc::SetAdvancedInformationResponse>(
                              requests_.HandleSetAdvancedInformation(request.Context()))
                              ->messageID,
                          Message);
            }
        }

        TEST_F(AdministrationRequestsTests, MissingCallbacksFailTheirRequests)
        {
            // A fresh HostCallbacks has no callback set, and the session callback is null. Each
            // handler reports the first callback it needs, naming it in its error text.
            HostCallbacks none;
            const Shares noShares(none, PhysicalView([]() { return std::vector<Pal::IO::ShellPlace>(); }));
            const AdministrationRequests requests(none, noShares, nullptr);
            const RequestFor getAccounts(GetUserAccountDataText(), administrator_);
            EXPECT_EQ(FailureText([&]() { requests.HandleGetUserAccountData(getAccounts.Context(), Current); }),
                      "The user management callback has not been set");
            const RequestFor setAccounts(SetUserAccountDataText({}, true), administrator_);
            EXPECT_EQ(FailureText([&]() { requests.HandleSetUserAccountData(setAccounts.Context(), "root"); }),
                      "The user management callback has not been set");
            const RequestFor setShares(SetMountPointInformationText({}), administrator_);
            EXPECT_EQ(FailureText([&]() { requests.HandleSetMountPointInformation(setShares.Context()); }),
                      "The disk operations callback has not been set");
            const RequestFor getAdvanced(GetAdvancedInformationText(), administrator_);
            EXPECT_EQ(FailureText([&]() { requests.HandleGetAdvancedInformation(getAdvanced.Context()); }),
                      "The configuration callback has not been set");
            const RequestFor setAdvanced(SetAdvancedInformationText(std::nullopt), administrator_);
            EXPECT_EQ(FailureText([&]() { requests.HandleSetAdvancedInformation(setAdvanced.Context()); }),
                      "The configuration callback has not been set");
        }
    }
}
