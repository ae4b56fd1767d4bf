/*
 * Checks the transfer queues of engine clients. A remote client takes ownership of added jobs and
 * hands out the first one until it is removed, while a local client keeps no queue and transfers
 * nothing. Jobs come from MakeUpload, given either a RecordingTransfer that lists the names of the
 * jobs it started, or the client itself, which makes the queued job and its client hold each
 * other. The last tests check that such a cycle ends when the job is removed or when the engine
 * goes. No client here ever connects, so session and transfer queries have nothing to match.
 */
#include "Vantorel/Engine/Client.h"
#include "Vantorel/Engine/EngineWithRemoteClient.h"
#include "Vantorel/Engine/VantorelEngine.h"

#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace EngineTests;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::Job::IUploadDownload;
    using Vantorel::Engine::IClient;

    class TransferQueueTest : public ::testing::Test
    {
    protected:
        // No control port argument and no Connect: the queue is used without any server.
        std::shared_ptr<IClient> MakeRemote()
        {
            return std::make_shared<Vantorel::Engine::RemoteEngineClient>(
                service, Pal::Guid::NewGuid(), false, ChannelType::Udt, std::nullopt, std::nullopt, std::nullopt);
        }

        // AddTransfer gets the caller's shared pointer and, when the queue keeps the job, leaves
        // it empty; the expectation checks that hand-over.
        void Add(IClient& client, const std::string& name)
        {
            auto job = MakeUpload(name, transfer);
            client.AddTransfer(job);
            EXPECT_EQ(nullptr, job) << "the queue takes the job";
        }

        std::shared_ptr<Pal::TaskService> service = std::make_shared<Pal::TaskService>(8, "VantorelEngine");
        std::shared_ptr<RecordingTransfer> transfer = std::make_shared<RecordingTransfer>();
    };

    TEST_F(TransferQueueTest, AnEmptyQueueHasNoFirstJobAndRefusesNullOutPointers)
    {
        const auto client = MakeRemote();
        // A non-null value that is never dereferenced, so the test can see that a failed lookup
        // also writes nullptr.
        IUploadDownload* job = reinterpret_cast<IUploadDownload*>(&job);
        EXPECT_FALSE(client->TryGetFirstTransfer(&job));
        EXPECT_EQ(nullptr, job);
        EXPECT_EQ(0u, client->GetTransferCount());
        // A null out-pointer is refused with an exception that names the parameter.
        EXPECT_EQ("Null pointer: transfer", FailureText([&] { client->TryGetFirstTransfer(nullptr); }));
        EXPECT_EQ("Null pointer: ret", FailureText([&] { client->TryGetTransfer(Pal::Guid(), nullptr); }));
    }

    TEST_F(TransferQueueTest, JobsRunOneAtATimeInTheOrderTheyWereAdded)
    {
        const auto client = MakeRemote();
        for (const std::string name : {"first", "second", "third"})
            Add(*client, name);
        EXPECT_EQ(3u, client->GetTransferCount());

        // The driver's loop: start the first job, find it by its transfer, finish it, go on.
        std::vector<std::string> finished;
        IUploadDownload* job = nullptr;
        while (client->TryGetFirstTransfer(&job))
        {
            // The first Execute starts the job and returns true.
            ASSERT_TRUE(job->Execute());
            EXPECT_FALSE(job->Execute()) << "a started job of the current session is left alone";
            IUploadDownload* again = nullptr;
            // The job just started must still be at the head of the queue.
            EXPECT_TRUE(client->TryGetFirstTransfer(&again));
            EXPECT_EQ(job, again) << "the first job stays first until it is removed";

            IUploadDownload* found = nullptr;
            // Once started, a job has a transfer identifier, and the lookup by it finds the same
            // object.
            ASSERT_TRUE(client->TryGetTransfer(*job->GetTransferID(), &found));
            EXPECT_EQ(job, found);
            finished.push_back(job->GetName());
            // Removal destroys the queued job and sets the caller's raw pointer to nullptr.
            client->RemoveTransfer(job);
            EXPECT_EQ(nullptr, job);
            // Stops an endless loop if removal ever left the job at the head.
            ASSERT_LE(finished.size(), 3u);
        }
        EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), finished);
        // The recording transfer saw the jobs start in the order they were added.
        EXPECT_EQ(finished, transfer->Started());
        EXPECT_EQ(0u, client->GetTransferCount());
    }

    TEST_F(TransferQueueTest, LookupsIgnoreJobsNotStartedAndRemovalIgnoresForeignJobs)
    {
        const auto client = MakeRemote();
        Add(*client, "queued");

        IUploadDownload* found = nullptr;
        // A job not yet started has no transfer identifier, so even the empty Guid finds nothing.
        EXPECT_FALSE(client->TryGetTransfer(Pal::Guid(), &found)) << "not started: no transfer identifier";
        EXPECT_EQ(nullptr, found);

        auto foreign = MakeUpload("foreign", transfer);
        IUploadDownload* foreignPointer = foreign.get();
        // A job that was never queued is left alone: its pointer is not cleared and the count
        // stays at 1.
        client->RemoveTransfer(foreignPointer);
        EXPECT_EQ(foreign.get(), foreignPointer);
        EXPECT_EQ(1u, client->GetTransferCount());
    }

    TEST_F(TransferQueueTest, TheLocalClientKeepsNoQueue)
    {
        const auto local = std::make_shared<Vantorel::Engine::LocalEngineClient>(service, Pal::Guid::NewGuid());
        auto job = MakeUpload("local", transfer);
        local->AddTransfer(job);
        // A local client does not take the job, so the caller's pointer keeps it.
        EXPECT_NE(nullptr, job) << "the job stays with the caller";
        EXPECT_EQ(0u, local->GetTransferCount());
        IUploadDownload* first = job.get();
        // The lookup fails and still writes nullptr over the non-null pointer.
        EXPECT_FALSE(local->TryGetFirstTransfer(&first));
        EXPECT_EQ(nullptr, first);

        // The local client transfers nothing.
        const auto ids = local->Upload("x", L"a", L"b", {L"/tmp/x"}, L"Home", L"", std::nullopt, false);
        EXPECT_TRUE(ids.first.IsEmpty());
        EXPECT_TRUE(ids.second.IsEmpty());
        EXPECT_FALSE(local->MatchesSessionId(Pal::Guid()));
        EXPECT_FALSE(local->CancelTransfer(Pal::Guid::NewGuid()));
        // 5 lies far below the range a remote client accepts, yet nothing is thrown and nothing is
        // stored.
        local->SetMaximumUdpSegmentSize(5);
        EXPECT_FALSE(local->GetMaximumUdpSegmentSize().has_value());
    }

    TEST_F(TransferQueueTest, TheMaximumUdpSegmentSizeKeepsToItsRange)
    {
        // The sixth argument, 1400, is the initial maximum UDP segment size, as the next check
        // shows.
        const auto client = std::make_shared<Vantorel::Engine::RemoteEngineClient>(
            service, Pal::Guid::NewGuid(), false, ChannelType::Udt, std::nullopt, 1400, std::nullopt);
        EXPECT_EQ(std::optional<std::int32_t>(1400), client->GetMaximumUdpSegmentSize());

        // Both bounds, 1024 and 9000, are accepted, so the range is inclusive.
        for (const std::int32_t accepted : {1024, 9000})
        {
            client->SetMaximumUdpSegmentSize(accepted);
            EXPECT_EQ(std::optional<std::int32_t>(accepted), client->GetMaximumUdpSegmentSize());
        }
        // Just outside the bounds, zero and negative values throw a UserException with code 13.
        // The size stays 9000, the last value accepted, so a refusal changes nothing.
        for (const std::int32_t refused : {1023, 9001, 0, -1})
        {
            try
            {
                client->SetMaximumUdpSegmentSize(refused);
                ADD_FAILURE() << refused << " was accepted";
            }
            catch (const Vantorel::Core::Types::Exceptions::UserException& e)
            {
                EXPECT_EQ(13, static_cast<std::int32_t>(e.GetCode())) << refused;
            }
            EXPECT_EQ(std::optional<std::int32_t>(9000), client->GetMaximumUdpSegmentSize()) << refused;
        }
    }

    TEST_F(TransferQueueTest, ARemoteClientNeverConnectedHasNoTransferToSteer)
    {
        const auto client = MakeRemote();
        // With no session, even the empty Guid matches nothing.
        EXPECT_FALSE(client->MatchesSessionId(Pal::Guid()));
        EXPECT_FALSE(client->MatchesSessionId(Pal::Guid::NewGuid()));
        EXPECT_FALSE(client->CancelTransfer(Pal::Guid::NewGuid()));
        EXPECT_FALSE(client->GetDynamicBandwidth().has_value());
    }

    TEST_F(TransferQueueTest, RemovingTheJobThatHeldTheLastReferenceEndsTheClientSafely)
    {
        auto client = MakeRemote();
        const std::weak_ptr<IClient> watch = client;
        // The job is given the client itself, so while the client queues the job, the job also
        // holds the client.
        auto job = MakeUpload("self", client);
        client->AddTransfer(job);
        IClient* raw = client.get();
        // From here the queued job holds the only strong reference, and the raw pointer is the
        // test's sole handle.
        client.reset();
        ASSERT_FALSE(watch.expired()) << "the queued job holds its client";

        IUploadDownload* first = nullptr;
        ASSERT_TRUE(raw->TryGetFirstTransfer(&first));
        // Removing the job releases the last reference, so the client is destroyed during its own
        // RemoveTransfer. The weak pointer shows it is gone.
        raw->RemoveTransfer(first);
        EXPECT_TRUE(watch.expired());
    }

    TEST(TransferQueueCleanupTest, ClientsWhoseJobsStillQueueGoWithTheirEngine)
    {
        std::weak_ptr<IClient> engineClient;
        {
            Vantorel::Engine::VantorelEngine engine(Pal::Guid::NewGuid());
            // This client's queued job points back at it, yet leaving the scope must still end it.
            auto client = engine.CreateRemoteClient(false, ChannelType::Udt, std::nullopt, std::nullopt, std::nullopt);
            auto job = MakeUpload("left behind", client);
            client->AddTransfer(job);
            engineClient = client;
        }
        EXPECT_TRUE(engineClient.expired());

        std::weak_ptr<IClient> unitClient;
        {
            // The same holds for a unit that owns one remote client.
            Vantorel::Engine::EngineWithRemoteClient unit(Pal::Guid::NewGuid(), false, std::nullopt, std::nullopt, 60);
            auto job = MakeUpload("left behind", unit.GetClient());
            unit.GetClient()->AddTransfer(job);
            unitClient = unit.GetClient();
        }
        EXPECT_TRUE(unitClient.expired());
    }
}
