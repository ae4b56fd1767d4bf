/*
 * Round-trips every status, file-system and transfer message. Each case builds a message from
 * sample values, writes it with ToXml, checks that the method element starts with messageID,
 * protocolVersion and softwareVersion in that order, reads it back with ReadBack, and compares the
 * header and then the message's own fields. AllMessages lists the cases as named lambdas, so the
 * single test can run each one under a trace of its name and collect the returned documents. All
 * documents are then handed to ParseWithPython, and the test fails unless that returns an empty
 * string. The sample data includes non-ASCII text, XML-special characters, 64-bit sizes and a time
 * past 2038.
 */
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"

#include "MessageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::Rpc
{
    using namespace Testing;
    using Types::IO::RelativeFileInformation;
    using Types::IO::ResumeData;
    using Types::Network::BandwidthBitsPerSecond;

    namespace
    {
        // Built once from the shared TransferId and used by every message that carries a transfer.
        const Types::Identifiers::TransferID Transfer(TransferId);

        // Two entries shared by several cases. The first is a file with accented characters and an
        // ampersand in its path, a size above 32-bit range, mode 0644, and a modified time of
        // 4102444800 seconds, which is past 2038. The second is a directory whose name has a
        // space.
        const std::vector<RelativeFileInformation> Files{
            RelativeFileInformation(L"Caf\u00e9/r\u00e9sum\u00e9 & notes.txt", 5000000000LL, 0644,
                                    Pal::UtcDateTime::FromSecondsSinceEpoch(4102444800LL), false),
            RelativeFileInformation(L"empty folder", true)};

        // Writes the message, checks the document's method and protocol version, reads it back as its
        // receiver does, compares the header and hands both to the check. Returns the document.
        template <typename Message>
        std::string RoundTrip(const Message& sent, bool isRequest,
                              const std::function<void(const Message& sent, const Message& read)>& check = {})
        {
            const std::string text = Message::ToXml(sent);
            // The expected prefix is built from the type's MethodName and ProtocolVersion, so one
            // check fits every message type. Version77 must render as 7.7, and messageID must come
            // first.
            EXPECT_NE(std::string::npos, text.find(std::string("<") + Message::MethodName + " messageID=\"" +
                                                   MessageId.ToString() + "\" protocolVersion=\"" +
                                                   std::to_string(Message::ProtocolVersion) + "\" softwareVersion=\"7.7\""))
                << text;
            // isRequest tells ReadBack which side of the exchange reads this document.
            const auto read = ReadBack<Message>(text, isRequest);
            EXPECT_EQ(sent.messageID, read->messageID);
            EXPECT_EQ(sent.softwareVersion, read->softwareVersion);
            // The read protocol version is compared with the type's constant, so the check tests
            // what the reader parsed, not a field copied from the sent object.
            EXPECT_EQ(Message::ProtocolVersion, read->protocolVersion);
            // An empty std::function, the default, skips the per-message field check.
            if (check)
                check(sent, *read);
            // The text is returned for the independent parse at the end of the test.
            return text;
        }

        // A named case whose roundTrip runs one full round trip and returns the written document.
        struct Case
        {
            const char* name;
            std::function<std::string()> roundTrip;
        };

        // Builds the list anew on each call. Cases that use status or jobs capture them by copy;
        // the others build their values inside the lambda.
        std::vector<Case> AllMessages()
        {
            const Channel::OverallStatus status = SampleOverallStatus();
            // Two pending-job snapshots, from SampleSnapshot with 0 and 3, so the list keeps its
            // order and count.
            const std::vector<Types::Transfer::PendingJobsSnapshot> jobs{SampleSnapshot(0), SampleSnapshot(3)};
            return {
                // Status messages.
                {"overallStatus request", [=] {
                     // The check is wrapped in an explicit std::function. A generic lambda could
                     // not be deduced against the std::function<void(const Message&, const
                     // Message&)> parameter, and this wrapping lets Message be deduced from the
                     // first argument alone.
                     return RoundTrip(OverallStatusRequest(MessageId, Version77, jobs), true,
                                      std::function<void(const OverallStatusRequest&, const OverallStatusRequest&)>(
                                          [](const auto& s, const auto& r) { EXPECT_EQ(s.pendingJobsSnapshots, r.pendingJobsSnapshots); }));
                 }},
                {"overallStatus response", [=] {
                     return RoundTrip(OverallStatusResponse(MessageId, Version77, status), false,
                                      std::function<void(const OverallStatusResponse&, const OverallStatusResponse&)>(
                                          [](const auto& s, const auto& r) {
                                              // The status is compared with its own operator==
                                              // inside EXPECT_TRUE, and MountPointsVersion is
                                              // compared on its own as well.
                                              EXPECT_TRUE(s.overallStatus == r.overallStatus);
                                              EXPECT_EQ(s.overallStatus.MountPointsVersion(), r.overallStatus.MountPointsVersion());
                                          }));
                 }},
                {"getOverallStatusOfAllSessions request",
                 [] { return RoundTrip(GetOverallStatusOfAllSessionsRequest(MessageId, Version77), true); }},
                {"getOverallStatusOfAllSessions response", [=] {
                     // Two equal statuses check that the list is written and read with its full
                     // count.
                     return RoundTrip(GetOverallStatusOfAllSessionsResponse(MessageId, Version77, {status, status}), false,
                                      std::function<void(const GetOverallStatusOfAllSessionsResponse&,
                                                         const GetOverallStatusOfAllSessionsResponse&)>(
                                          [](const auto& s, const auto& r) { EXPECT_EQ(s.statuses, r.statuses); }));
                 }},
                {"setClientUploadTransferOverallStatus request", [=] {
                     // This request carries both an overall status and pending-job snapshots, and
                     // both must read back.
                     return RoundTrip(SetClientUploadTransferOverallStatusRequest(MessageId, Version77, status, jobs), true,
                                      std::function<void(const SetClientUploadTransferOverallStatusRequest&,
                                                         const SetClientUploadTransferOverallStatusRequest&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_TRUE(s.overallStatus == r.overallStatus);
                                              EXPECT_EQ(s.pendingJobsSnapshots, r.pendingJobsSnapshots);
                                          }));
                 }},
                {"setClientUploadTransferOverallStatus response",
                 [] { return RoundTrip(SetClientUploadTransferOverallStatusResponse(MessageId, Version77), false); }},

                // File-system messages.
                {"getCapacity request", [] {
                     // A mount point with an accented character, and actualFileSystem set to true,
                     // which differs from the reading default of false.
                     return RoundTrip(GetCapacityRequest(MessageId, Version77, L"Home \u00e9", true), true,
                                      std::function<void(const GetCapacityRequest&, const GetCapacityRequest&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_EQ(s.mountPoint, r.mountPoint);
                                              EXPECT_EQ(s.actualFileSystem, r.actualFileSystem);
                                          }));
                 }},
                {"getCapacity response", [] {
                     // Both counts are above 32-bit range, and bytesFree is below bytesTotal.
                     return RoundTrip(GetCapacityResponse(MessageId, Version77, 9000000000000LL, 4000000000000LL), false,
                                      std::function<void(const GetCapacityResponse&, const GetCapacityResponse&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_EQ(s.bytesTotal, r.bytesTotal);
                                              EXPECT_EQ(s.bytesFree, r.bytesFree);
                                          }));
                 }},
                {"getMountPoints request", [] {
                     // actualFileSystem is true here, so a flag that was not written would read as
                     // false and fail.
                     return RoundTrip(GetMountPointsRequest(MessageId, Version77, true), true,
                                      std::function<void(const GetMountPointsRequest&, const GetMountPointsRequest&)>(
                                          [](const auto& s, const auto& r) { EXPECT_EQ(s.actualFileSystem, r.actualFileSystem); }));
                 }},
                {"getMountPoints response", [] {
                     // The second mount point has a non-ASCII display name and / as both root name
                     // and full path.
                     return RoundTrip(GetMountPointsResponse(MessageId, Version77,
                                                             {Types::IO::MountPointData(L"Home", L"bob", L"/home/bob"),
                                                              Types::IO::MountPointData(L"R\u00e9seau", L"/", L"/")}),
                                      false,
                                      std::function<void(const GetMountPointsResponse&, const GetMountPointsResponse&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_EQ(s.mountPoints, r.mountPoints);
                                              EXPECT_EQ(s.displayNames, r.displayNames);
                                          }));
                 }},
                {"getMountPointStatus request", [] { return RoundTrip(GetMountPointStatusRequest(MessageId, Version77), true); }},
                {"getMountPointStatus response", [] {
                     // The version is never sent.
                     return RoundTrip(GetMountPointStatusResponse(MessageId, Version77,
                                                                  {Types::IO::DiskStatus(L"A", 10, 5), Types::IO::DiskStatus(L"B", 0, 0)},
                                                                  std::nullopt),
                                      false,
                                      std::function<void(const GetMountPointStatusResponse&, const GetMountPointStatusResponse&)>(
                                          [](const auto& s, const auto& r) {
                                              // The second disk status is all zeros, and the read
                                              // version must be nullopt because it is never
                                              // written.
                                              EXPECT_EQ(s.diskStatusList, r.diskStatusList);
                                              EXPECT_EQ(std::nullopt, r.mountPointsVersion);
                                          }));
                 }},
                {"listFileOrDirectory request", [] {
                     // Every option differs from the reading defaults (Files rather than
                     // FilesAndDirectories, and both flags true), so any field that was left
                     // unwritten would show up as a mismatch. The path holds a slash and a space.
                     return RoundTrip(ListFileOrDirectoryRequest(MessageId, Version77, L"Projects", L"a/b c", true,
                                                                 Types::IO::FileFolderTypes::Files, true),
                                      true,
                                      std::function<void(const ListFileOrDirectoryRequest&, const ListFileOrDirectoryRequest&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_EQ(s.mountPoint, r.mountPoint);
                                              EXPECT_EQ(s.relativePath, r.relativePath);
                                              EXPECT_EQ(s.includeParentDirectoryInResult, r.includeParentDirectoryInResult);
                                              EXPECT_EQ(s.fileFolderTypes, r.fileFolderTypes);
                                              EXPECT_EQ(s.actualFileSystem, r.actualFileSystem);
                                          }));
                 }},
                {"listFileOrDirectory response", [] {
                     return RoundTrip(ListFileOrDirectoryResponse(MessageId, Version77, Files), false,
                                      std::function<void(const ListFileOrDirectoryResponse&, const ListFileOrDirectoryResponse&)>(
                                          [](const auto& s, const auto& r) { EXPECT_EQ(s.fileInformations, r.fileInformations); }));
                 }},
                {"createDirectory request", [] {
                     // A relative path with a slash and non-ASCII characters, which must stay
                     // inside the share when read.
                     return RoundTrip(CreateDirectoryRequest(MessageId, Version77, L"Projects", L"new/\u00e9t\u00e9"), true,
                                      std::function<void(const CreateDirectoryRequest&, const CreateDirectoryRequest&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_EQ(s.mountPoint, r.mountPoint);
                                              EXPECT_EQ(s.relativePath, r.relativePath);
                                          }));
                 }},
                {"createDirectory response", [] {
                     // directoryCreated is true, the opposite of what a bare status element reads
                     // as.
                     return RoundTrip(CreateDirectoryResponse(MessageId, Version77, true), false,
                                      std::function<void(const CreateDirectoryResponse&, const CreateDirectoryResponse&)>(
                                          [](const auto& s, const auto& r) { EXPECT_EQ(s.directoryCreated, r.directoryCreated); }));
                 }},
                {"removeFilesOrDirectories request", [] {
                     // Two relative paths, one with a slash, which must keep their order.
                     return RoundTrip(RemoveFilesOrDirectoriesRequest(MessageId, Version77, L"Projects", {L"a", L"b/c"}), true,
                                      std::function<void(const RemoveFilesOrDirectoriesRequest&,
                                                         const RemoveFilesOrDirectoriesRequest&)>([](const auto& s, const auto& r) {
                                          EXPECT_EQ(s.mountPoint, r.mountPoint);
                                          EXPECT_EQ(s.relativePaths, r.relativePaths);
                                      }));
                 }},
                {"removeFilesOrDirectories response", [] {
                     // filesOrDirectoriesRemoved is true, the opposite of what a missing or
                     // unreadable attribute reads as.
                     return RoundTrip(RemoveFilesOrDirectoriesResponse(MessageId, Version77, true), false,
                                      std::function<void(const RemoveFilesOrDirectoriesResponse&,
                                                         const RemoveFilesOrDirectoriesResponse&)>([](const auto& s, const auto& r) {
                                          EXPECT_EQ(s.filesOrDirectoriesRemoved, r.filesOrDirectoriesRemoved);
                                      }));
                 }},
                {"renameFileOrDirectory request", [] {
                     // toRelative contains a backslash that must survive percent-encoding without
                     // being taken as a path that leaves the share.
                     return RoundTrip(RenameFileOrDirectoryRequest(MessageId, Version77, L"Projects", L"old name", L"new\\name"), true,
                                      std::function<void(const RenameFileOrDirectoryRequest&, const RenameFileOrDirectoryRequest&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_EQ(s.mountPoint, r.mountPoint);
                                              EXPECT_EQ(s.fromRelative, r.fromRelative);
                                              EXPECT_EQ(s.toRelative, r.toRelative);
                                          }));
                 }},
                {"renameFileOrDirectory response",
                 [] { return RoundTrip(RenameFileOrDirectoryResponse(MessageId, Version77), false); }},
                {"ResolveFileDifference request", [] {
                     // Reuses the shared Files, so the large size, mode and post-2038 time also
                     // travel in a request.
                     return RoundTrip(ResolveFileDifferenceRequest(MessageId, Version77, L"Projects", Files), true,
                                      std::function<void(const ResolveFileDifferenceRequest&, const ResolveFileDifferenceRequest&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_EQ(s.mountPoint, r.mountPoint);
                                              EXPECT_EQ(s.fileInformations, r.fileInformations);
                                          }));
                 }},
                {"ResolveFileDifference response", [] {
                     // Indices 1, 0, 1 include a repeat, so the list is compared as written, not
                     // as a set.
                     return RoundTrip(ResolveFileDifferenceResponse(MessageId, Version77, {1, 0, 1}), false,
                                      std::function<void(const ResolveFileDifferenceResponse&, const ResolveFileDifferenceResponse&)>(
                                          [](const auto& s, const auto& r) { EXPECT_EQ(s.fileDifferenceDataList, r.fileDifferenceDataList); }));
                 }},

                // Transfer messages.
                {"upload request", [] {
                     // transferName is a narrow string of UTF-8 bytes with an ampersand, unlike
                     // the wide labels. The destination label is empty, so an empty string must
                     // survive. The request uses the Udt channel, 7000000 bits per second, a
                     // 1048576-byte buffer, and both flags true.
                     return RoundTrip(UploadRequest(MessageId, Version77, "Caf\xC3\xA9 & co", L"Laptop \u00e9", L"", L"Projects",
                                                    Files, Channel::ChannelType::Udt, BandwidthBitsPerSecond(7000000), true,
                                                    1048576, true),
                                      true, std::function<void(const UploadRequest&, const UploadRequest&)>([](const auto& s, const auto& r) {
                                          EXPECT_EQ(s.transferName, r.transferName);
                                          EXPECT_EQ(s.sourceLabel, r.sourceLabel);
                                          EXPECT_EQ(s.destinationLabel, r.destinationLabel);
                                          EXPECT_EQ(s.mountPoint, r.mountPoint);
                                          EXPECT_EQ(s.fileInformations, r.fileInformations);
                                          EXPECT_EQ(s.channelType, r.channelType);
                                          EXPECT_EQ(s.proposedBandwidthLimit, r.proposedBandwidthLimit);
                                          EXPECT_EQ(s.isRecursive, r.isRecursive);
                                          EXPECT_EQ(s.socketBufferSize, r.socketBufferSize);
                                          EXPECT_EQ(s.isSimulated, r.isSimulated);
                                      }));
                 }},
                {"upload response", [] {
                     // Two resume entries, one with a zero second value, plus a negotiated limit
                     // that differs from any proposed one.
                     return RoundTrip(UploadResponse(MessageId, Version77, Transfer, {ResumeData(0, 4096), ResumeData(1, 0)},
                                                     BandwidthBitsPerSecond(3000000)),
                                      false, std::function<void(const UploadResponse&, const UploadResponse&)>([](const auto& s, const auto& r) {
                                          EXPECT_EQ(s.transferID, r.transferID);
                                          EXPECT_EQ(s.resumeDataList, r.resumeDataList);
                                          EXPECT_EQ(s.negotiatedBandwidthLimit, r.negotiatedBandwidthLimit);
                                      }));
                 }},
                {"downloadPart1 request", [] {
                     // Paths with a space and a non-ASCII character, and isRecursive set to true.
                     return RoundTrip(DownloadPart1Request(MessageId, Version77, L"Projects", {L"a b", L"c/\u00e9"}, true), true,
                                      std::function<void(const DownloadPart1Request&, const DownloadPart1Request&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_EQ(s.mountPoint, r.mountPoint);
                                              EXPECT_EQ(s.paths, r.paths);
                                              EXPECT_EQ(s.isRecursive, r.isRecursive);
                                          }));
                 }},
                {"downloadPart1 response", [] {
                     // The shared Files come back in a response as well.
                     return RoundTrip(DownloadPart1Response(MessageId, Version77, Files), false,
                                      std::function<void(const DownloadPart1Response&, const DownloadPart1Response&)>(
                                          [](const auto& s, const auto& r) { EXPECT_EQ(s.fileInformations, r.fileInformations); }));
                 }},
                {"downloadPart2 request", [] {
                     // The Tcp channel, a 33554432-byte buffer, and isSimulated false, as the
                     // counterpart of the upload case.
                     return RoundTrip(DownloadPart2Request(MessageId, Version77, "Nightly", L"src", L"dst", L"Projects",
                                                           {ResumeData(2, 8192)}, Channel::ChannelType::Tcp,
                                                           BandwidthBitsPerSecond(1000000), 33554432, false),
                                      true, std::function<void(const DownloadPart2Request&, const DownloadPart2Request&)>(
                                                [](const auto& s, const auto& r) {
                                                    EXPECT_EQ(s.transferName, r.transferName);
                                                    EXPECT_EQ(s.sourceLabel, r.sourceLabel);
                                                    EXPECT_EQ(s.destinationLabel, r.destinationLabel);
                                                    EXPECT_EQ(s.mountPoint, r.mountPoint);
                                                    EXPECT_EQ(s.resumeDataList, r.resumeDataList);
                                                    EXPECT_EQ(s.channelType, r.channelType);
                                                    EXPECT_EQ(s.proposedBandwidthLimit, r.proposedBandwidthLimit);
                                                    EXPECT_EQ(s.socketBufferSize, r.socketBufferSize);
                                                    EXPECT_EQ(s.isSimulated, r.isSimulated);
                                                }));
                 }},
                {"downloadPart2 response", [] {
                     // The transfer id and the negotiated limit are the only fields besides the
                     // header.
                     return RoundTrip(DownloadPart2Response(MessageId, Version77, Transfer, BandwidthBitsPerSecond(1000000)), false,
                                      std::function<void(const DownloadPart2Response&, const DownloadPart2Response&)>(
                                          [](const auto& s, const auto& r) {
                                              EXPECT_EQ(s.transferID, r.transferID);
                                              EXPECT_EQ(s.negotiatedBandwidthLimit, r.negotiatedBandwidthLimit);
                                          }));
                 }},
                {"downloadPart3 request", [] {
                     // The start time carries a +60 minute offset, and the offset is compared on
                     // its own too. The byte count is above 32-bit range, and faultString holds
                     // angle brackets that the writer must escape.
                     return RoundTrip(DownloadPart3Request(MessageId, Version77, Transfer, "Nightly",
                                                           Types::Transfer::TransferPhase::AbortedOrCancelled, 3, 123456789012LL,
                                                           Pal::DateTime::FromComponents(2018, 1, 17, 9, 5, 0, 60), 65, "Lost <connection>"),
                                      true, std::function<void(const DownloadPart3Request&, const DownloadPart3Request&)>(
                                                [](const auto& s, const auto& r) {
                                                    EXPECT_EQ(s.transferID, r.transferID);
                                                    EXPECT_EQ(s.transferName, r.transferName);
                                                    EXPECT_EQ(s.transferState, r.transferState);
                                                    EXPECT_EQ(s.numberOfFilesDownloaded, r.numberOfFilesDownloaded);
                                                    EXPECT_EQ(s.bytesToOrFromDisk, r.bytesToOrFromDisk);
                                                    EXPECT_EQ(s.startTime, r.startTime);
                                                    EXPECT_EQ(s.startTime.GetOffsetMinutes(), r.startTime.GetOffsetMinutes());
                                                    EXPECT_EQ(s.duration, r.duration);
                                                    EXPECT_EQ(s.faultString, r.faultString);
                                                }));
                 }},
                {"downloadPart3 response", [] { return RoundTrip(DownloadPart3Response(MessageId, Version77), false); }},
                {"cancelTransfer request", [] {
                     // Only the transfer id travels besides the header.
                     return RoundTrip(CancelTransferRequest(MessageId, Version77, Transfer), true,
                                      std::function<void(const CancelTransferRequest&, const CancelTransferRequest&)>(
                                          [](const auto& s, const auto& r) { EXPECT_EQ(s.transferID, r.transferID); }));
                 }},
                {"cancelTransfer response", [] { return RoundTrip(CancelTransferResponse(MessageId, Version77), false); }},
            };
        }
    }

    TEST(MessageRoundTripTests, EveryMessageRoundTripsAndParsesWithAnIndependentParser)
    {
        // Collects each written document in case order.
        std::vector<std::string> documents;
        for (const Case& entry : AllMessages())
        {
            SCOPED_TRACE(entry.name);
            documents.push_back(entry.roundTrip());
        }

        // A result of skip means python3 is missing, so the test is skipped. Otherwise the result
        // must be empty for the test to pass.
        const std::string complaint = ParseWithPython(documents);
        if (complaint == "skip")
            GTEST_SKIP() << "python3 is not installed";
        EXPECT_EQ("", complaint);
    }
}
