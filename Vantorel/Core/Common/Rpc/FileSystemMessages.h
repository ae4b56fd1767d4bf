#pragma once

#include "Pal/Guid.h"
#include "Pal/IO/BytesTotalAndFree.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/MessageHeader.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeCap.h"
#include "Vantorel/Core/Types/IO/DiskStatus.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

// The messages with which a client looks at and changes the file system of a server through its
// shares. Paths inside a share are relative; a share is named by its display name. Each class has
// ToXml (the whole document), FromXml (from the method element; an "exception" element throws the
// peer's message) and Destroy (the deleter of what FromXml hands out). Relative paths that the server
// will join to a share's root are checked with ValidateReceivedRelativePath as the request is read.
namespace Vantorel::Core::Common::Rpc
{
    // Element codecs. Writers append to the given element and refuse a null one with "Null pointer: XML
    // element cannot be null"; readers take the method element.

    // "mountPoint" with "displayName" (URL-encoded UTF-8).
    void WriteMountPoint(const std::wstring& displayName, tinyxml2::XMLElement* element);
    // The first "mountPoint" child; none fails with "Null pointer: mountPoint".
    std::wstring ReadMountPoint(const tinyxml2::XMLElement* element);

    // "relativePaths" with one "relativePath" per path, each with "value".
    void WriteRelativePaths(const std::vector<std::wstring>& paths, tinyxml2::XMLElement* element);
    // The direct "relativePath" children in order; no list fails with "Null pointer: relativePathsTag
    // missing from response".
    std::vector<std::wstring> ReadRelativePaths(const tinyxml2::XMLElement* element);

    // "mountPoints" with one "mountPoint" per share: "displayName", "rootName", "fullPath".
    void WriteMountPointList(const std::vector<Types::IO::MountPointData>& mountPoints, tinyxml2::XMLElement* element);
    // Every "mountPoint" below the first "mountPoints" child ("Null pointer: mountPoints" when there is
    // none); a missing rootName or fullPath takes the display name.
    std::vector<Types::IO::MountPointData> ReadMountPointList(const tinyxml2::XMLElement* element);

    // "status" with "directoryCreated".
    void WriteDirectoryCreatedStatus(bool directoryCreated, tinyxml2::XMLElement* element);
    // No "status" fails with "Directory create status element is missing."; an absent or unreadable
    // flag is false.
    bool ReadDirectoryCreatedStatus(const tinyxml2::XMLElement* element);

    // "status" with "filesOrDirectoriesRemoved".
    void WriteRemovedStatus(bool filesOrDirectoriesRemoved, tinyxml2::XMLElement* element);
    // No "status" fails with "Null pointer: status"; an absent or unreadable flag is false.
    bool ReadRemovedStatus(const tinyxml2::XMLElement* element);

    // "fileDifferenceDataList" with one "fileDifferenceData" per index, each with "index".
    void WriteFileDifferenceDataList(const std::vector<std::int32_t>& indices, tinyxml2::XMLElement* element);
    // No list fails with "File information list missing from response"; an absent or unreadable index is 0.
    std::vector<std::int32_t> ReadFileDifferenceDataList(const tinyxml2::XMLElement* element);

    // "fileInformations" with one "fileData" record per entry, also when the list is empty.
    void WriteFileInformations(const std::vector<Types::IO::RelativeFileInformation>& files, tinyxml2::XMLElement* element);
    // The direct "fileData" children in order; no list fails with "File information list missing from response".
    std::vector<Types::IO::RelativeFileInformation> ReadFileInformations(const tinyxml2::XMLElement* element);

    // Validates every relative path of the list (ValidateReceivedRelativePath).
    void ValidateReceivedFileInformations(const std::vector<Types::IO::RelativeFileInformation>& files);

    // getCapacity: the space of one share, or of the server's physical file system.
    struct GetCapacityRequest : MessageHeader
    {
        static constexpr const char* MethodName = "getCapacity";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetCapacityRequest(const std::optional<Pal::Guid>& messageID,
                           const std::optional<Types::SoftwareVersion>& softwareVersion,
                           std::wstring mountPoint,
                           bool actualFileSystem);

        std::wstring mountPoint; // a share's display name
        bool actualFileSystem;

        static std::string ToXml(const GetCapacityRequest& request);
        // An absent or unreadable actualFileSystem is false.
        static OwnedMessage<GetCapacityRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetCapacityRequest* request) noexcept;
    };

    struct GetCapacityResponse : MessageHeader
    {
        static constexpr const char* MethodName = "getCapacity";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetCapacityResponse(const std::optional<Pal::Guid>& messageID,
                            const std::optional<Types::SoftwareVersion>& softwareVersion,
                            std::int64_t bytesTotal,
                            std::int64_t bytesFree);

        std::int64_t bytesTotal;
        std::int64_t bytesFree;

        // Refuses negative counts and more free bytes than the total (Pal::IO::BytesTotalAndFree).
        Pal::IO::BytesTotalAndFree GetBytesTotalAndFree() const;

        static std::string ToXml(const GetCapacityResponse& response);
        // Both counts are required ("Int64 attribute missing: " and the name).
        static OwnedMessage<GetCapacityResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetCapacityResponse* response) noexcept;
    };

    // getMountPoints: the session's shares, or (for an administrator) the server machine's places.
    struct GetMountPointsRequest : MessageHeader
    {
        static constexpr const char* MethodName = "getMountPoints";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetMountPointsRequest(const std::optional<Pal::Guid>& messageID,
                              const std::optional<Types::SoftwareVersion>& softwareVersion,
                              bool actualFileSystem);

        bool actualFileSystem;

        static std::string ToXml(const GetMountPointsRequest& request);
        static OwnedMessage<GetMountPointsRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetMountPointsRequest* request) noexcept;
    };

    struct GetMountPointsResponse : MessageHeader
    {
        static constexpr const char* MethodName = "getMountPoints";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        // displayNames is filled from the shares.
        GetMountPointsResponse(const std::optional<Pal::Guid>& messageID,
                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                               std::vector<Types::IO::MountPointData> mountPoints);

        std::vector<std::wstring> displayNames; // of mountPoints, in order; never sent
        std::vector<Types::IO::MountPointData> mountPoints;

        static std::string ToXml(const GetMountPointsResponse& response);
        static OwnedMessage<GetMountPointsResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetMountPointsResponse* response) noexcept;
    };

    // getMountPointStatus: the space of every share of the session.
    struct GetMountPointStatusRequest : MessageHeader
    {
        static constexpr const char* MethodName = "getMountPointStatus";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetMountPointStatusRequest(const std::optional<Pal::Guid>& messageID,
                                   const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const GetMountPointStatusRequest& request);
        static OwnedMessage<GetMountPointStatusRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetMountPointStatusRequest* request) noexcept;
    };

    struct GetMountPointStatusResponse : MessageHeader
    {
        static constexpr const char* MethodName = "getMountPointStatus";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        GetMountPointStatusResponse(const std::optional<Pal::Guid>& messageID,
                                    const std::optional<Types::SoftwareVersion>& softwareVersion,
                                    std::vector<Types::IO::DiskStatus> diskStatusList,
                                    const std::optional<std::int32_t>& mountPointsVersion);

        std::vector<Types::IO::DiskStatus> diskStatusList;
        std::optional<std::int32_t> mountPointsVersion;

        // Writes "diskStatusList" only: servers have never sent the version here, and clients treat a
        // version that appears or vanishes as a change of the share list.
        static std::string ToXml(const GetMountPointStatusResponse& response);
        // Reads "mountPointsVersion" when a peer sends it, then the required "diskStatusList".
        static OwnedMessage<GetMountPointStatusResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetMountPointStatusResponse* response) noexcept;
    };

    // listFileOrDirectory: the entries below a path of a share.
    struct ListFileOrDirectoryRequest : MessageHeader
    {
        static constexpr const char* MethodName = "listFileOrDirectory";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        ListFileOrDirectoryRequest(const std::optional<Pal::Guid>& messageID,
                                   const std::optional<Types::SoftwareVersion>& softwareVersion,
                                   std::wstring mountPoint,
                                   std::wstring relativePath,
                                   bool includeParentDirectoryInResult,
                                   Types::IO::FileFolderTypes fileFolderTypes,
                                   bool actualFileSystem);

        std::wstring mountPoint;
        std::wstring relativePath; // empty for the share's root
        bool includeParentDirectoryInResult;
        Types::IO::FileFolderTypes fileFolderTypes;
        bool actualFileSystem;

        static std::string ToXml(const ListFileOrDirectoryRequest& request);
        // Absent flags are false and absent fileFolderTypes is files and folders (3); a path that is
        // neither empty nor "/" must pass ValidateReceivedRelativePath.
        static OwnedMessage<ListFileOrDirectoryRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(ListFileOrDirectoryRequest* request) noexcept;
    };

    struct ListFileOrDirectoryResponse : MessageHeader
    {
        static constexpr const char* MethodName = "listFileOrDirectory";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        ListFileOrDirectoryResponse(const std::optional<Pal::Guid>& messageID,
                                    const std::optional<Types::SoftwareVersion>& softwareVersion,
                                    std::vector<Types::IO::RelativeFileInformation> fileInformations);

        // For display: a listing's parent entry ends with "..".
        std::vector<Types::IO::RelativeFileInformation> fileInformations;

        static std::string ToXml(const ListFileOrDirectoryResponse& response);
        static OwnedMessage<ListFileOrDirectoryResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(ListFileOrDirectoryResponse* response) noexcept;
    };

    // createDirectory: a new folder at a path of a share.
    struct CreateDirectoryRequest : MessageHeader
    {
        static constexpr const char* MethodName = "createDirectory";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        CreateDirectoryRequest(const std::optional<Pal::Guid>& messageID,
                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                               std::wstring mountPoint,
                               std::wstring relativePath);

        std::wstring mountPoint;
        std::wstring relativePath;

        static std::string ToXml(const CreateDirectoryRequest& request);
        // The path must pass ValidateReceivedRelativePath.
        static OwnedMessage<CreateDirectoryRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(CreateDirectoryRequest* request) noexcept;
    };

    struct CreateDirectoryResponse : MessageHeader
    {
        static constexpr const char* MethodName = "createDirectory";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        CreateDirectoryResponse(const std::optional<Pal::Guid>& messageID,
                                const std::optional<Types::SoftwareVersion>& softwareVersion,
                                bool directoryCreated);

        bool directoryCreated;

        static std::string ToXml(const CreateDirectoryResponse& response);
        static OwnedMessage<CreateDirectoryResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(CreateDirectoryResponse* response) noexcept;
    };

    // removeFilesOrDirectories: removal of several paths of a share.
    struct RemoveFilesOrDirectoriesRequest : MessageHeader
    {
        static constexpr const char* MethodName = "removeFilesOrDirectories";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        RemoveFilesOrDirectoriesRequest(const std::optional<Pal::Guid>& messageID,
                                        const std::optional<Types::SoftwareVersion>& softwareVersion,
                                        std::wstring mountPoint,
                                        std::vector<std::wstring> relativePaths);

        std::wstring mountPoint;
        std::vector<std::wstring> relativePaths;

        static std::string ToXml(const RemoveFilesOrDirectoriesRequest& request);
        // Every path must pass ValidateReceivedRelativePath.
        static OwnedMessage<RemoveFilesOrDirectoriesRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(RemoveFilesOrDirectoriesRequest* request) noexcept;
    };

    struct RemoveFilesOrDirectoriesResponse : MessageHeader
    {
        static constexpr const char* MethodName = "removeFilesOrDirectories";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        RemoveFilesOrDirectoriesResponse(const std::optional<Pal::Guid>& messageID,
                                         const std::optional<Types::SoftwareVersion>& softwareVersion,
                                         bool filesOrDirectoriesRemoved);

        bool filesOrDirectoriesRemoved;

        static std::string ToXml(const RemoveFilesOrDirectoriesResponse& response);
        static OwnedMessage<RemoveFilesOrDirectoriesResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(RemoveFilesOrDirectoriesResponse* response) noexcept;
    };

    // renameFileOrDirectory: renaming of a path of a share.
    struct RenameFileOrDirectoryRequest : MessageHeader
    {
        static constexpr const char* MethodName = "renameFileOrDirectory";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        RenameFileOrDirectoryRequest(const std::optional<Pal::Guid>& messageID,
                                     const std::optional<Types::SoftwareVersion>& softwareVersion,
                                     std::wstring mountPoint,
                                     std::wstring fromRelative,
                                     std::wstring toRelative);

        std::wstring mountPoint;
        std::wstring fromRelative;
        std::wstring toRelative;

        static std::string ToXml(const RenameFileOrDirectoryRequest& request);
        // Both paths must pass ValidateReceivedRelativePath.
        static OwnedMessage<RenameFileOrDirectoryRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(RenameFileOrDirectoryRequest* request) noexcept;
    };

    // Carries the header only; the client reads it for the exception check.
    struct RenameFileOrDirectoryResponse : MessageHeader
    {
        static constexpr const char* MethodName = "renameFileOrDirectory";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        RenameFileOrDirectoryResponse(const std::optional<Pal::Guid>& messageID,
                                      const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const RenameFileOrDirectoryResponse& response);
        static OwnedMessage<RenameFileOrDirectoryResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(RenameFileOrDirectoryResponse* response) noexcept;
    };

    // ResolveFileDifference: which of the listed files differ from the share's files.
    struct ResolveFileDifferenceRequest : MessageHeader
    {
        static constexpr const char* MethodName = "ResolveFileDifference";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        ResolveFileDifferenceRequest(const std::optional<Pal::Guid>& messageID,
                                     const std::optional<Types::SoftwareVersion>& softwareVersion,
                                     std::wstring mountPoint,
                                     std::vector<Types::IO::RelativeFileInformation> fileInformations);

        std::wstring mountPoint;
        std::vector<Types::IO::RelativeFileInformation> fileInformations;

        static std::string ToXml(const ResolveFileDifferenceRequest& request);
        // Every path must pass ValidateReceivedRelativePath.
        static OwnedMessage<ResolveFileDifferenceRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(ResolveFileDifferenceRequest* request) noexcept;
    };

    struct ResolveFileDifferenceResponse : MessageHeader
    {
        static constexpr const char* MethodName = "ResolveFileDifference";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        ResolveFileDifferenceResponse(const std::optional<Pal::Guid>& messageID,
                                      const std::optional<Types::SoftwareVersion>& softwareVersion,
                                      std::vector<std::int32_t> fileDifferenceDataList);

        // Indices into the request's list of the files that differ.
        std::vector<std::int32_t> fileDifferenceDataList;

        // Throws "Invalid index in file difference list, value is outside the list of files it refers
        // to." unless every index lies within a list of that many entries.
        void CheckIndices(std::size_t count) const;

        // The entries of the request's list (or a list parallel to it) at the indices, in the response's
        // order; an index outside the list fails as CheckIndices does and nothing is returned.
        template <typename Record>
        std::vector<Record> SelectDifferingFiles(const std::vector<Record>& requested) const
        {
            CheckIndices(requested.size());
            std::vector<Record> differing;
            differing.reserve(fileDifferenceDataList.size());
            for (const std::int32_t index : fileDifferenceDataList)
                differing.push_back(requested[static_cast<std::size_t>(index)]);
            return differing;
        }

        static std::string ToXml(const ResolveFileDifferenceResponse& response);
        static OwnedMessage<ResolveFileDifferenceResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(ResolveFileDifferenceResponse* response) noexcept;
    };
}
