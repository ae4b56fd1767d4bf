/*
 * Tests status requests: the free function FilterDiskStatusForAccount, and StatusRequests handlers
 * fed XML requests through RequestFor, backed by a strict mock host and an empty session table.
 * For a locked account the filter cuts the disk list down to its home share, renamed "/", and
 * zeroes the version. The mount point status handler, by contrast, returns the host's whole list
 * unchanged. A handler that needs a session fails on the empty table, and a locked account is
 * refused the all-sessions request before the host is asked anything.
 */
#include "Vantorel/Core/Server/StatusRequests.h"

#include "RequestContextSupport.h"
#include "ServerTestSupport.h"

#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Server/HostCallbacks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        namespace Rpc = Common::Rpc;
        using ::testing::_;
        using ::testing::DoAll;
        using ::testing::SetArgReferee;
        using ::testing::StrictMock;
        using Types::IO::DiskStatus;

        // Each request's message id, expected back as the response's messageID.
        const Pal::Guid Message = Pal::Guid::Parse("dddddddd-0000-0000-0000-000000000005");
        const Types::SoftwareVersion Current(7, 7);

        // The second name is lower case, so the match with a home share of "Home" has to ignore
        // case.
        const std::vector<DiskStatus> HostDisks = {DiskStatus(L"Share", 100, 40), DiskStatus(L"home", 900, 300)};

        TEST(FilterDiskStatusForAccountTests, ALockedUserSeesOnlyItsHomeShareAsTheRoot)
        {
            struct Case
            {
                const char* name;
                UserAccountData account;
                std::vector<DiskStatus> expected;
                // What the version out-parameter must hold after filtering; it always starts at 7.
                std::int32_t expectedVersion;
            };
            // Unlocked: list and version stay as they are. Locked to "Home": only "home" remains,
            // renamed "/" with its figures 900 and 300, and the version becomes 0. Locked to a
            // share the host does not list: an empty list, and version 0.
            const std::vector<Case> cases = {
                {"not locked: everything", MakeAccount("anna"), HostDisks, 7},
                {"locked, found without regard to case", MakeAccount("anna", false, L"Home"),
                 {DiskStatus(L"/", 900, 300)}, 0},
                {"locked to a share the host does not list", MakeAccount("anna", false, L"Gone"), {}, 0},
            };
            for (const Case& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                // Fresh copies for each case, because the filter changes both arguments in place.
                std::vector<DiskStatus> disks = HostDisks;
                std::int32_t version = 7;
                FilterDiskStatusForAccount(testCase.account, disks, version);
                EXPECT_EQ(testCase.expected, disks);
                EXPECT_EQ(testCase.expectedVersion, version);
            }
        }

        class StatusRequestsTests : public ::testing::Test
        {
        protected:
            StatusRequestsTests() { callbacks_.SetDiskOperationsCallback(&disk_); }

            StrictMock<MockDiskOperationsCallback> disk_;
            HostCallbacks callbacks_;
            StatusRequests::Sessions sessions_;
            StatusRequests requests_{callbacks_, sessions_};
        };

        TEST_F(StatusRequestsTests, TheMountPointStatusIsTheHostsWholeListEvenForALockedUser)
        {
            // The host also reports 3 through its second argument; only the disk list is checked.
            EXPECT_CALL(disk_, GetDiskStatus(_, _)).WillOnce(DoAll(SetArgReferee<0>(HostDisks), SetArgReferee<1>(3)));
            // The account is locked to "home", the one share HostDisks lists under that name.
            const RequestFor request(
                Rpc::GetMountPointStatusRequest::ToXml(Rpc::GetMountPointStatusRequest(Message, Current)),
                MakeAccount("anna", false, L"home"));

            const std::string text = requests_.HandleGetMountPointStatus(request.Context());

            const auto response = ParseResponse<Rpc::GetMountPointStatusResponse>(text);
            // Both disks come back although the account is locked, so this handler does not apply
            // FilterDiskStatusForAccount.
            EXPECT_EQ(HostDisks, response->diskStatusList);
            EXPECT_EQ(std::optional<Pal::Guid>(Message), response->messageID);
        }

        TEST_F(StatusRequestsTests, StatusRequestsOfASessionThatIsGoneFail)
        {
            // One host call is expected, so the host is asked for disk status before the session
            // lookup fails.
            EXPECT_CALL(disk_, GetDiskStatus(_, _)).WillOnce(SetArgReferee<0>(HostDisks));
            const RequestFor overall(Rpc::OverallStatusRequest::ToXml(Rpc::OverallStatusRequest(Message, Current, {})),
                                  MakeAccount("anna"));
            // The id is the session named by the request's context, which the empty sessions_
            // table does not hold.
            EXPECT_EQ("Session not found: 11111111-0000-0000-0000-000000000001",
                      FailureText([&] { requests_.HandleOverallStatus(overall.Context()); }));
        }

        TEST_F(StatusRequestsTests, ALockedUserMayNotAskForAllSessionsAndTheHostIsNotAsked)
        {
            const RequestFor request(Rpc::GetOverallStatusOfAllSessionsRequest::ToXml(
                                      Rpc::GetOverallStatusOfAllSessionsRequest(Message, Current)),
                                  MakeAccount("anna", false, L"home"));
            // No host call is expected, so the refusal comes before the host is asked.
            EXPECT_EQ("Operation is not valid for a locked to home user.",
                      FailureText([&] { requests_.HandleGetOverallStatusOfAllSessions(request.Context()); }));
        }
    }
}
