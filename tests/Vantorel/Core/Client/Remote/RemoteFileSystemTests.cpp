/*
 * Exercises the remote client's file-system calls against a fake control server. Each test
 * registers answers per RPC method and connects a client whose login answer sets its shares and
 * administrator flag. It then checks either the request the server recorded or the error the
 * client raised. Sent() drops the login request, so an empty list proves a call was refused before
 * reaching the server. FailureText and UserErrorOf turn a thrown failure into its message or
 * numeric code, and ResolveFileDifferenceTest adds a folder of real files whose records the client
 * sends and returns.
 */
#include "Vantorel/Core/Client/RemoteClient.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/SslStreamException.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"

#include "FakeControlServer.h"
#include "RemoteTestSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace RemoteClientTests;
    using namespace Vantorel::Core::Common::Rpc;
    using Vantorel::Core::Client::RemoteClient;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::IO::AbsoluteFileInformation;
    using Vantorel::Core::Types::IO::MountPointData;
    using Vantorel::Core::Types::IO::RelativeFileInformation;
    using Vantorel::Core::Types::Network::ClientType;

    // The type filter passed where a test does not examine the filter itself.
    constexpr std::int32_t FilesAndFolders = 3;

    std::vector<std::wstring> PathsOf(const std::vector<RelativeFileInformation>& entries)
    {
        // Keeps only the relative paths, in the listing's order, so listings compare as plain name
        // lists.
        std::vector<std::wstring> paths;
        for (const RelativeFileInformation& entry : entries)
            paths.push_back(entry.GetRelativePath());
        return paths;
    }

    class RemoteFileSystemTest : public ::testing::Test
    {
    protected:
        std::unique_ptr<RemoteClient> MakeClient()
        {
            // A TCP client aimed at the fake server's port; nothing connects until Connect is
            // called.
            return std::make_unique<RemoteClient>(Pal::Guid::NewGuid(), false, ChannelType::Tcp, std::nullopt,
                                                  std::nullopt, std::nullopt, server.Port());
        }

        std::unique_ptr<RemoteClient> Connected(std::vector<std::wstring> mountPoints = {L"Data", L"Media"},
                                                bool administrator = false)
        {
            // The answer is set before the client exists, so the login that Connect sends is
            // answered with these shares and this flag.
            AuthenticationAnswer login;
            login.mountPoints = std::move(mountPoints);
            login.isAdministrator = administrator;
            server.SetAuthenticationAnswer(login);
            auto client = MakeClient();
            client->Connect("127.0.0.1", "alice", "secret", std::nullopt, ClientType::Desktop);
            return client;
        }

        // Answers every listing with the two entries.
        void AnswerListings()
        {
            // Every listing gets the same two entries whatever it asks, so tests check what was
            // sent through LastRequest rather than what came back.
            server.On("listFileOrDirectory", [](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<ListFileOrDirectoryResponse>(
                    payload, std::vector<RelativeFileInformation>{RelativeFileInformation(L"docs", true),
                                                                  RelativeFileInformation(L"a.txt", false)});
            });
        }

        // The requests after the login.
        std::vector<std::string> Sent() const
        {
            // The first recorded request is the login from Connected; removing it leaves just the
            // calls under test.
            std::vector<std::string> methods = server.Methods();
            methods.erase(methods.begin());
            return methods;
        }

        // Declared before the server, so it is constructed first and destroyed after it.
        Pal::Network::NetworkInitializer network;
        FakeControlServer server;
    };

    TEST_F(RemoteFileSystemTest, MountPointsComeFromTheServerAndLeaveTheSessionsListAlone)
    {
        // These differ from the login's shares (Data, Media), so the test can tell which list each
        // call uses.
        const std::vector<MountPointData> shares{{L"Data", L"Data", L"/srv/data"}, {L"New", L"New", L"/srv/new"}};
        // Captures shares by reference; the vector lives until the end of the test.
        server.On("getMountPoints", [&shares](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<GetMountPointsResponse>(payload, shares);
        });
        auto client = Connected();

        EXPECT_EQ(shares, client->GetMountPoints());
        // A plain getMountPoints request carries actualFileSystem "0".
        EXPECT_EQ("0", RequestAttribute(server.LastRequest("getMountPoints"), "actualFileSystem"));
        // The root listing still shows the login's shares, not the list that getMountPoints just
        // returned.
        EXPECT_EQ((std::vector<std::wstring>{L"Data", L"Media"}), PathsOf(client->ListFileOrDirectory(L"/", L"", 3)));
    }

    TEST_F(RemoteFileSystemTest, ActualOperationsAreForAdministratorsOnly)
    {
        const std::string refusal = "The current session does not have administrative privileges.";
        auto user = Connected();
        // A non-administrator is refused on the client for each of the three actual-file-system
        // calls.
        EXPECT_EQ(refusal, FailureText([&] { user->GetActualMountPoints(); }));
        EXPECT_EQ(refusal, FailureText([&] { user->ListActualFileOrDirectory(L"/", L"", FilesAndFolders); }));
        EXPECT_EQ(refusal, FailureText([&] { user->GetActualCapacity(L"/"); }));
        // None of the refusals reached the server.
        EXPECT_TRUE(Sent().empty());

        server.On("getMountPoints", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<GetMountPointsResponse>(payload, std::vector<MountPointData>{});
        });
        AnswerListings();
        auto administrator = Connected({L"Data"}, true);
        administrator->GetActualMountPoints();
        // The actual variant sets actualFileSystem to "1".
        EXPECT_EQ("1", RequestAttribute(server.LastRequest("getMountPoints"), "actualFileSystem"));
        // No mount point check: the physical file system has names of its own.
        EXPECT_EQ(2u, administrator->ListActualFileOrDirectory(L"/home", L"alice", FilesAndFolders).size());
        const auto listing = ReadRequest<ListFileOrDirectoryRequest>(server.LastRequest("listFileOrDirectory"));
        // The physical path goes in the mountPoint field, and actualFileSystem is set.
        EXPECT_EQ(L"/home", listing->mountPoint);
        EXPECT_TRUE(listing->actualFileSystem);
    }

    TEST_F(RemoteFileSystemTest, RootListsTheSharesWithoutAskingUnlessLockedToRoot)
    {
        AnswerListings();
        auto client = Connected({L"Data", L"Media"});
        // The root listing is built locally from the login's shares.
        const std::vector<RelativeFileInformation> shares = client->ListFileOrDirectory(L"/", L"", FilesAndFolders);
        EXPECT_EQ((std::vector<std::wstring>{L"Data", L"Media"}), PathsOf(shares));
        for (const RelativeFileInformation& share : shares)
        {
            EXPECT_TRUE(share.IsDirectory());
            EXPECT_EQ(0, share.GetSize());
            // Shares listed at root are directories with zero size and zero modification time.
            EXPECT_EQ(0, share.GetLastModifiedSeconds());
        }
        EXPECT_TRUE(Sent().empty());

        // When "/" is the only share, the root listing is asked of the server with mountPoint "/"
        // and returns the server's entries.
        auto locked = Connected({L"/"});
        EXPECT_EQ((std::vector<std::wstring>{L"docs", L"a.txt"}), PathsOf(locked->ListFileOrDirectory(L"/", L"", 1)));
        const auto request = ReadRequest<ListFileOrDirectoryRequest>(server.LastRequest("listFileOrDirectory"));
        EXPECT_EQ(L"/", request->mountPoint);
    }

    TEST_F(RemoteFileSystemTest, BackslashIsTheRootOnlyWhenItIsAShareName)
    {
        // Without a share named backslash, the listing gets code 5, like any name not among the
        // shares.
        EXPECT_EQ(5, UserErrorOf([&] { Connected({L"Data"})->ListFileOrDirectory(L"\\", L"", FilesAndFolders); }));
        auto client = Connected({L"\\", L"Data"});
        // Once backslash is a share it counts as the root: the listing returns the shares
        // themselves and sends nothing.
        EXPECT_EQ((std::vector<std::wstring>{L"\\", L"Data"}), PathsOf(client->ListFileOrDirectory(L"\\", L"", 3)));
        EXPECT_EQ(0u, server.Count("listFileOrDirectory"));
    }

    TEST_F(RemoteFileSystemTest, ListingOfAShareSendsItsPathAndFilter)
    {
        AnswerListings();
        auto client = Connected();
        // Type filter 2 is sent unchanged.
        const auto entries = client->ListFileOrDirectory(L"Media", L"photos/2020", 2);

        EXPECT_EQ((std::vector<std::wstring>{L"docs", L"a.txt"}), PathsOf(entries));
        const std::string text = server.LastRequest("listFileOrDirectory");
        const auto request = ReadRequest<ListFileOrDirectoryRequest>(text);
        EXPECT_EQ(L"Media", request->mountPoint);
        EXPECT_EQ(L"photos/2020", request->relativePath);
        EXPECT_EQ(2, static_cast<int>(request->fileFolderTypes));
        // The request also carries these fixed attributes: no parent entry, the share's file
        // system, protocol 1 and software 7.7.
        EXPECT_EQ("0", RequestAttribute(text, "includeParentDirectoryInResult"));
        EXPECT_EQ("0", RequestAttribute(text, "actualFileSystem"));
        EXPECT_EQ("1", RequestAttribute(text, "protocolVersion"));
        EXPECT_EQ("7.7", RequestAttribute(text, "softwareVersion"));
    }

    TEST_F(RemoteFileSystemTest, MalformedRelativePathsAreRefusedBeforeSending)
    {
        struct Case
        {
            std::wstring path;
            std::string failure;
        };
        // One absolute path, one drive-letter path, and one that climbs above its start.
        const Case cases[] = {
            {L"/etc", "Relative path cannot begin with /"},
            {L"C:/Windows", "Relative path cannot begin with a windows drive letter."},
            {L"a/../../b", "Cannot embed '..' in relative paths."},
        };
        auto client = Connected();
        for (const Case& test : cases)
        {
            EXPECT_EQ(test.failure, FailureText([&] { client->ListFileOrDirectory(L"Data", test.path, 3); }));
            EXPECT_EQ(test.failure, FailureText([&] { client->CreateDirectory(L"Data", test.path); }));
            // Remove checks each path, so a valid first entry does not save the call.
            EXPECT_EQ(test.failure, FailureText([&] { client->RemoveFilesOrDirectories(L"Data", {L"ok", test.path}); }));
        }
        // All nine refusals happened on the client.
        EXPECT_TRUE(Sent().empty());
    }

    TEST_F(RemoteFileSystemTest, MountPointChecks)
    {
        struct Case
        {
            std::vector<std::wstring> shares;
            std::wstring mountPoint;
            std::int32_t listError; // root allowed
            std::int32_t createError;
        };
        // Case by case: an exact share name passes, and the same name in another case gets 5. An
        // empty name gets 4 unless the empty name is itself a share. "/" passes for listing
        // whatever the shares, but creating in it gets 5 unless "/" is a share.
        const Case cases[] = {
            {{L"Data"}, L"Data", 0, 0},
            {{L"Data"}, L"data", 5, 5}, // compared exactly
            {{L"Data"}, L"", 4, 4},
            {{L""}, L"", 0, 0},
            {{L"Data"}, L"/", 0, 5},
            {{L"/"}, L"/", 0, 0},
            {{}, L"/", 0, 5},
        };
        AnswerListings();
        // Create always succeeds on the server, so any nonzero code comes from the client's own
        // check.
        server.On("createDirectory", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<CreateDirectoryResponse>(payload, true);
        });
        for (const Case& test : cases)
        {
            // A fresh client per case, logged in with that case's shares.
            auto client = Connected(test.shares);
            EXPECT_EQ(test.listError, UserErrorOf([&] { client->ListFileOrDirectory(test.mountPoint, L"x", 3); }));
            EXPECT_EQ(test.createError, UserErrorOf([&] { client->CreateDirectory(test.mountPoint, L"x"); }));
        }
    }

    TEST_F(RemoteFileSystemTest, MountPointIsCheckedBeforeTheChannel)
    {
        // Never connected, so the client has no shares.
        auto client = MakeClient();
        // The mount-point check runs first and fails for every name, before the missing channel is
        // noticed.
        EXPECT_EQ(5, UserErrorOf([&] { client->CreateDirectory(L"Data", L"x"); }));
        EXPECT_EQ(5, UserErrorOf([&] { client->RenameFileOrDirectory(L"Data", L"a", L"b"); }));
        EXPECT_EQ(4, UserErrorOf([&] { client->RemoveFilesOrDirectories(L"", {L"a"}); }));
        const std::string closed = "Closed, not connected or trying to reconnect.";
        // The root listing has no shares to list, so it returns empty and needs no channel.
        EXPECT_TRUE(client->ListFileOrDirectory(L"/", L"", 3).empty()) << "no shares to list, nothing to ask";
        // Calls without a mount-point check reach the channel and fail with the closed message.
        EXPECT_EQ(closed, FailureText([&] { client->GetMountPoints(); }));
        EXPECT_EQ(closed, FailureText([&] { client->GetCapacity(L"Data"); }));
        // No connection to the server was ever opened.
        EXPECT_EQ(0, server.Connections());
    }

    TEST_F(RemoteFileSystemTest, CreateDirectoryNeedsAPathAndReturnsTheServersAnswer)
    {
        // Captured by reference, so changing it changes the next answer.
        bool created = true;
        server.On("createDirectory", [&created](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<CreateDirectoryResponse>(payload, created);
        });
        auto client = Connected();
        // An empty path gets code 8, and nothing is sent.
        EXPECT_EQ(8, UserErrorOf([&] { client->CreateDirectory(L"Data", L""); }));
        EXPECT_TRUE(Sent().empty());

        EXPECT_TRUE(client->CreateDirectory(L"Data", L"new/folder"));
        created = false;
        // The server's false is returned as is.
        EXPECT_FALSE(client->CreateDirectory(L"Data", L"other"));
        const auto request = ReadRequest<CreateDirectoryRequest>(server.LastRequest("createDirectory"));
        EXPECT_EQ(L"Data", request->mountPoint);
        EXPECT_EQ(L"other", request->relativePath);
    }

    TEST_F(RemoteFileSystemTest, RemoveNeedsEveryPathAndSendsThemInOrder)
    {
        server.On("removeFilesOrDirectories", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<RemoveFilesOrDirectoriesResponse>(payload, true);
        });
        auto client = Connected();
        // An empty list and a list with one empty entry both get code 9.
        EXPECT_EQ(9, UserErrorOf([&] { client->RemoveFilesOrDirectories(L"Data", {}); }));
        EXPECT_EQ(9, UserErrorOf([&] { client->RemoveFilesOrDirectories(L"Data", {L"a", L""}); }));
        EXPECT_TRUE(Sent().empty());

        EXPECT_TRUE(client->RemoveFilesOrDirectories(L"Media", {L"b/c.txt", L"a"}));
        const auto request = ReadRequest<RemoveFilesOrDirectoriesRequest>(server.LastRequest("removeFilesOrDirectories"));
        EXPECT_EQ(L"Media", request->mountPoint);
        // The paths arrive in the caller's order.
        EXPECT_EQ((std::vector<std::wstring>{L"b/c.txt", L"a"}), request->relativePaths);
    }

    TEST_F(RemoteFileSystemTest, RenameSendsThePathsUnchangedAndReportsARefusal)
    {
        server.On("renameFileOrDirectory", [](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<RenameFileOrDirectoryResponse>(payload);
        });
        auto client = Connected();
        // Unlike list, create and remove, rename sends '..' paths as given, with no relative-path
        // check.
        client->RenameFileOrDirectory(L"Data", L"../outside", L"a/../b");
        const std::string text = server.LastRequest("renameFileOrDirectory");
        tinyxml2::XMLDocument document;
        // The mount point is read through the payload reader rather than ReadRequest.
        EXPECT_EQ(L"Data", ReadMountPoint(ParseRequestPayload(text, &document)));
        EXPECT_EQ(L"../outside", RequestWideAttribute(text, "fromRelative"));
        EXPECT_EQ(L"a/../b", RequestWideAttribute(text, "toRelative"));

        server.On("renameFileOrDirectory",
                  [](const tinyxml2::XMLElement*) { return MakeExceptionResponse("Internal Server Error."); });
        // The exception's text reaches the caller as the failure.
        EXPECT_EQ("Internal Server Error.", FailureText([&] { client->RenameFileOrDirectory(L"Data", L"a", L"b"); }));
    }

    TEST_F(RemoteFileSystemTest, CapacityIsAskedForAnyNameAndChecked)
    {
        std::int64_t freeBytes = 250;
        server.On("getCapacity", [&freeBytes](const tinyxml2::XMLElement* payload) {
            return FakeControlServer::Answer<GetCapacityResponse>(payload, std::int64_t{1000}, freeBytes);
        });
        auto client = Connected();
        // A name that is not among the shares is still sent to the server.
        const Pal::IO::BytesTotalAndFree capacity = client->GetCapacity(L"NotAShare");
        EXPECT_EQ(1000, capacity.GetBytesTotal());
        EXPECT_EQ(250, capacity.GetBytesFree());
        const auto request = ReadRequest<GetCapacityRequest>(server.LastRequest("getCapacity"));
        EXPECT_EQ(L"NotAShare", request->mountPoint);
        EXPECT_FALSE(request->actualFileSystem);

        freeBytes = -1;
        // A negative free count in the answer is rejected after it arrives.
        EXPECT_EQ("Cannot have a negative number of free bytes.", FailureText([&] { client->GetCapacity(L"Data"); }));

        freeBytes = 10;
        auto administrator = Connected({L"Data"}, true);
        administrator->GetActualCapacity(L"/");
        // The actual variant sets actualFileSystem, even though "/" is not one of this
        // administrator's shares.
        EXPECT_TRUE(ReadRequest<GetCapacityRequest>(server.LastRequest("getCapacity"))->actualFileSystem);
    }

    class ResolveFileDifferenceTest : public RemoteFileSystemTest
    {
    protected:
        // Three files of 1, 2 and 3 bytes and an empty subfolder, so sizes and the directory flag
        // identify each record.
        void SetUp() override
        {
            folder.WriteFile("first.txt", "1");
            folder.WriteFile("second.txt", "22");
            folder.WriteFile("third.txt", "333");
            std::filesystem::create_directory(folder.Path() / "sub");
        }

        void AnswerIndices(std::vector<std::int32_t> indices)
        {
            // Answers with the given indices into the request's file list, whatever was sent.
            server.On("ResolveFileDifference", [indices](const tinyxml2::XMLElement* payload) {
                return FakeControlServer::Answer<ResolveFileDifferenceResponse>(payload, indices);
            });
        }

        TestSupport::TemporaryFolder folder;
    };

    TEST_F(ResolveFileDifferenceTest, ReturnsTheLocalRecordsOfTheNamedItemsInTheServersOrder)
    {
        // Indices 2 and 0 point at third.txt and first.txt, in that order.
        AnswerIndices({2, 0});
        auto client = Connected();
        const std::vector<AbsoluteFileInformation> differing = client->ResolveFileDifference(
            folder.WidePath(), {L"first.txt", L"second.txt", L"third.txt", L"sub"}, L"Data", L"backup");

        ASSERT_EQ(2u, differing.size());
        // Returned records carry the local absolute path and the size read from disk, here
        // third.txt's 3 bytes.
        EXPECT_EQ(folder.WidePath() + L"/third.txt", differing[0].GetPath());
        EXPECT_EQ(3, differing[0].GetSize());
        EXPECT_EQ(folder.WidePath() + L"/first.txt", differing[1].GetPath());

        const auto request = ReadRequest<ResolveFileDifferenceRequest>(server.LastRequest("ResolveFileDifference"));
        EXPECT_EQ(L"Data", request->mountPoint);
        // All four names are sent in the given order, each under the "backup/" prefix, with its
        // size and directory flag.
        ASSERT_EQ(4u, request->fileInformations.size());
        EXPECT_EQ(L"backup/second.txt", request->fileInformations[1].GetRelativePath());
        EXPECT_EQ(2, request->fileInformations[1].GetSize());
        EXPECT_FALSE(request->fileInformations[1].IsDirectory());
        EXPECT_EQ(L"backup/sub", request->fileInformations[3].GetRelativePath());
        EXPECT_TRUE(request->fileInformations[3].IsDirectory());
    }

    TEST_F(ResolveFileDifferenceTest, NoDifferenceIsAnEmptyResult)
    {
        // With no indices in the answer, no records come back.
        AnswerIndices({});
        auto client = Connected();
        EXPECT_TRUE(client->ResolveFileDifference(folder.WidePath(), {L"first.txt"}, L"Data", L"").empty());
    }

    TEST_F(ResolveFileDifferenceTest, AnIndexNeverSentIsRefused)
    {
        // Index 1 refers past the single file sent, so the whole answer is refused.
        AnswerIndices({0, 1});
        auto client = Connected();
        EXPECT_EQ("Invalid index in file difference list, value is outside the list of files it refers to.",
                  FailureText([&] { client->ResolveFileDifference(folder.WidePath(), {L"first.txt"}, L"Data", L""); }));
    }

    TEST_F(ResolveFileDifferenceTest, ChecksRunInOrderBeforeSending)
    {
        auto client = Connected();
        // A missing local folder fails first, even with every other argument empty.
        EXPECT_EQ("Client parent directory must exist",
                  FailureText([&] { client->ResolveFileDifference(folder.WidePath() + L"/missing", {}, L"", L""); }));
        // Next comes the check for an empty server mount point.
        EXPECT_EQ("Server point should not be empty.",
                  FailureText([&] { client->ResolveFileDifference(folder.WidePath(), {}, L"", L""); }));
        // Then an empty name list gets code 1.
        EXPECT_EQ(1, UserErrorOf([&] { client->ResolveFileDifference(folder.WidePath(), {}, L"Data", L""); }));
        // Only after all these checks does the closed channel surface, on a client that was never
        // connected.
        EXPECT_EQ("Closed, not connected or trying to reconnect.",
                  FailureText([&] { MakeClient()->ResolveFileDifference(folder.WidePath(), {}, L"Data", L""); }));
        EXPECT_TRUE(Sent().empty());
    }

    TEST_F(RemoteFileSystemTest, ServerRefusalAndBrokenConnectionReachTheCaller)
    {
        server.On("listFileOrDirectory",
                  [](const tinyxml2::XMLElement*) { return MakeExceptionResponse("Internal Server Error."); });
        auto client = Connected();
        // An exception answer surfaces as its text.
        EXPECT_EQ("Internal Server Error.", FailureText([&] { client->ListFileOrDirectory(L"Data", L"", 3); }));

        // After the connections are dropped, the stream error itself reaches the caller.
        server.DropConnections();
        EXPECT_THROW(client->ListFileOrDirectory(L"Data", L"", 3), Pal::Network::SslStreamException);
    }
}
