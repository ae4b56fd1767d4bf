#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/IO/Path.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "EndToEndSupport.h"
#include "support/HostileShare.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

// A real server and a real client on loopback, one of them facing a folder that a hostile user (or
// another local process) filled with links: nothing outside the share, or outside the client's
// destination folder, is read, created, changed or removed, over either channel type.
namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::TransferPhase;
    namespace fs = std::filesystem;

    // Every file below the folder (links not followed) with its contents, by path relative to it.
    std::map<std::string, std::string> FilesBelow(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
        {
            if (entry.is_regular_file() && !entry.is_symlink())
                files[fs::relative(entry.path(), folder).string()] = ReadWhole(entry.path());
        }
        return files;
    }

    void SetModified(const fs::path& path, std::int64_t seconds)
    {
        timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    class EndToEnd : public ::testing::TestWithParam<ChannelType>, public EndToEndSetUp
    {
    protected:
        EndToEnd() { host_.SetCallbacks(server_); }

        ~EndToEnd() override
        {
            client_.reset();
            server_.Close();
        }

        void OpenAndConnect()
        {
            run_ = server_.Open(Pal::Guid::NewGuid());
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, GetParam(), std::nullopt,
                                                             std::nullopt, std::nullopt, host_.controlPort,
                                                             host_.tcpDataPort);
            ASSERT_TRUE(ConnectWhenReady(*client_, GetParam()));
        }

        // The phase the download ended in; AbortedOrCancelled also when the server refused it at once.
        TransferPhase Download(const std::vector<std::wstring>& items, const fs::path& destination)
        {
            try
            {
                const auto transfer =
                    client_->Download("download", L"there", L"here", L"Share", items, destination.wstring(), {}, true);
                return WaitForTransferEnd(*client_, transfer);
            }
            catch (const std::exception&)
            {
                return TransferPhase::AbortedOrCancelled;
            }
        }

        TransferPhase Upload(const fs::path& item, const std::wstring& destinationFolder)
        {
            try
            {
                const auto transfer = client_->Upload("upload", L"here", L"there", {item.wstring()}, L"Share",
                                                      destinationFolder, {}, true);
                return WaitForTransferEnd(*client_, transfer);
            }
            catch (const std::exception&)
            {
                return TransferPhase::AbortedOrCancelled;
            }
        }

        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;
    };

    // The server's share holds the links.
    class HostileShareTest : public EndToEnd
    {
    protected:
        HostileShareTest() : share_(host_.share.Path()) { host_.SetShareRoot(share_.Share()); }

        TestSupport::HostileShare share_;
    };

    TEST_P(HostileShareTest, DownloadsSendNothingFromOutsideTheShare)
    {
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);
        const std::string before = share_.SnapshotOutside();
        const fs::path back = local_.Path() / "back";
        fs::create_directories(back);

        for (const std::string& link : TestSupport::HostileShare::EscapingLinks())
        {
            SCOPED_TRACE(link);
            EXPECT_NE(TransferPhase::Completed, Download({std::wstring(link.begin(), link.end())}, back));
        }
        for (const std::string& path : TestSupport::HostileShare::EscapingPaths())
        {
            SCOPED_TRACE(path);
            EXPECT_NE(TransferPhase::Completed, Download({std::wstring(path.begin(), path.end())}, back));
        }
        EXPECT_TRUE(FilesBelow(back).empty());

        // Mixed with items inside, the escaping ones are left out and the rest arrives; links that stay
        // inside deliver the file they lead to.
        EXPECT_EQ(TransferPhase::Completed,
                  Download({L"outsideFile", L"outsideDir", L"up", L"top", L"loop", L"inside.txt", L"insideFile"}, back));
        EXPECT_EQ(FilesBelow(back), (std::map<std::string, std::string>{{"inside.txt", "inside"}, {"insideFile", "file"}}));

        // The whole share: every regular file inside, nothing behind an escaping link.
        const fs::path whole = local_.Path() / "whole";
        fs::create_directories(whole);
        EXPECT_EQ(TransferPhase::Completed, Download({L""}, whole));
        EXPECT_EQ(FilesBelow(whole), (std::map<std::string, std::string>{{"share/inside.txt", "inside"},
                                                                          {"share/insideFile", "file"},
                                                                          {"share/sub/back", "inside"},
                                                                          {"share/sub/file.txt", "file"}}));
        EXPECT_EQ(share_.SnapshotOutside(), before);
    }

    TEST_P(HostileShareTest, UploadsWriteNothingOutsideTheShare)
    {
        local_.WriteFile("payload/new.txt", "uploaded");
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);
        const std::string before = share_.SnapshotOutside();

        for (const std::wstring destination : {L"up", L"up/outside", L"top/outside", L"outsideDir", L"outsideRel",
                                               L"outsideFile", L"sub/escape", L"insideDir/escape", L"loop"})
        {
            SCOPED_TRACE(Pal::IO::QuotePath(destination));
            EXPECT_NE(TransferPhase::Completed, Upload(local_.Path() / "payload", destination));
        }
        EXPECT_EQ(share_.SnapshotOutside(), before);

        // Through a link that stays inside, the upload arrives.
        EXPECT_EQ(TransferPhase::Completed, Upload(local_.Path() / "payload", L"insideDir"));
        EXPECT_EQ(ReadWhole(share_.Share() / "sub/payload/new.txt"), "uploaded");

        // A link at the partial name of an arriving file is removed, never written through.
        fs::create_symlink(share_.Outside() / "secret.txt", share_.Share() / "sub/payload/new.txt.vantorel_part");
        fs::remove(share_.Share() / "sub/payload/new.txt");
        local_.WriteFile("payload/new.txt", "uploaded again");
        EXPECT_EQ(TransferPhase::Completed, Upload(local_.Path() / "payload", L"sub"));
        EXPECT_EQ(ReadWhole(share_.Share() / "sub/payload/new.txt"), "uploaded again");
        EXPECT_EQ(share_.SnapshotOutside(), before);
    }

    TEST_P(HostileShareTest, FileDifferencesLookAtNothingOutsideTheShare)
    {
        // A local copy identical to the file outside, and one identical to the file inside.
        const fs::path mine = local_.Path() / "mine";
        local_.WriteFile("mine/secret.txt", "secret");
        local_.WriteFile("mine/file.txt", "file");
        SetModified(mine / "secret.txt", 1500000000);
        SetModified(share_.Outside() / "secret.txt", 1500000000);
        SetModified(mine / "file.txt", 1500000000);
        SetModified(share_.Share() / "sub/file.txt", 1500000000);
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        for (const std::wstring folder : {L"outsideDir", L"outsideRel", L"up/outside", L"top/outside", L"sub/escape"})
        {
            SCOPED_TRACE(Pal::IO::QuotePath(folder));
            // Not looked at behind the link, so reported as differing.
            EXPECT_EQ(1u, client_->ResolveFileDifference(mine.wstring(), {L"secret.txt"}, L"Share", folder).size());
        }
        EXPECT_TRUE(client_->ResolveFileDifference(mine.wstring(), {L"file.txt"}, L"Share", L"insideDir").empty());
    }

    TEST_P(HostileShareTest, AFolderUploadSendsEveryRegularFileAndNothingElse)
    {
        // The client's own folder holds a name with two dots, a link loop and links that leave it.
        local_.WriteFile("elsewhere.txt", "elsewhere");
        local_.WriteFile("Folder/notes..txt", "notes");
        local_.WriteFile("Folder/sub/a.txt", "a");
        fs::create_symlink("loop", local_.Path() / "Folder/loop");
        fs::create_directory_symlink(local_.Path(), local_.Path() / "Folder/toTop");
        fs::create_symlink("../elsewhere.txt", local_.Path() / "Folder/leaving.txt");
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);

        EXPECT_EQ(TransferPhase::Completed, Upload(local_.Path() / "Folder", L""));
        EXPECT_EQ(FilesBelow(share_.Share() / "Folder"),
                  (std::map<std::string, std::string>{{"notes..txt", "notes"}, {"sub/a.txt", "a"}}));
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(share_.Share() / "Folder"))
            names.insert(fs::relative(entry.path(), share_.Share() / "Folder").string());
        EXPECT_EQ(names, (std::set<std::string>{"notes..txt", "sub", "sub/a.txt"}));
    }

    // The server is hostile: its share is plain, but its names meet links in the client's destination.
    class HostileServerTest : public EndToEnd
    {
    protected:
        HostileServerTest() : target_(local_.Path())
        {
            for (const char* path : {"up/outside/secret.txt", "top/outside/secret.txt", "outsideDir/secret.txt",
                                     "outsideRel/secret.txt", "sub/escape/secret.txt", "outsideFile", "loop"})
                host_.share.WriteFile(path, "from the server");
        }

        TestSupport::HostileShare target_;
    };

    TEST_P(HostileServerTest, ADownloadWritesNothingThroughLinksInTheDestination)
    {
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);
        const std::string before = target_.SnapshotOutside();

        for (const std::wstring item : {L"up", L"top", L"outsideDir", L"outsideRel", L"sub"})
        {
            SCOPED_TRACE(Pal::IO::QuotePath(item));
            EXPECT_NE(TransferPhase::Completed, Download({item}, target_.Share()));
        }
        EXPECT_EQ(target_.SnapshotOutside(), before);

        // A file arriving under the name of a link replaces the link, and never writes through it.
        EXPECT_EQ(TransferPhase::Completed, Download({L"outsideFile", L"loop"}, target_.Share()));
        EXPECT_FALSE(fs::is_symlink(target_.Share() / "outsideFile"));
        EXPECT_EQ(ReadWhole(target_.Share() / "outsideFile"), "from the server");
        EXPECT_EQ(ReadWhole(target_.Share() / "loop"), "from the server");
        EXPECT_EQ(target_.SnapshotOutside(), before);
    }

    std::string ChannelName(const ::testing::TestParamInfo<ChannelType>& info)
    {
        return info.param == ChannelType::Tcp ? std::string("Tcp") : std::string("Udt");
    }

    INSTANTIATE_TEST_SUITE_P(OverEachChannelType, HostileShareTest, ::testing::Values(ChannelType::Tcp, ChannelType::Udt),
                             ChannelName);
    INSTANTIATE_TEST_SUITE_P(OverEachChannelType, HostileServerTest, ::testing::Values(ChannelType::Tcp, ChannelType::Udt),
                             ChannelName);
}
