#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// A tree far deeper than any path the system takes, built by an account through the protocol alone:
// a chain of folders made in one request, then the tree so far renamed into the bottom of a new
// chain, again and again, no path sent longer than about 2,000 characters. The server lists it,
// refuses to send what it cannot reach (with the reason), removes it, and lives: every walk of a
// share runs in bounded stack whatever the depth.
namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    namespace fs = std::filesystem;

    // Folders per chain made in one request, and chains in the tree.
    constexpr int ChainLevels = 1000;
    constexpr int Chains = 20;

    // "a/a/.../a", that many names.
    std::wstring ChainOf(int levels)
    {
        std::wstring chain;
        for (int level = 0; level < levels; ++level)
            chain += level == 0 ? L"a" : L"/a";
        return chain;
    }

    std::wstring TopOf(int chain)
    {
        return L"t" + std::to_wstring(chain);
    }

    // How many folders deep the tree below the folder goes and the files at its bottom, followed by
    // descriptor from one folder to the only one in it: its paths are far longer than the system takes.
    struct Bottom
    {
        int folders = 0;
        std::vector<std::string> files;
    };

    Bottom BottomOf(const fs::path& top)
    {
        Bottom bottom;
        int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (folder >= 0)
        {
            DIR* stream = ::fdopendir(::dup(folder));
            std::string below;
            std::vector<std::string> files;
            while (const dirent* entry = stream == nullptr ? nullptr : ::readdir(stream))
            {
                const std::string name = entry->d_name;
                if (entry->d_type == DT_DIR && name != "." && name != "..")
                    below = name;
                else if (entry->d_type == DT_REG)
                    files.push_back(name);
            }
            if (stream != nullptr)
                ::closedir(stream);
            const int next =
                below.empty() ? -1 : ::openat(folder, below.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(folder);
            folder = next;
            if (folder >= 0)
                ++bottom.folders;
            else
                bottom.files = files;
        }
        return bottom;
    }

    class DeepTreeTest : public ::testing::Test, public EndToEndSetUp
    {
    protected:
        DeepTreeTest() { host_.SetCallbacks(server_); }

        ~DeepTreeTest() override
        {
            client_.reset();
            server_.Close();
            // The temporary folder's own removal goes by path, which a tree this deep outgrows.
            for (const fs::path& folder : {host_.share.Path(), local_.Path()})
            {
                const Pal::IO::ConfinedRoot root(folder.wstring());
                std::error_code error;
                for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
                    static_cast<void>(root.RemoveRecursive(entry->path().filename().wstring()));
            }
        }

        void OpenAndConnect()
        {
            run_ = server_.Open(Pal::Guid::NewGuid());
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, ChannelType::Tcp,
                                                             std::nullopt, std::nullopt, std::nullopt,
                                                             host_.controlPort, host_.tcpDataPort);
            ASSERT_TRUE(ConnectWhenReady(*client_, ChannelType::Tcp));
        }

        // The names the server lists in the folder of the share.
        std::vector<std::wstring> Names(const std::wstring& folder)
        {
            std::vector<std::wstring> names;
            for (const auto& entry : client_->ListFileOrDirectory(L"Share", folder, 3))
                names.push_back(entry.GetRelativePath());
            return names;
        }

        // Builds the tree as an account would, with a file at its bottom; the name of its top folder.
        std::wstring BuildThroughTheProtocol()
        {
            const std::wstring below = ChainOf(ChainLevels - 1);
            EXPECT_TRUE(client_->CreateDirectory(L"Share", TopOf(0) + L"/" + below));
            local_.WriteFile("deep.txt", "at the bottom\n");
            const auto upload = client_->Upload("upload", L"here", L"there", {(local_.Path() / "deep.txt").wstring()},
                                                L"Share", L"", {}, true);
            EXPECT_EQ(Types::Transfer::TransferPhase::Completed, WaitForTransferEnd(*client_, upload));
            fs::remove(local_.Path() / "deep.txt");
            client_->RenameFileOrDirectory(L"Share", L"deep.txt", TopOf(0) + L"/" + below + L"/deep.txt");
            for (int chain = 1; chain < Chains; ++chain)
            {
                EXPECT_TRUE(client_->CreateDirectory(L"Share", TopOf(chain) + L"/" + below));
                client_->RenameFileOrDirectory(L"Share", TopOf(chain - 1),
                                               TopOf(chain) + L"/" + below + L"/" + TopOf(chain - 1));
            }
            return TopOf(Chains - 1);
        }

        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;
    };

    TEST_F(DeepTreeTest, AnAccountsDeepTreeIsListedRefusedForSendingAndRemovedWhileTheServerLives)
    {
        OpenAndConnect();
        ASSERT_NE(nullptr, client_);
        const std::wstring top = BuildThroughTheProtocol();
        const Bottom built = BottomOf(host_.share.Path() / top);
        ASSERT_EQ(Chains * ChainLevels - 1, built.folders) << "the tree is as deep as built";
        ASSERT_EQ(std::vector<std::string>{"deep.txt"}, built.files);

        EXPECT_EQ(std::vector<std::wstring>{top}, Names(L""));
        EXPECT_EQ(std::vector<std::wstring>{TopOf(Chains - 2)}, Names(top + L"/" + ChainOf(ChainLevels - 1)));

        // The file at the bottom cannot be reached by any path: a download of the tree, or of a folder
        // deep in it, fails and says why, instead of completing without what lies below its reach.
        const fs::path back = local_.Path() / "back";
        fs::create_directories(back);
        for (const std::wstring& item : {top, top + L"/" + ChainOf(ChainLevels - 1)})
        {
            std::string refusal = "<nothing thrown>";
            try
            {
                const auto download =
                    client_->Download("download", L"there", L"here", L"Share", {item}, back.wstring(), {}, true);
                refusal = "<started, ended in phase " +
                          std::to_string(static_cast<int>(WaitForTransferEnd(*client_, download))) + ">";
            }
            catch (const std::exception& exception)
            {
                refusal = exception.what();
            }
            // The folder is named beneath the share, never by where the share lies on the server.
            EXPECT_THAT(refusal, ::testing::StartsWith("Cannot reach \"" + Pal::ToUtf8(top) + "/a/a/"));
            EXPECT_THAT(refusal, ::testing::HasSubstr("File name too long"));
            EXPECT_THAT(refusal, ::testing::Not(::testing::HasSubstr(host_.share.NarrowPath())));
            EXPECT_TRUE(fs::is_empty(back)) << "nothing of the tree arrives";
        }

        // Removed whole, and the server still answers.
        EXPECT_TRUE(client_->RemoveFilesOrDirectories(L"Share", {top}));
        EXPECT_TRUE(fs::is_empty(host_.share.Path()));
        EXPECT_TRUE(Names(L"").empty());
    }
}
