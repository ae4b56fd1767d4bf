/*
 * Tests the free report functions that pass login, file and transfer events from a HostCallbacks
 * to the host's user report and transfer report callbacks. Each test installs only the callbacks
 * it needs on a fresh HostCallbacks, sets strict-mock expectations, calls the report functions and
 * checks the mock calls, the captured log or the thrown text. Two failure policies are pinned:
 * login, remove and rename reports log an Info line and return, while create-directory, transfer
 * and transfer-report writes throw a prefixed message. Whether transfer-report writes happen
 * depends on both a user report callback and the configuration switch, as IsTransferReportActive
 * shows.
 */
#include "Vantorel/Core/Server/HostReports.h"

#include "ServerTestSupport.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Server/HostCallbacks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        using ::testing::_;
        using ::testing::NiceMock;
        using ::testing::Return;
        using ::testing::StrictMock;
        using ::testing::Throw;
        using Types::Transfer::DataTransferDirection;

        // Fixed IDs let the expectations compare the exact session and transfer that pass through
        // the report functions.
        const SessionID TheSession(Pal::Guid::Parse("11111111-2222-3333-4444-555555555555"));
        const TransferID TheTransfer(Pal::Guid::Parse("66666666-2222-3333-4444-555555555555"));

        class HostReportsTests : public ::testing::Test
        {
        protected:
            // Sets the default answer of the configuration switch and installs the mock; calling
            // it again only changes that default, so a test can flip the switch part-way through.
            void SwitchTransferReport(bool enabled)
            {
                ON_CALL(configuration_, IsTransferReportEnabled()).WillByDefault(Return(enabled));
                callbacks_.SetConfigurationCallback(&configuration_);
            }

            // A NiceMock lets configuration calls other than IsTransferReportEnabled pass quietly;
            // the report mocks are StrictMock, so any call without an EXPECT_CALL fails the test,
            // which is how the tests prove nothing reached the host.
            NiceMock<MockConfigurationCallback> configuration_;
            StrictMock<MockUserReportCallback> userReport_;
            StrictMock<MockTransferReportCallback> transferReport_;
            // Starts with no callbacks set, so the "has not been set" paths are reachable until a
            // test installs one.
            HostCallbacks callbacks_;
            // Passed to remove, rename and create-directory reports; the expectations match it
            // with _ rather than by value.
            UserAccountData account_ = MakeAccount("anna");
        };

        // Each of the three login functions must forward its arguments unchanged to the matching
        // user report method.
        TEST_F(HostReportsTests, LoginReportsReachTheUserReport)
        {
            callbacks_.SetUserReportCallback(&userReport_);
            EXPECT_CALL(userReport_, ReportLoginSuccess("anna", TheSession, "10.0.0.2:4000"));
            EXPECT_CALL(userReport_, ReportLoginFailure("anna", "10.0.0.2:4000", "bad password"));
            EXPECT_CALL(userReport_, ReportLoginDone("anna", TheSession, "10.0.0.2:4000"));
            ReportLoginSuccess(callbacks_, "anna", TheSession, "10.0.0.2:4000");
            ReportLoginFailure(callbacks_, "anna", "10.0.0.2:4000", "bad password");
            ReportLoginDone(callbacks_, "anna", TheSession, "10.0.0.2:4000");
        }

        TEST_F(HostReportsTests, FailedLoginReportsAreLoggedAndSwallowed)
        {
            // Collects log lines for this test's scope; four Info lines are expected: three from
            // the calls made with no callback, one from the throwing callback, and none carries
            // the reason text.
            LogCapture log;
            // Without a user report callback.
            ReportLoginSuccess(callbacks_, "anna", TheSession, "h:1");
            ReportLoginFailure(callbacks_, "anna", "h:1", "why");
            ReportLoginDone(callbacks_, "anna", TheSession, "h:1");
            // With one that fails.
            callbacks_.SetUserReportCallback(&userReport_);
            // The thrown error must not leave ReportLoginDone, or the test itself would fail here.
            EXPECT_CALL(userReport_, ReportLoginDone(_, _, _)).WillOnce(Throw(std::runtime_error("disk full")));
            ReportLoginDone(callbacks_, "anna", TheSession, "h:1");

            const std::vector<std::pair<Pal::Logging::LogLevel, std::string>> expected = {
                {Pal::Logging::Info, "Failed to report 'login success' to the user report"},
                {Pal::Logging::Info, "Failed to report 'login failure' to the user report"},
                {Pal::Logging::Info, "Failed to report 'login done' to the user report"},
                {Pal::Logging::Info, "Failed to report 'login done' to the user report"},
            };
            EXPECT_EQ(log.Lines(), expected);
        }

        // Unlike login reports, these log lines end with the callback's error text after a colon.
        TEST_F(HostReportsTests, RemoveAndRenameReportFailuresAreLoggedWithTheirReason)
        {
            LogCapture log;
            callbacks_.SetUserReportCallback(&userReport_);
            EXPECT_CALL(userReport_, ReportRemove(_, _, TheSession, "h:1")).WillOnce(Throw(std::runtime_error("one")));
            EXPECT_CALL(userReport_, ReportRename(_, TheSession, "h:1", std::wstring(L"/a"), std::wstring(L"/b")))
                .WillOnce(Throw(std::runtime_error("two")));
            // A default file information is enough because the remove expectation matches that
            // argument with _.
            ReportRemove(callbacks_, Types::IO::AbsoluteFileInformation(), account_, TheSession, "h:1");
            ReportRename(callbacks_, account_, TheSession, "h:1", L"/a", L"/b");
            EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Failed to write user report for remove file or directory: one"));
            EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Failed to write user report for rename file or directory: two"));
        }

        // FailureText returns the message of what the call threw; these reports wrap the inner
        // text, including HostCallbacks' own "not been set" message, after their prefix.
        TEST_F(HostReportsTests, CreateDirectoryAndTransferReportFailuresFailTheCaller)
        {
            EXPECT_EQ(FailureText([&]() { ReportCreateDirectory(callbacks_, L"Share/new", account_, TheSession, "h:1"); }),
                      "Failed to write user report for create mount directory: The user report callback has not been set");
            EXPECT_EQ(FailureText([&]() { ReportTransfer(callbacks_, Types::Transfer::TransferData(), {}, "h:1"); }),
                      "Failed to write user report for transfer: The user report callback has not been set");

            callbacks_.SetUserReportCallback(&userReport_);
            // Two WillOnce actions make the same call first succeed and then throw, so one
            // expectation covers both outcomes.
            EXPECT_CALL(userReport_, ReportCreateDirectory(std::wstring(L"Share/new"), _, TheSession, "h:1"))
                .WillOnce(Return())
                .WillOnce(Throw(std::runtime_error("full")));
            ReportCreateDirectory(callbacks_, L"Share/new", account_, TheSession, "h:1");
            EXPECT_EQ(FailureText([&]() { ReportCreateDirectory(callbacks_, L"Share/new", account_, TheSession, "h:1"); }),
                      "Failed to write user report for create mount directory: full");
        }

        // The transfer report mock is never installed and is strict, so every write here must
        // return without asking it and without throwing.
        TEST_F(HostReportsTests, TheTransferReportIsSilentUnlessAUserReportIsSetAndTheSwitchIsOn)
        {
            // No transfer report callback at all: nothing is asked of it, nothing fails.
            SwitchTransferReport(true);
            WriteRestartBanner(callbacks_);
            WriteTransferEntry(callbacks_, TheTransfer, true, L"/share/a");

            callbacks_.SetUserReportCallback(&userReport_);
            SwitchTransferReport(false);
            WriteRestartBanner(callbacks_);
            WriteTransferStart(callbacks_, TheTransfer, DataTransferDirection::Upload, {}, L"Share");
            WriteTransferEntry(callbacks_, TheTransfer, true, L"/share/a");
            // The switch being off keeps the report inactive even though a user report callback is
            // set.
            EXPECT_FALSE(IsTransferReportActive(callbacks_));
        }

        TEST_F(HostReportsTests, AnActiveTransferReportWritesOrFailsWithItsTexts)
        {
            callbacks_.SetUserReportCallback(&userReport_);
            SwitchTransferReport(true);
            // Active means a user report is set and the switch is on; the transfer report callback
            // itself is not needed for that, so the first write throws.
            ASSERT_TRUE(IsTransferReportActive(callbacks_));
            EXPECT_EQ(FailureText([&]() { WriteRestartBanner(callbacks_); }),
                      "Failed to write restart bannder to the transfer report: The transfer report callback has not been set");

            callbacks_.SetTransferReportCallback(&transferReport_);
            EXPECT_CALL(transferReport_, WriteRestartBanner());
            // The direction reaches the callback as an integer: Download here arrives as 1, Upload
            // below as 0.
            EXPECT_CALL(transferReport_, WriteTransferStart(TheTransfer, 1, _, std::wstring(L"Share")));
            EXPECT_CALL(transferReport_, WriteTransferEntry(TheTransfer, false, std::wstring(L"/share/a")))
                .WillOnce(Return())
                .WillOnce(Throw(std::runtime_error("locked")));
            WriteRestartBanner(callbacks_);
            WriteTransferStart(callbacks_, TheTransfer, DataTransferDirection::Download, {}, L"Share");
            WriteTransferEntry(callbacks_, TheTransfer, false, L"/share/a");
            // The second identical entry hits the throwing action, and its text comes back after
            // the "Failed to write transfer report: " prefix.
            EXPECT_EQ(FailureText([&]() { WriteTransferEntry(callbacks_, TheTransfer, false, L"/share/a"); }),
                      "Failed to write transfer report: locked");

            EXPECT_CALL(transferReport_, WriteTransferStart(TheTransfer, 0, _, _))
                .WillOnce(Throw(std::runtime_error("gone")));
            // A failing transfer start is reported with the same prefix as a failing restart
            // banner.
            EXPECT_EQ(FailureText([&]() {
                          WriteTransferStart(callbacks_, TheTransfer, DataTransferDirection::Upload, {}, L"Share");
                      }),
                      "Failed to write restart bannder to the transfer report: gone");
        }
    }
}
