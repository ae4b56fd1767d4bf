#pragma once

#include "Pal/Guid.h"
#include "Pal/IO/BytesTotalAndFree.h"
#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Core/Client/ControlChannel.h"
#include "Vantorel/Core/Client/ReceiveIdleLimit.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/DiskStatus.h"
#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Logging/UserReportLogInformation.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Network/ConnectionConfiguration.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Types::Job
{
    class IUploadDownload;
}

namespace Vantorel::Core::Client
{
    // The client of one remote server: owns the control channel and the data-channel side of the
    // connection, connects and authenticates, remembers what the server announced about itself and
    // the session, derives from the server's version what may be used, keeps the client's queue of
    // transfer jobs and carries out the remote operations.
    //
    // Thread safety: any thread may call any operation, as the engine does (its strand runs the status,
    // file-system and connection operations while callers run the queue, transfer and administration
    // operations under the engine client's mutex). The client's own lock guards the session (what the
    // server said at authentication and its later changes) and the transfer queue; it is held only to
    // copy or change them, never across the network or a channel's close. Each operation works on one
    // copy of the session. Every getter returns a copy. The control channel and the data-channel
    // client guard themselves. The state lives in Impl, which a running transfer's completion also
    // holds. The queue's job pointers stay valid until the job is removed; whoever removes jobs (the
    // engine client's owner) keeps them for as long as it uses such a pointer.
    class RemoteClient
    {
    public:
        class Impl;

        // The server's TCP data port, and the UDP data port of a server that names none.
        static constexpr std::int32_t TcpDataPort = 30304;
        static constexpr std::int32_t DefaultUdpDataPort = 5001;

        // Makes the client identifier, the control channel (a negative session numeric value counts
        // as absent) and the data-channel side; sends nothing. The control port (30303) and the TCP
        // data port (30304) are the server's unless a test names others, as is how long a download
        // may get no byte before it fails.
        RemoteClient(const Pal::Guid& applicationId, bool simulated, Common::Channel::ChannelType defaultChannelType,
                     const std::optional<std::int32_t>& socketBufferSize,
                     const std::optional<std::int32_t>& maximumUdpSegmentSize,
                     const std::optional<std::int64_t>& sessionNumericValue,
                     std::int32_t controlPort = ControlChannel::DefaultControlPort,
                     std::int32_t tcpDataPort = TcpDataPort,
                     std::chrono::milliseconds receiveIdleLimit = DefaultReceiveIdleLimit);
        // Disconnects (never throws).
        ~RemoteClient();

        RemoteClient(const RemoteClient&) = delete;
        RemoteClient& operator=(const RemoteClient&) = delete;

        // Connection.

        // Every later connection accepts only the server whose certificate certificateFile holds
        // (ControlChannel::RequireCertificateOf): the client of this machine's own server.
        void RequireServerCertificateOf(const std::wstring& certificateFile);
        // Disconnect, then ConnectAndAuthenticate with the password.
        Types::Identifiers::SessionID Connect(const std::string& host, const std::string& userName,
                                              const std::string& password,
                                              const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                                              Types::Network::ClientType clientType);
        // Disconnect, then ConnectAndAuthenticate with the empty password and the connection identifier.
        Types::Identifiers::SessionID ConnectWithConnectionId(const std::string& host, const std::string& userName,
                                                              const Pal::Guid& connectionId,
                                                              const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                                                              Types::Network::ClientType clientType);
        // Opens the control channel, authenticates and takes over what the answer says of the server
        // and the session; the data-channel side gets the host, user name and channel type (the one
        // asked for, else the server's preferred one). Nothing is stored unless the whole answer could
        // be read; a failure after the channel opened closes it again. Returns the session identifier.
        Types::Identifiers::SessionID ConnectAndAuthenticate(const std::string& host, const std::string& userName,
                                                             const std::string& password,
                                                             const std::optional<Pal::Guid>& connectionId,
                                                             const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                                                             Types::Network::ClientType clientType);
        // Only when connected: closes the data channel and the control channel ("closeController")
        // and forgets the session; the maximum UDP segment size stays.
        void Disconnect();

        void ReconnectControlChannel();
        // After an operation failed on the control channel's stream.
        void MarkControlChannelLost();
        bool IsControlChannelLost() const;
        // Any thread: the request waiting for its answer fails now (ControlChannel::CancelExchange).
        void CancelRequestInProgress();
        bool IsDisconnected() const;

        // Accessors. Those with a fallback give it unless the client is authenticated (connected,
        // and the server named its operating system).
        const Pal::Guid& GetClientId() const;
        std::optional<Pal::Guid> GetVantorelId() const;
        std::optional<Pal::Guid> GetConnectionId() const;
        std::optional<Pal::Guid> GetSessionId() const;
        std::optional<Common::Channel::ChannelType> GetChannelType() const;
        // Throw "Cannot determine the upload (download) bandwidth limit for this user/server
        // combination." when not authenticated; an empty optional is no limit.
        Types::Network::OptionalBandwidth GetUploadBandwidthLimit() const;
        Types::Network::OptionalBandwidth GetDownloadBandwidthLimit() const;
        std::string GetHost() const;
        std::string GetUsername() const;
        // Throws "Cannot determine remote operating system type." when not authenticated.
        Types::Network::OperatingSystemType GetRemoteOperatingSystemType() const;
        std::optional<Types::SoftwareVersion> GetServerSoftwareVersion() const;
        std::optional<std::int64_t> GetSessionNumericValue() const;
        // The server's data ports for this session: TCP 30304 (unless a test named another), UDP as
        // the server allotted it.
        std::optional<std::int32_t> GetTcpDataPort() const;
        std::optional<std::int32_t> GetUdpDataPort() const;
        std::optional<bool> IsAdministrator() const;
        std::optional<bool> IsReadOnly() const;
        // The session's only mount point is "/".
        std::optional<bool> IsLockedToRootMountPoint() const;
        // The status of all sessions can be had: a server above 5.6, and a session that is not a
        // non-administrator's locked to "/".
        std::optional<bool> GetServerTransferCapability() const;
        // The server exchanges the advanced information (above 6.5).
        std::optional<bool> GetServerVersionCapability() const;
        std::optional<bool> IsSimulated() const;
        // Always empty: a remote client resolves no local path.
        std::wstring GetAbsolutePath(const std::wstring& mountPoint, const std::wstring& relativePath) const;

        // "The current session does not have administrative privileges." unless IsAdministrator is
        // present and true.
        void RequireAdministrator() const;

        // File system. Each operation checks its arguments, then sends one request; a Closed control
        // channel refuses with "Closed, not connected or trying to reconnect.", and a server that
        // refuses throws its text.

        // The session's shares; the remembered mount point list does not change.
        std::vector<Types::IO::MountPointData> GetMountPoints();
        // Administrators only: the server machine's places.
        std::vector<Types::IO::MountPointData> GetActualMountPoints();
        // The root ("/", "\" when that is a share name, or "" when that is) is answered from the
        // session's mount point list without a request, one folder entry per share, unless the session
        // is locked to "/". Otherwise the entries below the relative path of the share (empty for its root).
        std::vector<Types::IO::RelativeFileInformation> ListFileOrDirectory(const std::wstring& mountPoint,
                                                                           const std::wstring& relativePath,
                                                                           std::int32_t fileFolderTypes);
        // Administrators only: a listing in the server's physical file system; no mount point check.
        std::vector<Types::IO::RelativeFileInformation> ListActualFileOrDirectory(const std::wstring& mountPoint,
                                                                                 const std::wstring& relativePath,
                                                                                 std::int32_t fileFolderTypes);
        // Whether the server created the folder. An empty path is user error 8.
        bool CreateDirectory(const std::wstring& mountPoint, const std::wstring& relativePath);
        // Whether the server removed them all. No path, or an empty one, is user error 9; every path is
        // checked before anything is sent.
        bool RemoveFilesOrDirectories(const std::wstring& mountPoint, const std::vector<std::wstring>& relativePaths);
        // Both paths go to the server unchanged; it decides about them.
        void RenameFileOrDirectory(const std::wstring& mountPoint, const std::wstring& fromRelativePath,
                                   const std::wstring& toRelativePath);
        // The space of the share's volume, or of the server's physical file system; no mount point check.
        Pal::IO::BytesTotalAndFree GetCapacity(const std::wstring& mountPoint, bool actual = false);
        // Administrators only.
        Pal::IO::BytesTotalAndFree GetActualCapacity(const std::wstring& mountPoint);
        // The local items of the folder that differ from their copies in the server's folder, in the
        // server's order. No item is user error 1; an answer that names an item not sent throws.
        std::vector<Types::IO::AbsoluteFileInformation> ResolveFileDifference(const std::wstring& localFolder,
                                                                              const std::vector<std::wstring>& itemNames,
                                                                              const std::wstring& serverMountPoint,
                                                                              const std::wstring& serverFolder);

        // Status. The session's status: user error 7 when the control channel is Closed, nothing when
        // it is Lost. While the client receives a download it knows the progress itself: it asks the
        // server only for its disk status, reports its own status (servers above 6.0) and returns it;
        // otherwise the server's view of the session is returned.
        std::optional<Common::Channel::OverallStatus> GetOverallStatus();
        // Every session of the server, in the server's order; user error 6 for a server not above 5.6.
        std::vector<Common::Channel::OverallStatus> GetOverallStatusOfAllSessions();

        // Administration. Each refuses a Closed control channel ("Closed, not connected or trying to
        // reconnect.") and a session that is not an administrator's ("Not currently connected to
        // Vantorel as an administrative user."), in the order each one documents.

        // Closed, then administrator.
        std::vector<Types::IO::MountPointInformation> GetMountPointInformation();
        // Closed, then administrator. The whole share list; the shares the server then names for this
        // session become its mount point list.
        void SetMountPointInformation(const std::vector<Types::IO::MountPointInformation>& mountPoints);
        // Closed, then administrator. A server not above 6.5 has none to give: the default, unasked.
        Types::Network::OwnedAdvancedInformation GetAdvancedInformation();
        // Nothing at all, not even the checks, for a server not above 6.5; otherwise closed, then
        // administrator, then the request.
        void SetAdvancedInformation(const std::optional<Common::Channel::ChannelType>& preferredChannelType);
        // Closed, then administrator.
        std::vector<Common::User::UserAccountData> GetUserAccountData();
        // Closed, then administrator. The whole user list; the answer's shares become the session's
        // mount point list.
        void SetUserAccountData(const std::vector<Common::User::UserAccountData>& accounts, bool replaceAll);
        // The records of every user between the two times, in the server's order. A time at
        // 1970-01-01 00:00:00 is one not given (user errors 10 and 11), a start after the end is user
        // error 12; then administrator, then closed.
        std::vector<Types::Logging::UserReportLogInformation> GetUserReportLogInformation(const Pal::LocalDateTime& start,
                                                                                          const Pal::LocalDateTime& end);
        // Administrator, then closed. The server's log text.
        std::string GetServerLogInformation();

        // Transfers. Upload and Download settle the transfer with the server, open its data channel
        // and return the transfer identifier and the session identifier once the data channel runs;
        // the progress is then read through GetOverallStatus. Neither reconnects a lost control channel.

        // Sends the chosen local items (absolute paths; folders only when recursive, partial files
        // never) into the destination folder of the share. Nothing to send is user error 1.
        Types::Job::TransferAndSessionIDs Upload(const std::string& transferName, const std::wstring& sourceLabel,
                                                 const std::wstring& destinationLabel,
                                                 const std::vector<std::wstring>& sourceItems,
                                                 const std::wstring& destinationMountPoint,
                                                 const std::wstring& destinationFolder,
                                                 const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                 bool isRecursive);
        // The same for items named relative to a local folder (see ITransfer::UploadBeneath): the
        // items are found beneath the folder as EnumerateSourceFilesBeneath finds them in a user's own
        // folder (an absolute link that names a place inside it is followed there), and the data
        // channel opens every file beneath the folder by descriptor when it reads it.
        Types::Job::TransferAndSessionIDs UploadBeneath(const std::string& transferName, const std::wstring& sourceLabel,
                                                        const std::wstring& destinationLabel,
                                                        const std::wstring& sourceFolder,
                                                        const std::vector<std::wstring>& relativeItems,
                                                        const std::wstring& destinationMountPoint,
                                                        const std::wstring& destinationFolder,
                                                        const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                        bool isRecursive);
        // Receives the share's paths (relative: no path, user error 2; one beginning with "/", user
        // error 3) into the local destination folder, resuming files whose partial files are there.
        // The paths the server expands them to are checked before anything is written locally.
        Types::Job::TransferAndSessionIDs Download(const std::string& transferName, const std::wstring& sourceLabel,
                                                   const std::wstring& destinationLabel,
                                                   const std::wstring& sourceMountPoint,
                                                   const std::vector<std::wstring>& sourcePaths,
                                                   const std::wstring& destinationFolder,
                                                   const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                   bool isRecursive);
        // Only the running transfer can be cancelled: the server is told and the data channel closed.
        bool CancelTransfer(const Pal::Guid& transferId);
        // The client's session is known and is this one; nothing is sent.
        bool MatchesSessionId(const Pal::Guid& sessionId) const;
        // While receiving, the server (which sends) is asked to apply the limit; otherwise the local
        // sender applies it. Either way it is remembered; an empty optional is no limit.
        void SetDynamicBandwidth(const Types::Network::OptionalBandwidth& bandwidthLimit);
        Types::Network::OptionalBandwidth GetDynamicBandwidth() const;
        // For the next transfer's UDT connections; outside [1024, 9000] user error 13, the old value stays.
        void SetMaximumUdpSegmentSize(std::int32_t size);
        std::optional<std::int32_t> GetMaximumUdpSegmentSize() const;
        // After a download ended: reports its end record to a server that asked for confirmations,
        // unless the client is simulated or no file was received.
        void SendDownloadPart3(const Types::Transfer::TransferData& record,
                               const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& files);

        // Transfer queue; the queue owns its jobs.
        void AddTransfer(std::unique_ptr<Types::Job::IUploadDownload> transfer);
        // Erases the job found by identity (destroying it) and nulls the caller's pointer; a job not
        // in the queue changes nothing.
        void RemoveTransfer(Types::Job::IUploadDownload*& transfer);
        // The first job, or null. A null out pointer throws "Null pointer: transfer".
        bool TryGetFirstTransfer(Types::Job::IUploadDownload** transfer) const;
        // The first job whose transfer identifier is set and equal, or null. A null out pointer throws
        // "Null pointer: ret".
        bool TryGetTransfer(const Pal::Guid& transferId, Types::Job::IUploadDownload** ret) const;
        std::size_t GetTransferCount() const;

    private:
        // The status parts: the client's own status (with the disk status the server gave), the
        // server's view of the session, the receiving client's report, and the first four queued jobs.
        Common::Channel::OverallStatus ReportClientUploadStatus();
        Common::Channel::OverallStatus RequestOverallStatus();
        Common::Channel::OverallStatus BuildOwnOverallStatus(const std::vector<Types::IO::DiskStatus>& diskStatusList,
                                                             const std::optional<std::int32_t>& mountPointsVersion) const;
        std::vector<Types::Transfer::PendingJobsSnapshot> BuildPendingJobsSnapshots() const;

        std::shared_ptr<Impl> impl_;
    };
}
