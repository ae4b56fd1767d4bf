/*
 * Tests how browse requests are answered: each test encodes a request as XML, hands it to a
 * BrowseRequests handler as one user's context, and parses the XML answer back. The fixture routes
 * host calls through HostCallbacks to a strict mock of disk operations and builds Shares over it
 * and a physical view with no shell places. The handler gets a charging function that records
 * every cost and refuses once a reason is set. Expectations on the mock pin which share and path
 * each request reaches. That is how a locked user's traffic, the virtual root and a share's top
 * are told apart, and the recorded costs show when a folder's walk is charged.
 */
#include "Vantorel/Core/Server/BrowseRequests.h"

#include "RequestContextSupport.h"
#include "ServerTestSupport.h"

#include "Pal/IO/FolderWalk.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Server/AnsweredRefusal.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/ListingCost.h"
#include "Vantorel/Core/Server/Shares.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        namespace Rpc = Common::Rpc;
        using ::testing::_;
        using ::testing::DoAll;
        using ::testing::Return;
        using ::testing::SetArgReferee;
        using ::testing::StrictMock;
        using Types::IO::FileFolderTypes;
        using Types::IO::MountPointData;
        using Types::IO::RelativeFileInformation;

        // Fixed message ID put in each request; the listing test checks that the response echoes
        // it back as its messageID.
        const Pal::Guid Message = Pal::Guid::Parse("dddddddd-0000-0000-0000-000000000006");
        // Software version stamped on every request the tests build.
        const Types::SoftwareVersion Current(7, 7);

        class BrowseRequestsTests : public ::testing::Test
        {
        protected:
            // The disk callback must be in place before any handler runs; since the mock is
            // strict, any host call a test has not expected fails that test.
            BrowseRequestsTests() { callbacks_.SetDiskOperationsCallback(&disk_); }

            StrictMock<MockDiskOperationsCallback> disk_;
            HostCallbacks callbacks_;
            // Declared after callbacks_, so it is built over the already wired mock; the physical
            // view offers an empty list of shell places.
            Shares shares_{callbacks_, PhysicalView([]() { return std::vector<Pal::IO::ShellPlace>(); })};
            // What the listing's walk is charged, each time; refused with the reason when set.
            std::vector<std::size_t> charges_;
            // When set, the charging function copies it into the reason and returns false,
            // refusing the charge; reset() lets charges through again.
            std::optional<std::string> refusal_;
            // Each cost is pushed before the decision, so a refused charge still shows up in
            // charges_.
            BrowseRequests requests_{shares_, [this](const Types::Identifiers::SessionID&, std::size_t cost,
                                                     std::string& reason) {
                                         charges_.push_back(cost);
                                         if (refusal_)
                                             reason = *refusal_;
                                         return !refusal_;
                                     }};
            // An ordinary account; the first test shows it sees the host's share names but not
            // their paths.
            const UserAccountData anna_ = MakeAccount("anna");
            // Locked account: the tests expect its mount-point answer to be the single root "/",
            // and its listing and capacity requests to go to the "Home" share whatever share it
            // names.
            const UserAccountData locked_ = MakeAccount("lea", false, L"Home");
        };

        TEST_F(BrowseRequestsTests, MountPointsAreTheHostsSharesOrTheRootForALockedUser)
        {
            const std::vector<MountPointData> hostShares = {MountPointData(L"Share", L"Share", L"/srv/share")};
            // WillOnce on a strict mock: only Anna's request may reach the host, so the locked
            // user's answer has to be made without asking for mount points.
            EXPECT_CALL(disk_, GetMountPoints(_)).WillOnce(SetArgReferee<0>(hostShares));
            const std::string text = Rpc::GetMountPointsRequest::ToXml(Rpc::GetMountPointsRequest(Message, Current, false));
            const RequestFor ofAnna(text, anna_);
            const RequestFor ofLocked(text, locked_);

            // Anna names the share, but only an administrator learns where it lies.
            EXPECT_EQ(std::vector<MountPointData>{MountPointData(L"Share", L"Share", L"Share")},
                      ParseResponse<Rpc::GetMountPointsResponse>(requests_.HandleGetMountPoints(ofAnna.Context()))
                          ->mountPoints);
            // The locked user gets "/" for name, display name and path alike.
            EXPECT_EQ(std::vector<MountPointData>{MountPointData(L"/", L"/", L"/")},
                      ParseResponse<Rpc::GetMountPointsResponse>(requests_.HandleGetMountPoints(ofLocked.Context()))
                          ->mountPoints);
        }

        TEST_F(BrowseRequestsTests, ListingAndCapacityOfALockedUserGoToItsHomeShare)
        {
            const std::vector<RelativeFileInformation> entries = {RelativeFileInformation(L"Folder/a.txt", false)};
            // The request below names "Share"; this expectation matches only if the handler swaps
            // in "Home" while passing the folder, the recursion flag and the type filter on as
            // sent.
            EXPECT_CALL(disk_, ListDirectory(_, std::wstring(L"Home"), std::wstring(L"Folder"), true,
                                             FileFolderTypes::Files))
                .WillOnce(SetArgReferee<0>(entries));
            // Capacity is likewise asked of "Home", and its 1000 total and 400 free bytes must
            // come back unchanged.
            EXPECT_CALL(disk_, GetCapacity(std::wstring(L"Home"))).WillOnce(Return(Pal::IO::BytesTotalAndFree(1000, 400)));

            const RequestFor list(Rpc::ListFileOrDirectoryRequest::ToXml(Rpc::ListFileOrDirectoryRequest(
                                      Message, Current, L"Share", L"Folder", true, FileFolderTypes::Files, false)),
                                  locked_);
            const auto listed =
                ParseResponse<Rpc::ListFileOrDirectoryResponse>(requests_.HandleListFileOrDirectory(list.Context()));
            ASSERT_EQ(1u, listed->fileInformations.size());
            EXPECT_EQ(L"Folder/a.txt", listed->fileInformations[0].GetRelativePath());
            EXPECT_EQ(std::optional<Pal::Guid>(Message), listed->messageID);

            const RequestFor capacity(
                Rpc::GetCapacityRequest::ToXml(Rpc::GetCapacityRequest(Message, Current, L"Share", false)), locked_);
            const auto answered = ParseResponse<Rpc::GetCapacityResponse>(requests_.HandleGetCapacity(capacity.Context()));
            EXPECT_EQ(1000, answered->bytesTotal);
            EXPECT_EQ(400, answered->bytesFree);
        }

        // A folder may hold any number of entries whatever the request's few bytes: the host's walk of
        // it is charged to the request as it grows, and ended with the reason when there is no room.
        TEST_F(BrowseRequestsTests, AFoldersListingIsChargedAsTheHostsWalkGrowsAndRefusedWithoutRoom)
        {
            // 1500 empty files, more than the first charging step of 1024 names, so the walk is
            // charged twice.
            const TestSupport::TemporaryFolder folder;
            // Numbering from 100000 gives every name six digits, so each relative path is 14
            // characters: "Folder/" (7) plus "f" and six digits (7).
            for (int index = 0; index < 1500; ++index)
                folder.WriteFile("Folder/f" + std::to_string(100000 + index), "");
            // Matched by both requests below, hence WillRepeatedly; the action does a real walk of
            // the temporary folder, so the charges come from within that walk and not from the
            // mock.
            EXPECT_CALL(disk_, ListDirectory(_, std::wstring(L"Share"), std::wstring(L"Folder"), false,
                                             FileFolderTypes::FilesAndDirectories))
                .WillRepeatedly([&folder](std::vector<RelativeFileInformation>& entries, const std::wstring&,
                                          const std::wstring& relativePath, bool, FileFolderTypes) {
                    // As the host lists a share's folder: a walk with no growth of its own.
                    std::vector<Pal::IO::WalkedEntry> walked;
                    ASSERT_FALSE(Pal::IO::WalkFolder(Pal::IO::ConfinedRoot(folder.Path().wstring()), relativePath,
                                                     Pal::IO::WalkOptions{}, walked));
                    // The out-parameter is cleared before it is filled, so the answer holds
                    // exactly the walked names.
                    entries.clear();
                    for (const Pal::IO::WalkedEntry& entry : walked)
                        entries.emplace_back(entry.name, false);
                });
            const std::string text = Rpc::ListFileOrDirectoryRequest::ToXml(Rpc::ListFileOrDirectoryRequest(
                Message, Current, L"Share", L"Folder", false, FileFolderTypes::FilesAndDirectories, false));

            const RequestFor first(text, anna_);
            EXPECT_EQ(1500u, ParseResponse<Rpc::ListFileOrDirectoryResponse>(
                                 requests_.HandleListFileOrDirectory(first.Context()))
                                 ->fileInformations.size());
            // Told as the names are read, in steps, before the entries are made: "Folder/f101234" is 14.
            ASSERT_EQ(2u, charges_.size());
            // First step at 1024 names: 1024 × 14 = 14336 bytes of names.
            EXPECT_EQ(ListingCostOf(1024, 1024 * 14, 0), charges_[0]);
            // The final charge covers all 1500 names, 1500 × 14 = 21000 bytes, so each charge
            // counts everything read so far, not only the latest step.
            EXPECT_EQ(ListingCostOf(1500, 1500 * 14, 0), charges_[1]);

            // From here every charge is refused with this reason.
            refusal_ = "no room";
            charges_.clear();
            try
            {
                const RequestFor second(text, anna_);
                // Expected to throw at the first charge of the walk, before any answer is built.
                requests_.HandleListFileOrDirectory(second.Context());
                // Reached only if the handler returned normally.
                ADD_FAILURE() << "the listing was answered without room for it";
            }
            catch (const AnsweredRefusal& refusal)
            {
                // The refusal carries the charging function's reason as its text.
                EXPECT_STREQ("no room", refusal.what());
            }
            // Only the refused charge is recorded: the walk stops there and does not go on to
            // 1500.
            EXPECT_EQ(1u, charges_.size());

            // Other walks of the thread are not charged once the request is answered.
            refusal_.reset();
            charges_.clear();
            // The same walk of the same folder, on the same thread, but after the request has been
            // answered.
            std::vector<Pal::IO::WalkedEntry> walked;
            ASSERT_FALSE(Pal::IO::WalkFolder(Pal::IO::ConfinedRoot(folder.Path().wstring()), L"Folder",
                                             Pal::IO::WalkOptions{}, walked));
            // No charge may reach the request's charging function from a walk outside the request.
            EXPECT_TRUE(charges_.empty());
        }

        // "/" is the top of a mount point, or the virtual root of the shares without one; it reaches the
        // routing of the shares rather than being refused as a path from the root of the disk.
        TEST_F(BrowseRequestsTests, ListingSlashReachesTheVirtualRootOrTheTopOfAShare)
        {
            // One share in the virtual root, and one file at that share's top.
            const std::vector<RelativeFileInformation> shares = {RelativeFileInformation(L"Public", true)};
            const std::vector<RelativeFileInformation> top = {RelativeFileInformation(L"a.txt", false)};
            // With an empty mount point, "/" is sent to ListRoot with the path kept as "/".
            EXPECT_CALL(disk_, ListRoot(_, false, std::wstring(L"/"))).WillOnce(SetArgReferee<0>(shares));
            // Naming a share keeps "/" as the path within that share; it is not refused as an
            // absolute path.
            EXPECT_CALL(disk_, ListDirectory(_, std::wstring(L"Public"), std::wstring(L"/"), false,
                                             FileFolderTypes::FilesAndDirectories))
                .WillOnce(SetArgReferee<0>(top));

            // Builds and answers the same "/" listing for the given mount point and returns only
            // the entries.
            const auto list = [&](const std::wstring& mountPoint) {
                const RequestFor request(
                    Rpc::ListFileOrDirectoryRequest::ToXml(Rpc::ListFileOrDirectoryRequest(
                        Message, Current, mountPoint, L"/", false, FileFolderTypes::FilesAndDirectories, false)),
                    anna_);
                return ParseResponse<Rpc::ListFileOrDirectoryResponse>(
                           requests_.HandleListFileOrDirectory(request.Context()))
                    ->fileInformations;
            };
            // Empty mount point: the virtual root, whose one entry is the share.
            const std::vector<RelativeFileInformation> root = list(L"");
            ASSERT_EQ(1u, root.size());
            EXPECT_EQ(L"Public", root[0].GetRelativePath());
            const std::vector<RelativeFileInformation> inShare = list(L"Public");
            ASSERT_EQ(1u, inShare.size());
            EXPECT_EQ(L"a.txt", inShare[0].GetRelativePath());
        }
    }
}
