#pragma once

#include "Pal/Guid.h"
#include "Pal/IO/BytesTotalAndFree.h"
#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Core/Client/LocalMountPoints.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"
#include "Vantorel/Core/Types/Logging/UserReportLogInformation.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Network/ConnectionConfiguration.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Client
{
    // The local computer's file system, served in process: no server, no network. It has the same
    // operations as the remote client so that the engine wraps both alike. Its mount points are the
    // computer's top-level places, each known by its display name; a path is a place's name and a path
    // relative to its folder. What only makes sense against a server gets a fixed, empty answer.
    //
    // The engine runs the file-system operations on its workers while it reads GetAbsolutePath on the
    // caller's thread, so the places are guarded by a lock of their own.
    class LocalClient
    {
    public:
        // Reads the places at once (RefreshMountPoints).
        explicit LocalClient(const Pal::Guid& applicationId);
        // The same as the constructor.
        static LocalClient Create(const Pal::Guid& applicationId);

        LocalClient(const LocalClient&) = delete;
        LocalClient& operator=(const LocalClient&) = delete;

        // Reads the places again. When they differ from the current ones (same length and equal entry by
        // entry counts as no difference), they replace them and the mount point list version grows by 1.
        void RefreshMountPoints();
        // Starts at 0; counts the refreshes that changed the places.
        std::int32_t GetMountPointsVersion() const;

        // Connection state: always there, never connected to anything.
        std::optional<Pal::Guid> GetVantorelId() const;
        std::optional<Pal::Guid> GetConnectionId() const;
        std::optional<Pal::Guid> GetSessionId() const;
        // TCP.
        std::optional<Common::Channel::ChannelType> GetChannelType() const;
        Types::Network::OptionalBandwidth GetUploadBandwidthLimit() const;
        Types::Network::OptionalBandwidth GetDownloadBandwidthLimit() const;
        std::string GetHost() const;
        std::string GetUsername() const;
        // The operating system this client runs on.
        Types::Network::OperatingSystemType GetRemoteOperatingSystemType() const;
        std::optional<Types::SoftwareVersion> GetServerSoftwareVersion() const;
        std::optional<std::int64_t> GetSessionNumericValue() const;
        // All zeros, the same object for every local client.
        const Pal::Guid& GetClientId() const;
        bool IsControlChannelLost() const;
        bool IsDisconnected() const;
        // The status of the places: the space of each place's volume (places whose space cannot be
        // read are left out) and the mount point list version, after a refresh of the places.
        std::optional<Common::Channel::OverallStatus> GetOverallStatus();

        // Nothing to connect to: the empty session identifier.
        Types::Identifiers::SessionID Connect(const std::string& host, const std::string& userName,
                                              const std::string& password,
                                              const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                                              Types::Network::ClientType clientType);
        Types::Identifiers::SessionID ConnectWithConnectionId(const std::string& host, const std::string& userName,
                                                              const Pal::Guid& connectionId,
                                                              const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                                                              Types::Network::ClientType clientType);
        void Disconnect();

        // File system. Mount point names are the places' display names.

        // The place's folder combined with the relative path; throws for a name that is not a place.
        std::wstring GetAbsolutePath(const std::wstring& mountPoint, const std::wstring& relativePath) const;
        std::optional<bool> IsSimulated() const;
        // The places, in the order the system gives them (both the same).
        std::vector<Types::IO::MountPointData> GetMountPoints() const;
        std::vector<Types::IO::MountPointData> GetActualMountPoints() const;
        // ListDirectory (both the same).
        std::vector<Types::IO::RelativeFileInformation> ListFileOrDirectory(const std::wstring& mountPoint,
                                                                           const std::wstring& relativePath,
                                                                           std::int32_t fileFolderTypes) const;
        std::vector<Types::IO::RelativeFileInformation> ListActualFileOrDirectory(const std::wstring& mountPoint,
                                                                                 const std::wstring& relativePath,
                                                                                 std::int32_t fileFolderTypes) const;
        // The entries of the folder at the relative path that exist and are not hidden, in display order,
        // each named by its path below that folder: folders when bit 1 (2) of the types is set, regular
        // files when bit 0 (1) is set. A missing folder throws the listing's failure.
        std::vector<Types::IO::RelativeFileInformation> ListDirectory(const std::wstring& mountPoint,
                                                                     const std::wstring& relativePath,
                                                                     std::int32_t fileFolderTypes) const;
        // Creates the folder and its missing parents; true, or "Make directory '...' failed.".
        bool CreateDirectory(const std::wstring& mountPoint, const std::wstring& relativePath);
        // Removes each path, folders with everything below them; every path is tried and the result
        // tells whether all went. An empty list gives true. A path must name something below the place:
        // an empty path throws user error 9 and a malformed one the relative-path check's failure,
        // before anything is removed.
        bool RemoveFilesOrDirectories(const std::wstring& mountPoint, const std::vector<std::wstring>& relativePaths);
        // Replaces an existing file at the target. Both paths must name something below the place (the
        // relative-path check); a failed move throws "Could not rename file or directory.".
        void RenameFileOrDirectory(const std::wstring& mountPoint, const std::wstring& fromRelativePath,
                                   const std::wstring& toRelativePath);
        // The space of the place's volume (actual or not); "Cannot determine capacity of mountpoint"
        // when it cannot be read.
        Pal::IO::BytesTotalAndFree GetCapacity(const std::wstring& mountPoint, bool actual = false) const;
        Pal::IO::BytesTotalAndFree GetActualCapacity(const std::wstring& mountPoint) const;
        // Nothing to compare with: an empty list, without looking at anything.
        std::vector<Types::IO::AbsoluteFileInformation> ResolveFileDifference(
            const std::wstring& localFolder, const std::vector<std::wstring>& itemNames,
            const std::wstring& serverMountPoint, const std::wstring& serverFolder) const;

        // Administration: a local session is an ordinary user's, with nothing to administer.
        std::optional<bool> IsAdministrator() const;
        std::optional<bool> IsReadOnly() const;
        std::optional<bool> IsLockedToRootMountPoint() const;
        std::optional<bool> GetServerTransferCapability() const;
        std::optional<bool> GetServerVersionCapability() const;
        std::vector<Common::Channel::OverallStatus> GetOverallStatusOfAllSessions();
        void SetMountPointInformation(const std::vector<Types::IO::MountPointInformation>& mountPoints);
        std::vector<Types::IO::MountPointInformation> GetMountPointInformation();
        // A default record.
        Types::Network::OwnedAdvancedInformation GetAdvancedInformation();
        void SetAdvancedInformation(const std::optional<Common::Channel::ChannelType>& preferredChannelType);
        void SetUserAccountData(const std::vector<Common::User::UserAccountData>& accounts, bool replaceAll);
        std::vector<Common::User::UserAccountData> GetUserAccountData();
        std::vector<Types::Logging::UserReportLogInformation> GetUserReportLogInformation(
            const Pal::LocalDateTime& start, const Pal::LocalDateTime& end);
        std::string GetServerLogInformation();

        // Transfers: nothing is transferred; both identifiers are all zeros.
        Types::Job::TransferAndSessionIDs Upload(const std::string& name, const std::wstring& sourceLabel,
                                                 const std::wstring& destinationLabel,
                                                 const std::vector<std::wstring>& items,
                                                 const std::wstring& destinationMountPoint,
                                                 const std::wstring& target,
                                                 const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                 bool isRecursive);
        Types::Job::TransferAndSessionIDs UploadBeneath(const std::string& name, const std::wstring& sourceLabel,
                                                        const std::wstring& destinationLabel,
                                                        const std::wstring& sourceFolder,
                                                        const std::vector<std::wstring>& relativeItems,
                                                        const std::wstring& destinationMountPoint,
                                                        const std::wstring& target,
                                                        const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                        bool isRecursive);
        Types::Job::TransferAndSessionIDs Download(const std::string& name, const std::wstring& sourceLabel,
                                                   const std::wstring& destinationLabel,
                                                   const std::wstring& sourceMountPoint,
                                                   const std::vector<std::wstring>& items,
                                                   const std::wstring& target,
                                                   const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                   bool isRecursive);
        bool CancelTransfer(const Pal::Guid& transferId);
        bool MatchesSessionId(const Pal::Guid& sessionId);
        // Ignored, without a range check.
        void SetDynamicBandwidth(const Types::Network::OptionalBandwidth& bandwidth);
        Types::Network::OptionalBandwidth GetDynamicBandwidth();
        std::optional<std::int32_t> GetMaximumUdpSegmentSize();
        void SetMaximumUdpSegmentSize(std::int32_t size);

        // Transfer queue: the local client keeps none. AddTransfer leaves the job with the caller, also
        // when it is handed over as an rvalue.
        void AddTransfer(std::unique_ptr<Types::Job::IUploadDownload>& transfer);
        void AddTransfer(std::unique_ptr<Types::Job::IUploadDownload>&& transfer);
        void RemoveTransfer(Types::Job::IUploadDownload*& transfer);
        // Write null and answer false; a null out pointer throws "Null pointer: " followed by
        // "transfer" (respectively "ret"), as the remote client does.
        bool TryGetFirstTransfer(Types::Job::IUploadDownload** transfer);
        bool TryGetTransfer(const Pal::Guid& transferId, Types::Job::IUploadDownload** ret);
        std::size_t GetTransferCount();

    private:
        LocalMountPoints GetRoots() const;

        Pal::Guid applicationId_;
        mutable std::mutex mutex_; // guards the three fields below
        std::vector<Types::IO::MountPointData> mountPoints_;
        LocalMountPoints roots_;
        std::int32_t mountPointsVersion_ = 0;
    };
}
