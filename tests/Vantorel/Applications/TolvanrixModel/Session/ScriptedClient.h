/*
 * Stands in for a connected engine client so a session model can be built and checked without a
 * network. Tests set the public fields before making the session; the answering methods read those
 * fields and bump the counters below. Any method it has no answer for throws through NotScripted,
 * so a test that drifts into untested behaviour fails loudly instead of getting a made-up answer.
 * Each asynchronous variant that is answered runs its synchronous twin at once, so call counts
 * change when the async call is made, not when its future is read.
 */
#pragma once

#include "Pal/Guid.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Engine/IClient.h"

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace SessionTests
{
    // An engine client without a network for the session's models: it answers the connection facts,
    // the mount points, listings, capacities and folder creation the test set, counts what it was
    // asked, and refuses everything else. Used on one thread at a time.
    class ScriptedClient : public Vantorel::Engine::IClient
    {
    public:
        using ChannelType = Vantorel::Core::Common::Channel::ChannelType;
        using MountPointData = Vantorel::Core::Types::IO::MountPointData;
        using OptionalBandwidth = Vantorel::Core::Types::Network::OptionalBandwidth;
        using OperatingSystemType = Vantorel::Core::Types::Network::OperatingSystemType;
        using OverallStatus = Vantorel::Core::Common::Channel::OverallStatus;
        using RelativeFileInformation = Vantorel::Core::Types::IO::RelativeFileInformation;
        using SoftwareVersion = Vantorel::Core::Types::SoftwareVersion;
        using TransferAndSessionIDs = Vantorel::Core::Types::Job::TransferAndSessionIDs;

        // A remote client that is connected to a 7.7 Linux server over TCP as "bob", no administrator.
        explicit ScriptedClient(const Pal::Guid& clientId = Pal::Guid::NewGuid()) : clientId_(clientId) {}

        // The local client's answers: all-zero ids, version 0.0, Windows type, channel 0, no limits.
        static std::shared_ptr<ScriptedClient> Local()
        {
            auto client = std::make_shared<ScriptedClient>(Pal::Guid());
            // A default-constructed Guid rather than nullopt, so the connection still reports an
            // id.
            client->vantorelId = Pal::Guid();
            client->channelType = ChannelType::Tcp;
            client->operatingSystem = OperatingSystemType::Windows;
            // Version 0.0 rather than nullopt, so the session still gets a version to read.
            client->version = SoftwareVersion(0, 0);
            // Cleared so no user name is reported for the local side.
            client->userName.clear();
            return client;
        }

        // What the test sets.
        std::optional<Pal::Guid> vantorelId = Pal::Guid::NewGuid();
        // nullopt stands for a connection that reports no channel; the tests use it to see which
        // text the session falls back to.
        std::optional<ChannelType> channelType = ChannelType::Tcp;
        // Returned by GetUploadBandwidthLimit as set, unless limitsUnknown is on; an empty
        // optional means no limit.
        OptionalBandwidth uploadLimit;
        OptionalBandwidth downloadLimit;
        // The limits throw as those of a client that is not connected.
        bool limitsUnknown = false;
        // Returned by GetRemoteOperatingSystemType; the share tests switch it to pick the path
        // rule the configuration applies.
        OperatingSystemType operatingSystem = OperatingSystemType::Linux;
        // nullopt means the server's version is unknown.
        std::optional<SoftwareVersion> version = SoftwareVersion(7, 7);
        std::string userName = "bob";
        // Returned unchanged by IsAdministrator, so nullopt reaches the session as an unknown
        // answer.
        std::optional<bool> administrator = false;
        std::optional<bool> readOnly = false;
        std::optional<bool> lockedToRoot = false;
        std::optional<bool> simulated = false;
        // One mount point by default; tests hand this same list to InitializeFromTabData so a
        // browser and the client agree on it.
        std::vector<MountPointData> mountPoints{MountPointData(L"Data", L"Data", L"/srv/Data")};
        // Mount point display name, then folder, to its rows; a folder not listed here is empty.
        std::map<std::wstring, std::map<std::wstring, std::vector<RelativeFileInformation>>> listings;
        // GetMountPoints throws only after counting the read, so a failed read still raises
        // mountPointReads.
        bool mountPointsFail = false;
        // What CreateDirectory answers; the folder is recorded in createdFolders whether this is
        // true or false.
        bool createAnswer = true;
        // Returned by IsControlChannelLost.
        bool lostControlChannel = false;
        // The server's configuration, once the test sets it: its shares and accounts, read and replaced.
        std::optional<std::vector<Vantorel::Core::Types::IO::MountPointInformation>> shares;
        std::optional<std::vector<Vantorel::Core::Common::User::UserAccountData>> users;

        // What it was asked.
        int mountPointReads = 0;
        // Counts every listing request, including those for a mount point or folder that has no
        // entry in listings.
        int listingRequests = 0;
        // Only the path is kept; the mount point argument is dropped.
        std::vector<std::wstring> createdFolders;
        // Each list passed to SetMountPointInformation, in call order, appended before shares is
        // replaced.
        std::vector<std::vector<Vantorel::Core::Types::IO::MountPointInformation>> savedShares;
        // Counts SetUserAccountData calls that were accepted, that is, those made while users was
        // set.
        int userSaves = 0;

        // IClient
        const Pal::Guid& GetClientId() const override { return clientId_; }
        std::future<Vantorel::Core::Types::Identifiers::SessionID> ConnectAsync(
            const std::string&, const std::string&, const std::string&, const std::optional<ChannelType>&,
            Vantorel::Core::Types::Network::ClientType) override
        {
            // Connecting and disconnecting all throw through NotScripted.
            NotScripted();
        }
        Vantorel::Core::Types::Identifiers::SessionID Connect(const std::string&, const std::string&,
                                                             const std::string&, const std::optional<ChannelType>&,
                                                             Vantorel::Core::Types::Network::ClientType) override
        {
            NotScripted();
        }
        std::future<Vantorel::Core::Types::Identifiers::SessionID> ConnectWithConnectionIdAsync(
            const std::string&, const std::string&, const Pal::Guid&, const std::optional<ChannelType>&,
            Vantorel::Core::Types::Network::ClientType) override
        {
            NotScripted();
        }
        Vantorel::Core::Types::Identifiers::SessionID ConnectWithConnectionId(
            const std::string&, const std::string&, const Pal::Guid&, const std::optional<ChannelType>&,
            Vantorel::Core::Types::Network::ClientType) override
        {
            NotScripted();
        }
        std::future<void> DisconnectAsync() override { NotScripted(); }
        void Disconnect() override { NotScripted(); }
        // Always reports the client as still connected.
        bool IsDisconnected() const override { return false; }

        // IClientConnection
        std::optional<Pal::Guid> GetVantorelId() const override { return vantorelId; }
        // No connection id and no session id are ever reported.
        std::optional<Pal::Guid> GetConnectionId() const override { return std::nullopt; }
        std::optional<Pal::Guid> GetSessionId() const override { return std::nullopt; }
        std::optional<ChannelType> GetChannelType() const override { return channelType; }
        OptionalBandwidth GetUploadBandwidthLimit() const override
        {
            // Checked before the stored limit, so a limit set on the client is never returned
            // while limitsUnknown is on.
            if (limitsUnknown)
                Pal::Throw("Cannot determine the upload bandwidth limit for this user/server combination.");
            return uploadLimit;
        }
        OptionalBandwidth GetDownloadBandwidthLimit() const override
        {
            // Same rule as the upload limit: the flag wins over downloadLimit.
            if (limitsUnknown)
                Pal::Throw("Cannot determine the download bandwidth limit for this user/server combination.");
            return downloadLimit;
        }
        // The host name is fixed and never comes from the fields.
        std::string GetHost() const override { return "server1"; }
        OperatingSystemType GetRemoteOperatingSystemType() const override { return operatingSystem; }
        std::optional<SoftwareVersion> GetServerSoftwareVersion() const override { return version; }
        std::string GetUsername() const override { return userName; }
        std::future<std::optional<OverallStatus>> GetOverallStatusAsync() override { NotScripted(); }
        std::optional<OverallStatus> GetOverallStatus() override { NotScripted(); }
        // No numeric session value is ever reported.
        std::optional<std::int64_t> GetSessionNumericValue() const override { return std::nullopt; }
        bool IsControlChannelLost() const override { return lostControlChannel; }

        // IClientFileSystem
        std::wstring GetAbsolutePath(const std::wstring&, const std::wstring&) const override { return {}; }
        std::optional<bool> IsSimulated() const override { return simulated; }
        std::future<std::vector<MountPointData>> GetMountPointsAsync() override
        {
            // Ready runs GetMountPoints before returning, so the read is counted here and a
            // failure is stored in the future and thrown by get().
            return Ready([this] { return GetMountPoints(); });
        }
        std::vector<MountPointData> GetMountPoints() override
        {
            // Counted first, so a read that fails below is still one read.
            ++mountPointReads;
            if (mountPointsFail)
                Pal::Throw("Error, control channel lost while getting the mount points.");
            return mountPoints;
        }
        std::future<std::vector<MountPointData>> GetActualMountPointsAsync() override { NotScripted(); }
        std::vector<MountPointData> GetActualMountPoints() override { NotScripted(); }
        std::future<std::vector<RelativeFileInformation>> ListFileOrDirectoryAsync(const std::wstring& mountPoint,
                                                                                   const std::wstring& path,
                                                                                   std::int32_t types) override
        {
            // The lambda captures the arguments by reference, which works only because Ready calls
            // it before returning.
            return Ready([&] { return ListFileOrDirectory(mountPoint, path, types); });
        }
        std::vector<RelativeFileInformation> ListFileOrDirectory(const std::wstring& mountPoint,
                                                                 const std::wstring& path, std::int32_t) override
        {
            // Looks up the mount point's display name first, then the exact folder string, with no
            // path normalisation, so "docs" and "/docs" are different keys; either miss gives an
            // empty list, and the types filter is ignored.
            ++listingRequests;
            const auto share = listings.find(mountPoint);
            if (share == listings.end())
                return {};
            const auto folder = share->second.find(path);
            // Returns a copy of the stored rows, so later changes to listings do not reach a
            // caller.
            return folder == share->second.end() ? std::vector<RelativeFileInformation>() : folder->second;
        }
        std::future<std::vector<RelativeFileInformation>> ListActualFileOrDirectoryAsync(const std::wstring&,
                                                                                         const std::wstring&,
                                                                                         std::int32_t) override
        {
            NotScripted();
        }
        std::vector<RelativeFileInformation> ListActualFileOrDirectory(const std::wstring&, const std::wstring&,
                                                                       std::int32_t) override
        {
            NotScripted();
        }
        std::future<bool> CreateDirectoryAsync(const std::wstring& mountPoint, const std::wstring& path) override
        {
            // Runs CreateDirectory at once, so the folder is recorded when the async call is made.
            return Ready([&] { return CreateDirectory(mountPoint, path); });
        }
        bool CreateDirectory(const std::wstring&, const std::wstring& path) override
        {
            // Only the path is recorded; the mount point argument is ignored.
            createdFolders.push_back(path);
            return createAnswer;
        }
        std::future<bool> RemoveFilesOrDirectoriesAsync(const std::wstring&, const std::vector<std::wstring>&) override
        {
            NotScripted();
        }
        bool RemoveFilesOrDirectories(const std::wstring&, const std::vector<std::wstring>&) override { NotScripted(); }
        std::future<void> RenameFileOrDirectoryAsync(const std::wstring&, const std::wstring&,
                                                     const std::wstring&) override
        {
            NotScripted();
        }
        void RenameFileOrDirectory(const std::wstring&, const std::wstring&, const std::wstring&) override
        {
            NotScripted();
        }
        std::future<Pal::IO::BytesTotalAndFree> GetCapacityAsync(const std::wstring& mountPoint) override
        {
            // Answered at once through the synchronous GetCapacity.
            return Ready([&] { return GetCapacity(mountPoint); });
        }
        Pal::IO::BytesTotalAndFree GetCapacity(const std::wstring&) override
        {
            // The same two values, 1000 and 250, for every mount point.
            return Pal::IO::BytesTotalAndFree(1000, 250);
        }
        std::future<Pal::IO::BytesTotalAndFree> GetActualCapacityAsync(const std::wstring&) override { NotScripted(); }
        Pal::IO::BytesTotalAndFree GetActualCapacity(const std::wstring&) override { NotScripted(); }
        std::future<std::vector<Vantorel::Core::Types::IO::AbsoluteFileInformation>> ResolveFileDifferenceAsync(
            const std::wstring&, const std::vector<std::wstring>&, const std::wstring&, const std::wstring&) override
        {
            NotScripted();
        }
        std::vector<Vantorel::Core::Types::IO::AbsoluteFileInformation> ResolveFileDifference(
            const std::wstring&, const std::vector<std::wstring>&, const std::wstring&, const std::wstring&) override
        {
            NotScripted();
        }

        // IRemoteAdministration
        std::optional<bool> IsAdministrator() override { return administrator; }
        std::optional<bool> IsReadOnly() override { return readOnly; }
        std::optional<bool> IsLockedToRootMountPoint() override { return lockedToRoot; }
        // Fixed answers: transfer capability true, version capability false.
        std::optional<bool> GetServerTransferCapability() override { return true; }
        std::optional<bool> GetServerVersionCapability() override { return false; }
        std::vector<OverallStatus> GetOverallStatusOfAllSessions() override { NotScripted(); }
        void SetMountPointInformation(const std::vector<Vantorel::Core::Types::IO::MountPointInformation>& list) override
        {
            // Throws unless the test set shares; after a save, GetMountPointInformation returns
            // the list just saved.
            if (!shares)
                NotScripted();
            savedShares.push_back(list);
            shares = list;
        }
        std::vector<Vantorel::Core::Types::IO::MountPointInformation> GetMountPointInformation() override
        {
            if (!shares)
                NotScripted();
            return *shares;
        }
        Vantorel::Core::Types::Network::OwnedAdvancedInformation GetAdvancedInformation() override
        {
            // Needs shares to be set like the other share calls, then answers with information
            // built from an empty list.
            if (!shares)
                NotScripted();
            return Vantorel::Core::Types::Network::AdvancedInformation::Create({});
        }
        void SetAdvancedInformation(const std::optional<ChannelType>&) override { NotScripted(); }
        // The flag argument is ignored; the list replaces users and the save is counted.
        void SetUserAccountData(const std::vector<Vantorel::Core::Common::User::UserAccountData>& list, bool) override
        {
            if (!users)
                NotScripted();
            ++userSaves;
            users = list;
        }
        std::vector<Vantorel::Core::Common::User::UserAccountData> GetUserAccountData() override
        {
            if (!users)
                NotScripted();
            return *users;
        }
        std::vector<Vantorel::Core::Types::Logging::UserReportLogInformation> GetUserReportLogInformation(
            const Pal::LocalDateTime&, const Pal::LocalDateTime&) override
        {
            NotScripted();
        }
        std::string GetServerLogInformation() override { NotScripted(); }

        // ITransferQueue: always empty.
        void AddTransfer(std::unique_ptr<Vantorel::Core::Types::Job::IUploadDownload>&) override { NotScripted(); }
        // Does nothing, since the queue never holds a transfer.
        void RemoveTransfer(Vantorel::Core::Types::Job::IUploadDownload*&) override {}
        bool TryGetFirstTransfer(Vantorel::Core::Types::Job::IUploadDownload** transfer) override
        {
            *transfer = nullptr;
            return false;
        }
        bool TryGetTransfer(const Pal::Guid&, Vantorel::Core::Types::Job::IUploadDownload** ret) override
        {
            *ret = nullptr;
            return false;
        }
        // Matches the empty queue: the count is always 0.
        std::uint32_t GetTransferCount() override { return 0; }

        // ITransfer
        TransferAndSessionIDs Upload(const std::string&, const std::wstring&, const std::wstring&,
                                     const std::vector<std::wstring>&, const std::wstring&, const std::wstring&,
                                     const OptionalBandwidth&, bool) override
        {
            NotScripted();
        }
        TransferAndSessionIDs Download(const std::string&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, const std::vector<std::wstring>&, const std::wstring&,
                                       const OptionalBandwidth&, bool) override
        {
            NotScripted();
        }
        bool CancelTransfer(const Pal::Guid&) override { NotScripted(); }
        // No session id ever matches this client.
        bool MatchesSessionId(const Pal::Guid&) override { return false; }
        // The value is dropped, so GetDynamicBandwidth keeps answering nullopt whatever was set.
        void SetDynamicBandwidth(const OptionalBandwidth&) override {}
        OptionalBandwidth GetDynamicBandwidth() override { return std::nullopt; }
        std::optional<std::int32_t> GetMaximumUdpSegmentSize() override { return std::nullopt; }
        void SetMaximumUdpSegmentSize(std::int32_t) override {}

    private:
        // Marked noreturn so the non-void overrides that only call it need no return statement.
        [[noreturn]] static void NotScripted() { Pal::Throw("Not scripted for the session's tests."); }

        // A future that is ready with what the call gives, or with its exception.
        template <typename Call>
        static auto Ready(Call call) -> std::future<decltype(call())>
        {
            // The call runs here, so the returned future is always ready; a value or an exception
            // goes into the promise, and get() returns the value or rethrows the exception.
            std::promise<decltype(call())> promise;
            try
            {
                promise.set_value(call());
            }
            catch (...)
            {
                promise.set_exception(std::current_exception());
            }
            return promise.get_future();
        }

        // Const, so the id a session reads through GetClientId never changes for the life of the
        // client.
        const Pal::Guid clientId_;
    };
}
