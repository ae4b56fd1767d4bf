/*
 * Declares gmock mocks for the host callback interfaces, so a test sets results with EXPECT_CALL
 * or ON_CALL and checks what the server passed in. LogCapture takes over the process-wide log
 * callback and level for its lifetime, appending each delivered line under a mutex, and its
 * destructor removes the callback and puts back the earlier level. Because removal leaves no
 * callback at all, a capture made while another exists leaves the first one without a callback
 * once it ends. FailureText, MakeAccount and Bits shorten the usual assertions and test data.
 */
#pragma once

#include "Pal/Logging/Logging.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/IConfigurationCallback.h"
#include "Vantorel/Core/Server/IDiskOperationsCallback.h"
#include "Vantorel/Core/Server/ITransferReportCallback.h"
#include "Vantorel/Core/Server/IUserManagementCallback.h"
#include "Vantorel/Core/Server/IUserReportCallback.h"

#include "Pal/Network/NetworkAdapter.h"

#include <gmock/gmock.h>

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Mocks of the host's callbacks and small helpers shared by the server's tests.
namespace Vantorel::Core::Server::Testing
{
    using Common::User::UserAccountData;
    using Types::Identifiers::ConnectionID;
    using Types::Identifiers::ServerApplicationID;
    using Types::Identifiers::SessionID;
    using Types::Identifiers::TransferID;

    // Without an ON_CALL or EXPECT_CALL, each mock method returns gmock's default for its return
    // type, such as 0, false or an empty optional. It leaves reference out-parameters untouched,
    // and gmock reports the call as uninteresting.
    class MockConfigurationCallback : public IConfigurationCallback
    {
    public:
        // The result comes back through the string reference, so a test fills it with an action
        // such as SetArgReferee<0>.
        MOCK_METHOD(void, QueryConfiguration, (std::string&), (override));
        MOCK_METHOD(std::int32_t, GetTcpDataPort, (const Pal::Network::NetworkAdapter&), (override));
        MOCK_METHOD(std::int32_t, GetUdpDataPort, (), (override));
        MOCK_METHOD(std::int32_t, GetControlPort, (const Pal::Network::NetworkAdapter&), (override));
        MOCK_METHOD(std::optional<Common::Channel::ChannelType>, GetPreferredChannelType, (), (override));
        MOCK_METHOD(Types::Network::UploadDownloadLimits, GetBandwidthLimits, (), (override));
        MOCK_METHOD(bool, IsTransferReportEnabled, (), (override));
        MOCK_METHOD(SessionLimits, GetSessionLimits, (), (override));
        MOCK_METHOD(std::optional<std::uint64_t>, GetRequestMemoryBudget, (), (override));
        MOCK_METHOD(void, GetInterfaces, (std::vector<std::string>&), (override));
        MOCK_METHOD(std::optional<Common::Channel::ChannelType>, GetAdvancedConnectionConfiguration, (), (override));
        MOCK_METHOD(void, SetAdvancedConnectionConfiguration, (const std::optional<Common::Channel::ChannelType>&),
                    (override));
    };

    class MockUserManagementCallback : public IUserManagementCallback
    {
    public:
        // Counting from the ServerApplicationID at index 0, the account out-parameter is index 6
        // and the optional connection id is index 7, which are the indices SetArgReferee needs.
        MOCK_METHOD(bool, AuthenticateUser,
                    (const ServerApplicationID&, const std::optional<Pal::Guid>&, const std::string&, const std::string&,
                     const std::string&, const Types::Network::UploadDownloadLimits&, UserAccountData&,
                     std::optional<ConnectionID>&),
                    (override));
        // Here the account out-parameter is index 4.
        MOCK_METHOD(bool, AuthenticateUserDirect,
                    (const ServerApplicationID&, const Pal::Guid&, const std::string&, const ConnectionID&,
                     UserAccountData&),
                    (override));
        MOCK_METHOD(void, GetFileOwner, (std::optional<FileOwner>&, const UserAccountData&, const std::wstring&),
                    (override));
        MOCK_METHOD(std::int32_t, SetUserAccounts, (const std::vector<UserAccountData>&, bool), (override));
        MOCK_METHOD(void, GetUserAccounts, (std::vector<UserAccountData>&), (override));
        MOCK_METHOD(void, GetUserAccount, (UserAccountData&, const std::string&), (override));
    };

    class MockDiskOperationsCallback : public IDiskOperationsCallback
    {
    public:
        MOCK_METHOD(void, GetShareNames, (std::vector<std::wstring>&), (override));
        MOCK_METHOD(void, GetMountPoints, (std::vector<Types::IO::MountPointData>&), (override));
        MOCK_METHOD(void, GetMountPointInformation, (std::vector<Types::IO::MountPointInformation>&), (override));
        MOCK_METHOD(std::int32_t, SetMountPointInformation, (const std::vector<Types::IO::MountPointInformation>&),
                    (override));
        // Both arguments are out-parameters: the status list at index 0 and the integer at index
        // 1.
        MOCK_METHOD(void, GetDiskStatus, (std::vector<Types::IO::DiskStatus>&, std::int32_t&), (override));
        MOCK_METHOD(void, GetAbsolutePath, (std::wstring&, const std::wstring&, const std::wstring&), (override));
        MOCK_METHOD(bool, RemoveItems, (const std::wstring&, const std::vector<std::wstring>&), (override));
        MOCK_METHOD(void, ListDirectory,
                    (std::vector<Types::IO::RelativeFileInformation>&, const std::wstring&, const std::wstring&, bool,
                     Types::IO::FileFolderTypes),
                    (override));
        MOCK_METHOD(void, ListRoot, (std::vector<Types::IO::RelativeFileInformation>&, bool, const std::wstring&),
                    (override));
        MOCK_METHOD(bool, CreateDirectory,
                    (const std::optional<Pal::IO::FileOwner>&, const std::wstring&, const std::wstring&), (override));
        MOCK_METHOD(Pal::IO::BytesTotalAndFree, GetCapacity, (const std::wstring&), (override));
        // The last two wstring references, at indices 4 and 5, are out-parameters.
        MOCK_METHOD(bool, Rename,
                    (const std::optional<Pal::IO::FileOwner>&, const std::wstring&, const std::wstring&,
                     const std::wstring&, std::wstring&, std::wstring&),
                    (override));
        MOCK_METHOD(void, ResolveMountPoint, (const std::wstring&, std::wstring&, std::wstring&), (override));
        MOCK_METHOD(void, GetAbsoluteItemPaths,
                    (std::vector<std::wstring>&, const std::wstring&, const std::vector<std::wstring>&), (override));
    };

    class MockUserReportCallback : public IUserReportCallback
    {
    public:
        MOCK_METHOD(void, ReportLoginSuccess, (const std::string&, const SessionID&, const std::string&), (override));
        MOCK_METHOD(void, ReportLoginDone, (const std::string&, const SessionID&, const std::string&), (override));
        MOCK_METHOD(void, ReportLoginFailure, (const std::string&, const std::string&, const std::string&), (override));
        MOCK_METHOD(void, ReportCreateDirectory,
                    (const std::wstring&, const UserAccountData&, const SessionID&, const std::string&), (override));
        MOCK_METHOD(void, ReportRemove,
                    (const Types::IO::AbsoluteFileInformation&, const UserAccountData&, const SessionID&,
                     const std::string&),
                    (override));
        MOCK_METHOD(void, ReportRename,
                    (const UserAccountData&, const SessionID&, const std::string&, const std::wstring&,
                     const std::wstring&),
                    (override));
        MOCK_METHOD(void, ReportTransfer,
                    (const Types::Transfer::TransferData&,
                     const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>&, const std::string&),
                    (override));
        // The records come back at index 0 and the integer at index 2, while the query at index 1
        // is input.
        MOCK_METHOD(void, GetUserReportRecords,
                    (std::vector<Types::Logging::UserReportLogInformation>&, const Types::Logging::UserReportLogQuery&,
                     std::int32_t&),
                    (override));
        MOCK_METHOD(void, GetServerLog, (std::string&), (override));
    };

    class MockTransferReportCallback : public ITransferReportCallback
    {
    public:
        MOCK_METHOD(void, WriteRestartBanner, (), (override));
        MOCK_METHOD(void, WriteTransferStart,
                    (const TransferID&, std::uint8_t,
                     const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>&, const std::wstring&),
                    (override));
        MOCK_METHOD(void, WriteTransferEntry, (const TransferID&, bool, const std::wstring&), (override));
    };

    // Collects the log lines written while it exists (at every level up to debug).
    class LogCapture
    {
    public:
        // The current level is saved before it is raised, so the destructor can put it back.
        LogCapture() : previousLevel_(Pal::Logging::GlobalLevel())
        {
            Pal::Logging::SetGlobalLevel(Pal::Logging::Debug);
            // this is handed to the logger as the context pointer and given back to Collect.
            // Declaring the copy operations deleted also suppresses the implicit moves, so that
            // address keeps naming this object.
            Pal::Logging::SetLogCallback(&LogCapture::Collect, this);
        }
        ~LogCapture()
        {
            // The callback is cleared first, so the logger no longer holds this object's address
            // by the time its members are destroyed.
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            Pal::Logging::SetGlobalLevel(previousLevel_);
        }
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        // Returns a copy taken under the lock, so the caller can go through it while other threads
        // keep logging.
        std::vector<std::pair<Pal::Logging::LogLevel, std::string>> Lines() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return lines_;
        }

        // Matches the level and the whole text exactly, not a substring. Each call copies every
        // line through Lines, so a polling loop pays for the full list on each pass.
        bool Contains(Pal::Logging::LogLevel level, const std::string& text) const
        {
            for (const auto& line : Lines())
            {
                if (line.first == level && line.second == text)
                    return true;
            }
            return false;
        }

    private:
        // Runs on whichever thread logs, and several threads can log at once, so the append is
        // done under the lock.
        static void Collect(std::int32_t level, void* context, const char* text)
        {
            auto* const capture = static_cast<LogCapture*>(context);
            std::lock_guard<std::mutex> lock(capture->mutex_);
            capture->lines_.emplace_back(level, text);
        }

        Pal::Logging::LogLevel previousLevel_;
        // Declared mutable so that the const Lines can lock it.
        mutable std::mutex mutex_;
        std::vector<std::pair<Pal::Logging::LogLevel, std::string>> lines_;
    };

    // The text of the std::exception the action throws, or "no failure".
    inline std::string FailureText(const std::function<void()>& action)
    {
        // Only exceptions derived from std::exception are caught; anything else propagates out of
        // this function.
        try
        {
            action();
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        // A fixed text rather than an empty one, so comparing against an expected message still
        // shows a readable difference when nothing was thrown.
        return "no failure";
    }

    // Accounts as the host would hand them out.
    inline UserAccountData MakeAccount(const std::string& userName, bool isAdministrator = false,
                                       const std::wstring& home = std::wstring(), bool isReadOnly = false,
                                       bool isDisabled = false,
                                       const std::optional<Pal::DateTime>& expiry = std::nullopt,
                                       const Types::Network::UploadDownloadLimits& limits = {})
    {
        // The parameters are reordered into the constructor's order: name, expiry, the three
        // flags, limits and home, and every account gets the same final string. With only a name
        // given, the account is a non-administrator, writable, enabled, without expiry, with an
        // empty home and default limits.
        return UserAccountData(userName, expiry, isAdministrator, isReadOnly, isDisabled, limits, home, "$S$00");
    }

    inline Types::Network::OptionalBandwidth Bits(std::int64_t bitsPerSecond)
    {
        // The number is taken as bits per second, so Bits(8000000) means eight million bits, not
        // bytes.
        return Types::Network::BandwidthBitsPerSecond(bitsPerSecond);
    }
}
