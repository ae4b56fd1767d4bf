/*
 * Tests upload and first-part download requests against strict mocks of four host callbacks, plus
 * the bandwidth rule NegotiateBandwidth. Each request test shows both where a request is refused
 * and what was or was not done first: which shares were resolved, which segment processors were
 * made and what was written. The checks cover read-only accounts, sizes no disk holds, free space,
 * the home share replacing the requested one, host paths outside the share, share roots that are
 * not absolute, paths named twice, and links leading out of the share.
 */
#include "Vantorel/Core/Server/TransferRequests.h"

#include "RequestContextSupport.h"
#include "ServerTestSupport.h"

#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "support/HostileShare.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
        using Types::IO::RelativeFileInformation;
        using Types::Network::OptionalBandwidth;
        using Types::Network::UploadDownloadLimits;
        using Types::Transfer::DataTransferDirection;

        const Pal::Guid Message = Pal::Guid::Parse("dddddddd-0000-0000-0000-000000000011");
        const Types::SoftwareVersion Current(7, 7);

        // Builds an upload request's XML for the given share. Each path becomes a 10-byte file
        // with mode 0644, small enough to pass the size and free space checks. The last flag
        // chooses a simulated or a real upload.
        std::string UploadText(const std::wstring& mountPoint, bool isSimulated,
                               const std::vector<std::wstring>& paths = {L"folder/file.bin"})
        {
            std::vector<RelativeFileInformation> files;
            for (const std::wstring& path : paths)
                files.emplace_back(path, 10, 0644, Pal::UtcDateTime(), false);
            return Rpc::UploadRequest::ToXml(Rpc::UploadRequest(Message, Current, "transfer", L"source",
                                                                L"destination", mountPoint, std::move(files),
                                                                Common::Channel::ChannelType::Tcp, std::nullopt, true,
                                                                65536, isSimulated));
        }

        // The requests run without a session in the table: a request that gets as far as attaching
        // its transfer fails there, after everything else was done.
        class TransferRequestsTests : public ::testing::Test
        {
        protected:
            // Every host callback the handlers can reach is a strict mock, so a call the test did
            // not expect fails it.
            TransferRequestsTests()
            {
                callbacks_.SetDiskOperationsCallback(&disk_);
                callbacks_.SetUserManagementCallback(&userManagement_);
                callbacks_.SetUserReportCallback(&userReport_);
                callbacks_.SetTransferReportCallback(&transferReport_);
            }

            StrictMock<MockDiskOperationsCallback> disk_;
            StrictMock<MockUserManagementCallback> userManagement_;
            StrictMock<MockUserReportCallback> userReport_;
            StrictMock<MockTransferReportCallback> transferReport_;
            HostCallbacks callbacks_;
            TransferRequests::Sessions sessions_;
            // Keyed by share name, as the counts of "Home" and "Other" show; an empty map means no
            // segment processor was made for simulated (or, in real_, real) uploads.
            DiskSegmentProcessors::Map simulated_;
            DiskSegmentProcessors::Map real_;
            DiskSegmentProcessors processors_{callbacks_, simulated_, real_};
            UdtConnectionBudget udtBudget_;
            // Declared after all it takes, so built once they exist.
            TransferRequests requests_{callbacks_, sessions_, processors_, udtBudget_};
            // A temporary folder that the mock hands out as a share's root.
            TestSupport::TemporaryFolder share_;
        };

        // NegotiateBandwidth takes the smallest present limit of the requested direction among the
        // server's, the account's and the proposal; std::nullopt means no limit. Limits are
        // {upload, download}, e.g. "account below server" gives a download of min(6000, 4000,
        // 9000) = 4000.
        TEST(NegotiateBandwidthTest, TheSmallestPresentLimitOfTheDirectionWins)
        {
            struct Case
            {
                const char* name;
                DataTransferDirection direction;
                UploadDownloadLimits server;
                UploadDownloadLimits account;
                OptionalBandwidth proposed;
                OptionalBandwidth expected;
            };
            const std::vector<Case> cases = {
                {"no limit anywhere", DataTransferDirection::Upload, {}, {}, std::nullopt, std::nullopt},
                {"proposal alone", DataTransferDirection::Download, {}, {}, Bits(5000), Bits(5000)},
                {"server alone", DataTransferDirection::Upload, {Bits(7000), std::nullopt}, {}, std::nullopt, Bits(7000)},
                {"account alone", DataTransferDirection::Download, {}, {std::nullopt, Bits(3000)}, std::nullopt,
                 Bits(3000)},
                {"proposal below both", DataTransferDirection::Upload, {Bits(9000), Bits(1)}, {Bits(8000), Bits(1)},
                 Bits(2000), Bits(2000)},
                {"server below proposal", DataTransferDirection::Upload, {Bits(1500), std::nullopt}, {Bits(8000), std::nullopt},
                 Bits(2000), Bits(1500)},
                {"account below server", DataTransferDirection::Download, {std::nullopt, Bits(6000)},
                 {std::nullopt, Bits(4000)}, Bits(9000), Bits(4000)},
                {"only the direction's limits count", DataTransferDirection::Download, {Bits(10), std::nullopt},
                 {Bits(20), std::nullopt}, std::nullopt, std::nullopt},
                {"equal limits", DataTransferDirection::Upload, {Bits(4000), std::nullopt}, {Bits(4000), std::nullopt},
                 Bits(4000), Bits(4000)},
            };
            for (const Case& test : cases)
            {
                SCOPED_TRACE(test.name);
                EXPECT_EQ(NegotiateBandwidth(test.direction, test.server, test.account, test.proposed), test.expected);
            }
        }

        // The fourth MakeAccount argument marks the account read-only; it is refused for simulated
        // and real uploads alike, and no processor is made.
        TEST_F(TransferRequestsTests, AReadOnlyUserCannotUploadAndNothingIsLookedAt)
        {
            // The strict host expects nothing.
            for (const bool isSimulated : {false, true})
            {
                const RequestFor request(UploadText(L"Share", isSimulated),
                                         MakeAccount("anna", false, std::wstring(), true));
                EXPECT_EQ(FailureText([&]() { requests_.HandleUpload(request.Context()); }),
                          "User does not have read access: anna");
            }
            EXPECT_TRUE(simulated_.empty());
            EXPECT_TRUE(real_.empty());
        }

        TEST_F(TransferRequestsTests, AnUploadOfSizesNoDiskHoldsIsRefusedBeforeAnythingIsLookedAt)
        {
            // The strict host expects nothing: no share is resolved, no partial file looked for.
            for (const std::int64_t size : {std::int64_t(1) << 62, std::int64_t(INT64_MAX)})
            {
                const std::string text = Rpc::UploadRequest::ToXml(Rpc::UploadRequest(
                    Message, Current, "transfer", L"source", L"destination", L"Share",
                    {RelativeFileInformation(L"huge.bin", size, 0644, Pal::UtcDateTime(), false)},
                    Common::Channel::ChannelType::Tcp, std::nullopt, true, 65536, false));
                const RequestFor request(text, MakeAccount("anna"));
                EXPECT_EQ(0u, FailureText([&]() { requests_.HandleUpload(request.Context()); })
                                  .rfind("Transfer too large: a file of " + std::to_string(size), 0));
            }
            EXPECT_TRUE(real_.empty());
        }

        TEST_F(TransferRequestsTests, AnUploadBeyondTheShareFreeSpaceIsRefusedBeforeAnythingIsWritten)
        {
            EXPECT_CALL(disk_, ResolveMountPoint(std::wstring(L"Share"), _, _))
                .WillOnce(DoAll(SetArgReferee<1>(L"Share"), SetArgReferee<2>(share_.WidePath())));
            // 2^49 bytes (512 TiB) is below the sizes refused outright but beyond the temporary
            // folder's free space, so this refusal comes after the share is resolved.
            const std::string text = Rpc::UploadRequest::ToXml(Rpc::UploadRequest(
                Message, Current, "transfer", L"source", L"destination", L"Share",
                {RelativeFileInformation(L"big.bin", std::int64_t(1) << 49, 0644, Pal::UtcDateTime(), false)},
                Common::Channel::ChannelType::Tcp, std::nullopt, true, 65536, false));
            const RequestFor request(text, MakeAccount("anna"));
            EXPECT_EQ(0u, FailureText([&]() { requests_.HandleUpload(request.Context()); })
                              .rfind("Not enough free space in ", 0));
            EXPECT_TRUE(real_.empty());
            // Nothing, not even a partial file, is written into the share.
            EXPECT_TRUE(std::filesystem::is_empty(share_.Path()));
        }

        TEST_F(TransferRequestsTests, AUserLockedToAHomeShareUploadsIntoItWhateverTheRequestNames)
        {
            // Only the home share is resolved: the strict host fails the test if "Other" is asked for.
            EXPECT_CALL(disk_, ResolveMountPoint(std::wstring(L"Home"), _, _))
                .WillOnce(DoAll(SetArgReferee<1>(L"Home"), SetArgReferee<2>(share_.WidePath())));
            // Expected once: reached only after the share is resolved, before the missing session
            // is found.
            EXPECT_CALL(userManagement_, GetFileOwner(_, _, _));
            const RequestFor request(UploadText(L"Other", true), MakeAccount("bert", false, L"Home"));

            EXPECT_EQ(FailureText([&]() { requests_.HandleUpload(request.Context()); }),
                      "Session not found: 11111111-0000-0000-0000-000000000001");
            // The simulated upload's processor is made for the home share, none for the requested
            // "Other".
            EXPECT_EQ(simulated_.count(L"Home"), 1u);
            EXPECT_EQ(simulated_.count(L"Other"), 0u);
            EXPECT_TRUE(real_.empty());
        }

        TEST_F(TransferRequestsTests, ADownloadOfAUserLockedToAHomeShareListsItsItemsThere)
        {
            share_.WriteFile("report.txt", "12345");
            const std::wstring file = (share_.Path() / "report.txt").wstring();
            EXPECT_CALL(disk_, ResolveMountPoint(std::wstring(L"Home"), _, _))
                .WillOnce(DoAll(SetArgReferee<1>(L"Home"), SetArgReferee<2>(share_.WidePath())));
            // The host is asked for the items under "Home", not "Other", and answers with the
            // absolute path of a real file inside the share.
            EXPECT_CALL(disk_, GetAbsoluteItemPaths(_, std::wstring(L"Home"), std::vector<std::wstring>{L"report.txt"}))
                .WillOnce(SetArgReferee<0>(std::vector<std::wstring>{file}));
            const RequestFor request(Rpc::DownloadPart1Request::ToXml(
                                         Rpc::DownloadPart1Request(Message, Current, L"Other", {L"report.txt"}, false)),
                                     MakeAccount("bert", false, L"Home"));

            // The file list is ready; only storing it for the missing session fails.
            EXPECT_EQ(FailureText([&]() { requests_.HandleDownloadPart1(request.Context()); }),
                      "Session not found: 11111111-0000-0000-0000-000000000001");
        }

        TEST_F(TransferRequestsTests, ADownloadItemThatTheHostPlacesOutsideTheShareIsRefused)
        {
            EXPECT_CALL(disk_, ResolveMountPoint(std::wstring(L"Share"), _, _))
                .WillOnce(DoAll(SetArgReferee<1>(L"Share"), SetArgReferee<2>(share_.WidePath())));
            // The host answers with a path that climbs out of the share root through "..", so
            // paths the host gives are checked too, not only the client's.
            EXPECT_CALL(disk_, GetAbsoluteItemPaths(_, _, _))
                .WillOnce(SetArgReferee<0>(std::vector<std::wstring>{(share_.Path() / ".." / "elsewhere").wstring()}));
            const RequestFor request(
                Rpc::DownloadPart1Request::ToXml(Rpc::DownloadPart1Request(Message, Current, L"Share", {L"item"}, false)),
                MakeAccount("anna"));

            EXPECT_THAT(FailureText([&]() { requests_.HandleDownloadPart1(request.Context()); }),
                        ::testing::StartsWith("Invalid path, outside the share: "));
        }
    
        // A share whose root the host cannot give as an absolute folder would place every path relative
        // to the server's working folder.
        TEST_F(TransferRequestsTests, AShareWithoutAnAbsoluteRootIsRefusedBeforeAnythingIsDone)
        {
            // An empty root and a relative one both count as no absolute root.
            for (const std::wstring root : {L"", L"relative/share"})
            {
                // Quoted, so the empty root is still visible in a failure's trace.
                SCOPED_TRACE(Pal::IO::QuotePath(root));
                // Two resolves for each root, one by the upload and one by the download; each pass
                // sets a new expectation, which gMock checks ahead of the used-up earlier one.
                EXPECT_CALL(disk_, ResolveMountPoint(std::wstring(L"Share"), _, _))
                    .Times(2)
                    .WillRepeatedly(DoAll(SetArgReferee<1>(L"Share"), SetArgReferee<2>(root)));
                const RequestFor upload(UploadText(L"Share", false), MakeAccount("anna"));
                EXPECT_EQ(FailureText([&]() { requests_.HandleUpload(upload.Context()); }),
                          "Cannot locate mount point for transfer.");
                const RequestFor download(Rpc::DownloadPart1Request::ToXml(
                                              Rpc::DownloadPart1Request(Message, Current, L"Share", {L"item"}, false)),
                                          MakeAccount("anna"));
                EXPECT_EQ(FailureText([&]() { requests_.HandleDownloadPart1(download.Context()); }),
                          "Cannot locate mount point for transfer.");
            }
            EXPECT_TRUE(real_.empty());
        }

        TEST_F(TransferRequestsTests, AnUploadIsRefusedWhenItNamesAPathTwiceOrMeetsALinkLeavingTheShare)
        {
            // The hostile share is laid out in share_'s folder; SnapshotOutside records what lies
            // outside it, so the last check shows nothing there changed.
            const TestSupport::HostileShare share(share_.Path());
            EXPECT_CALL(disk_, ResolveMountPoint(std::wstring(L"Share"), _, _))
                .WillRepeatedly(DoAll(SetArgReferee<1>(L"Share"), SetArgReferee<2>(share.Share().wstring())));
            const std::string before = share.SnapshotOutside();

            // "a.txt" is named twice and refused with the duplicate-path message.
            const RequestFor twice(UploadText(L"Share", false, {L"a.txt", L"b.txt", L"a.txt"}), MakeAccount("anna"));
            EXPECT_THAT(FailureText([&]() { requests_.HandleUpload(twice.Context()); }),
                        ::testing::StartsWith("The same path is named twice in one transfer: "));
            // Each path runs through an entry of the hostile share that must be refused as outside
            // it; "fine.txt" comes first, so one acceptable path does not let the request pass.
            for (const std::wstring path : {L"outsideDir/new.txt", L"up/outside/new.txt", L"top/new.txt",
                                            L"sub/escape/new.txt", L"loop/new.txt", L"outsideFile/new.txt"})
            {
                SCOPED_TRACE(Pal::IO::QuotePath(path));
                const RequestFor request(UploadText(L"Share", false, {L"fine.txt", path}), MakeAccount("anna"));
                EXPECT_THAT(FailureText([&]() { requests_.HandleUpload(request.Context()); }),
                            ::testing::StartsWith("Invalid path, outside the share: "));
            }
            // Two dots inside a name are no way out; the request gets as far as the missing session.
            EXPECT_CALL(userManagement_, GetFileOwner(_, _, _));
            // ".." inside "notes..txt" is part of a name, not a parent step; the simulated upload
            // passes every check and needs GetFileOwner once.
            const RequestFor dots(UploadText(L"Share", true, {L"notes..txt", L"insideDir/new.txt"}), MakeAccount("anna"));
            EXPECT_EQ(FailureText([&]() { requests_.HandleUpload(dots.Context()); }),
                      "Session not found: 11111111-0000-0000-0000-000000000001");
            // Neither the refused nor the accepted uploads changed anything outside the share.
            EXPECT_EQ(share.SnapshotOutside(), before);
        }
}
}
