/*
 * Exercises SessionModel against ScriptedClient and a RecordingParent that turns every callback
 * into a text line of a call log shared with the fixture. The tests cover the virtual slot order
 * of the callback interfaces, what a local or remote session shows, how sub-model reports reach
 * the root model, the reconnecting flag, re-reading mount points on a version change, the
 * session's lifetime, and checks on share lists by the server's system. Each session is built by
 * the fixture's Make, which gives it the shared parent and a QueuedRunner. Posted work runs only
 * when a test asks the runner to run it, so a test controls when asynchronous loads and saves
 * happen.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/SessionModel.h"

#include "ScriptedClient.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryItem.h"
#include "Vantorel/Applications/TolvanrixModel/Session/ISessionModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/ITransfersModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/IWelcomeModel.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include "support/QueuedRunner.h"
#include "support/VirtualSlot.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel;
using namespace Vantorel::Applications::TolvanrixModel::Session;
using SessionTests::ScriptedClient;
using Vantorel::Core::Common::Channel::ChannelType;
using Vantorel::Core::Common::Channel::OverallStatus;
using Vantorel::Core::Types::SoftwareVersion;
using Vantorel::Core::Types::Identifiers::TransferID;
using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
using Vantorel::Core::Types::Network::OperatingSystemType;
using Vantorel::Core::Types::Network::OptionalBandwidth;

namespace
{
    // A parent or model built against the slots every implementation has keeps working: those come
    // first, in their order, right after the destructor's two slots; this program's own additions
    // follow them.
    TEST(SessionInterfacesTest, TheirOwnAdditionsComeAfterTheSlotsEveryImplementationHas)
    {
        using TestSupport::VirtualSlotOf;
        using P = ISessionParentCallbacks;
        using T = Transfers::ITransfersParentCallbacks;
        using W = Welcome::IWelcomeModel;
        // One interface: a label for failures and its members' slots, listed in the order they
        // must have.
        struct Case
        {
            const char* what;
            std::vector<std::ptrdiff_t> slots;
        };
        // Members are listed in their expected order; for example, BandwithLimitRequestFailed,
        // sixth in the session parent list, must sit at slot 7.
        const std::vector<Case> cases = {
            {"session parent",
             {VirtualSlotOf(&P::NotifySelectedFilesAndFoldersChanged), VirtualSlotOf(&P::BandwithLimitForCurrentTransferChanged),
              VirtualSlotOf(&P::RemoveOrCancelTransfer), VirtualSlotOf(&P::HistoryListsChanged),
              VirtualSlotOf(&P::NotifySessionReconnectingStatusChanged), VirtualSlotOf(&P::BandwithLimitRequestFailed)}},
            {"transfers parent",
             {VirtualSlotOf(&T::BandwithLimitForCurrentTransferChanged), VirtualSlotOf(&T::RemoveOrCancelTransfer),
              VirtualSlotOf(&T::BandwithLimitRequestFailed)}},
            {"welcome model",
             {VirtualSlotOf(&W::GetAdminPassword), VirtualSlotOf(&W::SetAdminPassword),
              VirtualSlotOf(&W::SetWelcomeChanged), VirtualSlotOf(&W::GetAdminPasswordConfirm),
              VirtualSlotOf(&W::SetAdminPasswordConfirm), VirtualSlotOf(&W::GetAdminPasswordsValid),
              VirtualSlotOf(&W::GetShareFullPath), VirtualSlotOf(&W::SetShareFullPath), VirtualSlotOf(&W::GetShareName),
              VirtualSlotOf(&W::SetShareName), VirtualSlotOf(&W::GetShareDetailsValid),
              VirtualSlotOf(&W::GetShareScreenSkipped), VirtualSlotOf(&W::SetShareScreenSkipped),
              VirtualSlotOf(&W::LoadUsersAndShares), VirtualSlotOf(&W::DoCompleteWelcome),
              VirtualSlotOf(&W::GetShareDetailsProblem)}},
        };
        for (const Case& testCase : cases)
        {
            // Labels every failure with the interface it belongs to.
            SCOPED_TRACE(testCase.what);
            for (std::size_t i = 0; i < testCase.slots.size(); ++i)
                EXPECT_EQ(testCase.slots[i], static_cast<std::ptrdiff_t>(i) + 2) << "member " << i;
        }
    }

    // The root model's side: what the session reports, as text with the client id first.
    class RecordingParent : public ISessionParentCallbacks
    {
    public:
        // The call log is shared with the fixture, so a test can still read it after releasing its
        // pointer to the parent.
        explicit RecordingParent(std::shared_ptr<std::vector<std::string>> calls) : calls_(std::move(calls)) {}

        void NotifySelectedFilesAndFoldersChanged(const Pal::Guid& clientId, const std::wstring& fullPath,
                                                  const std::wstring& rootRelativePath) override
        {
            Record(clientId, "selection " + Narrow(fullPath) + " " + Narrow(rootRelativePath));
        }
        void BandwithLimitForCurrentTransferChanged(const Pal::Guid& clientId, const TransferID& transferId,
                                                    const OptionalBandwidth& limit, const std::string& limitText,
                                                    int unitIndex) override
        {
            // No limit is written as -1; for example, 8000 bits, text "8" and unit 0 give "limit
            // <id> 8000 8 0".
            Record(clientId, "limit " + transferId.ToString() + " " +
                                 std::to_string(limit ? limit->GetValue() : -1) + " " + limitText + " " +
                                 std::to_string(unitIndex));
        }
        void BandwithLimitRequestFailed(const Pal::Guid& clientId) override { Record(clientId, "limit failed"); }
        void RemoveOrCancelTransfer(const Pal::Guid& clientId, int rowIndex) override
        {
            Record(clientId, "remove " + std::to_string(rowIndex));
        }
        void HistoryListsChanged(const Pal::Guid& clientId) override { Record(clientId, "history"); }
        void NotifySessionReconnectingStatusChanged(const Pal::Guid& clientId, bool isReconnecting) override
        {
            Record(clientId, std::string("reconnecting ") + (isReconnecting ? "true" : "false"));
        }

    private:
        // Converts each wide character to char one by one; the tests' paths and names are ASCII.
        static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
        void Record(const Pal::Guid& clientId, const std::string& what)
        {
            // The client id leads each line in the same form as the fixture's Call helper, so
            // expectations can be built with Call.
            calls_->push_back(clientId.ToString() + " " + what);
        }

        std::shared_ptr<std::vector<std::string>> calls_;
    };

    using QueueRunner = TestSupport::QueuedRunner;

    // Fresh ids and fixed texts; only the mount-points version is varied by the tests that use
    // this.
    OverallStatus StatusWithMountPointsVersion(const std::optional<std::int32_t>& version)
    {
        return OverallStatus(Vantorel::Core::Types::Identifiers::SessionID(Pal::Guid::NewGuid()), Pal::DateTime(),
                             "bob", Vantorel::Core::Types::Identifiers::ServerApplicationID(Pal::Guid::NewGuid()),
                             "local", "remote", {}, version, nullptr, {});
    }

    class SessionModelTest : public ::testing::Test
    {
    protected:
        // Every session gets the fixture's parent and runner; the location callback records
        // "mountPoint:path" in locations.
        std::shared_ptr<SessionModel> Make(const std::shared_ptr<ScriptedClient>& sessionClient,
                                           const std::string& name = "bob@server1")
        {
            return SessionModel::Create(parent, runner, sessionClient, name,
                                        [this](const Pal::Guid&, const std::wstring& mountPoint,
                                               const std::wstring& path) { locations.push_back(mountPoint + L":" + path); });
        }

        // Builds an expected report line for the fixture's own client, so it fits only sessions
        // made from client.
        std::string Call(const std::string& what) const { return client->GetClientId().ToString() + " " + what; }

        // Shared with the parent so the log outlives it.
        std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
        std::shared_ptr<RecordingParent> parent = std::make_shared<RecordingParent>(calls);
        // Collects what the session posts; runner->names stays empty while nothing has been
        // queued.
        std::shared_ptr<QueueRunner> runner = std::make_shared<QueueRunner>();
        std::shared_ptr<ScriptedClient> client = std::make_shared<ScriptedClient>();
        std::vector<std::wstring> locations;
    };
}

TEST_F(SessionModelTest, TheLocalSessionShowsNoServerFactsAndOwnsItsSubModels)
{
    const auto local = ScriptedClient::Local();
    // The local session is made with an empty name.
    const auto session = Make(local, "");

    EXPECT_TRUE(session->IsLocal());
    EXPECT_FALSE(session->IsRemote());
    EXPECT_TRUE(session->GetClientID().IsEmpty());
    EXPECT_EQ(session->GetSessionName(), "");
    EXPECT_EQ(session->GetVersionAndDataChannelType(), "");
    EXPECT_EQ(session->GetServerVersionNumberAsString(), "");
    EXPECT_FALSE(session->GetShowUploadDownloadLimitValues());
    EXPECT_FALSE(session->GetCanConfigureServer());
    EXPECT_FALSE(session->GetShowTransferReport());
    EXPECT_FALSE(session->ServerSupportsWatchFolders());
    EXPECT_FALSE(session->IsReconnecting());
    EXPECT_EQ(session->GetOperatingSystem(), "Windows");
    // A TCP channel reads as 0.
    EXPECT_EQ(session->GetDataChannelType(), 0);
    EXPECT_FALSE(session->GetUploadBandwidthLimit().IsEnabled());
    EXPECT_EQ(session->GetClient(), local);

    ASSERT_NE(session->GetConfigurationModel(), nullptr);
    ASSERT_NE(session->GetTransfersModel(), nullptr);
    ASSERT_NE(session->GetTransferReportModel(), nullptr);
    ASSERT_NE(session->GetHistoryModel(), nullptr);
    ASSERT_NE(session->GetWelcomeModel(), nullptr);
    ASSERT_NE(session->GetMainFileManagerModel(), nullptr);
    // The main browser and its file-browser view are the same object, while the two alternative
    // browsers are distinct from it and from each other.
    EXPECT_EQ(session->GetMainFileManagerModelAsFileBrowser(), session->GetMainFileManagerModel());
    EXPECT_NE(session->GetAltFileManagerModel(), session->GetMainFileManagerModel());
    EXPECT_NE(session->GetAltFolderOnlyFileManagerModel(), session->GetAltFileManagerModel());
    EXPECT_TRUE(session->GetTransfersModel()->IsTransferListEmpty());
    // Making a session posts nothing and tells the root model nothing.
    EXPECT_TRUE(runner->names.empty());
    EXPECT_TRUE(calls->empty());
}

TEST_F(SessionModelTest, ARemoteSessionShowsItsServerAndConnection)
{
    // UDT reads as channel 1 and is shown as "UDP" in the version text.
    client->channelType = ChannelType::Udt;
    client->userName = "bob";
    const auto session = Make(client);

    EXPECT_FALSE(session->IsLocal());
    EXPECT_TRUE(session->IsRemote());
    EXPECT_EQ(session->GetClientID(), client->GetClientId());
    EXPECT_EQ(session->GetSessionName(), "bob@server1");
    EXPECT_EQ(session->GetOperatingSystem(), "Linux");
    EXPECT_EQ(session->GetDataChannelType(), 1);
    EXPECT_EQ(session->GetVersionAndDataChannelType(), "(7.7 UDP)");
    EXPECT_EQ(session->GetServerVersionNumberAsString(), "7.7");
}

TEST_F(SessionModelTest, WhatAnAdministratorMayDoFollowsTheServerVersion)
{
    struct Case
    {
        std::optional<bool> administrator;
        std::optional<SoftwareVersion> version;
        bool canConfigure;
        bool watchFolders;
    };
    // Configuring and the transfer report need an administrator on 6.1 or later (6.0 and 5.9
    // refuse); watch folders need 6.1 or later whoever the user is, so a non-administrator on 7.7
    // gets them; an unknown version gives neither.
    const std::vector<Case> cases = {
        {true, SoftwareVersion(6, 0), false, false},  {true, SoftwareVersion(6, 1), true, true},
        {true, SoftwareVersion(7, 0), true, true},    {true, SoftwareVersion(5, 9), false, false},
        {false, SoftwareVersion(7, 7), false, true},  {std::nullopt, SoftwareVersion(7, 7), false, true},
        {false, SoftwareVersion(6, 0), false, false}, {true, std::nullopt, false, false},
    };
    for (const Case& c : cases)
    {
        const auto scripted = std::make_shared<ScriptedClient>();
        scripted->administrator = c.administrator;
        scripted->version = c.version;
        const auto session = Make(scripted);
        const std::string label = (c.version ? c.version->ToString() : "no version") +
                                  (c.administrator.value_or(false) ? " administrator" : " user");
        // An unknown administrator answer counts as false.
        EXPECT_EQ(session->IsAdministrator(), c.administrator.value_or(false)) << label;
        EXPECT_EQ(session->GetCanConfigureServer(), c.canConfigure) << label;
        EXPECT_EQ(session->GetShowTransferReport(), c.canConfigure) << label;
        EXPECT_EQ(session->ServerSupportsWatchFolders(), c.watchFolders) << label;
    }
}

TEST_F(SessionModelTest, OperatingSystemAndChannelTexts)
{
    struct Case
    {
        OperatingSystemType system;
        std::optional<ChannelType> channel;
        std::string systemText;
        std::int32_t channelType;
        std::string versionAndChannel;
    };
    // An unknown system value (3) gives empty text; channel value 2 is reported as 2 but its text
    // falls back to TCP, as does a missing channel, which reads as 0.
    const std::vector<Case> cases = {
        {OperatingSystemType::Windows, ChannelType::Tcp, "Windows", 0, "(7.7 TCP)"},
        {OperatingSystemType::Linux, ChannelType::Udt, "Linux", 1, "(7.7 UDP)"},
        {OperatingSystemType::Darwin, std::nullopt, "Darwin", 0, "(7.7 TCP)"},
        {static_cast<OperatingSystemType>(3), static_cast<ChannelType>(2), "", 2, "(7.7 TCP)"},
    };
    for (const Case& c : cases)
    {
        const auto scripted = std::make_shared<ScriptedClient>();
        scripted->operatingSystem = c.system;
        scripted->channelType = c.channel;
        const auto session = Make(scripted);
        EXPECT_EQ(session->GetOperatingSystem(), c.systemText);
        EXPECT_EQ(session->GetDataChannelType(), c.channelType);
        EXPECT_EQ(session->GetVersionAndDataChannelType(), c.versionAndChannel);
    }
}

TEST_F(SessionModelTest, FlagsOfTheConnectionAreCopiedAndAnAbsentOneIsFalse)
{
    client->readOnly = true;
    client->lockedToRoot = true;
    client->simulated = true;
    // Flags that are set come through as true.
    auto session = Make(client);
    EXPECT_TRUE(session->IsReadOnly());
    EXPECT_TRUE(session->IsLockedToRootMountPoint());
    EXPECT_TRUE(session->IsSimulatedIO());

    const auto unknown = std::make_shared<ScriptedClient>();
    unknown->readOnly = std::nullopt;
    unknown->lockedToRoot = std::nullopt;
    unknown->simulated = std::nullopt;
    unknown->administrator = std::nullopt;
    // Every flag left unknown, the administrator flag included, reads as false.
    session = Make(unknown);
    EXPECT_FALSE(session->IsReadOnly());
    EXPECT_FALSE(session->IsLockedToRootMountPoint());
    EXPECT_FALSE(session->IsSimulatedIO());
    EXPECT_FALSE(session->IsAdministrator());
}

TEST_F(SessionModelTest, LimitValuesShowWhenTheConnectionHasEitherLimit)
{
    struct Case
    {
        OptionalBandwidth upload;
        OptionalBandwidth download;
        bool show;
    };
    // The values shown appear if either direction has a limit and stay hidden only when both are
    // unset.
    const std::vector<Case> cases = {
        {BandwidthBitsPerSecond(50'000'000), std::nullopt, true},
        {std::nullopt, BandwidthBitsPerSecond(2'000'000'000), true},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases)
    {
        const auto scripted = std::make_shared<ScriptedClient>();
        scripted->uploadLimit = c.upload;
        scripted->downloadLimit = c.download;
        const auto session = Make(scripted);
        EXPECT_EQ(session->GetShowUploadDownloadLimitValues(), c.show);
        EXPECT_EQ(session->GetUploadBandwidthLimit().ToBandwidth(), c.upload);
        EXPECT_EQ(session->GetDownloadBandwidthLimit().ToBandwidth(), c.download);
        // The upload limit counts as enabled exactly when the client reported one.
        EXPECT_EQ(session->GetUploadBandwidthLimit().IsEnabled(), c.upload.has_value());
    }

    // A client that cannot say its limits (not connected) makes no session.
    const auto offline = std::make_shared<ScriptedClient>();
    offline->limitsUnknown = true;
    // Building the session asks for the limits, so the client's exception escapes Make.
    EXPECT_THROW(Make(offline), Pal::RuntimeException);
}

TEST_F(SessionModelTest, SubModelReportsReachTheRootModelWithTheClientId)
{
    const auto session = Make(client);

    // Adding a history item alone produces exactly one "history" report.
    session->GetHistoryModel()->AddHistoryItem(History::HistoryItem());
    EXPECT_EQ(*calls, (std::vector<std::string>{Call("history")}));

    // The main browser's selection reaches the root model; the other two browsers have no parent.
    calls->clear();
    client->listings[L"Data"][L""] = {};
    // Mount point 0 with folder "docs": the full path joins the mount point's path, "/srv/Data",
    // with the folder, and the root-relative path starts from its display name, "Data".
    session->GetMainFileManagerModel()->InitializeFromTabData(client->mountPoints, 0, L"docs", {}, std::nullopt,
                                                              std::nullopt, false);
    ASSERT_FALSE(calls->empty());
    EXPECT_EQ(calls->back(), Call("selection /srv/Data/docs Data/docs"));
    calls->clear();
    session->GetAltFileManagerModel()->InitializeFromTabData(client->mountPoints, 0, L"docs", {}, std::nullopt,
                                                             std::nullopt, false);
    session->GetAltFolderOnlyFileManagerModel()->InitializeFromTabData(client->mountPoints, 0, L"docs", {},
                                                                       std::nullopt, std::nullopt, false);
    // Neither alternative browser reports its selection to the root model.
    EXPECT_TRUE(calls->empty());

    // A transfers row asked to go is passed on with its index.
    session->AddTransfersItem(nullptr, "job", L"source", L"destination");
    EXPECT_FALSE(session->GetTransfersModel()->IsTransferListEmpty());
    // Cancelling row 0 reaches the root model as "remove 0".
    session->GetTransfersModel()->CancelTransfer(0);
    EXPECT_EQ(*calls, (std::vector<std::string>{Call("remove 0")}));

    calls->clear();
    const TransferID transferId(Pal::Guid::NewGuid());
    // The session parent and the transfers parent each declare
    // BandwithLimitForCurrentTransferChanged, so the call goes through a reference to the
    // transfers side to reach the overload without a client id.
    Transfers::ITransfersParentCallbacks& asTransfersParent = *session;
    asTransfersParent.BandwithLimitForCurrentTransferChanged(transferId, BandwidthBitsPerSecond(8000), "8", 0);
    // The session adds its client id and forwards the transfer id, the limit, the text and the
    // unit unchanged.
    EXPECT_EQ(*calls, (std::vector<std::string>{Call("limit " + transferId.ToString() + " 8000 8 0")}));

    // The welcome's end is nothing the root model needs to hear.
    calls->clear();
    session->WelcomeFinished();
    EXPECT_TRUE(calls->empty());
}

TEST_F(SessionModelTest, ReportsAreDroppedOnceTheRootModelIsGone)
{
    const auto session = Make(client);
    // This was the test's only reference to the parent, so the empty log below shows the session
    // does not keep the root model alive.
    parent.reset();

    session->GetHistoryModel()->AddHistoryItem(History::HistoryItem());
    session->SetIsReconnecting(true);
    session->RemoveOrCancelTransfer(3);
    session->NotifySelectedFilesAndFoldersChanged(L"/a", L"a");
    // History, reconnecting, transfer removal and selection reports all disappear without
    // throwing.
    EXPECT_TRUE(calls->empty());
    // The flag itself still follows the poll.
    EXPECT_TRUE(session->IsReconnecting());
}

TEST_F(SessionModelTest, TheRootModelHearsOfEachChangeOfTheReconnectingFlagOnce)
{
    const auto session = Make(client);
    // The flag starts false, so setting false is no change and nothing is reported; the second
    // true is also no change.
    session->SetIsReconnecting(false);
    session->SetIsReconnecting(true);
    session->SetIsReconnecting(true);
    EXPECT_TRUE(session->IsReconnecting());
    session->SetIsReconnecting(false);
    EXPECT_FALSE(session->IsReconnecting());
    EXPECT_EQ(*calls, (std::vector<std::string>{Call("reconnecting true"), Call("reconnecting false")}));
}

TEST_F(SessionModelTest, TheMountPointsAreReadAgainOnlyWhenTheirVersionChanges)
{
    const auto session = Make(client);
    const auto fileManager = session->GetMainFileManagerModel();
    fileManager->InitializeFromTabData(client->mountPoints, 0, L"", {}, std::nullopt, std::nullopt, false);
    // The list is handed in, so initialising the browser reads nothing from the client.
    ASSERT_EQ(client->mountPointReads, 0);

    // No status and no version: what the session starts with.
    session->CheckMountPointsVersion(std::nullopt);
    session->CheckMountPointsVersion(StatusWithMountPointsVersion(std::nullopt));
    // Neither a missing status nor a status with no version leads to a read.
    EXPECT_EQ(client->mountPointReads, 0);

    client->mountPoints = {Vantorel::Core::Types::IO::MountPointData(L"Media", L"Media", L"/srv/Media")};
    // Version 4 is new, so the list is read once and the browser switches to "Media".
    session->CheckMountPointsVersion(StatusWithMountPointsVersion(4));
    EXPECT_EQ(client->mountPointReads, 1);
    EXPECT_EQ(fileManager->GetSelectedMountPointName(), L"Media");
    // The same version again does not read.
    session->CheckMountPointsVersion(StatusWithMountPointsVersion(4));
    EXPECT_EQ(client->mountPointReads, 1);

    // A status without a version after one with a version reads them once more.
    session->CheckMountPointsVersion(StatusWithMountPointsVersion(std::nullopt));
    session->CheckMountPointsVersion(std::nullopt);
    // Going from 4 to no version reads once (count 2); a missing status afterwards does not read.
    EXPECT_EQ(client->mountPointReads, 2);

    // A failed read keeps the old version, so the next poll tries again.
    client->mountPointsFail = true;
    // Read 3 fails and the exception reaches the caller.
    EXPECT_THROW(session->CheckMountPointsVersion(StatusWithMountPointsVersion(5)), Pal::RuntimeException);
    client->mountPointsFail = false;
    session->CheckMountPointsVersion(StatusWithMountPointsVersion(5));
    // The retry with version 5 is read 4, because the failed read left version 5 unrecorded;
    // repeating 5 then stays at 4.
    EXPECT_EQ(client->mountPointReads, 4);
    session->CheckMountPointsVersion(StatusWithMountPointsVersion(5));
    EXPECT_EQ(client->mountPointReads, 4);
}

TEST_F(SessionModelTest, TheSubModelsLetGoOfTheSessionWithItsLastOwner)
{
    std::weak_ptr<SessionModel> weakSession;
    std::weak_ptr<FileManager::IFileManagerModel> weakFileManager;
    {
        const auto session = Make(client);
        weakSession = session;
        weakFileManager = session->GetMainFileManagerModel();
    }
    // Both expire once the last owner is gone, so no reference between the session and its browser
    // keeps either alive.
    EXPECT_TRUE(weakSession.expired());
    EXPECT_TRUE(weakFileManager.expired());
}

// The session hands its server's system to its configuration: a share list is judged by the rule of the
// server that keeps it, so a drive-letter server's list goes out as that server writes it, while a Linux
// host's list with a folder it could never share is refused before anything is sent.
TEST_F(SessionModelTest, TheSharesOfAServerAreJudgedByTheRuleOfItsOwnSystem)
{
    using Vantorel::Core::Types::IO::MountPointInformation;
    struct Case
    {
        OperatingSystemType system;
        bool sent;
    };
    // Windows and Darwin servers accept the added drive-letter share; a Linux server refuses it.
    for (const Case& c : {Case{OperatingSystemType::Windows, true}, Case{OperatingSystemType::Darwin, true},
                          Case{OperatingSystemType::Linux, false}})
    {
        // Traces the system by its integer value.
        SCOPED_TRACE(static_cast<int>(c.system));
        const auto server = std::make_shared<ScriptedClient>();
        server->operatingSystem = c.system;
        server->administrator = true;
        // Shares and users are set so that loading and saving go through instead of throwing
        // through NotScripted.
        server->shares = std::vector<MountPointInformation>{MountPointInformation(L"Data", L"C:/data", false)};
        server->users = std::vector<Vantorel::Core::Common::User::UserAccountData>{
            Vantorel::Core::Common::User::UserAccountData::Create("admin", "secret", true, L"")};
        const auto session = Make(server);
        const auto configuration = session->GetConfigurationModel();
        // The load is only posted; running the queue performs it, and no failures means it
        // succeeded.
        configuration->LoadAsync(false);
        ASSERT_TRUE(runner->RunAllRecordingFailures().empty());

        configuration->AddShare(L"Archive", L"E:\\archive");
        configuration->SaveAsync();
        // Running the queue performs the save and returns one text per failed task.
        const std::vector<std::string> failures = runner->RunAllRecordingFailures();
        if (c.sent)
        {
            EXPECT_TRUE(failures.empty());
            ASSERT_EQ(server->savedShares.size(), 1u);
            // The added share goes out after the existing one, with its backslash written as a
            // forward slash.
            EXPECT_EQ(server->savedShares[0],
                      (std::vector<MountPointInformation>{MountPointInformation(L"Data", L"C:/data", false),
                                                          MountPointInformation(L"Archive", L"E:/archive", false)}));
            EXPECT_EQ(server->userSaves, 1);
        }
        else
        {
            // On Linux the save fails once and neither the shares nor the accounts are sent.
            EXPECT_EQ(failures.size(), 1u);
            EXPECT_TRUE(server->savedShares.empty());
            EXPECT_EQ(server->userSaves, 0) << "nothing of a list the host would refuse goes out";
        }
    }
}
