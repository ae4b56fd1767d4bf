/*
 * Checks the upload and download job types against a strict mock of ITransfer. Construction keeps
 * every argument and leaves the job unstarted. Execute starts a transfer through the client and
 * stores the transfer and session identifiers it returns, and a later Execute asks the client
 * whether the stored session is still current before starting again. The tests also cover uploads
 * read beneath a folder, failed starts, dynamic bandwidth limits and FindJobByID over vectors and
 * lists. Every job from the fixture shares one mock client, so a test's expectations apply to all
 * the jobs it makes.
 */
#include "Vantorel/Core/Types/Job/DownloadData.h"
#include "Vantorel/Core/Types/Job/FindJobByID.h"
#include "Vantorel/Core/Types/Job/UploadData.h"

#include "Pal/RuntimeException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Vantorel::Core::Types::Job
{
    namespace
    {
        using Network::BandwidthBitsPerSecond;
        using Network::OptionalBandwidth;
        using ::testing::_;
        using ::testing::InSequence;
        using ::testing::Return;
        using ::testing::StrictMock;
        using ::testing::Throw;

        // Mocks ITransfer. Because the fixture wraps it in StrictMock, any call a test has not
        // expected fails that test, which is how tests show that a call is not made.
        class MockTransfer : public ITransfer
        {
        public:
            MOCK_METHOD(TransferAndSessionIDs, Upload,
                        (const std::string&, const std::wstring&, const std::wstring&, const std::vector<std::wstring>&,
                         const std::wstring&, const std::wstring&, const OptionalBandwidth&, bool),
                        (override));
            MOCK_METHOD(TransferAndSessionIDs, UploadBeneath,
                        (const std::string&, const std::wstring&, const std::wstring&, const std::wstring&,
                         const std::vector<std::wstring>&, const std::wstring&, const std::wstring&,
                         const OptionalBandwidth&, bool),
                        (override));
            MOCK_METHOD(TransferAndSessionIDs, Download,
                        (const std::string&, const std::wstring&, const std::wstring&, const std::wstring&,
                         const std::vector<std::wstring>&, const std::wstring&, const OptionalBandwidth&, bool),
                        (override));
            MOCK_METHOD(bool, CancelTransfer, (const Pal::Guid&), (override));
            MOCK_METHOD(bool, MatchesSessionId, (const Pal::Guid&), (override));
            MOCK_METHOD(void, SetDynamicBandwidth, (const OptionalBandwidth&), (override));
            MOCK_METHOD(OptionalBandwidth, GetDynamicBandwidth, (), (override));
            MOCK_METHOD(std::optional<std::int32_t>, GetMaximumUdpSegmentSize, (), (override));
            MOCK_METHOD(void, SetMaximumUdpSegmentSize, (std::int32_t), (override));
        };

        // Fixed identifiers. Each transfer ID is paired with a session ID in the
        // TransferAndSessionIDs the mock returns, so a test can tell which start a job's stored
        // IDs came from.
        const Pal::Guid ServerID("11111111-1111-4111-8111-111111111111");
        const Pal::Guid ClientID("22222222-2222-4222-8222-222222222222");
        const Pal::Guid Transfer1("33333333-3333-4333-8333-333333333333");
        const Pal::Guid Session1("44444444-4444-4444-8444-444444444444");
        const Pal::Guid Transfer2("55555555-5555-4555-8555-555555555555");
        const Pal::Guid Session2("66666666-6666-4666-8666-666666666666");
        const std::vector<std::wstring> Items = {L"/home/u/a.txt", L"/home/u/d"};
        // Uploads from the fixture get this proposed limit and downloads get none, so a test can
        // see which value reaches the client's Upload or Download call.
        const OptionalBandwidth Proposed = BandwidthBitsPerSecond(1000000);

        class JobTests : public ::testing::Test
        {
        protected:
            // Labels, mount points and target all differ, so each argument can be matched where
            // Execute forwards it. The destination mount point Share reaches Upload, but the
            // source mount point does not.
            std::unique_ptr<IUploadDownload> MakeUpload() const
            {
                return std::make_unique<UploadData>(ServerID, ClientID, "Holiday photos", L"Left", L"Right",
                                                    L"___mountPoint", L"Share", 2, client_, Items, L"in/photos",
                                                    Proposed, true);
            }

            // The source mount point Share is passed on to Download, but the destination mount
            // point Local is not. The job has no proposed limit and is not recursive.
            std::unique_ptr<IUploadDownload> MakeDownload() const
            {
                return std::make_unique<DownloadData>(ServerID, ClientID, "Reports", L"Right", L"Left", L"Share",
                                                      L"Local", 2, client_, Items, L"/home/u/in", std::nullopt,
                                                      false);
            }

            // One strict mock shared by every job the fixture makes; GetClient must return this
            // same pointer.
            std::shared_ptr<StrictMock<MockTransfer>> client_ = std::make_shared<StrictMock<MockTransfer>>();
        };
    }

    TEST_F(JobTests, NewJobsAreNotStartedAndKeepWhatTheyWereGiven)
    {
        const auto upload = MakeUpload();
        EXPECT_FALSE(upload->IsStarted());
        // An unstarted job reports that it is not in the current session without asking the
        // client, since the strict mock would fail any MatchesSessionId call here.
        EXPECT_FALSE(upload->IsInCurrentSession());
        EXPECT_FALSE(upload->GetTransferID());
        EXPECT_FALSE(upload->GetSessionID());
        EXPECT_FALSE(upload->GetDynamicBandwidthLimit());
        EXPECT_TRUE(upload->IsUpload());
        EXPECT_EQ(upload->GetServerApplicationID(), ServerID);
        EXPECT_EQ(upload->GetClientID(), ClientID);
        EXPECT_EQ(upload->GetClient(), client_);
        EXPECT_EQ(upload->GetName(), "Holiday photos");
        EXPECT_EQ(upload->GetSourceLabel(), L"Left");
        EXPECT_EQ(upload->GetDestinationLabel(), L"Right");
        EXPECT_EQ(upload->GetSourceMountPoint(), L"___mountPoint");
        EXPECT_EQ(upload->GetDestinationMountPoint(), L"Share");
        EXPECT_EQ(upload->GetNumberOfItems(), 2);
        EXPECT_TRUE(upload->IsRecursive());
        EXPECT_EQ(upload->GetProposedBandwidthLimit(), Proposed);
        // The start time is taken at construction, so it must lie within a minute of now.
        EXPECT_LE(Pal::DateTime::DifferenceInSeconds(Pal::DateTime::Now(), upload->GetStartTime()), 60);
        // Items and target exist only on UploadData, so the interface pointer is cast down to
        // reach them.
        EXPECT_EQ(static_cast<const UploadData&>(*upload).GetItems(), Items);
        EXPECT_EQ(static_cast<const UploadData&>(*upload).GetTarget(), L"in/photos");

        const auto download = MakeDownload();
        EXPECT_FALSE(download->IsUpload());
        EXPECT_FALSE(download->IsStarted());
        EXPECT_FALSE(download->IsRecursive());
        EXPECT_FALSE(download->GetProposedBandwidthLimit());

        // A null client is refused at construction with a RuntimeException.
        EXPECT_THROW(UploadData(ServerID, ClientID, "n", L"", L"", L"", L"", 0, nullptr, Items, L"", std::nullopt, true),
                     Pal::RuntimeException);
    }

    TEST_F(JobTests, ExecuteStartsOncePerSession)
    {
        const auto job = MakeUpload();
        {
            InSequence order;
            EXPECT_CALL(*client_, Upload("Holiday photos", std::wstring(L"Left"), std::wstring(L"Right"), Items,
                                         std::wstring(L"Share"), std::wstring(L"in/photos"), Proposed, true))
                .WillOnce(Return(TransferAndSessionIDs(Transfer1, Session1)));
            // The first Execute of an unstarted job calls Upload with no session check. This
            // MatchesSessionId expectation is used by the second Execute below, which finds
            // Session1 current and so sends nothing.
            EXPECT_CALL(*client_, MatchesSessionId(Session1)).WillOnce(Return(true));
        }
        EXPECT_TRUE(job->Execute());
        EXPECT_TRUE(job->IsStarted());
        EXPECT_EQ(job->GetTransferID(), Transfer1);
        EXPECT_EQ(job->GetSessionID(), Session1);

        // Still the same session: nothing is sent again.
        EXPECT_FALSE(job->Execute());
        ::testing::Mock::VerifyAndClearExpectations(client_.get());

        // The client reconnected: the job starts again and takes the new identifiers.
        {
            InSequence order;
            // With the session gone, Execute uploads again. The new Session2 is then checked once,
            // by IsInCurrentSession at the end.
            EXPECT_CALL(*client_, MatchesSessionId(Session1)).WillOnce(Return(false));
            EXPECT_CALL(*client_, Upload(_, _, _, _, _, _, _, _))
                .WillOnce(Return(TransferAndSessionIDs(Transfer2, Session2)));
            EXPECT_CALL(*client_, MatchesSessionId(Session2)).WillOnce(Return(true));
        }
        EXPECT_TRUE(job->Execute());
        EXPECT_EQ(job->GetTransferID(), Transfer2);
        EXPECT_EQ(job->GetSessionID(), Session2);
        EXPECT_TRUE(job->IsInCurrentSession());
    }

    TEST_F(JobTests, AnUploadReadBeneathAFolderStartsOnlyThatWay)
    {
        const auto job = MakeUpload();
        // ReadBeneath records a folder and names relative to it. Execute then sends those through
        // UploadBeneath, while the items given at construction stay as they were.
        static_cast<UploadData&>(*job).ReadBeneath(L"/home/u", {L"a.txt", L"d"});
        EXPECT_CALL(*client_, UploadBeneath("Holiday photos", std::wstring(L"Left"), std::wstring(L"Right"),
                                            std::wstring(L"/home/u"), std::vector<std::wstring>{L"a.txt", L"d"},
                                            std::wstring(L"Share"), std::wstring(L"in/photos"), Proposed, true))
            .WillOnce(Return(TransferAndSessionIDs(Transfer1, Session1)));
        // Never by the items' paths, which others could have changed since.
        EXPECT_CALL(*client_, Upload(_, _, _, _, _, _, _, _)).Times(0);
        EXPECT_TRUE(job->Execute());
        EXPECT_EQ(job->GetTransferID(), Transfer1);
        EXPECT_EQ(static_cast<UploadData&>(*job).GetItems(), Items);

        // A client that cannot read beneath a folder refuses instead of reading by path.
        class ByPathOnly : public ITransfer
        {
        public:
            // Reaching this records a test failure, so the test fails if Execute falls back to
            // reading by path.
            TransferAndSessionIDs Upload(const std::string&, const std::wstring&, const std::wstring&,
                                         const std::vector<std::wstring>&, const std::wstring&, const std::wstring&,
                                         const OptionalBandwidth&, bool) override
            {
                ADD_FAILURE() << "read by path";
                return {};
            }
            TransferAndSessionIDs Download(const std::string&, const std::wstring&, const std::wstring&,
                                           const std::wstring&, const std::vector<std::wstring>&, const std::wstring&,
                                           const OptionalBandwidth&, bool) override
            {
                return {};
            }
            bool CancelTransfer(const Pal::Guid&) override { return false; }
            bool MatchesSessionId(const Pal::Guid&) override { return false; }
            void SetDynamicBandwidth(const OptionalBandwidth&) override {}
            OptionalBandwidth GetDynamicBandwidth() override { return std::nullopt; }
            std::optional<std::int32_t> GetMaximumUdpSegmentSize() override { return std::nullopt; }
            void SetMaximumUdpSegmentSize(std::int32_t) override {}
        };
        // ByPathOnly does not override UploadBeneath, so ITransfer must give it a body for
        // make_shared to compile. Execute going through that body must throw rather than call
        // Upload.
        UploadData refused(ServerID, ClientID, "n", L"", L"", L"", L"Share", 1, std::make_shared<ByPathOnly>(), Items,
                           L"", std::nullopt, false);
        refused.ReadBeneath(L"/home/u", {L"a.txt"});
        EXPECT_THROW(refused.Execute(), Pal::RuntimeException);
    }

    TEST_F(JobTests, DownloadsStartWithTheSourceShare)
    {
        const auto job = MakeDownload();
        // Download receives the source mount point and the local target, with an empty
        // OptionalBandwidth because the job was made without a proposed limit.
        EXPECT_CALL(*client_, Download("Reports", std::wstring(L"Right"), std::wstring(L"Left"), std::wstring(L"Share"),
                                       Items, std::wstring(L"/home/u/in"), OptionalBandwidth(), false))
            .WillOnce(Return(TransferAndSessionIDs(Transfer1, Session1)));
        EXPECT_TRUE(job->Execute());
        EXPECT_EQ(job->GetTransferID(), Transfer1);
        EXPECT_EQ(job->GetSessionID(), Session1);
    }

    TEST_F(JobTests, AFailedStartLeavesTheJobAsItWas)
    {
        const auto job = MakeUpload();
        // The exception from Upload passes out of Execute, and the job stays unstarted with no
        // identifiers.
        EXPECT_CALL(*client_, Upload(_, _, _, _, _, _, _, _)).WillOnce(Throw(std::runtime_error("offline")));
        EXPECT_THROW(job->Execute(), std::runtime_error);
        EXPECT_FALSE(job->IsStarted());
        EXPECT_FALSE(job->GetTransferID());
        EXPECT_FALSE(job->GetSessionID());
        ::testing::Mock::VerifyAndClearExpectations(client_.get());

        // Started once, then failing to start again after a reconnection keeps the old identifiers.
        EXPECT_CALL(*client_, Upload(_, _, _, _, _, _, _, _))
            .WillOnce(Return(TransferAndSessionIDs(Transfer1, Session1)))
            .WillOnce(Throw(std::runtime_error("offline")));
        EXPECT_CALL(*client_, MatchesSessionId(Session1)).WillOnce(Return(false));
        // The first Execute starts without a session check. The second finds Session1 stale, tries
        // Upload again and gets the exception, so Transfer1 and Session1 stay stored.
        EXPECT_TRUE(job->Execute());
        EXPECT_THROW(job->Execute(), std::runtime_error);
        EXPECT_EQ(job->GetTransferID(), Transfer1);
        EXPECT_EQ(job->GetSessionID(), Session1);
    }

    TEST_F(JobTests, DynamicLimitsReachTheClientNowAndWhenTheTransferStarts)
    {
        const auto job = MakeUpload();
        const OptionalBandwidth limit = BandwidthBitsPerSecond(2000000);
        {
            InSequence order;
            // A limit set before the start reaches the client at once and is sent again after
            // Upload returns. Clearing the limit later sends an empty one.
            EXPECT_CALL(*client_, SetDynamicBandwidth(limit));
            EXPECT_CALL(*client_, Upload(_, _, _, _, _, _, _, _))
                .WillOnce(Return(TransferAndSessionIDs(Transfer1, Session1)));
            EXPECT_CALL(*client_, SetDynamicBandwidth(limit));
            EXPECT_CALL(*client_, SetDynamicBandwidth(OptionalBandwidth()));
        }
        job->SetDynamicBandwidthLimit(limit);
        EXPECT_EQ(job->GetDynamicBandwidthLimit(), limit);
        EXPECT_TRUE(job->Execute());
        job->SetDynamicBandwidthLimit(std::nullopt);
        EXPECT_FALSE(job->GetDynamicBandwidthLimit());

        // Without a stored limit, starting passes none on.
        const auto other = MakeDownload();
        // The strict mock fails on any SetDynamicBandwidth call here, so a download with no stored
        // limit may only call Download.
        EXPECT_CALL(*client_, Download(_, _, _, _, _, _, _, _)).WillOnce(Return(TransferAndSessionIDs(Transfer2, Session2)));
        EXPECT_TRUE(other->Execute());
    }

    TEST_F(JobTests, FindJobByIDFindsOnlyStartedJobsWithThatID)
    {
        std::vector<std::unique_ptr<IUploadDownload>> jobs;
        jobs.push_back(MakeUpload());
        jobs.push_back(MakeUpload());
        jobs.push_back(MakeDownload());
        // Only jobs[1] and jobs[2] are started. The download gets Transfer2 but the same Session1,
        // so the lookups below tell the two apart by transfer ID.
        EXPECT_CALL(*client_, Upload(_, _, _, _, _, _, _, _)).WillOnce(Return(TransferAndSessionIDs(Transfer1, Session1)));
        EXPECT_CALL(*client_, Download(_, _, _, _, _, _, _, _))
            .WillOnce(Return(TransferAndSessionIDs(Transfer2, Session1)));
        jobs[1]->Execute();
        jobs[2]->Execute();

        EXPECT_EQ(FindJobByID(jobs, Transfer1), jobs.begin() + 1);
        EXPECT_EQ(FindJobByID(jobs, Transfer2), jobs.begin() + 2);
        // Session2 was never returned to any job, so the search reaches end.
        EXPECT_EQ(FindJobByID(jobs, Session2), jobs.end());
        // A job that is not started has no identifier, not the empty one.
        EXPECT_EQ(FindJobByID(jobs, Pal::Guid()), jobs.end());

        // The iterator overload also works over a list of shared pointers. The null first entry is
        // passed over, and the moved download is found in second place.
        std::list<std::shared_ptr<IUploadDownload>> shared = {nullptr, std::move(jobs[2])};
        EXPECT_EQ(FindJobByID(shared.begin(), shared.end(), Transfer2), std::next(shared.begin()));
    }
}
