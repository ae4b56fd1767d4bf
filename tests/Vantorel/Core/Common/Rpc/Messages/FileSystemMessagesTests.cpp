/*
 * Tests reading and writing of the file-system RPC messages: listing, creating, removing and
 * renaming entries, querying capacity and mount points, and resolving file differences. Documents
 * are built either with a message's ToXml or by hand through RequestDocument and ResponseDocument,
 * then read with ReadRequest or ReadResponse. The checks cover defaults for absent or unreadable
 * attributes, the exact error texts for missing elements, and the refusal of received paths that
 * leave the mount point or would be cut short by a NUL. Any response reader given an exception
 * document raises its message.
 */
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"

#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"

#include "MessageTestSupport.h"

#include <gtest/gtest.h>

namespace Vantorel::Core::Common::Rpc
{
    using namespace Testing;
    using Types::IO::FileFolderTypes;
    using Types::IO::MountPointData;
    using Types::IO::RelativeFileInformation;

    namespace
    {
        // Wraps a listFileOrDirectory element carrying protocol version 1 and a Projects mount
        // point. The caller's attributes are spliced in right after protocolVersion, so they must
        // begin with a space.
        std::string ListRequest(const std::string& attributes)
        {
            return RequestDocument("<listFileOrDirectory protocolVersion=\"1\"" + attributes +
                                   "><mountPoint displayName=\"Projects\"/></listFileOrDirectory>");
        }
    }

    TEST(FileSystemMessagesTests, ListingRequestDefaultsAndClientForm)
    {
        // Paths are written percent-encoded, so the slash and spaces in "2024/Q1 plans" become %2F
        // and %20. Booleans are written as 0 and 1, Directories is written as 2, and the mount
        // point becomes a child element.
        const std::string text = ListFileOrDirectoryRequest::ToXml(ListFileOrDirectoryRequest(
            MessageId, Version77, L"Projects", L"2024/Q1 plans", false, FileFolderTypes::Directories, false));
        EXPECT_NE(std::string::npos,
                  text.find("protocolVersion=\"1\" softwareVersion=\"7.7\" relativePath=\"2024%2FQ1%20plans\" "
                            "includeParentDirectoryInResult=\"0\" fileFolderTypes=\"2\" actualFileSystem=\"0\">\n"
                            "            <mountPoint displayName=\"Projects\"/>"))
            << text;

        // With only an empty relativePath given, fileFolderTypes defaults to FilesAndDirectories
        // and both flags default to false. The mount point is taken from the child's displayName.
        const auto defaults = ReadRequest<ListFileOrDirectoryRequest>(ListRequest(" relativePath=\"\""));
        EXPECT_EQ(FileFolderTypes::FilesAndDirectories, defaults->fileFolderTypes);
        EXPECT_FALSE(defaults->includeParentDirectoryInResult);
        EXPECT_FALSE(defaults->actualFileSystem);
        EXPECT_EQ(L"", defaults->relativePath);
        EXPECT_EQ(L"Projects", defaults->mountPoint);

        // Unreadable values fall back to defaults instead of failing: x for the type and maybe for
        // a flag. The word true is accepted as a boolean.
        const auto unreadable = ReadRequest<ListFileOrDirectoryRequest>(
            ListRequest(" relativePath=\"a\" fileFolderTypes=\"x\" includeParentDirectoryInResult=\"maybe\" actualFileSystem=\"true\""));
        EXPECT_EQ(FileFolderTypes::FilesAndDirectories, unreadable->fileFolderTypes);
        EXPECT_FALSE(unreadable->includeParentDirectoryInResult);
        EXPECT_TRUE(unreadable->actualFileSystem);

        // A missing mountPoint child is an error that names the element it looked for.
        EXPECT_EQ("Null pointer: mountPoint", FailureText([] {
                      ReadRequest<ListFileOrDirectoryRequest>(
                          RequestDocument("<listFileOrDirectory relativePath=\"a\"/>"));
                  }));
        // A share name that NUL would cut short.
        EXPECT_EQ("Text contains a NUL character: displayName", FailureText([] {
                      // %00 decodes to a NUL inside the share name, and the error names the
                      // attribute that held it.
                      ReadRequest<ListFileOrDirectoryRequest>(RequestDocument(
                          "<listFileOrDirectory relativePath=\"a\"><mountPoint displayName=\"Pro%00jects\"/>"
                          "</listFileOrDirectory>"));
                  }));
    }

    // Each received path that could climb out of the mount point is refused. The cases are ..
    // segments with either slash (%2F or %5C), a leading slash, a drive path (C%3A%5C), an empty
    // path for create, and a .. name inside a file-difference entry. Only that some error is
    // raised is checked, not its text.
    TEST(FileSystemMessagesTests, ReceivedPathsThatLeaveTheShareAreRefused)
    {
        const struct
        {
            const char* name;
            std::function<void()> read;
        } cases[] = {
            {"listing", [] { ReadRequest<ListFileOrDirectoryRequest>(ListRequest(" relativePath=\"a%2F..%2F..%2Fetc\"")); }},
            {"create", [] {
                 ReadRequest<CreateDirectoryRequest>(RequestDocument(
                     "<createDirectory relativePath=\"..\"><mountPoint displayName=\"P\"/></createDirectory>"));
             }},
            {"create empty", [] {
                 ReadRequest<CreateDirectoryRequest>(RequestDocument(
                     "<createDirectory relativePath=\"\"><mountPoint displayName=\"P\"/></createDirectory>"));
             }},
            {"remove", [] {
                 // A single bad path among good ones makes the whole remove request fail.
                 ReadRequest<RemoveFilesOrDirectoriesRequest>(RequestDocument(
                     "<removeFilesOrDirectories><mountPoint displayName=\"P\"/><relativePaths>"
                     "<relativePath value=\"ok\"/><relativePath value=\"%2Fetc%2Fpasswd\"/></relativePaths>"
                     "</removeFilesOrDirectories>"));
             }},
            {"rename from", [] {
                 ReadRequest<RenameFileOrDirectoryRequest>(RequestDocument(
                     "<renameFileOrDirectory fromRelative=\"a%5C..%5C..%5Cb\" toRelative=\"c\"><mountPoint displayName=\"P\"/>"
                     "</renameFileOrDirectory>"));
             }},
            {"rename to", [] {
                 ReadRequest<RenameFileOrDirectoryRequest>(RequestDocument(
                     "<renameFileOrDirectory fromRelative=\"a\" toRelative=\"C%3A%5Cb\"><mountPoint displayName=\"P\"/>"
                     "</renameFileOrDirectory>"));
             }},
            {"resolve", [] {
                 ReadRequest<ResolveFileDifferenceRequest>(RequestDocument(
                     "<ResolveFileDifference><mountPoint displayName=\"P\"/><fileInformations>"
                     "<fileData name=\"..%2Fx\" size=\"1\" lastModifiedTime=\"0\"/></fileInformations></ResolveFileDifference>"));
             }},
        };
        for (const auto& entry : cases)
        {
            SCOPED_TRACE(entry.name);
            EXPECT_NE("(no exception)", FailureText(entry.read));
        }

        // Ordinary paths containing a slash or a space survive a write and a read unchanged.
        const auto remove = ReadRequest<RemoveFilesOrDirectoriesRequest>(RemoveFilesOrDirectoriesRequest::ToXml(
            RemoveFilesOrDirectoriesRequest(MessageId, Version77, L"P", {L"a/b.txt", L"c d"})));
        EXPECT_EQ((std::vector<std::wstring>{L"a/b.txt", L"c d"}), remove->relativePaths);
    }

    // A reference to the character 0 would end the decoded path there, and the request would act on
    // a shorter name than it carries: "a.txt&#0;.bak" would remove "a.txt".
    TEST(FileSystemMessagesTests, PathsThatAReferenceToCharacterZeroWouldCutShortAreRefused)
    {
        // Decimal and hex references, with or without leading zeros, are covered in every request
        // that carries a path.
        const struct
        {
            const char* name;
            std::function<void()> read;
        } cases[] = {
            {"remove", [] {
                 ReadRequest<RemoveFilesOrDirectoriesRequest>(RequestDocument(
                     "<removeFilesOrDirectories><mountPoint displayName=\"P\"/><relativePaths>"
                     "<relativePath value=\"a.txt&#0;.bak\"/></relativePaths></removeFilesOrDirectories>"));
             }},
            {"rename", [] {
                 ReadRequest<RenameFileOrDirectoryRequest>(RequestDocument(
                     "<renameFileOrDirectory fromRelative=\"b.txt&#x0;x\" toRelative=\"c&#00;y\"><mountPoint "
                     "displayName=\"P\"/></renameFileOrDirectory>"));
             }},
            {"create", [] {
                 ReadRequest<CreateDirectoryRequest>(RequestDocument(
                     "<createDirectory relativePath=\"new&#0;zzz\"><mountPoint displayName=\"P\"/></createDirectory>"));
             }},
            {"listing", [] { ReadRequest<ListFileOrDirectoryRequest>(ListRequest(" relativePath=\"a&#x000;b\"")); }},
        };
        for (const auto& entry : cases)
        {
            SCOPED_TRACE(entry.name);
            // Every case must give this same text, which differs from the error for a
            // percent-encoded NUL.
            EXPECT_EQ("RPC data holds a broken XML character reference", FailureText(entry.read));
        }
    }

    TEST(FileSystemMessagesTests, StatusResponsesAndTheirFailures)
    {
        // A status element with no attribute reads as false, and so does an unreadable value such
        // as x. A missing status element is an error, and the two responses word that error
        // differently.
        EXPECT_TRUE(ReadResponse<CreateDirectoryResponse>(
                        CreateDirectoryResponse::ToXml(CreateDirectoryResponse(MessageId, Version77, true)))
                        ->directoryCreated);
        EXPECT_FALSE(ReadResponse<CreateDirectoryResponse>(ResponseDocument("<createDirectory><status/></createDirectory>"))
                         ->directoryCreated);
        EXPECT_EQ("Directory create status element is missing.",
                  FailureText([] { ReadResponse<CreateDirectoryResponse>(ResponseDocument("<createDirectory/>")); }));

        EXPECT_TRUE(ReadResponse<RemoveFilesOrDirectoriesResponse>(RemoveFilesOrDirectoriesResponse::ToXml(
                                                                       RemoveFilesOrDirectoriesResponse(MessageId, Version77, true)))
                        ->filesOrDirectoriesRemoved);
        EXPECT_FALSE(ReadResponse<RemoveFilesOrDirectoriesResponse>(
                         ResponseDocument("<removeFilesOrDirectories><status filesOrDirectoriesRemoved=\"x\"/></removeFilesOrDirectories>"))
                         ->filesOrDirectoriesRemoved);
        EXPECT_EQ("Null pointer: status", FailureText([] {
                      ReadResponse<RemoveFilesOrDirectoriesResponse>(ResponseDocument("<removeFilesOrDirectories/>"));
                  }));

        // An empty relativePaths element gives an empty list, while a missing one is an error.
        EXPECT_TRUE(ReadRequest<RemoveFilesOrDirectoriesRequest>(
                        RequestDocument("<removeFilesOrDirectories><mountPoint displayName=\"P\"/><relativePaths/>"
                                        "</removeFilesOrDirectories>"))
                        ->relativePaths.empty());
        EXPECT_EQ("Null pointer: relativePathsTag missing from response", FailureText([] {
                      ReadRequest<RemoveFilesOrDirectoriesRequest>(
                          RequestDocument("<removeFilesOrDirectories><mountPoint displayName=\"P\"/></removeFilesOrDirectories>"));
                  }));
    }

    TEST(FileSystemMessagesTests, CapacityResponse)
    {
        // Byte counts above 32-bit range, such as 8000000000000, survive the round trip.
        const auto read = ReadResponse<GetCapacityResponse>(
            GetCapacityResponse::ToXml(GetCapacityResponse(MessageId, Version77, 8000000000000LL, 123)));
        EXPECT_EQ(Pal::IO::BytesTotalAndFree(8000000000000LL, 123), read->GetBytesTotalAndFree());

        // Each missing count is named in its error.
        EXPECT_EQ("Int64 attribute missing: bytesFree",
                  FailureText([] { ReadResponse<GetCapacityResponse>(ResponseDocument("<getCapacity bytesTotal=\"5\"/>")); }));
        EXPECT_EQ("Int64 attribute missing: bytesTotal",
                  FailureText([] { ReadResponse<GetCapacityResponse>(ResponseDocument("<getCapacity bytesFree=\"5\"/>")); }));
        // A bytesFree larger than bytesTotal is read without complaint and only refused when
        // GetBytesTotalAndFree is called.
        EXPECT_EQ("Number of free bytes cannot exceed the total number of bytes.", FailureText([] {
                      ReadResponse<GetCapacityResponse>(ResponseDocument("<getCapacity bytesTotal=\"5\" bytesFree=\"6\"/>"))
                          ->GetBytesTotalAndFree();
                  }));
        // actualFileSystem defaults to false when the attribute is absent.
        EXPECT_FALSE(ReadRequest<GetCapacityRequest>(RequestDocument("<getCapacity><mountPoint displayName=\"P\"/></getCapacity>"))
                         ->actualFileSystem);
    }

    TEST(FileSystemMessagesTests, MountPointsFallBackToTheDisplayName)
    {
        // A mount point with only displayName uses that name as its root name and full path too.
        // The other mount point is filled from its own attributes, and %2Fsrv%2Fdata decodes to
        // /srv/data. displayNames keeps document order.
        const auto read = ReadResponse<GetMountPointsResponse>(ResponseDocument(
            "<getMountPoints><mountPoints><mountPoint displayName=\"Home\"/>"
            "<mountPoint displayName=\"Data\" rootName=\"data\" fullPath=\"%2Fsrv%2Fdata\"/></mountPoints></getMountPoints>"));
        EXPECT_EQ((std::vector<MountPointData>{MountPointData(L"Home", L"Home", L"Home"),
                                               MountPointData(L"Data", L"data", L"/srv/data")}),
                  read->mountPoints);
        EXPECT_EQ((std::vector<std::wstring>{L"Home", L"Data"}), read->displayNames);
        EXPECT_EQ("Null pointer: mountPoints",
                  FailureText([] { ReadResponse<GetMountPointsResponse>(ResponseDocument("<getMountPoints/>")); }));
    }

    TEST(FileSystemMessagesTests, MountPointStatusNeverSendsTheVersion)
    {
        // ToXml leaves out mountPointsVersion even though the response holds 7, so reading the
        // text back gives nullopt.
        const GetMountPointStatusResponse sent(MessageId, Version77, {Types::IO::DiskStatus(L"Projects", 100, 40)}, 7);
        const std::string text = GetMountPointStatusResponse::ToXml(sent);
        EXPECT_EQ(std::string::npos, text.find("mountPointsVersion"));
        const auto read = ReadResponse<GetMountPointStatusResponse>(text);
        EXPECT_EQ(sent.diskStatusList, read->diskStatusList);
        EXPECT_EQ(std::nullopt, read->mountPointsVersion);

        // A hand-written document that does carry the attribute gives its value.
        EXPECT_EQ(std::optional<std::int32_t>(9),
                  ReadResponse<GetMountPointStatusResponse>(
                      ResponseDocument("<getMountPointStatus mountPointsVersion=\"9\"><diskStatusList/></getMountPointStatus>"))
                      ->mountPointsVersion);
        EXPECT_EQ("Null pointer: diskStatusList",
                  FailureText([] { ReadResponse<GetMountPointStatusResponse>(ResponseDocument("<getMountPointStatus/>")); }));
    }

    TEST(FileSystemMessagesTests, FileDifferenceIndicesStayInsideTheRequest)
    {
        // A missing or unreadable index reads as 0, so this list reads as 2, 0, 0 and selects c,
        // a, a from a, b, c.
        const auto read = ReadResponse<ResolveFileDifferenceResponse>(
            ResponseDocument("<ResolveFileDifference><fileDifferenceDataList><fileDifferenceData index=\"2\"/>"
                             "<fileDifferenceData/><fileDifferenceData index=\"x\"/></fileDifferenceDataList></ResolveFileDifference>"));
        EXPECT_EQ((std::vector<std::int32_t>{2, 0, 0}), read->fileDifferenceDataList);
        EXPECT_EQ((std::vector<std::string>{"c", "a", "a"}), read->SelectDifferingFiles(std::vector<std::string>{"a", "b", "c"}));

        const std::string refused = "Invalid index in file difference list, value is outside the list of files it refers to.";
        // Indices are only checked against the file list when SelectDifferingFiles runs. With
        // three files, 3 is past the end and -1 is before the start, and both raise the same
        // error.
        for (const std::int32_t index : {3, -1})
        {
            const ResolveFileDifferenceResponse response(MessageId, Version77, {0, index});
            EXPECT_EQ(refused, FailureText([&] { response.SelectDifferingFiles(std::vector<std::string>{"a", "b", "c"}); }));
        }

        // An empty list element gives an empty list. A missing one is an error, with the same text
        // as for the listing response.
        EXPECT_TRUE(ReadResponse<ResolveFileDifferenceResponse>(
                        ResponseDocument("<ResolveFileDifference><fileDifferenceDataList/></ResolveFileDifference>"))
                        ->fileDifferenceDataList.empty());
        EXPECT_EQ("File information list missing from response",
                  FailureText([] { ReadResponse<ResolveFileDifferenceResponse>(ResponseDocument("<ResolveFileDifference/>")); }));
        EXPECT_EQ("File information list missing from response", FailureText([] {
                      ReadResponse<ListFileOrDirectoryResponse>(ResponseDocument("<listFileOrDirectory/>"));
                  }));
    }

    TEST(FileSystemMessagesTests, ListingResponseKeepsTheParentEntry)
    {
        // A .. entry in a listing response reads back unchanged, unlike .. in a received request
        // path.
        const std::vector<RelativeFileInformation> files{RelativeFileInformation(L"..", true),
                                                         RelativeFileInformation(L"notes.txt", false)};
        const auto read = ReadResponse<ListFileOrDirectoryResponse>(
            ListFileOrDirectoryResponse::ToXml(ListFileOrDirectoryResponse(MessageId, Version77, files)));
        EXPECT_EQ(files, read->fileInformations);
    }

    TEST(FileSystemMessagesTests, ExceptionResponsesFailInFromXml)
    {
        // The same exception document raises its message whichever response type reads it.
        const std::string text = MakeExceptionResponse("Access denied.");
        EXPECT_EQ("Access denied.", FailureText([&] { ReadResponse<RenameFileOrDirectoryResponse>(text); }));
        EXPECT_EQ("Access denied.", FailureText([&] { ReadResponse<GetCapacityResponse>(text); }));
    }
}
