/*
 * A client for the local machine that keeps the same interface as a remote one but has no
 * connection. Its mount points are the shell places, and file operations act directly on the local
 * file system through paths resolved by LocalMountPoints. RefreshMountPoints rebuilds the place
 * list and roots under mutex_ and bumps mountPointsVersion_ only when the list changed. Readers
 * copy the roots under the lock and then work without holding it. Connection, administration and
 * transfer-queue members return fixed empty or default values and change no state.
 */
#include "Vantorel/Core/Client/LocalClient.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/DirectoryListing.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/SpecialFolders.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

#include <utility>

namespace Vantorel::Core::Client
{
    namespace
    {
        using Types::Identifiers::SessionID;

        // "Cannot remove files, the relative path must be specified."
        constexpr std::int32_t RemovePathMissing = 9;

        // Removing or renaming a path that is empty, is the place itself or leads out of it would
        // remove or move the place's whole folder, or something outside it.
        void CheckPathBelowPlace(const std::wstring& relativePath)
        {
            // Runs before any path is resolved against the place, so a rejected path stops the
            // operation before anything on disk is touched.
            Types::IO::ValidateReceivedRelativePath(relativePath);
        }

        // The name of a listed entry: its path below the listed folder. A regular file lists only
        // itself, and is named by its file name.
        std::wstring EntryName(const std::wstring& entry, const std::wstring& base)
        {
            // With base "/home/u/Docs/", the entry "/home/u/Docs/a/b.txt" becomes "a/b.txt". If
            // the listed folder is a file, it lists itself as "/home/u/x.txt". That does not start
            // with "/home/u/x.txt/", so its file name "x.txt" is used. The length test keeps a
            // name from being empty.
            if (entry.size() > base.size() && entry.compare(0, base.size(), base) == 0)
                return Pal::IO::WithForwardSlashes(entry.substr(base.size()));
            return Pal::IO::GetFileName(entry);
        }
    }

    LocalClient::LocalClient(const Pal::Guid& applicationId) : applicationId_(applicationId)
    {
        // Fills the lists before any caller reads them. If no shell places are found, the list
        // equals the initial empty one and the version is not bumped.
        RefreshMountPoints();
    }

    LocalClient LocalClient::Create(const Pal::Guid& applicationId)
    {
        return LocalClient(applicationId);
    }

    void LocalClient::RefreshMountPoints()
    {
        // The shell places are gathered before mutex_ is taken, so the query does not hold up
        // readers.
        std::vector<Types::IO::MountPointData> mountPoints;
        LocalMountPoints::Roots roots;
        for (const Pal::IO::ShellPlace& place : Pal::IO::GetShellPlaces(false))
        {
            // Each place gives its display name, the last component of its folder, and the full
            // folder.
            mountPoints.emplace_back(place.displayName, Pal::IO::GetFileName(place.path), place.path);
            // A repeated name keeps the later folder.
            roots[place.displayName] = place.path;
        }

        std::lock_guard<std::mutex> lock(mutex_);
        // An unchanged list returns early, so the version only moves when the places differ. The
        // roots are not compared separately because both are built from the same places.
        if (mountPoints == mountPoints_)
            return;
        mountPoints_ = std::move(mountPoints);
        roots_ = LocalMountPoints(std::move(roots));
        ++mountPointsVersion_;
    }

    std::int32_t LocalClient::GetMountPointsVersion() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return mountPointsVersion_;
    }

    LocalMountPoints LocalClient::GetRoots() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return roots_;
    }

    // Connection state.

    std::optional<Pal::Guid> LocalClient::GetVantorelId() const
    {
        // A present but default Guid, while the connection and session ids are absent.
        return Pal::Guid();
    }

    std::optional<Pal::Guid> LocalClient::GetConnectionId() const
    {
        return std::nullopt;
    }

    std::optional<Pal::Guid> LocalClient::GetSessionId() const
    {
        return std::nullopt;
    }

    std::optional<Common::Channel::ChannelType> LocalClient::GetChannelType() const
    {
        // TCP is reported, though Connect here opens nothing.
        return Common::Channel::ChannelType::Tcp;
    }

    Types::Network::OptionalBandwidth LocalClient::GetUploadBandwidthLimit() const
    {
        return std::nullopt;
    }

    Types::Network::OptionalBandwidth LocalClient::GetDownloadBandwidthLimit() const
    {
        return std::nullopt;
    }

    std::string LocalClient::GetHost() const
    {
        return std::string();
    }

    std::string LocalClient::GetUsername() const
    {
        return std::string();
    }

    Types::Network::OperatingSystemType LocalClient::GetRemoteOperatingSystemType() const
    {
        return Types::Network::OperatingSystemType::Linux;
    }

    std::optional<Types::SoftwareVersion> LocalClient::GetServerSoftwareVersion() const
    {
        // Version 0.0 rather than an absent value.
        return Types::SoftwareVersion(0, 0);
    }

    std::optional<std::int64_t> LocalClient::GetSessionNumericValue() const
    {
        return std::nullopt;
    }

    const Pal::Guid& LocalClient::GetClientId() const
    {
        // One static default Guid is shared by every instance, so the returned reference stays
        // valid.
        static const Pal::Guid localClientId;
        return localClientId;
    }

    bool LocalClient::IsControlChannelLost() const
    {
        return false;
    }

    bool LocalClient::IsDisconnected() const
    {
        return false;
    }

    std::optional<Common::Channel::OverallStatus> LocalClient::GetOverallStatus()
    {
        // The refresh comes first so a status poll picks up places added or removed since the last
        // call.
        RefreshMountPoints();

        LocalMountPoints roots;
        std::int32_t version = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            roots = roots_;
            version = mountPointsVersion_;
        }

        std::vector<Types::IO::DiskStatus> diskStatusList;
        for (const auto& [name, folder] : roots.GetRoots())
        {
            // A root whose disk space cannot be read is left out of the list rather than failing
            // the status.
            if (const auto space = Pal::IO::GetDiskSpace(folder))
                diskStatusList.emplace_back(name, space->GetBytesTotal(), space->GetBytesFree());
        }

        // Only the disk list and the mount-point version carry data; the session, time, identity
        // and text fields are defaults.
        return Common::Channel::OverallStatus(SessionID(), Pal::DateTime(), std::string(),
                                              Types::Identifiers::ServerApplicationID(), std::string(),
                                              std::string(), std::move(diskStatusList), version, nullptr, {});
    }

    SessionID LocalClient::Connect(const std::string&, const std::string&, const std::string&,
                                   const std::optional<Common::Channel::ChannelType>&, Types::Network::ClientType)
    {
        // The host, user, password-like and type arguments are ignored; a default SessionID is
        // returned.
        return SessionID();
    }

    SessionID LocalClient::ConnectWithConnectionId(const std::string&, const std::string&, const Pal::Guid&,
                                                   const std::optional<Common::Channel::ChannelType>&,
                                                   Types::Network::ClientType)
    {
        return SessionID();
    }

    void LocalClient::Disconnect() {}

    // File system.

    std::wstring LocalClient::GetAbsolutePath(const std::wstring& mountPoint, const std::wstring& relativePath) const
    {
        return GetRoots().ResolvePath(mountPoint, relativePath);
    }

    std::optional<bool> LocalClient::IsSimulated() const
    {
        return false;
    }

    std::vector<Types::IO::MountPointData> LocalClient::GetMountPoints() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return mountPoints_;
    }

    std::vector<Types::IO::MountPointData> LocalClient::GetActualMountPoints() const
    {
        return GetMountPoints();
    }

    std::vector<Types::IO::RelativeFileInformation> LocalClient::ListFileOrDirectory(
        const std::wstring& mountPoint, const std::wstring& relativePath, std::int32_t fileFolderTypes) const
    {
        return ListDirectory(mountPoint, relativePath, fileFolderTypes);
    }

    std::vector<Types::IO::RelativeFileInformation> LocalClient::ListActualFileOrDirectory(
        const std::wstring& mountPoint, const std::wstring& relativePath, std::int32_t fileFolderTypes) const
    {
        return ListDirectory(mountPoint, relativePath, fileFolderTypes);
    }

    std::vector<Types::IO::RelativeFileInformation> LocalClient::ListDirectory(const std::wstring& mountPoint,
                                                                              const std::wstring& relativePath,
                                                                              std::int32_t fileFolderTypes) const
    {
        const LocalMountPoints roots = GetRoots();
        const std::wstring folder = roots.ResolvePath(mountPoint, relativePath);

        // The trailing slash lets EntryName strip the separator along with the folder. A folder
        // already ending in '/' is not given a second one.
        std::wstring base = folder;
        if (base.empty() || base.back() != L'/')
            base += L'/';

        // The filter is applied to each entry before any of its metadata is read.
        const auto filter = static_cast<Types::IO::FileFolderTypes>(fileFolderTypes);
        std::vector<Types::IO::RelativeFileInformation> result;
        for (const std::wstring& entry : Pal::IO::ListDirectory(folder, false))
        {
            if (!Types::IO::MatchesFileFolderTypes(entry, filter))
                continue;
            const bool isDirectory = Pal::IO::IsDirectory(entry);
            // The size is widened to a signed 64-bit value and the permissions are cast to
            // unsigned 32 bits, as RelativeFileInformation takes them.
            result.emplace_back(EntryName(entry, base), static_cast<std::int64_t>(Pal::IO::GetFileSize(entry)),
                                static_cast<std::uint32_t>(Pal::IO::GetPermissions(entry)),
                                Pal::IO::GetLastWriteTime(entry), isDirectory);
        }
        return result;
    }

    bool LocalClient::CreateDirectory(const std::wstring& mountPoint, const std::wstring& relativePath)
    {
        return Pal::IO::CreateDirectories(GetRoots().ResolvePath(mountPoint, relativePath));
    }

    bool LocalClient::RemoveFilesOrDirectories(const std::wstring& mountPoint,
                                               const std::vector<std::wstring>& relativePaths)
    {
        // An empty list succeeds at once, without looking up the mount point.
        if (relativePaths.empty())
            return true;

        const LocalMountPoints roots = GetRoots();
        // The result is discarded; the lookup runs only to resolve the mount point before any path
        // is checked.
        roots.GetRoot(mountPoint);
        // Every path is checked before any removal, so one bad path stops the batch with nothing
        // removed. An empty path raises the user error RemovePathMissing before the general
        // validation runs.
        for (const std::wstring& relativePath : relativePaths)
        {
            if (relativePath.empty())
                Types::Exceptions::ThrowUserException(RemovePathMissing);
            CheckPathBelowPlace(relativePath);
        }

        // Removal goes on past failures; the result is true only if every RemovePath succeeded.
        bool allRemoved = true;
        for (const std::wstring& relativePath : relativePaths)
        {
            if (!Pal::IO::RemovePath(roots.ResolvePath(mountPoint, relativePath)))
                allRemoved = false;
        }
        return allRemoved;
    }

    void LocalClient::RenameFileOrDirectory(const std::wstring& mountPoint, const std::wstring& fromRelativePath,
                                            const std::wstring& toRelativePath)
    {
        const LocalMountPoints roots = GetRoots();
        roots.GetRoot(mountPoint);
        // Both paths are checked before the move. A failed move throws instead of returning false.
        CheckPathBelowPlace(fromRelativePath);
        CheckPathBelowPlace(toRelativePath);
        if (!Pal::IO::MoveFile(roots.ResolvePath(mountPoint, fromRelativePath),
                               roots.ResolvePath(mountPoint, toRelativePath)))
            Pal::Throw("Could not rename file or directory.");
    }

    // The bool argument is unused, so GetActualCapacity, which passes true, gets the same figures.
    // A place whose disk space cannot be read throws.
    Pal::IO::BytesTotalAndFree LocalClient::GetCapacity(const std::wstring& mountPoint, bool) const
    {
        const auto space = Pal::IO::GetDiskSpace(GetRoots().GetRoot(mountPoint));
        if (!space)
            Pal::Throw("Cannot determine capacity of mountpoint");
        return *space;
    }

    Pal::IO::BytesTotalAndFree LocalClient::GetActualCapacity(const std::wstring& mountPoint) const
    {
        return GetCapacity(mountPoint, true);
    }

    std::vector<Types::IO::AbsoluteFileInformation> LocalClient::ResolveFileDifference(
        const std::wstring&, const std::vector<std::wstring>&, const std::wstring&, const std::wstring&) const
    {
        // Always an empty list, whatever the arguments.
        return {};
    }

    // Administration.

    std::optional<bool> LocalClient::IsAdministrator() const
    {
        return false;
    }

    std::optional<bool> LocalClient::IsReadOnly() const
    {
        return false;
    }

    std::optional<bool> LocalClient::IsLockedToRootMountPoint() const
    {
        return false;
    }

    std::optional<bool> LocalClient::GetServerTransferCapability() const
    {
        // Reports transfer capability, while Upload, UploadBeneath and Download below return
        // default ids without moving data.
        return true;
    }

    std::optional<bool> LocalClient::GetServerVersionCapability() const
    {
        return false;
    }

    std::vector<Common::Channel::OverallStatus> LocalClient::GetOverallStatusOfAllSessions()
    {
        return {};
    }

    void LocalClient::SetMountPointInformation(const std::vector<Types::IO::MountPointInformation>&) {}

    std::vector<Types::IO::MountPointInformation> LocalClient::GetMountPointInformation()
    {
        return {};
    }

    Types::Network::OwnedAdvancedInformation LocalClient::GetAdvancedInformation()
    {
        return Types::Network::AdvancedInformation::Create(Types::Network::ConnectionConfiguration());
    }

    void LocalClient::SetAdvancedInformation(const std::optional<Common::Channel::ChannelType>&) {}

    void LocalClient::SetUserAccountData(const std::vector<Common::User::UserAccountData>&, bool) {}

    std::vector<Common::User::UserAccountData> LocalClient::GetUserAccountData()
    {
        return {};
    }

    std::vector<Types::Logging::UserReportLogInformation> LocalClient::GetUserReportLogInformation(
        const Pal::LocalDateTime&, const Pal::LocalDateTime&)
    {
        return {};
    }

    std::string LocalClient::GetServerLogInformation()
    {
        return std::string();
    }

    // Transfers.

    Types::Job::TransferAndSessionIDs LocalClient::Upload(const std::string&, const std::wstring&,
                                                          const std::wstring&, const std::vector<std::wstring>&,
                                                          const std::wstring&, const std::wstring&,
                                                          const Types::Network::OptionalBandwidth&, bool)
    {
        // Both ids are default Guids.
        return {Pal::Guid(), Pal::Guid()};
    }

    Types::Job::TransferAndSessionIDs LocalClient::UploadBeneath(const std::string&, const std::wstring&,
                                                                 const std::wstring&, const std::wstring&,
                                                                 const std::vector<std::wstring>&, const std::wstring&,
                                                                 const std::wstring&,
                                                                 const Types::Network::OptionalBandwidth&, bool)
    {
        return {Pal::Guid(), Pal::Guid()};
    }

    Types::Job::TransferAndSessionIDs LocalClient::Download(const std::string&, const std::wstring&,
                                                            const std::wstring&, const std::wstring&,
                                                            const std::vector<std::wstring>&, const std::wstring&,
                                                            const Types::Network::OptionalBandwidth&, bool)
    {
        return {Pal::Guid(), Pal::Guid()};
    }

    bool LocalClient::CancelTransfer(const Pal::Guid&)
    {
        return false;
    }

    bool LocalClient::MatchesSessionId(const Pal::Guid&)
    {
        return false;
    }

    void LocalClient::SetDynamicBandwidth(const Types::Network::OptionalBandwidth&) {}

    Types::Network::OptionalBandwidth LocalClient::GetDynamicBandwidth()
    {
        return std::nullopt;
    }

    std::optional<std::int32_t> LocalClient::GetMaximumUdpSegmentSize()
    {
        return std::nullopt;
    }

    void LocalClient::SetMaximumUdpSegmentSize(std::int32_t) {}

    // Transfer queue.

    void LocalClient::AddTransfer(std::unique_ptr<Types::Job::IUploadDownload>&) {}

    void LocalClient::AddTransfer(std::unique_ptr<Types::Job::IUploadDownload>&&) {}

    void LocalClient::RemoveTransfer(Types::Job::IUploadDownload*&) {}

    bool LocalClient::TryGetFirstTransfer(Types::Job::IUploadDownload** transfer)
    {
        // The pointer is checked before it is written through. The output is cleared so the caller
        // never sees a stale transfer.
        Pal::CheckNotNull(transfer, "transfer");
        *transfer = nullptr;
        return false;
    }

    bool LocalClient::TryGetTransfer(const Pal::Guid&, Types::Job::IUploadDownload** ret)
    {
        Pal::CheckNotNull(ret, "ret");
        *ret = nullptr;
        return false;
    }

    // Zero, because AddTransfer and RemoveTransfer keep no queue.
    std::size_t LocalClient::GetTransferCount()
    {
        return 0;
    }
}
