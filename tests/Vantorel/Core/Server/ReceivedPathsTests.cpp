/*
 * Tests the received path checks and shows that file system, browse and transfer request handlers
 * refuse a bad path before anything reaches the host. BadPaths lists names that could escape a
 * share or that its file system cannot hold; for each one the fixture builds a request, runs the
 * handler and expects exactly the text Types::IO::ValidateReceivedRelativePath gives for that
 * path. The host callbacks are strict mocks with no expectations, so a handler that passed a bad
 * path on would fail the test there, and the account is an administrator so that only the path
 * check can refuse.
 */
#include "Vantorel/Core/Server/ReceivedPaths.h"

#include "RequestContextSupport.h"
#include "ServerTestSupport.h"

#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Server/BrowseRequests.h"
#include "Vantorel/Core/Server/FileSystemRequests.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/Shares.h"
#include "Vantorel/Core/Server/TransferRequests.h"
#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        namespace Rpc = Common::Rpc;
        using ::testing::StrictMock;
        using Types::IO::RelativeFileInformation;

        // Every request built below uses this message id and version; they only need to be
        // well-formed.
        const Pal::Guid Message = Pal::Guid::Parse("dddddddd-0000-0000-0000-000000000009");
        const Types::SoftwareVersion Current(7, 7);

        // Paths that could name something outside a share, or something the share's file system
        // cannot hold.
        const std::vector<std::wstring> BadPaths = {
            L"..",
            L"a/../../b",
            L"a\\..\\..\\b",
            L"/etc",
            L"/etc/passwd",
            L"\\x",
            L"C:x",
            L"C:\\Windows",
            std::wstring(L"a\0b", 3),
            L"a\nb",
            L"a\x1b" L"b",
            L"a//b",
            L"a/",
            L"./a",
            L"a/./b",
        };

        // Each character outside printable ASCII becomes '?', so trace text for paths holding NUL,
        // newline or escape stays readable: L"a\nb" prints as "a?b".
        std::string Printable(const std::wstring& path)
        {
            std::string text;
            for (const wchar_t character : path)
                text += character >= 0x20 && character < 0x7F ? static_cast<char>(character) : '?';
            return text;
        }

        // Every host callback is strict and expects nothing: a request that reaches the host fails
        // the test.
        class ReceivedPathsTests : public ::testing::Test
        {
        protected:
            ReceivedPathsTests()
            {
                // All four callbacks are set so a handler that got past the path check would meet
                // a strict mock, not a "callback has not been set" failure that could hide the
                // fault.
                callbacks_.SetDiskOperationsCallback(&disk_);
                callbacks_.SetUserManagementCallback(&userManagement_);
                callbacks_.SetUserReportCallback(&userReport_);
                callbacks_.SetTransferReportCallback(&transferReport_);
            }

            // The handler refuses the request for every bad path, with the path check's own text.
            void ExpectEveryBadPathRefused(const char* method,
                                           const std::function<std::string(const std::wstring&)>& requestFor,
                                           const std::function<std::string(const Rpc::RequestContext&)>& handle)
            {
                for (const std::wstring& path : BadPaths)
                {
                    SCOPED_TRACE(std::string(method) + " with \"" + Printable(path) + "\"");
                    const RequestFor request(requestFor(path), account_);
                    // The expected text comes from the validator itself, so the handler must fail
                    // at its path check and not at some other step that merely also fails.
                    const std::string expected = FailureText([&]() { Types::IO::ValidateReceivedRelativePath(path); });
                    // A path the validator accepted would make the comparison meaningless, so the
                    // assertion ends the helper at the first such path.
                    ASSERT_NE(expected, "no failure");
                    EXPECT_EQ(FailureText([&]() { handle(request.Context()); }), expected);
                }
            }

            StrictMock<MockDiskOperationsCallback> disk_;
            StrictMock<MockUserManagementCallback> userManagement_;
            StrictMock<MockUserReportCallback> userReport_;
            StrictMock<MockTransferReportCallback> transferReport_;
            HostCallbacks callbacks_;
            // An administrator that is neither read-only nor locked to home passes every privilege
            // check, leaving the path check as the only possible refusal.
            UserAccountData account_ = MakeAccount("anna", true);
        };

        TEST_F(ReceivedPathsTests, GoodPathsPassAndTheShareItselfOnlyWhereAllowed)
        {
            EXPECT_NO_THROW(CheckReceivedPath(L"folder/file.bin"));
            EXPECT_NO_THROW(CheckReceivedPath(L"folder\\file.bin"));
            EXPECT_NO_THROW(CheckReceivedPaths(std::vector<std::wstring>{L"a", L"b/c"}));
            // The "OrShare" forms accept an empty path as naming the share itself, while the plain
            // forms refuse it, as the next lines show.
            EXPECT_NO_THROW(CheckReceivedPathOrShare(L""));
            EXPECT_NO_THROW(CheckReceivedPathsOrShare({L"", L"a"}));
            EXPECT_ANY_THROW(CheckReceivedPath(L""));
            EXPECT_ANY_THROW(CheckReceivedPaths(std::vector<std::wstring>{L"a", L""}));
            // Entries given as RelativeFileInformation are checked by their paths too, so ".." is
            // refused here.
            EXPECT_ANY_THROW(CheckReceivedPaths({RelativeFileInformation(L"a", false), RelativeFileInformation(L"..", true)}));
            for (const std::wstring& path : BadPaths)
            {
                SCOPED_TRACE(Printable(path));
                // Of a type the server answers to the user as it is, not as a server error.
                EXPECT_THROW(CheckReceivedPath(path), Types::IO::InvalidReceivedPath);
                EXPECT_THROW(CheckReceivedPathOrShare(path), Types::IO::InvalidReceivedPath);
                // The bad path comes last, after the share and a good name, so every element of
                // the list is checked, not only the first.
                EXPECT_ANY_THROW(CheckReceivedPathsOrShare({L"", L"good", path}));
            }
        }

        TEST_F(ReceivedPathsTests, FileSystemRequestsNeverHandABadPathToTheHost)
        {
            // The callback given returns true for every call, so it plays no part in any refusal
            // seen.
            const FileSystemRequests requests(callbacks_, [](const Types::Identifiers::SessionID&, std::size_t,
                                                             std::string&) { return true; });
            ExpectEveryBadPathRefused(
                "createDirectory",
                [](const std::wstring& path) {
                    return Rpc::CreateDirectoryRequest::ToXml(Rpc::CreateDirectoryRequest(Message, Current, L"Share", path));
                },
                [&](const Rpc::RequestContext& context) { return requests.HandleCreateDirectory(context); });
            ExpectEveryBadPathRefused(
                "removeFilesOrDirectories",
                [](const std::wstring& path) {
                    // The bad path follows a good one, so removal must check the whole list.
                    return Rpc::RemoveFilesOrDirectoriesRequest::ToXml(
                        Rpc::RemoveFilesOrDirectoriesRequest(Message, Current, L"Share", {L"fine.txt", path}));
                },
                [&](const Rpc::RequestContext& context) { return requests.HandleRemoveFilesOrDirectories(context); });
            ExpectEveryBadPathRefused(
                "renameFileOrDirectory from",
                [](const std::wstring& path) {
                    // Renaming is tried with the bad path as source here and as target next, so
                    // both ends are checked.
                    return Rpc::RenameFileOrDirectoryRequest::ToXml(
                        Rpc::RenameFileOrDirectoryRequest(Message, Current, L"Share", path, L"new.txt"));
                },
                [&](const Rpc::RequestContext& context) { return requests.HandleRenameFileOrDirectory(context); });
            ExpectEveryBadPathRefused(
                "renameFileOrDirectory to",
                [](const std::wstring& path) {
                    return Rpc::RenameFileOrDirectoryRequest::ToXml(
                        Rpc::RenameFileOrDirectoryRequest(Message, Current, L"Share", L"old.txt", path));
                },
                [&](const Rpc::RequestContext& context) { return requests.HandleRenameFileOrDirectory(context); });
            ExpectEveryBadPathRefused(
                "ResolveFileDifference",
                [](const std::wstring& path) {
                    return Rpc::ResolveFileDifferenceRequest::ToXml(Rpc::ResolveFileDifferenceRequest(
                        Message, Current, L"Share",
                        {RelativeFileInformation(L"fine.txt", false), RelativeFileInformation(path, false)}));
                },
                [&](const Rpc::RequestContext& context) { return requests.HandleResolveFileDifference(context); });
        }

        TEST_F(ReceivedPathsTests, ListingNeverHandsABadPathToTheHostNorToThePhysicalView)
        {
            bool placesAsked = false;
            // The place function records being called, showing whether a listing got as far as
            // resolving the share through the physical view.
            const Shares shares(callbacks_, PhysicalView([&placesAsked]() {
                                    placesAsked = true;
                                    return std::vector<Pal::IO::ShellPlace>{{L"/", L"Root"}};
                                }));
            const BrowseRequests requests(shares, [](const Types::Identifiers::SessionID&, std::size_t, std::string&) {
                return true;
            });
            // Both the share listing through the host and the listing of the actual file system
            // must refuse the path.
            for (const bool actualFileSystem : {false, true})
            {
                ExpectEveryBadPathRefused(
                    actualFileSystem ? "listFileOrDirectory physical" : "listFileOrDirectory",
                    [actualFileSystem](const std::wstring& path) {
                        return Rpc::ListFileOrDirectoryRequest::ToXml(Rpc::ListFileOrDirectoryRequest(
                            Message, Current, L"Root", path, false, Types::IO::FileFolderTypes::FilesAndDirectories,
                            actualFileSystem));
                    },
                    [&](const Rpc::RequestContext& context) { return requests.HandleListFileOrDirectory(context); });
            }
            // Not even a listing of the actual file system asked for places, so the path was
            // refused before the share was resolved.
            EXPECT_FALSE(placesAsked);
        }

        TEST_F(ReceivedPathsTests, TransfersNeverHandABadPathToTheHost)
        {
            // The session map, both processor maps and the UDT budget start empty or default; a
            // refused request should never touch them.
            TransferRequests::Sessions sessions;
            DiskSegmentProcessors::Map simulated;
            DiskSegmentProcessors::Map real;
            DiskSegmentProcessors processors(callbacks_, simulated, real);
            UdtConnectionBudget udtBudget;
            TransferRequests requests(callbacks_, sessions, processors, udtBudget);
            ExpectEveryBadPathRefused(
                "upload",
                [](const std::wstring& path) {
                    // The transfer fields other than the file list are fixed; only the second
                    // entry's path changes from case to case.
                    return Rpc::UploadRequest::ToXml(Rpc::UploadRequest(
                        Message, Current, "transfer", L"source", L"destination", L"Share",
                        {RelativeFileInformation(L"fine.txt", false), RelativeFileInformation(path, false)},
                        Common::Channel::ChannelType::Tcp, std::nullopt, true, 65536, false));
                },
                [&](const Rpc::RequestContext& context) { return requests.HandleUpload(context); });
            ExpectEveryBadPathRefused(
                "downloadPart1",
                [](const std::wstring& path) {
                    // The share itself and a good name come before the bad path in the list, so
                    // the refusal must come from checking the later entry.
                    return Rpc::DownloadPart1Request::ToXml(
                        Rpc::DownloadPart1Request(Message, Current, L"Share", {L"", L"fine.txt", path}, true));
                },
                [&](const Rpc::RequestContext& context) { return requests.HandleDownloadPart1(context); });
        }
    }
}
