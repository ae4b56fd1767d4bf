/*
 * Exercises the engine and its helpers through their public calls. Each fixture test gets a fresh
 * temporary home and an engine with a new identifier. It creates local or remote clients from that
 * engine and checks what they answer, which ones the engine agrees to release, and how long they
 * live. The factory interface's slot layout is checked directly. A recording folder-watcher
 * factory captures what a scoped watcher passes to it and what it hands back.
 */
#include "Vantorel/Engine/VantorelEngine.h"

#include "Vantorel/Engine/EngineWithRemoteClient.h"
#include "Vantorel/Engine/IClientFactory.h"
#include "Vantorel/Engine/ScopedFolderWatcher.h"

#include "EngineTestSupport.h"
#include "support/VirtualSlot.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace EngineTests;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Engine::EngineWithRemoteClient;
    using Vantorel::Engine::IClient;
    using Vantorel::Engine::VantorelEngine;
    namespace fs = std::filesystem;

    // Keeps only the relative paths, in listing order, so a test can compare a whole listing with
    // one vector literal.
    std::vector<std::wstring> Names(const std::vector<Vantorel::Core::Types::IO::RelativeFileInformation>& listing)
    {
        std::vector<std::wstring> names;
        for (const auto& entry : listing)
            names.push_back(entry.GetRelativePath());
        return names;
    }

    // A factory built against the slots every implementation has keeps working: those come first, in
    // their order, right after the destructor's two slots; this program's own addition follows them.
    TEST(ClientFactoryTest, ItsOwnAdditionComesAfterTheSlotsEveryFactoryImplements)
    {
        using F = Vantorel::Engine::IClientFactory;
        // With the destructor's two slots first, the four members are expected at slots 2, 3, 4
        // and 5, in this order.
        const std::ptrdiff_t slots[] = {
            TestSupport::VirtualSlotOf(&F::CreateLocalClient),
            TestSupport::VirtualSlotOf(&F::CreateRemoteClient),
            TestSupport::VirtualSlotOf(&F::ReleaseClient),
            TestSupport::VirtualSlotOf(&F::CreateLocalServerClient),
        };
        // The streamed index names the failing member, since all four checks share one line.
        for (std::size_t i = 0; i < std::size(slots); ++i)
            EXPECT_EQ(slots[i], static_cast<std::ptrdiff_t>(i) + 2) << "member " << i;
    }

    // Members are built in declaration order and destroyed in reverse, so the temporary home
    // exists before the engine is made and is still there when the engine goes away.
    class EngineTest : public ::testing::Test
    {
    protected:
        // Every fixture remote client is made the same way: UDT, the first flag false and no
        // optional values, which leaves its session numeric value unset.
        std::shared_ptr<IClient> MakeRemote(VantorelEngine& owner)
        {
            return owner.CreateRemoteClient(false, ChannelType::Udt, std::nullopt, std::nullopt, std::nullopt);
        }

        TemporaryHome home;
        VantorelEngine engine{Pal::Guid::NewGuid()};
    };

    TEST_F(EngineTest, VersionsAreFixed)
    {
        EXPECT_EQ("7.7", engine.GetVersion());
        EXPECT_EQ("v7_7", engine.GetVersionForWebCheck());
    }

    TEST_F(EngineTest, TheLocalClientWorksOnTheLocalFileSystemThroughPostedOperations)
    {
        const std::shared_ptr<IClient> local = engine.CreateLocalClient();
        home.WriteFile("docs/a.txt", "alpha");

        // Both operations are posted before either result is awaited. The listing expects the new
        // directory, so it relies on the two running in the order they were posted. The vector
        // comparison is exact, so both the entries and their order must match.
        auto created = local->CreateDirectoryAsync(L"Home", L"docs/new");
        auto listing = local->ListFileOrDirectoryAsync(L"Home", L"docs", 3);
        EXPECT_TRUE(created.get());
        EXPECT_EQ((std::vector<std::wstring>{L"new", L"a.txt"}), Names(listing.get()));

        // The rename moves the file into the directory just created, and removing that directory
        // afterwards must take the moved file with it.
        local->RenameFileOrDirectory(L"Home", L"docs/a.txt", L"docs/new/b.txt");
        EXPECT_TRUE(fs::is_regular_file(home.Path() / "docs" / "new" / "b.txt"));
        EXPECT_TRUE(local->RemoveFilesOrDirectories(L"Home", {L"docs/new"}));
        EXPECT_FALSE(fs::exists(home.Path() / "docs" / "new"));

        // The Home mount point resolves under the temporary home, and for the local client the
        // plain and actual capacity report the same total.
        EXPECT_EQ((home.Path() / "docs").wstring(), local->GetAbsolutePath(L"Home", L"docs"));
        const Pal::IO::BytesTotalAndFree capacity = local->GetCapacity(L"Home");
        EXPECT_GT(capacity.GetBytesTotal(), 0);
        EXPECT_EQ(capacity.GetBytesTotal(), local->GetActualCapacity(L"Home").GetBytesTotal());
        EXPECT_TRUE(local->ResolveFileDifference(home.Path().wstring(), {L"docs"}, L"Data", L"").empty());

        const auto status = local->GetOverallStatus();
        ASSERT_TRUE(status.has_value());
    }

    TEST_F(EngineTest, TheLocalClientConnectsToNothing)
    {
        const std::shared_ptr<IClient> local = engine.CreateLocalClient();
        // Both connect calls come back with an empty session instead of failing, and Disconnect
        // leaves the local client reporting that it is still connected.
        EXPECT_TRUE(local->Connect("server", "alice", "secret", ChannelType::Tcp, {}).IsEmpty());
        EXPECT_TRUE(local->ConnectWithConnectionId("server", "alice", Pal::Guid::NewGuid(), std::nullopt, {}).IsEmpty());
        EXPECT_FALSE(local->IsDisconnected());
        local->Disconnect();
        EXPECT_FALSE(local->IsDisconnected());
        // A local client has an empty client id and a default identifier, yet it still answers the
        // capability questions with values.
        EXPECT_TRUE(local->GetClientId().IsEmpty());
        EXPECT_EQ(Pal::Guid(), local->GetVantorelId());
        EXPECT_FALSE(local->GetSessionId().has_value());
        EXPECT_EQ(std::optional<bool>(false), local->IsSimulated());
        EXPECT_EQ(std::optional<bool>(true), local->GetServerTransferCapability());
    }

    TEST_F(EngineTest, ReleaseClientDisconnectsAndForgetsOnlyItsOwnClients)
    {
        const std::shared_ptr<IClient> local = engine.CreateLocalClient();
        const std::shared_ptr<IClient> remote = MakeRemote(engine);
        VantorelEngine other{Pal::Guid::NewGuid()};
        const std::shared_ptr<IClient> foreign = other.CreateLocalClient();

        // Only clients this engine made are released. One from another engine gives false, null
        // gives false, and a second release of the same client also gives false.
        EXPECT_FALSE(engine.ReleaseClient(foreign));
        EXPECT_FALSE(engine.ReleaseClient(nullptr));
        EXPECT_TRUE(engine.ReleaseClient(remote));
        EXPECT_FALSE(engine.ReleaseClient(remote)) << "already released";
        EXPECT_TRUE(engine.ReleaseClient(local));
        EXPECT_FALSE(engine.ReleaseClient(local));

        // A released client lives on with its holder.
        EXPECT_FALSE(local->GetMountPoints().empty());
        // The other engine still has its own client registered, so releasing it there succeeds.
        EXPECT_TRUE(other.ReleaseClient(foreign));
    }

    TEST_F(EngineTest, ReleaseAllRemoteClientsLeavesTheLocalClients)
    {
        const std::shared_ptr<IClient> local = engine.CreateLocalClient();
        const std::shared_ptr<IClient> remote = MakeRemote(engine);
        // Held only through a weak pointer, so the engine's reference is the only one keeping it
        // alive.
        const std::weak_ptr<IClient> dropped = MakeRemote(engine);

        engine.ReleaseAllRemoteClients();

        EXPECT_TRUE(dropped.expired()) << "the engine held the only reference";
        // Already released by the call above, so nothing is found. The local client was left
        // registered and is released once.
        EXPECT_FALSE(engine.ReleaseClient(remote));
        EXPECT_TRUE(engine.ReleaseClient(local));
    }

    TEST_F(EngineTest, RemoteClientsAreDistinctAndKeepWhatTheyWereMadeWith)
    {
        const std::shared_ptr<IClient> first = MakeRemote(engine);
        // The last of these arguments, 60, comes back as the session numeric value.
        const std::shared_ptr<IClient> second =
            engine.CreateRemoteClient(true, ChannelType::Tcp, 65536, 1400, 60);
        const std::shared_ptr<IClient> negative =
            engine.CreateRemoteClient(false, ChannelType::Udt, std::nullopt, std::nullopt, -1);

        EXPECT_NE(first->GetClientId(), second->GetClientId());
        EXPECT_FALSE(first->GetClientId().IsEmpty());
        const Pal::Guid id = first->GetClientId();
        EXPECT_EQ(id, first->GetClientId());

        EXPECT_EQ(std::optional<std::int64_t>(60), second->GetSessionNumericValue());
        EXPECT_FALSE(negative->GetSessionNumericValue().has_value());
        EXPECT_FALSE(first->GetSessionNumericValue().has_value());
    }

    TEST_F(EngineTest, ARemoteClientNeverConnectedAnswersFromItsEmptyState)
    {
        const std::shared_ptr<IClient> remote = MakeRemote(engine);
        EXPECT_EQ("", remote->GetHost());
        EXPECT_EQ("", remote->GetUsername());
        EXPECT_FALSE(remote->GetSessionId().has_value());
        EXPECT_FALSE(remote->GetVantorelId().has_value());
        EXPECT_FALSE(remote->GetChannelType().has_value());
        EXPECT_FALSE(remote->IsSimulated().has_value());
        EXPECT_FALSE(remote->IsAdministrator().has_value());
        EXPECT_FALSE(remote->GetServerTransferCapability().has_value());
        // Questions that need a live connection fail, and FailureText returns the failure's
        // message for an exact comparison.
        EXPECT_EQ("Cannot determine the upload bandwidth limit for this user/server combination.",
                  FailureText([&] { remote->GetUploadBandwidthLimit(); }));
        EXPECT_EQ("Cannot determine remote operating system type.",
                  FailureText([&] { remote->GetRemoteOperatingSystemType(); }));
        // A never-connected remote client counts as disconnected but not as having lost its
        // control channel, and it maps no path.
        EXPECT_TRUE(remote->IsDisconnected());
        EXPECT_FALSE(remote->IsControlChannelLost());
        EXPECT_EQ(L"", remote->GetAbsolutePath(L"Data", L"docs"));
        EXPECT_EQ("Attempted to reconnect a closed control channel.",
                  FailureText([&] { remote->GetMountPoints(); }));
    }

    TEST_F(EngineTest, AClientKeptPastItsEngineRefusesToPost)
    {
        std::shared_ptr<IClient> local;
        {
            // The engine is destroyed at the end of this block, while the test keeps its client.
            VantorelEngine shortLived{Pal::Guid::NewGuid()};
            local = shortLived.CreateLocalClient();
        }
        // Posting work through the surviving client fails with this message once its engine is
        // gone.
        EXPECT_EQ("Service stopped", FailureText([&] { local->GetMountPointsAsync(); }));
    }

    TEST(EngineWithRemoteClientTest, HoldsOneUdtRemoteClientAndReleasesItEvenWhenNeverConnected)
    {
        std::weak_ptr<IClient> watch;
        {
            // The holder makes one remote client with these settings, and the last argument, 60,
            // becomes that client's session numeric value.
            EngineWithRemoteClient unit(Pal::Guid::NewGuid(), false, std::nullopt, std::nullopt, 60);
            const std::shared_ptr<IClient> client = unit.GetClient();
            ASSERT_NE(nullptr, client);
            EXPECT_EQ(client, unit.GetClient());
            EXPECT_EQ(std::optional<std::int64_t>(60), client->GetSessionNumericValue());
            watch = client;
        }
        // Once the holder is destroyed, the client it held is gone, even though it never
        // connected.
        EXPECT_TRUE(watch.expired());
    }

    // Records what the watcher holder asks of its factory.
    class RecordingFolderWatcherFactory : public Vantorel::Engine::IFolderWatcherFactory
    {
    public:
        Vantorel::Engine::IFolderWatcher* CreateFolderWatcher(
            std::shared_ptr<IClient> client, const std::wstring& sourceFolder, const std::wstring& destinationMountPoint,
            const std::wstring& destinationRelativePath,
            const Vantorel::Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
            const std::wstring& completedTransfersFolder, const std::optional<std::int32_t>& expiryInDays) override
        {
            // Joins the four text arguments with bars, so a test checks them and their order in
            // one comparison.
            created.push_back(sourceFolder + L"|" + destinationMountPoint + L"|" + destinationRelativePath + L"|" +
                              completedTransfersFolder);
            receivedClient = std::move(client);
            receivedLimit = proposedBandwidthLimit;
            receivedExpiry = expiryInDays;
            // Every call returns the same pointer, which the test later expects to be handed back
            // for release.
            return watcher;
        }
        bool ReleaseFolderWatcher(Vantorel::Engine::IFolderWatcher* released) override
        {
            releasedWatchers.push_back(released);
            // Records each released pointer in call order and always reports success.
            return true;
        }

        // Holds the address of this object's own int, giving a distinct non-null value that the
        // test compares against.
        Vantorel::Engine::IFolderWatcher* watcher = reinterpret_cast<Vantorel::Engine::IFolderWatcher*>(&dummy);
        std::vector<std::wstring> created;
        std::shared_ptr<IClient> receivedClient;
        Vantorel::Core::Types::Network::OptionalBandwidth receivedLimit;
        std::optional<std::int32_t> receivedExpiry;
        std::vector<Vantorel::Engine::IFolderWatcher*> releasedWatchers;

    private:
        int dummy = 0;
    };

    TEST_F(EngineTest, AScopedFolderWatcherReleasesWhatItMade)
    {
        RecordingFolderWatcherFactory factory;
        const std::shared_ptr<IClient> remote = MakeRemote(engine);
        {
            Vantorel::Engine::ScopedFolderWatcher scoped(&factory, remote, L"/src", L"Data", L"in",
                                                         Vantorel::Core::Types::Network::BandwidthBitsPerSecond(1000),
                                                         L"/done", 7);
            // The scoped holder exposes what the factory returned and releases nothing while it is
            // alive.
            EXPECT_EQ(factory.watcher, scoped.Get());
            EXPECT_TRUE(factory.releasedWatchers.empty());
        }
        // After the scope ends, exactly one watcher was created with the given arguments, and that
        // same watcher was released exactly once.
        EXPECT_EQ(std::vector<std::wstring>{L"/src|Data|in|/done"}, factory.created);
        EXPECT_EQ(remote, factory.receivedClient);
        EXPECT_EQ(1000, factory.receivedLimit->GetValue());
        EXPECT_EQ(std::optional<std::int32_t>(7), factory.receivedExpiry);
        EXPECT_EQ(std::vector<Vantorel::Engine::IFolderWatcher*>{factory.watcher}, factory.releasedWatchers);

        // The engine refuses to release a watcher that it did not create.
        EXPECT_FALSE(engine.ReleaseFolderWatcher(factory.watcher)) << "not one of the engine's";
    }
}
