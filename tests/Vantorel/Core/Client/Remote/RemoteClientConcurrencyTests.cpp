#include "Vantorel/Core/Client/RemoteClient.h"

#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Types/Job/UploadData.h"

#include "RemoteOperationsFixture.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The engine runs a remote client's status and file-system operations on its strand while the model
// changes the queue and the session on its own thread. These tests do both at once, bounded in rounds
// and time; the sanitizers (ThreadSanitizer above all) report what a lock missed.
namespace
{
    using namespace RemoteClientTests;
    using namespace Vantorel::Core::Common::Rpc;
    using Vantorel::Core::Common::Channel::OverallStatus;
    using Vantorel::Core::Types::Identifiers::ServerApplicationID;
    using Vantorel::Core::Types::Identifiers::SessionID;
    using Vantorel::Core::Types::Job::TransferAndSessionIDs;

    constexpr auto TimeLimit = std::chrono::seconds(10);

    class UnusedTransfer : public Vantorel::Core::Types::Job::ITransfer
    {
    public:
        TransferAndSessionIDs Upload(const std::string&, const std::wstring&, const std::wstring&,
                                     const std::vector<std::wstring>&, const std::wstring&, const std::wstring&,
                                     const Vantorel::Core::Types::Network::OptionalBandwidth&, bool) override
        {
            return {};
        }
        TransferAndSessionIDs Download(const std::string&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, const std::vector<std::wstring>&, const std::wstring&,
                                       const Vantorel::Core::Types::Network::OptionalBandwidth&, bool) override
        {
            return {};
        }
        bool CancelTransfer(const Pal::Guid&) override { return false; }
        bool MatchesSessionId(const Pal::Guid&) override { return false; }
        void SetDynamicBandwidth(const Vantorel::Core::Types::Network::OptionalBandwidth&) override {}
        Vantorel::Core::Types::Network::OptionalBandwidth GetDynamicBandwidth() override { return std::nullopt; }
        std::optional<std::int32_t> GetMaximumUdpSegmentSize() override { return std::nullopt; }
        void SetMaximumUdpSegmentSize(std::int32_t) override {}
    };

    // Runs body on another thread until it has run rounds times, the time limit has passed or the
    // main side is done; keeps the first failure.
    class Contender
    {
    public:
        template <typename Body>
        Contender(int rounds, Body body)
            : thread_([this, rounds, body]() {
                  const auto deadline = std::chrono::steady_clock::now() + TimeLimit;
                  for (int round = 0; round < rounds && !stop_ && std::chrono::steady_clock::now() < deadline; ++round)
                  {
                      try
                      {
                          body(round);
                      }
                      catch (const std::exception& exception)
                      {
                          if (failure_.empty())
                              failure_ = exception.what();
                      }
                      ++rounds_;
                  }
              })
        {
        }

        ~Contender() { Join(); }

        // Waits for the thread; returns the first failure, empty when there was none.
        std::string Join()
        {
            stop_ = true;
            if (thread_.joinable())
                thread_.join();
            return failure_;
        }

        int Rounds() const { return rounds_; }

    private:
        std::atomic<bool> stop_{false};
        std::atomic<int> rounds_{0};
        std::string failure_;
        std::thread thread_;
    };

    bool InTime(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::steady_clock::now() - start < TimeLimit;
    }

    class RemoteClientConcurrencyTest : public RemoteOperationsTest
    {
    protected:
        RemoteClientConcurrencyTest()
        {
            server.On("overallStatus", [](const tinyxml2::XMLElement* payload) {
                const OverallStatus status(SessionID(Pal::Guid::NewGuid()), Pal::DateTime::FromDate(2020, 5, 6, 60),
                                           "alice", ServerApplicationID(Pal::Guid::NewGuid()), "10.0.0.1:30303",
                                           "10.0.0.2:50000", {}, 3, nullptr, {});
                return FakeControlServer::Answer<OverallStatusResponse>(payload, status);
            });
        }

        std::unique_ptr<Vantorel::Core::Types::Job::IUploadDownload> Job(int number)
        {
            return std::make_unique<Vantorel::Core::Types::Job::UploadData>(
                Pal::Guid::NewGuid(), Pal::Guid::NewGuid(), "job " + std::to_string(number), L"from", L"to", L"",
                L"Data", 1, transfers_, std::vector<std::wstring>{L"/home/a"}, L"in", std::nullopt, false);
        }

        const std::shared_ptr<UnusedTransfer> transfers_ = std::make_shared<UnusedTransfer>();
    };

    TEST_F(RemoteClientConcurrencyTest, StatusPollsWhileJobsAreAddedAndRemoved)
    {
        auto client = Connected();
        // The poll describes the queued jobs to the server while the model removes finished ones.
        Contender poller(200, [&](int) { client->GetOverallStatus(); });

        const auto churn = [&](int round) {
            client->AddTransfer(Job(round));
            client->AddTransfer(Job(round + 1));
            Vantorel::Core::Types::Job::IUploadDownload* first = nullptr;
            while (client->TryGetFirstTransfer(&first))
                client->RemoveTransfer(first);
        };
        const auto start = std::chrono::steady_clock::now();
        int round = 0;
        for (; round < 2000 && InTime(start); ++round)
            churn(round);
        // On a busy machine the poller's thread may start only after those rounds: the model goes on
        // until the poll has run beside it a few times (the minute is only a failure bound).
        while (poller.Rounds() < 3 && std::chrono::steady_clock::now() - start < std::chrono::minutes(1))
            churn(round++);
        EXPECT_EQ("", poller.Join());
        EXPECT_GT(poller.Rounds(), 0);
        EXPECT_EQ(0u, client->GetTransferCount());
    }

    TEST_F(RemoteClientConcurrencyTest, SessionReadersWhileTheSessionIsReplacedAndChanged)
    {
        AuthenticationAnswer login;
        login.mountPoints = {L"Data", L"Media"};
        server.SetAuthenticationAnswer(login);
        auto client = MakeClient();
        client->Connect("127.0.0.1", "alice", "secret", std::nullopt, Vantorel::Core::Types::Network::ClientType::Desktop);

        // Readers of the session: the root listing comes from the session's share list.
        Contender reader(100000, [&](int) {
            try
            {
                client->ListFileOrDirectory(L"/", L"", 3);
            }
            catch (const std::exception&)
            {
                // Refused while disconnected.
            }
            client->IsLockedToRootMountPoint();
            client->GetServerTransferCapability();
            client->GetServerSoftwareVersion();
            client->GetUdpDataPort();
            client->GetDynamicBandwidth();
            client->GetMaximumUdpSegmentSize();
        });
        // The administration-side setters on a third thread.
        Contender setter(100000, [&](int round) {
            client->SetMaximumUdpSegmentSize(1024 + round % 1000);
            client->SetDynamicBandwidth(std::nullopt);
        });

        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < 15 && InTime(start); ++round)
        {
            client->Disconnect();
            client->Connect("127.0.0.1", "alice", "secret", std::nullopt,
                            Vantorel::Core::Types::Network::ClientType::Desktop);
        }
        reader.Join();
        EXPECT_EQ("", setter.Join());
        EXPECT_EQ(login.mountPoints.size(), client->ListFileOrDirectory(L"/", L"", 3).size());
    }
}
