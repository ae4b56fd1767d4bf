/*
 * Tests SessionTable, instantiated with a fake session type that records everything the table
 * tells it. The fixture hands the table a strict mock login report before each test, and Add
 * creates sessions through CreateSession with a factory that receives NewSessionSettings and
 * returns the fake. The tests cover UDP ports per interface, refusal of failed or duplicate
 * sessions, not-found errors and the report when a session is dropped. They also check that
 * sessions are destroyed and retired channels closed only after the table's lock is released, that
 * results come in identifier order, which statuses each session may see, and that transfer calls
 * reach the named session.
 */
#include "Vantorel/Core/Server/SessionTable.h"

#include "ServerTestSupport.h"

#include "Vantorel/Core/Server/Session/IUserReportLoggingForRpc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        using ::testing::_;
        using ::testing::StrictMock;
        using Common::Channel::OverallStatus;
        using Types::Network::ClientType;
        using FileList = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;

        // The prefix has 35 characters, so only a one-digit number (0 to 9) yields a full GUID;
        // the identifier order of these sessions is then their numeric order.
        SessionID Id(int number)
        {
            return SessionID(Pal::Guid::Parse("00000000-0000-0000-0000-00000000000" + std::to_string(number)));
        }

        const TransferID Transfer1(Pal::Guid::Parse("10000000-0000-0000-0000-000000000001"));
        const TransferID Transfer2(Pal::Guid::Parse("20000000-0000-0000-0000-000000000002"));

        // Each file gets the same fixed size, mode and date and a resume offset of 0; only the
        // paths are compared.
        FileList Files(std::initializer_list<const wchar_t*> paths)
        {
            FileList files;
            for (const wchar_t* path : paths)
                files.emplace_back(Types::IO::AbsoluteFileInformation(path, 1, 0644, Pal::UtcDateTime(), false), 0);
            return files;
        }

        std::vector<std::wstring> PathsOf(const FileList& files)
        {
            std::vector<std::wstring> paths;
            for (const auto& file : files)
                paths.push_back(file.fileInformation.GetPath());
            return paths;
        }

        // A prepared transfer as the handlers hand it to a session.
        struct FakeTransferRecord
        {
            SessionID sessionId;
            TransferID transferId;
        };

        // What a session hands back when its transfer ends: the retired data channel, closed when it
        // goes. Here it runs the test's probe instead.
        class FakeRetiredChannel
        {
        public:
            explicit FakeRetiredChannel(std::function<void()> onClose) : onClose_(std::move(onClose)) {}
            // Moving clears the source's probe, so a moved-from channel closes nothing and the
            // probe runs once.
            FakeRetiredChannel(FakeRetiredChannel&& other) noexcept : onClose_(std::exchange(other.onClose_, nullptr)) {}
            FakeRetiredChannel& operator=(FakeRetiredChannel&&) = delete;
            ~FakeRetiredChannel()
            {
                if (onClose_)
                    onClose_();
            }

        private:
            std::function<void()> onClose_;
        };

        // What the table needs of a session, with everything it was told kept for the tests.
        class FakeSession
        {
        public:
            FakeSession(const SessionID& id, std::string userName, ClientType clientType = ClientType::Desktop,
                        bool isAdministrator = false)
                : id_(id), userName_(std::move(userName)), clientType_(clientType), isAdministrator_(isAdministrator)
            {
            }
            ~FakeSession()
            {
                if (onDestroy)
                    onDestroy();
            }

            const SessionID& GetSessionId() const { return id_; }
            const std::string& GetUserName() const { return userName_; }
            ClientType GetClientType() const { return clientType_; }
            bool IsAdministrator() const { return isAdministrator_; }
            const std::string& GetRemoteEndpoint() const { return remoteEndpoint; }

            void SetDynamicBandwidth(const Types::Network::OptionalBandwidth& limit) { bandwidth = limit; }
            // A transfer that is not the session's yields a channel with no probe, so nothing is
            // seen to close; the session's own transfer is cleared and its channel's close runs
            // onChannelClosed.
            FakeRetiredChannel CancelTransfer(const TransferID& transferId)
            {
                if (transfer != transferId)
                    return FakeRetiredChannel(nullptr);
                transfer.reset();
                return FakeRetiredChannel(onChannelClosed);
            }
            void SetPendingDownload(Types::IO::PackedFileList files) { pendingDownload = std::move(files); }
            Types::IO::PackedFileList TakePendingDownload() { return std::exchange(pendingDownload, {}); }
            void SetClientTransferStatus(const Types::Transfer::TransferStatus& status) { clientTransferStatus = status; }
            void SetClientJobs(std::vector<Types::Transfer::PendingJobsSnapshot> jobs) { clientJobs = std::move(jobs); }
            // Reports a fixed server endpoint and no transfer status, but the disks, version and
            // client jobs given.
            OverallStatus GetOverallStatus(std::vector<Types::IO::DiskStatus> disks,
                                           const std::optional<std::int32_t>& version) const
            {
                return OverallStatus(id_, Pal::DateTime(), userName_, ServerApplicationID(), "127.0.0.1:30303",
                                     remoteEndpoint, std::move(disks), version, nullptr, clientJobs);
            }
            // Returns at most count files from the front: three files with a count of 2 give the
            // first two.
            FileList GetTransferredFiles(std::int32_t count) const
            {
                FileList files = transferred;
                files.resize(std::min<std::size_t>(files.size(), static_cast<std::size_t>(count)));
                return files;
            }
            // Only a replaced transfer hands back a channel that runs the probe; the first attach
            // hands back one without a probe.
            FakeRetiredChannel AttachTransfer(std::unique_ptr<FakeTransferRecord> record)
            {
                const bool hadTransfer = transfer.has_value();
                transfer = record->transferId;
                return FakeRetiredChannel(hadTransfer ? onChannelClosed : nullptr);
            }

            std::string remoteEndpoint = "10.1.1.1:40000";
            Types::Network::OptionalBandwidth bandwidth;
            std::optional<TransferID> transfer;
            Types::IO::PackedFileList pendingDownload;
            FileList transferred;
            std::optional<Types::Transfer::TransferStatus> clientTransferStatus;
            std::vector<Types::Transfer::PendingJobsSnapshot> clientJobs;
            std::function<void()> onDestroy;
            std::function<void()> onChannelClosed;

        private:
            SessionID id_;
            std::string userName_;
            ClientType clientType_;
            bool isAdministrator_;
        };

        // Mocks the login report the table is given; LogLoginDone is the call a dropped session is
        // expected to make.
        class MockLoginReport : public Session::IUserReportLoggingForRpc
        {
        public:
            MOCK_METHOD(void, LogLoginSuccess, (const std::string&, const SessionID&, const std::string&), (override));
            MOCK_METHOD(void, LogLoginFailure, (const std::string&, const std::string&, const std::string&), (override));
            MOCK_METHOD(void, LogLoginDone, (const std::string&, const SessionID&, const std::string&), (override));
        };

        using Table = SessionTable<FakeSession>;

        // The mock is strict, so any login report a test does not expect fails it; each test that
        // drops a non-administrative session sets an EXPECT_CALL first.
        class SessionTableTests : public ::testing::Test
        {
        protected:
            // No request processor, no closed-session callback and nothing for the third callback;
            // only the login report is set.
            SessionTableTests() { table_.SetSessionCallbacks(nullptr, nullptr, nullptr, &loginReport_); }

            // The table keeps its own owner of the session and the test gets another, so the test
            // can set probes and inspect fields after creation.
            std::shared_ptr<FakeSession> Add(int number, const std::string& userName,
                                             ClientType clientType = ClientType::Desktop, bool isAdministrator = false)
            {
                auto session = std::make_shared<FakeSession>(Id(number), userName, clientType, isAdministrator);
                EXPECT_TRUE(table_.CreateSession("127.0.0.1", [&](const NewSessionSettings&) { return session; }));
                return session;
            }

            std::vector<std::string> UsersOf(const std::vector<OverallStatus>& statuses)
            {
                std::vector<std::string> users;
                for (const auto& status : statuses)
                    users.push_back(status.UserName());
                return users;
            }

            StrictMock<MockLoginReport> loginReport_;
            Table table_;
        };

        // The request processor and closed-session callback here record what reaches them, to
        // check that sessions are handed the table's callbacks.
        TEST_F(SessionTableTests, NewSessionsGetTheServersSettingsAndThePortOfTheirInterface)
        {
            std::vector<std::string> processed;
            std::vector<SessionID> closed;
            table_.SetSessionCallbacks(
                [&](const std::string& text, const Pal::Guid&, const std::string&, const std::string&,
                    const std::string&) {
                    processed.push_back(text);
                    return Common::Rpc::RpcResult();
                },
                [&](const SessionID& id) { closed.push_back(id); }, nullptr, &loginReport_);
            const ServerApplicationID server(Pal::Guid::Parse("aaaaaaaa-0000-0000-0000-000000000001"));
            table_.SetServerIdentifier(server);
            EXPECT_EQ(table_.GetServerIdentifier(), server);

            std::vector<NewSessionSettings> given;
            const auto make = [&](int number) {
                return [&given, number](const NewSessionSettings& settings) {
                    given.push_back(settings);
                    return std::make_unique<FakeSession>(Id(number), "user");
                };
            };
            EXPECT_TRUE(table_.CreateSession("192.168.0.5", make(1)));
            EXPECT_TRUE(table_.CreateSession("127.0.0.1", make(2)));
            EXPECT_TRUE(table_.CreateSession("192.168.0.5", make(3)));
            ASSERT_EQ(given.size(), 3u);
            EXPECT_EQ(given[0].udpPort, 5001);
            EXPECT_EQ(given[1].udpPort, 5002);
            EXPECT_EQ(given[2].udpPort, 5001);
            // AllocateUdpPort gives a known interface its existing port and a new interface the
            // next one, 5003.
            EXPECT_EQ(table_.AllocateUdpPort("127.0.0.1"), 5002);
            EXPECT_EQ(table_.AllocateUdpPort("10.0.0.1"), 5003);
            EXPECT_EQ(given[0].serverId, server);
            EXPECT_EQ(given[0].loginReport, &loginReport_);
            // Calling the callbacks a session was given must reach the ones set on the table.
            given[0].requestProcessor("request", Id(1).GetGuid(), "user", "l", "r");
            given[0].sessionClosed(Id(1));
            EXPECT_EQ(processed, std::vector<std::string>{"request"});
            EXPECT_EQ(closed, std::vector<SessionID>{Id(1)});
            EXPECT_EQ(table_.Size(), 3u);
        }

        // A factory that returns no session, a session whose identifier is already taken, and a
        // factory that throws all leave the table as it was.
        TEST_F(SessionTableTests, OnlyAStartedSessionWithAFreeIdentifierIsKept)
        {
            EXPECT_FALSE(table_.CreateSession("127.0.0.1", [](const NewSessionSettings&) {
                return std::unique_ptr<FakeSession>();
            }));
            Add(1, "anna");

            bool duplicateDestroyed = false;
            // The duplicate is refused and destroyed; the first session under that identifier
            // stays.
            EXPECT_FALSE(table_.CreateSession("127.0.0.1", [&](const NewSessionSettings&) {
                auto duplicate = std::make_unique<FakeSession>(Id(1), "intruder");
                duplicate->onDestroy = [&]() {
                    duplicateDestroyed = true;
                    // Destroyed outside the table's lock: the table is usable from here.
                    EXPECT_TRUE(table_.ContainsSession(Id(1)));
                };
                return duplicate;
            }));
            EXPECT_TRUE(duplicateDestroyed);
            EXPECT_EQ(table_.GetSession(Id(1))->GetUserName(), "anna");

            // The factory's exception reaches the caller with its own text.
            EXPECT_EQ(FailureText([&]() {
                          table_.CreateSession("127.0.0.1", [](const NewSessionSettings&) -> std::unique_ptr<FakeSession> {
                              throw Pal::RuntimeException("TLS handshake failed");
                          });
                      }),
                      "TLS handshake failed");
            EXPECT_EQ(table_.Size(), 1u);
        }

        // Every call that names a session checks that it exists and throws the same not-found
        // text.
        TEST_F(SessionTableTests, AnAbsentSessionIsNotFound)
        {
            Add(1, "anna");
            const std::string notFound = "Session not found: " + Id(2).ToString();
            EXPECT_EQ(FailureText([&]() { table_.CheckSessionExists(Id(2)); }), notFound);
            EXPECT_EQ(FailureText([&]() { table_.GetSession(Id(2)); }), notFound);
            EXPECT_EQ(FailureText([&]() { table_.DropSession(Id(2)); }), notFound);
            EXPECT_EQ(FailureText([&]() { table_.CancelTransfer(Id(2), Transfer1); }), notFound);
            EXPECT_EQ(FailureText([&]() { table_.TakePendingDownload(Id(2)); }), notFound);
            EXPECT_EQ(FailureText([&]() { table_.GetTransferredFiles(Id(2), 1); }), notFound);
            EXPECT_EQ(FailureText([&]() {
                          table_.AttachTransfer(std::make_unique<FakeTransferRecord>(FakeTransferRecord{Id(2), Transfer1}));
                      }),
                      notFound);
            // FailureText returns "no failure" when the call throws nothing.
            EXPECT_EQ(FailureText([&]() { table_.CheckSessionExists(Id(1)); }), "no failure");
            EXPECT_FALSE(table_.ContainsSession(Id(2)));
            EXPECT_TRUE(table_.ContainsSession(Id(1)));
        }

        // anna's shared pointer ends with its block, so the table holds her last owner.
        TEST_F(SessionTableTests, ADroppedSessionReportsItsEndUnlessItsClientIsAdministrative)
        {
            bool destroyed = false;
            {
                const auto anna = Add(1, "anna");
                anna->remoteEndpoint = "10.0.0.7:5555";
                anna->onDestroy = [&]() {
                    destroyed = true;
                    EXPECT_FALSE(table_.ContainsSession(Id(1))); // outside the lock, already gone
                };
            }
            Add(2, "root", ClientType::Administrative, true);
            EXPECT_CALL(loginReport_, LogLoginDone("anna", Id(1), "10.0.0.7:5555"));

            // The returned pointer is the session's last owner, so she is destroyed at the end of
            // this statement, after the table is released.
            EXPECT_EQ(table_.DropSession(Id(1))->GetUserName(), "anna");
            EXPECT_TRUE(destroyed);
            table_.DropSession(Id(2)); // no report for client type 3
            EXPECT_EQ(table_.Size(), 0u);
        }

        // A shared pointer handed out by GetSession keeps the session alive after its drop.
        TEST_F(SessionTableTests, AHandedOutSessionOutlivesItsDropAndClearEmptiesTheTable)
        {
            Add(1, "anna");
            const std::shared_ptr<FakeSession> held = table_.GetSession(Id(1));
            EXPECT_CALL(loginReport_, LogLoginDone("anna", Id(1), _));
            table_.DropSession(Id(1));
            EXPECT_EQ(held->GetUserName(), "anna");

            int destroyed = 0;
            for (int number : {2, 3})
                Add(number, "user")->onDestroy = [&]() {
                    ++destroyed;
                    EXPECT_EQ(table_.Size(), 0u); // every session is destroyed outside the lock
                };
            // With the strict mock and no expectation set, Clear must make no login report.
            table_.Clear();
            EXPECT_EQ(destroyed, 2);
            EXPECT_EQ(table_.Size(), 0u);
        }

        // Added as 3, 1, 2; the result is sorted by identifier, so 2 comes before 3.
        TEST_F(SessionTableTests, SessionsAreCollectedByUserNameInIdentifierOrder)
        {
            Add(3, "anna");
            Add(1, "bert");
            Add(2, "anna");
            EXPECT_EQ(table_.CollectSessions([](const std::string& user) { return user == "anna"; }),
                      (std::vector<SessionID>{Id(2), Id(3)}));
            EXPECT_TRUE(table_.CollectSessions([](const std::string&) { return false; }).empty());
        }

        // root is an administrator on a desktop client, tool an administrator on an administrative
        // client, carl and anna ordinary users.
        TEST_F(SessionTableTests, AdministratorsSeeEverySessionOthersOnlyTheirOwn)
        {
            Add(4, "carl");
            Add(1, "root", ClientType::Desktop, true);
            Add(3, "tool", ClientType::Administrative, true);
            Add(2, "anna");
            const std::vector<Types::IO::DiskStatus> disks = {{L"Public", 100, 50}};

            // root sees every session but tool's, in identifier order: root (1), anna (2), carl
            // (4).
            const auto all = table_.GetOverallStatusOfAllSessions(Id(1), disks, 7);
            EXPECT_EQ(UsersOf(all), (std::vector<std::string>{"root", "anna", "carl"}));
            EXPECT_EQ(all[1].DiskStatusList(), disks);
            EXPECT_EQ(all[1].MountPointsVersion(), 7);
            EXPECT_EQ(UsersOf(table_.GetOverallStatusOfAllSessions(Id(2), disks, 7)), std::vector<std::string>{"anna"});
            // An administrative client is not shown, not even to itself.
            EXPECT_EQ(UsersOf(table_.GetOverallStatusOfAllSessions(Id(3), disks, 7)),
                      (std::vector<std::string>{"root", "anna", "carl"}));
            // An unknown identifier sees nothing and does not throw.
            EXPECT_TRUE(table_.GetOverallStatusOfAllSessions(Id(9), disks, 7).empty());
        }

        TEST_F(SessionTableTests, AnEndedTransfersChannelClosesAfterTheTableIsReleased)
        {
            // Closing a channel waits for its thread, which may be in the host's report while the host
            // asks the table about its sessions: the close must not hold the table.
            const auto anna = Add(1, "anna");
            // The probe asks for the table's size from another thread; if the table were still
            // locked, the wait would run out after 30 seconds and record false.
            std::vector<bool> tableFree;
            std::vector<std::future<std::size_t>> probes;
            anna->onChannelClosed = [&] {
                probes.push_back(std::async(std::launch::async, [&] { return table_.Size(); }));
                tableFree.push_back(probes.back().wait_for(std::chrono::seconds(30)) == std::future_status::ready);
            };

            // The first attach closes nothing; the second replaces Transfer1 and the cancel ends
            // Transfer2, so the probe runs twice.
            table_.AttachTransfer(std::make_unique<FakeTransferRecord>(FakeTransferRecord{Id(1), Transfer1}));
            table_.AttachTransfer(std::make_unique<FakeTransferRecord>(FakeTransferRecord{Id(1), Transfer2}));
            table_.CancelTransfer(Id(1), Transfer2);
            EXPECT_EQ((std::vector<bool>{true, true}), tableFree);
            // Both probes count anna's session as the table's only one.
            for (auto& probe : probes)
                EXPECT_EQ(1u, probe.get());
        }

        TEST_F(SessionTableTests, TransferOperationsReachTheNamedSession)
        {
            const auto anna = Add(1, "anna");
            const auto bert = Add(2, "bert");

            table_.AttachTransfer(std::make_unique<FakeTransferRecord>(FakeTransferRecord{Id(2), Transfer2}));
            EXPECT_EQ(bert->transfer, Transfer2);
            EXPECT_EQ(anna->transfer, std::nullopt);

            table_.CancelTransfer(Id(2), Transfer1); // not the session's transfer: nothing happens
            EXPECT_EQ(bert->transfer, Transfer2);
            table_.CancelTransfer(Id(2), Transfer2);
            EXPECT_EQ(bert->transfer, std::nullopt);

            // The second call clears the bandwidth limit by passing no value.
            table_.SetDynamicBandwidth(Id(1), Bits(2000000));
            EXPECT_EQ(anna->bandwidth, Bits(2000000));
            table_.SetDynamicBandwidth(Id(1), std::nullopt);
            EXPECT_EQ(anna->bandwidth, std::nullopt);

            table_.SetPendingDownload(Id(1), Types::IO::PackedFileList(Files({L"/a", L"/b"})));
            EXPECT_EQ(PathsOf(table_.TakePendingDownload(Id(1)).Unpack()), (std::vector<std::wstring>{L"/a", L"/b"}));
            // The pending download is handed out once; a second take is empty.
            EXPECT_TRUE(table_.TakePendingDownload(Id(1)).IsEmpty());

            anna->transferred = Files({L"/x", L"/y", L"/z"});
            EXPECT_EQ(PathsOf(table_.GetTransferredFiles(Id(1), 2)), (std::vector<std::wstring>{L"/x", L"/y"}));
            // bert has transferred nothing, so he gets an empty list.
            EXPECT_TRUE(table_.GetTransferredFiles(Id(2), 2).empty());
        }

        // GetOverallStatus stores the jobs given in the session and returns the session's status
        // with them.
        TEST_F(SessionTableTests, StatusRequestsReplaceTheClientsJobsAndPassItsTransferStatusOn)
        {
            const auto anna = Add(1, "anna");
            std::vector<Types::Transfer::PendingJobsSnapshot> jobs(2);
            jobs[0].name = "first";

            const OverallStatus status = table_.GetOverallStatus(Id(1), {{L"Public", 10, 5}}, std::nullopt, jobs);
            EXPECT_EQ(status.UserName(), "anna");
            EXPECT_EQ(status.PendingJobsSnapshots().size(), 2u);
            EXPECT_EQ(anna->clientJobs.size(), 2u);

            // A client status without a transfer status leaves the channel's alone.
            const OverallStatus withoutTransfer(Id(1), Pal::DateTime(), "anna", ServerApplicationID(), "", "", {},
                                                std::nullopt, nullptr, {});
            // The jobs passed are empty, so the session's client jobs are replaced with nothing.
            table_.SetClientUploadStatus(Id(1), withoutTransfer, {});
            EXPECT_EQ(anna->clientTransferStatus, std::nullopt);
            EXPECT_TRUE(anna->clientJobs.empty());

            auto transferStatus = std::make_unique<Types::Transfer::TransferStatus>();
            transferStatus->transferName = "holiday";
            transferStatus->bytesTransferred = 4096;
            const OverallStatus withTransfer(Id(1), Pal::DateTime(), "anna", ServerApplicationID(), "", "", {},
                                             std::nullopt, std::move(transferStatus), jobs);
            // A transfer status in the client's status is passed to the session along with the new
            // jobs.
            table_.SetClientUploadStatus(Id(1), withTransfer, jobs);
            ASSERT_TRUE(anna->clientTransferStatus);
            EXPECT_EQ(anna->clientTransferStatus->transferName, "holiday");
            EXPECT_EQ(anna->clientTransferStatus->bytesTransferred, 4096);
            EXPECT_EQ(anna->clientJobs.size(), 2u);
        }
    }
}
