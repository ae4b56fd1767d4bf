/*
 * Tests the file-system handlers, which compare a client's file list with a share, create, rename
 * and remove items, and report what was changed. Each test encodes a request as XML, answers it
 * with FileSystemRequests as a given account, and either parses the XML reply or captures the
 * failure text. The fixture wires strict mocks for disk operations, user management and user
 * reports into HostCallbacks, so every host call and every report must be expected. A charging
 * function records each cost and refuses any cost above room_. A temporary folder serves as the
 * share's location on disk wherever a handler reads real files.
 */
#include "Vantorel/Core/Server/FileSystemRequests.h"

#include "RequestContextSupport.h"
#include "ServerTestSupport.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "support/HostileShare.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        namespace Rpc = Common::Rpc;
        using ::testing::_;
        using ::testing::DoAll;
        using ::testing::InSequence;
        using ::testing::Return;
        using ::testing::SetArgReferee;
        using ::testing::StrictMock;
        using ::testing::Throw;
        using Types::IO::RelativeFileInformation;

        // Message ID put into every request here.
        const Pal::Guid Message = Pal::Guid::Parse("dddddddd-0000-0000-0000-000000000007");
        const Types::SoftwareVersion Current(7, 7);
        // Write time in seconds since the epoch, set on the files and sent in the descriptions, so
        // a file counts as unchanged only when both agree.
        const std::int64_t Written = 1700000000;

        class FileSystemRequestsTests : public ::testing::Test
        {
        protected:
            // All three strict mocks must be registered before any handler reaches the host.
            FileSystemRequestsTests()
            {
                callbacks_.SetDiskOperationsCallback(&disk_);
                callbacks_.SetUserManagementCallback(&userManagement_);
                callbacks_.SetUserReportCallback(&userReport_);
            }

            StrictMock<MockDiskOperationsCallback> disk_;
            StrictMock<MockUserManagementCallback> userManagement_;
            StrictMock<MockUserReportCallback> userReport_;
            HostCallbacks callbacks_;
            // What the handlers are charged, each time; beyond the room a charge is refused.
            std::vector<std::size_t> charges_;
            // Largest size_t by default, so every charge is accepted until a test lowers it.
            std::size_t room_ = std::numeric_limits<std::size_t>::max();
            // Each cost is recorded even when refused; a cost exactly equal to room_ still passes.
            FileSystemRequests requests_{callbacks_, [this](const Types::Identifiers::SessionID&, std::size_t cost,
                                                            std::string& reason) {
                                             charges_.push_back(cost);
                                             if (cost <= room_)
                                                 return true;
                                             reason = "No room for this request.";
                                             return false;
                                         }};
            // Real folder used as the share's location on disk for the difference and removal
            // tests.
            TestSupport::TemporaryFolder share_;
        };

        TEST_F(FileSystemRequestsTests, OnlyMissingOrChangedRegularFilesDiffer)
        {
            // Every file holds 5 bytes except longer.bin, which holds 7, against the size 5 sent
            // for all of them.
            const std::filesystem::path same = share_.WriteFile("same.bin", "12345");
            const std::filesystem::path older = share_.WriteFile("older.bin", "12345");
            const std::filesystem::path longer = share_.WriteFile("longer.bin", "1234567");
            std::filesystem::create_directories(share_.Path() / "folder");
            ASSERT_TRUE(Pal::IO::SetLastWriteTime(same.wstring(), Written));
            // One second earlier than the time sent, so for older.bin only the time differs.
            ASSERT_TRUE(Pal::IO::SetLastWriteTime(older.wstring(), Written - 1));
            ASSERT_TRUE(Pal::IO::SetLastWriteTime(longer.wstring(), Written));
            // The handler resolves "Share" once, to the temporary folder, for the whole list.
            EXPECT_CALL(disk_, ResolveMountPoint(std::wstring(L"Share"), _, _))
                .WillOnce(DoAll(SetArgReferee<1>(L"Share"), SetArgReferee<2>(share_.WidePath())));

            const Pal::UtcDateTime time = Pal::UtcDateTime::FromSecondsSinceEpoch(Written);
            const RequestFor request(
                Rpc::ResolveFileDifferenceRequest::ToXml(Rpc::ResolveFileDifferenceRequest(
                    Message, Current, L"Share",
                    {RelativeFileInformation(L"missing.bin", 5, 0644, time, false),
                     RelativeFileInformation(L"same.bin", 5, 0644, time, false),
                     RelativeFileInformation(L"folder", 5, 0644, time, false),
                     RelativeFileInformation(L"older.bin", 5, 0644, time, false),
                     RelativeFileInformation(L"longer.bin", 5, 0644, time, false)})),
                MakeAccount("anna"));

            const auto response = ParseResponse<Rpc::ResolveFileDifferenceResponse>(
                requests_.HandleResolveFileDifference(request.Context()));
            // Indices into the sent list: 0 (missing), 3 (older) and 4 (longer) differ; 1 matches
            // in size and time, and 2 is a folder and is not reported.
            EXPECT_EQ((std::vector<std::int32_t>{0, 3, 4}), response->fileDifferenceDataList);
        }

        TEST_F(FileSystemRequestsTests, NothingBehindALinkThatLeavesTheShareIsLookedAt)
        {
            // HostileShare provides the share and an outside folder; the files whose times are set
            // below must already exist there, or the assertions fail.
            const TestSupport::HostileShare share(share_.Path());
            // Outside, a file exactly like the one described; inside, one too.
            ASSERT_TRUE(Pal::IO::SetLastWriteTime((share.Outside() / "secret.txt").wstring(), Written));
            ASSERT_TRUE(Pal::IO::SetLastWriteTime((share.Share() / "sub/file.txt").wstring(), Written));
            EXPECT_CALL(disk_, ResolveMountPoint(std::wstring(L"Share"), _, _))
                .WillOnce(DoAll(SetArgReferee<1>(L"Share"), SetArgReferee<2>(share.Share().wstring())));

            const Pal::UtcDateTime time = Pal::UtcDateTime::FromSecondsSinceEpoch(Written);
            const RequestFor request(
                Rpc::ResolveFileDifferenceRequest::ToXml(Rpc::ResolveFileDifferenceRequest(
                    Message, Current, L"Share",
                    {RelativeFileInformation(L"outsideDir/secret.txt", 6, 0644, time, false),
                     RelativeFileInformation(L"up/outside/secret.txt", 6, 0644, time, false),
                     RelativeFileInformation(L"top/outside/secret.txt", 6, 0644, time, false),
                     RelativeFileInformation(L"loop/secret.txt", 6, 0644, time, false),
                     RelativeFileInformation(L"insideDir/file.txt", 4, 0644, time, false)})),
                MakeAccount("anna"));

            const auto response = ParseResponse<Rpc::ResolveFileDifferenceResponse>(
                requests_.HandleResolveFileDifference(request.Context()));
            // The four entries that lead to secret.txt are all reported as differing, although the
            // outside file has the described time; only index 4, which matches the file inside the
            // share in size 4 and time, is left out.
            EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2, 3}), response->fileDifferenceDataList);
        }

        TEST_F(FileSystemRequestsTests, AReadOnlyUserChangesNothingAndTheHostIsNotAskedToChange)
        {
            // Read-only account: the strict disk mock has no CreateDirectory or RemoveItems
            // expectation, so any attempt to change the share would fail the test.
            const UserAccountData reader = MakeAccount("rita", false, L"", true);
            const RequestFor create(Rpc::CreateDirectoryRequest::ToXml(
                                        Rpc::CreateDirectoryRequest(Message, Current, L"Share", L"new")),
                                    reader);
            EXPECT_EQ("User does not have read access: rita",
                      FailureText([&] { requests_.HandleCreateDirectory(create.Context()); }));

            // Removal looks the items up first, for its report.
            EXPECT_CALL(disk_, GetAbsolutePath(_, std::wstring(L"Share"), std::wstring(L"old")))
                .WillOnce(SetArgReferee<0>((share_.Path() / "old").wstring()));
            const RequestFor remove(Rpc::RemoveFilesOrDirectoriesRequest::ToXml(
                                        Rpc::RemoveFilesOrDirectoriesRequest(Message, Current, L"Share", {L"old"})),
                                    reader);
            EXPECT_EQ("User does not have read access: rita",
                      FailureText([&] { requests_.HandleRemoveFilesOrDirectories(remove.Context()); }));
        }

        TEST_F(FileSystemRequestsTests, EveryRemovedItemIsReportedEvenWhenAnEarlierReportFails)
        {
            EXPECT_CALL(disk_, GetAbsolutePath(_, _, std::wstring(L"a")))
                .WillOnce(SetArgReferee<0>((share_.Path() / "a").wstring()));
            EXPECT_CALL(disk_, GetAbsolutePath(_, _, std::wstring(L"b")))
                .WillOnce(SetArgReferee<0>((share_.Path() / "b").wstring()));
            // Both items go to the host in one call, in the order they were sent.
            EXPECT_CALL(disk_, RemoveItems(std::wstring(L"Share"), std::vector<std::wstring>{L"a", L"b"}))
                .WillOnce(Return(true));
            {
                // The first report throws, yet the second must still be made, and the removal
                // still answers true.
                InSequence order;
                EXPECT_CALL(userReport_, ReportRemove(_, _, _, _)).WillOnce(Throw(std::runtime_error("full")));
                EXPECT_CALL(userReport_, ReportRemove(_, _, _, _));
            }
            const RequestFor remove(Rpc::RemoveFilesOrDirectoriesRequest::ToXml(
                                        Rpc::RemoveFilesOrDirectoriesRequest(Message, Current, L"Share", {L"a", L"b"})),
                                    MakeAccount("anna"));

            const auto response = ParseResponse<Rpc::RemoveFilesOrDirectoriesResponse>(
                requests_.HandleRemoveFilesOrDirectories(remove.Context()));
            EXPECT_TRUE(response->filesOrDirectoriesRemoved);
        }

        // The answer has no place for the outcome: a rename that did nothing fails, unreported.
        // A removal keeps a record of each item, its absolute path and status, for the report written
        // after it: a list of long paths holds them all once more. Each is charged before it is made,
        // and a request without room for them removes nothing.
        TEST_F(FileSystemRequestsTests, ARemovalIsChargedTheRecordsOfItsItemsBeforeItRemovesAnything)
        {
            // 15 levels of 250 'd' and a slash: 15 × 251 = 3765 characters.
            std::wstring folders;
            for (int level = 0; level < 15; ++level)
                folders += std::wstring(250, L'd') + L"/";
            std::vector<std::wstring> paths;
            // Each path is 3765 + 4 ("item") + 1 digit = 3770 characters, and there are ten of
            // them.
            for (int item = 0; item < 10; ++item)
                paths.push_back(folders + L"item" + std::to_wstring(item));
            EXPECT_CALL(disk_, GetAbsolutePath(_, std::wstring(L"Share"), _))
                .WillRepeatedly([this](std::wstring& absolute, const std::wstring&, const std::wstring& relative) {
                    absolute = share_.WidePath() + L"/" + relative;
                });
            // Fixed part of the ten records, before the bytes their paths hold.
            std::size_t records = paths.size() * sizeof(Types::IO::AbsoluteFileInformation);
            // What the records hold at the least, known before any is made: their paths beneath the share.
            std::size_t least = records;
            for (const std::wstring& path : paths)
            {
                // Each record's absolute path: the share path, one slash, then the 3770-character
                // relative path.
                records += Types::IO::AbsoluteFileInformation::HeldBytesFor(share_.WidePath().size() + 1 + path.size());
                least += Types::IO::AbsoluteFileInformation::HeldBytesFor(path.size() + 1);
            }
            struct Case
            {
                const char* name;
                std::size_t room;
                bool removed;
            };
            // Unlimited room lets the removal run; half of the full total, or none, must refuse
            // it.
            const std::vector<Case> cases{{"room for every record", std::numeric_limits<std::size_t>::max(), true},
                                          {"room for half of them", records / 2, false},
                                          {"no room at all", 0, false}};
            for (const Case& test : cases)
            {
                SCOPED_TRACE(test.name);
                room_ = test.room;
                charges_.clear();
                const RequestFor remove(Rpc::RemoveFilesOrDirectoriesRequest::ToXml(
                                            Rpc::RemoveFilesOrDirectoriesRequest(Message, Current, L"Share", paths)),
                                        MakeAccount("anna"));
                if (test.removed)
                {
                    // Armed only when removal is expected; in the other cases the strict mock
                    // turns any RemoveItems call into a failure, which shows that a refused
                    // request removes nothing.
                    EXPECT_CALL(disk_, RemoveItems(std::wstring(L"Share"), paths)).WillOnce(Return(true));
                    // One report per removed item.
                    EXPECT_CALL(userReport_, ReportRemove(_, _, _, _)).Times(static_cast<int>(paths.size()));
                    const auto response = ParseResponse<Rpc::RemoveFilesOrDirectoriesResponse>(
                        requests_.HandleRemoveFilesOrDirectories(remove.Context()));
                    EXPECT_TRUE(response->filesOrDirectoriesRemoved);
                }
                else
                {
                    EXPECT_EQ("No room for this request.",
                              FailureText([&] { requests_.HandleRemoveFilesOrDirectories(remove.Context()); }));
                }
                // Even a refused request is charged at least once, and its first charge already
                // covers the records' relative paths.
                ASSERT_FALSE(charges_.empty());
                EXPECT_GE(charges_.front(), least);
                // Charges never decrease from one to the next.
                EXPECT_TRUE(std::is_sorted(charges_.begin(), charges_.end()));
                if (test.removed)
                {
                    // Only a completed removal has been charged for the full records with absolute
                    // paths.
                    EXPECT_GE(charges_.back(), records);
                }
                ::testing::Mock::VerifyAndClearExpectations(&disk_);
                ::testing::Mock::VerifyAndClearExpectations(&userReport_);
                EXPECT_CALL(disk_, GetAbsolutePath(_, std::wstring(L"Share"), _))
                    .WillRepeatedly([this](std::wstring& absolute, const std::wstring&, const std::wstring& relative) {
                        absolute = share_.WidePath() + L"/" + relative;
                    });
            }
        }

        TEST_F(FileSystemRequestsTests, ARenameThatDidNothingFailsAndOnlyOneThatWasDoneIsReported)
        {
            // The owner is looked up with an empty name on both attempts, whether or not the
            // rename succeeds.
            EXPECT_CALL(userManagement_, GetFileOwner(_, _, std::wstring())).Times(2);
            // The first attempt does nothing; the second hands back the absolute old and new paths
            // through its out-parameters.
            EXPECT_CALL(disk_, Rename(_, std::wstring(L"Share"), std::wstring(L"old"), std::wstring(L"new"), _, _))
                .WillOnce(Return(false))
                .WillOnce(DoAll(SetArgReferee<4>(L"/share/old"), SetArgReferee<5>(L"/share/new"), Return(true)));
            // Only the successful rename is reported, with the paths the host returned.
            EXPECT_CALL(userReport_, ReportRename(_, _, _, std::wstring(L"/share/old"), std::wstring(L"/share/new")))
                .Times(1);
            const std::string text = Rpc::RenameFileOrDirectoryRequest::ToXml(
                Rpc::RenameFileOrDirectoryRequest(Message, Current, L"Share", L"old", L"new"));
            const RequestFor first(text, MakeAccount("anna"));
            const RequestFor second(text, MakeAccount("anna"));

            // A rename that did nothing throws with this text and gives no answer.
            EXPECT_EQ("Cannot rename old to new in Share",
                      FailureText([&] { requests_.HandleRenameFileOrDirectory(first.Context()); }));
            EXPECT_NO_THROW(ParseResponse<Rpc::RenameFileOrDirectoryResponse>(
                requests_.HandleRenameFileOrDirectory(second.Context())));
        }

        TEST_F(FileSystemRequestsTests, ACreatedFolderIsReportedAndAFolderNotCreatedIsNot)
        {
            // The owner of "new" is looked up on both attempts.
            EXPECT_CALL(userManagement_, GetFileOwner(_, _, std::wstring(L"new"))).Times(2);
            EXPECT_CALL(disk_, CreateDirectory(_, std::wstring(L"Share"), std::wstring(L"new")))
                .WillOnce(Return(false))
                .WillOnce(Return(true));
            // The report names the share joined with the folder, and it is made once, by the
            // second attempt.
            EXPECT_CALL(userReport_, ReportCreateDirectory(Pal::IO::Combine(L"Share", L"new"), _, _, _)).Times(1);
            // The same request twice; each arrives as a document of its own.
            const std::string text =
                Rpc::CreateDirectoryRequest::ToXml(Rpc::CreateDirectoryRequest(Message, Current, L"Share", L"new"));
            const RequestFor first(text, MakeAccount("anna"));
            const RequestFor second(text, MakeAccount("anna"));

            // Unlike a rename, a failed creation is an ordinary answer with directoryCreated
            // false.
            EXPECT_FALSE(ParseResponse<Rpc::CreateDirectoryResponse>(requests_.HandleCreateDirectory(first.Context()))
                             ->directoryCreated);
            EXPECT_TRUE(ParseResponse<Rpc::CreateDirectoryResponse>(requests_.HandleCreateDirectory(second.Context()))
                            ->directoryCreated);
        }
    }
}
