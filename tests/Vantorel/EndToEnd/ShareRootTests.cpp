#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"
#include "Vantorel/Host/HostShares.h"

#include "EndToEndSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A real server and client on loopback, with the share's folder in a folder that another account may
// write (as a user's home holds a share of hers): whatever she does to the path of the share while a
// session is open, and whatever the configuration file names at a start, every request works in the
// folder the administrator chose or is refused; nothing outside it is read or written.
namespace
{
    using namespace Vantorel::Core;
    using namespace EndToEndTests;
    using Common::Channel::ChannelType;
    using Types::Transfer::TransferPhase;
    namespace fs = std::filesystem;

    // The warnings logged while it lives.
    class LoggedWarnings
    {
    public:
        LoggedWarnings() { Pal::Logging::SetLogCallback(&LoggedWarnings::Receive, this); }
        ~LoggedWarnings() { Pal::Logging::SetLogCallback(nullptr, nullptr); }
        LoggedWarnings(const LoggedWarnings&) = delete;
        LoggedWarnings& operator=(const LoggedWarnings&) = delete;

        bool Has(const std::string& part) const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return std::any_of(lines_.begin(), lines_.end(),
                               [&](const std::string& line) { return line.find(part) != std::string::npos; });
        }

    private:
        static void Receive(std::int32_t level, void* context, const char* text)
        {
            auto* const self = static_cast<LoggedWarnings*>(context);
            if (level > Pal::Logging::Warning)
                return;
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->lines_.emplace_back(text);
        }

        mutable std::mutex mutex_;
        std::vector<std::string> lines_;
    };

    class ShareRootTest : public ::testing::Test, public EndToEndSetUp
    {
    protected:
        ShareRootTest()
        {
            for (const char* folder : {"home/pub", "fixed", "outside"})
                fs::create_directories(base() / folder);
            fs::permissions(base(), fs::perms(0755));
            fs::permissions(base() / "fixed", fs::perms(0755));
            // Another account may write here, as a user may in her own home.
            fs::permissions(base() / "home", fs::perms::all);
            places_.WriteFile("home/pub/inside.txt", "inside");
            places_.WriteFile("outside/secret.txt", "secret");
            host_.SetCallbacks(server_);
            host_.SetShareRoot(pub());
        }

        ~ShareRootTest() override
        {
            client_.reset();
            server_.Close();
        }

        fs::path base() const { return places_.Path(); }
        fs::path pub() const { return base() / "home" / "pub"; }
        fs::path outside() const { return base() / "outside"; }

        void OpenAndConnect()
        {
            run_ = server_.Open(Pal::Guid::NewGuid());
            client_ = std::make_unique<Client::RemoteClient>(Pal::Guid::NewGuid(), false, ChannelType::Tcp, std::nullopt,
                                                             std::nullopt, std::nullopt, host_.controlPort,
                                                             host_.tcpDataPort);
            ASSERT_TRUE(ConnectWhenReady(*client_, ChannelType::Tcp));
        }

        // The names in the share's folder; throws when the server refuses.
        std::vector<std::wstring> Listing(const std::wstring& folder = std::wstring())
        {
            std::vector<std::wstring> names;
            for (const Types::IO::RelativeFileInformation& entry :
                 client_->ListFileOrDirectory(
                     L"Share", folder, static_cast<std::int32_t>(Types::IO::FileFolderTypes::FilesAndDirectories)))
                names.push_back(entry.GetRelativePath());
            return names;
        }

        bool Lists(const std::wstring& name)
        {
            try
            {
                const std::vector<std::wstring> names = Listing();
                return std::find(names.begin(), names.end(), name) != names.end();
            }
            catch (const std::exception&)
            {
                return false;
            }
        }

        TransferPhase Download(const std::wstring& item, const fs::path& destination)
        {
            try
            {
                const auto transfer =
                    client_->Download("download", L"there", L"here", L"Share", {item}, destination.wstring(), {}, true);
                return WaitForTransferEnd(*client_, transfer);
            }
            catch (const std::exception&)
            {
                return TransferPhase::AbortedOrCancelled;
            }
        }

        TransferPhase Upload(const fs::path& item)
        {
            try
            {
                const auto transfer =
                    client_->Upload("upload", L"here", L"there", {item.wstring()}, L"Share", L"", {}, true);
                return WaitForTransferEnd(*client_, transfer);
            }
            catch (const std::exception&)
            {
                return TransferPhase::AbortedOrCancelled;
            }
        }

        // What a user who may write "home" does while the server runs: the share's folder goes
        // aside and a link to the target takes its name.
        void SwapRootForLinkTo(const fs::path& target)
        {
            fs::rename(pub(), base() / "home" / "pub.old");
            fs::create_directory_symlink(target, pub());
        }

        void PutRootBack()
        {
            fs::remove(pub());
            fs::rename(base() / "home" / "pub.old", pub());
        }

        // Every request that reads the share; none may answer from the folder the link leads to.
        void ExpectEveryReadRefused(const fs::path& linkTarget, const std::wstring& outsideFile)
        {
            // The client is told what to do about it.
            try
            {
                Listing();
                ADD_FAILURE() << "listed";
            }
            catch (const std::exception& error)
            {
                EXPECT_NE(std::string(error.what()).find("an administrator must set the share again"),
                          std::string::npos)
                    << error.what();
            }
            EXPECT_ANY_THROW(client_->GetCapacity(L"Share"));
            const fs::path back = local_.Path() / "back";
            fs::create_directories(back);
            EXPECT_NE(Download(outsideFile, back), TransferPhase::Completed);
            EXPECT_TRUE(fs::is_empty(back));
            // The comparison of a local file with the share's copy must not tell what lies outside.
            const fs::path compared = local_.Path() / "compared";
            const fs::path item = fs::path(outsideFile);
            fs::create_directories(compared);
            fs::copy_file(linkTarget / item, compared / item.filename(), fs::copy_options::overwrite_existing);
            fs::last_write_time(compared / item.filename(), fs::last_write_time(linkTarget / item));
            EXPECT_ANY_THROW(client_->ResolveFileDifference(compared.wstring(), {item.filename().wstring()}, L"Share",
                                                            item.parent_path().wstring()));
            // The share stays listed: only its requests are refused.
            const auto mountPoints = client_->GetMountPoints();
            EXPECT_EQ(mountPoints.size(), 1u);
        }

        TestSupport::TemporaryFolder places_;
        Server::ServerMain server_;
        std::future<void> run_;
        std::unique_ptr<Client::RemoteClient> client_;
    };

    TEST_F(ShareRootTest, ARootSwappedForALinkToAFolderOutsideIsRefusedUntilAnAdministratorSetsItAgain)
    {
        LoggedWarnings warnings;
        OpenAndConnect();
        ASSERT_NE(client_, nullptr);
        ASSERT_TRUE(Lists(L"inside.txt"));
        const fs::path upload = local_.WriteFile("up.txt", "uploaded");

        SwapRootForLinkTo(outside());
        ExpectEveryReadRefused(outside(), L"secret.txt");
        EXPECT_NE(Upload(upload), TransferPhase::Completed);
        try
        {
            EXPECT_FALSE(client_->RemoveFilesOrDirectories(L"Share", {L"secret.txt"}));
        }
        catch (const std::exception&)
        {
        }
        EXPECT_ANY_THROW(client_->RenameFileOrDirectory(L"Share", L"secret.txt", L"renamed.txt"));
        try
        {
            EXPECT_FALSE(client_->CreateDirectory(L"Share", L"made"));
        }
        catch (const std::exception&)
        {
        }
        // Nothing outside was read into the client, written, removed, renamed or made.
        EXPECT_EQ(ReadWhole(outside() / "secret.txt"), "secret");
        EXPECT_FALSE(fs::exists(outside() / "up.txt"));
        EXPECT_FALSE(fs::exists(outside() / "renamed.txt"));
        EXPECT_FALSE(fs::exists(outside() / "made"));
        EXPECT_TRUE(PartialFilesBelow(outside()).empty());
        EXPECT_TRUE(warnings.Has("Share 'Share' is refused until an administrator sets it again"));
        EXPECT_TRUE(warnings.Has("moved, replaced or linked away"));

        // Put back as it was, the folder is still refused: only an administrator takes it back.
        PutRootBack();
        EXPECT_FALSE(Lists(L"inside.txt"));
        host_.SetShareRoot(pub());
        EXPECT_TRUE(Lists(L"inside.txt"));
        EXPECT_EQ(Upload(upload), TransferPhase::Completed);
        EXPECT_EQ(ReadWhole(pub() / "up.txt"), "uploaded");
    }

    TEST_F(ShareRootTest, ARootSwappedForALinkToTheFileSystemRootServesNothingOfIt)
    {
        OpenAndConnect();
        ASSERT_NE(client_, nullptr);
        ASSERT_TRUE(Lists(L"inside.txt"));
        const fs::path upload = local_.WriteFile("up.txt", "uploaded");

        SwapRootForLinkTo("/");
        // Only requests that read: what a write would have reached is the machine's own root.
        ExpectEveryReadRefused("/", L"etc/passwd");
        EXPECT_ANY_THROW(Listing(L"etc"));
        EXPECT_FALSE(fs::exists(local_.Path() / "back" / "passwd"));
    }

    TEST_F(ShareRootTest, ARootMovedAwayAndReplacedByAnotherFolderIsRefusedToo)
    {
        OpenAndConnect();
        ASSERT_NE(client_, nullptr);
        ASSERT_TRUE(Lists(L"inside.txt"));
        // No link at all: the folder outside itself takes the share's name.
        fs::rename(pub(), base() / "home" / "pub.old");
        fs::rename(outside(), pub());
        EXPECT_FALSE(Lists(L"secret.txt"));
        EXPECT_ANY_THROW(Listing());
    }

    TEST_F(ShareRootTest, ALinkOnTheWayIsTakenOnlyWhereNobodyElseCanChangeItWhenSetAndAtStart)
    {
        LoggedWarnings warnings;
        OpenAndConnect();
        ASSERT_NE(client_, nullptr);
        // A share in a folder others may write works, with a warning that it could be moved, whenever
        // it is set.
        host_.SetShareRoot(pub());
        EXPECT_TRUE(Lists(L"inside.txt"));
        EXPECT_TRUE(warnings.Has("above share 'Share' can be written by an account other than root"));

        // An administrator's link in a folder that only root and the server may change is taken.
        fs::create_directory_symlink(outside(), base() / "fixed" / "via");
        host_.SetShareRoot(base() / "fixed" / "via");
        EXPECT_TRUE(Lists(L"secret.txt"));

        // A link in a folder that another account may write could be pointed anywhere: refused.
        fs::create_directory_symlink(outside(), base() / "home" / "via");
        host_.SetShareRoot(base() / "home" / "via");
        EXPECT_FALSE(Lists(L"secret.txt"));
        EXPECT_TRUE(warnings.Has("passes through the link"));

        // A start judges the configuration file the same way: the host's own file as saved, then one
        // edited by hand.
        using Types::IO::MountPointInformation;
        const auto restarted = [&](const fs::path& root) {
            const Vantorel::Host::HostFiles files(Paths::GetCommonDataFolder(false));
            Vantorel::Host::ServerSettings settings = Vantorel::Host::LoadServerSettings(files.configuration);
            settings.shares = {MountPointInformation(L"Share", root.wstring(), false)};
            Vantorel::Host::SaveServerSettings(settings, files.configuration);
            return Vantorel::Host::ServerHost::Load(Paths::GetCommonDataFolder(false));
        };
        const auto lists = [](Vantorel::Host::ServerHost& host) {
            std::vector<Types::IO::RelativeFileInformation> entries;
            try
            {
                host.Shares().ListDirectory(entries, L"Share", L"", false, Types::IO::FileFolderTypes::Files);
            }
            catch (const std::exception&)
            {
                return false;
            }
            return entries.size() == 1 && entries[0].GetRelativePath() == L"secret.txt";
        };
        EXPECT_TRUE(lists(*restarted(base() / "fixed" / "via")));
        EXPECT_FALSE(lists(*restarted(base() / "home" / "via")));
        EXPECT_FALSE(lists(*restarted(base() / "home" / "via" / "..")));
        EXPECT_TRUE(lists(*restarted(outside())));
    }

    TEST_F(ShareRootTest, ARootSwappedBackAndForthDuringRequestsNeverLetsABytePass)
    {
        OpenAndConnect();
        ASSERT_NE(client_, nullptr);
        // The same name inside and outside: whatever arrives must be the share's. A name only the
        // outside folder holds must never be listed.
        places_.WriteFile("home/pub/secret.txt", "the share's own");
        places_.WriteFile("outside/elsewhere.txt", "elsewhere");
        const fs::path upload = local_.WriteFile("up.txt", "uploaded");
        const fs::path back = local_.Path() / "back";
        fs::create_directories(back);

        // A local user who may write "home" swaps the share's folder for a link outside and back, as
        // fast as she can, for as long as the requests go on.
        std::atomic<bool> stop{false};
        std::thread swapper([&]() {
            const fs::path aside = base() / "home" / "pub.old";
            for (int round = 0; round < 1000000 && !stop.load(); ++round)
            {
                std::error_code ignored;
                fs::rename(pub(), aside, ignored);
                fs::create_directory_symlink(outside(), pub(), ignored);
                fs::remove(pub(), ignored);
                fs::rename(aside, pub(), ignored);
            }
        });
        for (int round = 0; round < 25; ++round)
        {
            // An administrator takes the share back each time it was refused; set while the link is
            // there, it is refused again.
            host_.SetShareRoot(pub());
            try
            {
                // The share's own names vary with what the rounds before managed (a folder made, an
                // upload cut short), so only the outside's own name is looked for.
                for (const std::wstring& name : Listing())
                    EXPECT_NE(name, L"elsewhere.txt");
            }
            catch (const std::exception&)
            {
            }
            const TransferPhase downloaded = Download(L"secret.txt", back);
            if (downloaded == TransferPhase::Completed)
            {
                EXPECT_EQ(ReadWhole(back / "secret.txt"), "the share's own");
            }
            fs::remove(back / "secret.txt");
            Upload(upload);
            try
            {
                client_->CreateDirectory(L"Share", L"made");
            }
            catch (const std::exception&)
            {
            }
            EXPECT_FALSE(fs::exists(outside() / "up.txt"));
            EXPECT_FALSE(fs::exists(outside() / "made"));
        }
        stop.store(true);
        swapper.join();
        EXPECT_EQ(ReadWhole(outside() / "secret.txt"), "secret");
        EXPECT_TRUE(PartialFilesBelow(outside()).empty());
    }
}
