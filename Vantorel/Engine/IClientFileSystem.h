#pragma once

#include "Pal/IO/BytesTotalAndFree.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Engine
{
    // The file system a client reaches: the local computer's, or a server's shares. Each operation
    // that may talk to a server comes as a pair: the Async form posts it to the engine's workers and
    // returns at once; the plain form waits for it. A client's posted operations run one at a time,
    // in posting order. A remote client re-establishes a lost control channel first, and a control
    // channel that fails during the operation is reported as ControlChannelOfflineException.
    class IClientFileSystem
    {
    public:
        virtual ~IClientFileSystem() = default;

        // The local path of a mount point's relative path; a remote client answers an empty text.
        virtual std::wstring GetAbsolutePath(const std::wstring& mountPoint, const std::wstring& relativePath) const = 0;
        // Whether the client's transfers touch no file; present while authenticated (local: false).
        virtual std::optional<bool> IsSimulated() const = 0;

        virtual std::future<std::vector<Core::Types::IO::MountPointData>> GetMountPointsAsync() = 0;
        virtual std::vector<Core::Types::IO::MountPointData> GetMountPoints() = 0;
        // A server's physical places; administrators only.
        virtual std::future<std::vector<Core::Types::IO::MountPointData>> GetActualMountPointsAsync() = 0;
        virtual std::vector<Core::Types::IO::MountPointData> GetActualMountPoints() = 0;
        virtual std::future<std::vector<Core::Types::IO::RelativeFileInformation>> ListFileOrDirectoryAsync(
            const std::wstring& mountPoint, const std::wstring& relativePath, std::int32_t fileFolderTypes) = 0;
        virtual std::vector<Core::Types::IO::RelativeFileInformation> ListFileOrDirectory(
            const std::wstring& mountPoint, const std::wstring& relativePath, std::int32_t fileFolderTypes) = 0;
        // Administrators only.
        virtual std::future<std::vector<Core::Types::IO::RelativeFileInformation>> ListActualFileOrDirectoryAsync(
            const std::wstring& root, const std::wstring& relativePath, std::int32_t fileFolderTypes) = 0;
        virtual std::vector<Core::Types::IO::RelativeFileInformation> ListActualFileOrDirectory(
            const std::wstring& root, const std::wstring& relativePath, std::int32_t fileFolderTypes) = 0;
        virtual std::future<bool> CreateDirectoryAsync(const std::wstring& mountPoint, const std::wstring& relativePath) = 0;
        virtual bool CreateDirectory(const std::wstring& mountPoint, const std::wstring& relativePath) = 0;
        virtual std::future<bool> RemoveFilesOrDirectoriesAsync(const std::wstring& mountPoint,
                                                                const std::vector<std::wstring>& relativePaths) = 0;
        virtual bool RemoveFilesOrDirectories(const std::wstring& mountPoint,
                                              const std::vector<std::wstring>& relativePaths) = 0;
        virtual std::future<void> RenameFileOrDirectoryAsync(const std::wstring& mountPoint,
                                                             const std::wstring& fromRelativePath,
                                                             const std::wstring& toRelativePath) = 0;
        virtual void RenameFileOrDirectory(const std::wstring& mountPoint, const std::wstring& fromRelativePath,
                                           const std::wstring& toRelativePath) = 0;
        virtual std::future<Pal::IO::BytesTotalAndFree> GetCapacityAsync(const std::wstring& mountPoint) = 0;
        virtual Pal::IO::BytesTotalAndFree GetCapacity(const std::wstring& mountPoint) = 0;
        // The physical volume of a path on the server; administrators only.
        virtual std::future<Pal::IO::BytesTotalAndFree> GetActualCapacityAsync(const std::wstring& physicalPath) = 0;
        virtual Pal::IO::BytesTotalAndFree GetActualCapacity(const std::wstring& physicalPath) = 0;
        // The local items of the folder that differ from their copies in the server's folder.
        virtual std::future<std::vector<Core::Types::IO::AbsoluteFileInformation>> ResolveFileDifferenceAsync(
            const std::wstring& localFolder, const std::vector<std::wstring>& itemNames,
            const std::wstring& serverMountPoint, const std::wstring& serverFolder) = 0;
        virtual std::vector<Core::Types::IO::AbsoluteFileInformation> ResolveFileDifference(
            const std::wstring& localFolder, const std::vector<std::wstring>& itemNames,
            const std::wstring& serverMountPoint, const std::wstring& serverFolder) = 0;
    };
}
