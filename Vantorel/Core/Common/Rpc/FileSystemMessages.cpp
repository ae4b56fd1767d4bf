/*
 * Encodes and decodes the file-system messages of the control channel: capacity, mount points and
 * their status, directory listing, creating, removing, renaming and resolving file differences.
 * Each message type has a static ToXml that hands WriteMessage the kind, its MethodName and, where
 * the message has a body, a lambda that adds that body to the method element. It also has a static
 * FromXml that reads the header through ReadMessageHeader, then the body, and a Destroy that hands
 * the object to DestroyMessage. The free codecs before the messages write and read the child lists
 * and status elements that several messages share. Received relative paths go through
 * ValidateReceivedRelativePath before the message object is made, so one bad path fails the whole
 * message.
 */
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"

#include "Pal/Text/Text.h"
#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Pal/Xml/DeferredChildren.h"
#include "Pal/Xml/PathAttributes.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/EnumerationAttributes.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/StatusAttributes.h"
#include "Vantorel/Core/Types/IO/FileDataXml.h"
#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        constexpr const char* MountPointName = "mountPoint";
        constexpr const char* MountPointsName = "mountPoints";
        constexpr const char* DisplayNameName = "displayName";
        constexpr const char* RootNameName = "rootName";
        constexpr const char* FullPathName = "fullPath";
        constexpr const char* RelativePathsName = "relativePaths";
        constexpr const char* RelativePathName = "relativePath";
        constexpr const char* ValueName = "value";
        constexpr const char* StatusName = "status";
        constexpr const char* DirectoryCreatedName = "directoryCreated";
        constexpr const char* FilesOrDirectoriesRemovedName = "filesOrDirectoriesRemoved";
        constexpr const char* FileDifferenceDataListName = "fileDifferenceDataList";
        constexpr const char* FileDifferenceDataName = "fileDifferenceData";
        constexpr const char* IndexName = "index";
        constexpr const char* FileInformationsName = "fileInformations";
        constexpr const char* FileDataName = "fileData";
        constexpr const char* ActualFileSystemName = "actualFileSystem";
        constexpr const char* BytesTotalName = "bytesTotal";
        constexpr const char* BytesFreeName = "bytesFree";
        constexpr const char* IncludeParentName = "includeParentDirectoryInResult";
        constexpr const char* FromRelativeName = "fromRelative";
        constexpr const char* ToRelativeName = "toRelative";

        // An absent attribute reads as false, so a sender that leaves out actualFileSystem,
        // includeParentDirectoryInResult or a status flag is taken to have sent false.
        bool ReadFlag(const char* name, const tinyxml2::XMLElement* element)
        {
            Pal::Xml::ThrowIfNullElement(element);
            return Pal::Xml::GetOptionalBoolAttribute(name, element).value_or(false);
        }
    }

    // Element codecs

    void WriteMountPoint(const std::wstring& displayName, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The mount point travels as its own "mountPoint" child element rather than as an
        // attribute of the method element; ReadMountPoint looks for that child under the same
        // element.
        Pal::Xml::NewChildElement mountPoint(element, MountPointName);
        Pal::Xml::SetWideStringAttribute(DisplayNameName, displayName, mountPoint.Element());
    }

    std::wstring ReadMountPoint(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The name is read with the plain wide-string getter, not the path getter that relative
        // paths use, and a missing mountPoint child fails in GetRequiredChildElement.
        std::wstring displayName =
            Pal::Xml::GetWideStringAttribute(DisplayNameName, Pal::Xml::GetRequiredChildElement(element, MountPointName));
        // A share name with NUL in it would name another share, or none, once it reaches the system.
        Pal::CheckNoNulCharacter(displayName, DisplayNameName);
        return displayName;
    }

    void WriteRelativePaths(const std::vector<std::wstring>& paths, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // An empty vector still writes an empty relativePaths list. ReadRelativePaths accepts that
        // list and reads it as no paths, whereas a missing list fails.
        Pal::Xml::NewChildElement list(element, RelativePathsName);
        for (const std::wstring& path : paths)
        {
            // Each path gets its own relativePath child, in vector order, with the text in value;
            // the order is kept on reading.
            Pal::Xml::NewChildElement entry(list.Element(), RelativePathName);
            Pal::Xml::SetWideStringAttribute(ValueName, path, entry.Element());
        }
    }

    std::vector<std::wstring> ReadRelativePaths(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const tinyxml2::XMLElement* list = element->FirstChildElement(RelativePathsName);
        // A missing list fails as a null-pointer error, while a list with no entries gives an
        // empty vector.
        if (list == nullptr)
            Pal::ThrowNullPointer("relativePathsTag missing from response");
        std::vector<std::wstring> paths;
        // Only relativePath children are walked, because NextSiblingElement is given the name;
        // other siblings inside the list are skipped without error.
        for (const tinyxml2::XMLElement* entry = list->FirstChildElement(RelativePathName); entry != nullptr;
             entry = entry->NextSiblingElement(RelativePathName))
            paths.push_back(Pal::Xml::GetWidePathAttribute(ValueName, entry));
        return paths;
    }

    void WriteMountPointList(const std::vector<Types::IO::MountPointData>& mountPoints, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        Pal::Xml::NewChildElement list(element, MountPointsName);
        for (const Types::IO::MountPointData& mountPoint : mountPoints)
        {
            // All three names are always written, even when rootName or fullPath equal
            // displayName, so a reader never has to fall back for lists produced here.
            Pal::Xml::NewChildElement entry(list.Element(), MountPointName);
            Pal::Xml::SetWideStringAttribute(DisplayNameName, mountPoint.displayName, entry.Element());
            Pal::Xml::SetWideStringAttribute(RootNameName, mountPoint.rootName, entry.Element());
            Pal::Xml::SetWideStringAttribute(FullPathName, mountPoint.fullPath, entry.Element());
        }
    }

    std::vector<Types::IO::MountPointData> ReadMountPointList(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const tinyxml2::XMLElement* list = Pal::Xml::GetRequiredChildElement(element, MountPointsName);
        std::vector<Types::IO::MountPointData> mountPoints;
        // Entries come from FindElementsInDocument, started at the required mountPoints list; a
        // missing list fails before any entry is read.
        for (const tinyxml2::XMLElement* entry : Pal::Xml::FindElementsInDocument(list, MountPointName))
        {
            // Missing rootName or fullPath falls back to displayName. An entry with only
            // displayName="Media" yields rootName "Media" and fullPath "Media"; an entry with
            // fullPath="/mnt/a" and no rootName keeps "/mnt/a" and takes "Media" as rootName.
            std::optional<std::wstring> fullPath;
            if (entry->Attribute(FullPathName) != nullptr)
                fullPath = Pal::Xml::GetWidePathAttribute(FullPathName, entry);
            std::optional<std::wstring> rootName;
            if (entry->Attribute(RootNameName) != nullptr)
                rootName = Pal::Xml::GetWidePathAttribute(RootNameName, entry);
            std::wstring displayName = Pal::Xml::GetWideStringAttribute(DisplayNameName, entry);
            // Only displayName gets the NUL check here; rootName and fullPath come through the
            // path getter instead.
            Pal::CheckNoNulCharacter(displayName, DisplayNameName);
            // The arguments follow the MountPointData order displayName, rootName, fullPath;
            // swapping them would silently mislabel shares.
            mountPoints.emplace_back(displayName, rootName.value_or(displayName), fullPath.value_or(displayName));
        }
        return mountPoints;
    }

    void WriteDirectoryCreatedStatus(bool directoryCreated, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The flag sits on a "status" child, not on the method element, and
        // ReadDirectoryCreatedStatus looks for it there.
        Pal::Xml::NewChildElement status(element, StatusName);
        Pal::Xml::SetBoolAttribute(DirectoryCreatedName, directoryCreated, status.Element());
    }

    bool ReadDirectoryCreatedStatus(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // A missing status child throws; a status child without the directoryCreated attribute
        // reads as false through ReadFlag.
        const tinyxml2::XMLElement* status = element->FirstChildElement(StatusName);
        if (status == nullptr)
            Pal::Throw("Directory create status element is missing.");
        return ReadFlag(DirectoryCreatedName, status);
    }

    void WriteRemovedStatus(bool filesOrDirectoriesRemoved, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        Pal::Xml::NewChildElement status(element, StatusName);
        Pal::Xml::SetBoolAttribute(FilesOrDirectoriesRemovedName, filesOrDirectoriesRemoved, status.Element());
    }

    bool ReadRemovedStatus(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // Same shape as the directory status. Here a missing status child fails inside
        // GetRequiredChildElement, and a missing flag reads as false.
        return ReadFlag(FilesOrDirectoriesRemovedName, Pal::Xml::GetRequiredChildElement(element, StatusName));
    }

    void WriteFileDifferenceDataList(const std::vector<std::int32_t>& indices, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        Pal::Xml::NewChildElement list(element, FileDifferenceDataListName);
        for (const std::int32_t index : indices)
        {
            // Each index becomes one fileDifferenceData child with an index attribute, in vector
            // order.
            Pal::Xml::NewChildElement entry(list.Element(), FileDifferenceDataName);
            Pal::Xml::SetInt32Attribute(IndexName, index, entry.Element());
        }
    }

    std::vector<std::int32_t> ReadFileDifferenceDataList(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const tinyxml2::XMLElement* list = element->FirstChildElement(FileDifferenceDataListName);
        // A missing list throws, an empty list gives no indices, and entries with another name are
        // skipped.
        if (list == nullptr)
            Pal::Throw("File information list missing from response");
        std::vector<std::int32_t> indices;
        for (const tinyxml2::XMLElement* entry = list->FirstChildElement(FileDifferenceDataName); entry != nullptr;
             entry = entry->NextSiblingElement(FileDifferenceDataName))
            indices.push_back(Pal::Xml::GetOptionalInt32Attribute(IndexName, entry).value_or(0));
        return indices;
    }

    void WriteFileInformations(const std::vector<Types::IO::RelativeFileInformation>& files, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        Pal::Xml::NewChildElement list(element, FileInformationsName);
        // Each entry is printed as it is written, with no node made: a listing of 200,000 long names
        // costs what its text does.
        Pal::Xml::DeferredChildren::AddPrinted(
            list.Element(), files.size(),
            [&files, encodedName = std::string()](std::size_t index, Pal::Xml::ElementWriter& writer) mutable {
                // Open and Close must pair for each index, otherwise the printed siblings would
                // nest inside one another.
                writer.Open(FileDataName);
                WriteFileDataAttributes(files[index], writer, encodedName);
                writer.Close();
            });
    }

    std::vector<Types::IO::RelativeFileInformation> ReadFileInformations(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // Paths are not checked while reading; the request side runs
        // ValidateReceivedFileInformations on the result, and the listing response takes entries
        // as read.
        const tinyxml2::XMLElement* list = element->FirstChildElement(FileInformationsName);
        if (list == nullptr)
            Pal::Throw("File information list missing from response");
        std::vector<Types::IO::RelativeFileInformation> files;
        // Only fileData children are read, in document order, so indices in a later
        // fileDifferenceDataList refer to this order.
        for (const tinyxml2::XMLElement* entry = list->FirstChildElement(FileDataName); entry != nullptr;
             entry = entry->NextSiblingElement(FileDataName))
            files.push_back(ReadFileData(entry));
        return files;
    }

    void ValidateReceivedFileInformations(const std::vector<Types::IO::RelativeFileInformation>& files)
    {
        // Paths are checked in list order, and the first invalid one throws, leaving the rest
        // unchecked.
        for (const Types::IO::RelativeFileInformation& file : files)
            Types::IO::ValidateReceivedRelativePath(file.GetRelativePath());
    }

    // getCapacity

    GetCapacityRequest::GetCapacityRequest(const std::optional<Pal::Guid>& messageID,
                                           const std::optional<Types::SoftwareVersion>& softwareVersion,
                                           std::wstring mountPoint,
                                           bool actualFileSystem)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPoint(std::move(mountPoint))
        , actualFileSystem(actualFileSystem)
    {
    }

    std::string GetCapacityRequest::ToXml(const GetCapacityRequest& request)
    {
        // The mount point goes in as a child and actualFileSystem as an attribute of the method
        // element. FromXml reads both back from the same element.
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteMountPoint(request.mountPoint, element);
            Pal::Xml::SetBoolAttribute(ActualFileSystemName, request.actualFileSystem, element);
        });
    }

    OwnedMessage<GetCapacityRequest> GetCapacityRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // actualFileSystem is read before the mount point, and ReadMountPoint runs only while the
        // arguments are evaluated, so header and flag errors surface first.
        const bool actualFileSystem = ReadFlag(ActualFileSystemName, element);
        return MakeOwnedMessage<GetCapacityRequest>(header.messageID, header.softwareVersion, ReadMountPoint(element),
                                                    actualFileSystem);
    }

    // The object is handed to DestroyMessage. Because the method is noexcept, an exception
    // escaping it would end the program rather than propagate.
    void GetCapacityRequest::Destroy(GetCapacityRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    GetCapacityResponse::GetCapacityResponse(const std::optional<Pal::Guid>& messageID,
                                             const std::optional<Types::SoftwareVersion>& softwareVersion,
                                             std::int64_t bytesTotal,
                                             std::int64_t bytesFree)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , bytesTotal(bytesTotal)
        , bytesFree(bytesFree)
    {
    }

    Pal::IO::BytesTotalAndFree GetCapacityResponse::GetBytesTotalAndFree() const
    {
        // Both stored numbers are passed on unchanged, as they came from the wire or the
        // constructor.
        return Pal::IO::BytesTotalAndFree(bytesTotal, bytesFree);
    }

    std::string GetCapacityResponse::ToXml(const GetCapacityResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            Pal::Xml::SetInt64Attribute(BytesTotalName, response.bytesTotal, element);
            Pal::Xml::SetInt64Attribute(BytesFreeName, response.bytesFree, element);
        });
    }

    OwnedMessage<GetCapacityResponse> GetCapacityResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // Both sizes use the plain 64-bit getter rather than an optional one. bytesFree is read
        // first, then both are passed to the constructor in its own order, total before free.
        const std::int64_t bytesFree = Pal::Xml::GetInt64Attribute(BytesFreeName, element);
        const std::int64_t bytesTotal = Pal::Xml::GetInt64Attribute(BytesTotalName, element);
        return MakeOwnedMessage<GetCapacityResponse>(header.messageID, header.softwareVersion, bytesTotal, bytesFree);
    }

    void GetCapacityResponse::Destroy(GetCapacityResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // getMountPoints

    GetMountPointsRequest::GetMountPointsRequest(const std::optional<Pal::Guid>& messageID,
                                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                 bool actualFileSystem)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , actualFileSystem(actualFileSystem)
    {
    }

    std::string GetMountPointsRequest::ToXml(const GetMountPointsRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            // The only body is the actualFileSystem attribute; a receiver that finds none treats
            // it as false.
            Pal::Xml::SetBoolAttribute(ActualFileSystemName, request.actualFileSystem, element);
        });
    }

    OwnedMessage<GetMountPointsRequest> GetMountPointsRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // No body besides the flag is read, so any extra children of the method element are
        // ignored.
        return MakeOwnedMessage<GetMountPointsRequest>(header.messageID, header.softwareVersion,
                                                       ReadFlag(ActualFileSystemName, element));
    }

    void GetMountPointsRequest::Destroy(GetMountPointsRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    GetMountPointsResponse::GetMountPointsResponse(const std::optional<Pal::Guid>& messageID,
                                                   const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                   std::vector<Types::IO::MountPointData> mountPoints)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPoints(std::move(mountPoints))
    {
        // this-> is needed because the parameter of the same name has been moved from by now.
        // Reading it would give an empty or unspecified vector and leave displayNames out of step
        // with mountPoints.
        displayNames.reserve(this->mountPoints.size());
        for (const Types::IO::MountPointData& mountPoint : this->mountPoints)
            displayNames.push_back(mountPoint.displayName);
    }

    std::string GetMountPointsResponse::ToXml(const GetMountPointsResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            // The list is written with all three names per entry; ReadMountPointList rebuilds the
            // same MountPointData values from it.
            WriteMountPointList(response.mountPoints, element);
        });
    }

    OwnedMessage<GetMountPointsResponse> GetMountPointsResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        return MakeOwnedMessage<GetMountPointsResponse>(header.messageID, header.softwareVersion,
                                                        ReadMountPointList(element));
    }

    void GetMountPointsResponse::Destroy(GetMountPointsResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // getMountPointStatus

    GetMountPointStatusRequest::GetMountPointStatusRequest(const std::optional<Pal::Guid>& messageID,
                                                           const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string GetMountPointStatusRequest::ToXml(const GetMountPointStatusRequest& request)
    {
        // The request carries only the header, so no body lambda is passed.
        return WriteMessage(RequestElementName, MethodName, request);
    }

    OwnedMessage<GetMountPointStatusRequest> GetMountPointStatusRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        // ReadHeaderOnly builds the message from the header alone, matching the header-only ToXml.
        return ReadHeaderOnly<GetMountPointStatusRequest>(element);
    }

    void GetMountPointStatusRequest::Destroy(GetMountPointStatusRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    GetMountPointStatusResponse::GetMountPointStatusResponse(const std::optional<Pal::Guid>& messageID,
                                                             const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                             std::vector<Types::IO::DiskStatus> diskStatusList,
                                                             const std::optional<std::int32_t>& mountPointsVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , diskStatusList(std::move(diskStatusList))
        , mountPointsVersion(mountPointsVersion)
    {
    }

    std::string GetMountPointStatusResponse::ToXml(const GetMountPointStatusResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            // The disk list is written by DiskStatus itself straight under the method element.
            Types::IO::DiskStatus::WriteListXml(response.diskStatusList, element);
        });
    }

    OwnedMessage<GetMountPointStatusResponse> GetMountPointStatusResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The version is optional and is read before the disk list, so a list error is raised only
        // once the header and version have been read.
        const std::optional<std::int32_t> version = ReadMountPointsVersion(element);
        return MakeOwnedMessage<GetMountPointStatusResponse>(header.messageID, header.softwareVersion,
                                                             Types::IO::DiskStatus::ReadListXml(element), version);
    }

    void GetMountPointStatusResponse::Destroy(GetMountPointStatusResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // listFileOrDirectory

    ListFileOrDirectoryRequest::ListFileOrDirectoryRequest(const std::optional<Pal::Guid>& messageID,
                                                           const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                           std::wstring mountPoint,
                                                           std::wstring relativePath,
                                                           bool includeParentDirectoryInResult,
                                                           Types::IO::FileFolderTypes fileFolderTypes,
                                                           bool actualFileSystem)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPoint(std::move(mountPoint))
        , relativePath(std::move(relativePath))
        , includeParentDirectoryInResult(includeParentDirectoryInResult)
        , fileFolderTypes(fileFolderTypes)
        , actualFileSystem(actualFileSystem)
    {
    }

    std::string ListFileOrDirectoryRequest::ToXml(const ListFileOrDirectoryRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteMountPoint(request.mountPoint, element);
            // relativePath is an attribute of the method element here, while the same name is a
            // child element inside WriteRelativePaths lists.
            Pal::Xml::SetWideStringAttribute(RelativePathName, request.relativePath, element);
            Pal::Xml::SetBoolAttribute(IncludeParentName, request.includeParentDirectoryInResult, element);
            // The folder filter is always written, although the reader accepts it missing.
            WriteFileFolderTypesAttribute(request.fileFolderTypes, element);
            Pal::Xml::SetBoolAttribute(ActualFileSystemName, request.actualFileSystem, element);
        });
    }

    OwnedMessage<ListFileOrDirectoryRequest> ListFileOrDirectoryRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        const bool actualFileSystem = ReadFlag(ActualFileSystemName, element);
        // A request without fileFolderTypes lists both files and directories; a value outside the
        // enumeration is passed through unchanged.
        const Types::IO::FileFolderTypes fileFolderTypes =
            ReadFileFolderTypesAttribute(element).value_or(Types::IO::FileFolderTypes::FilesAndDirectories);
        const bool includeParent = ReadFlag(IncludeParentName, element);
        // The path is read before it is checked. An empty path also skips validation, while
        // anything other than exactly "" or "/", such as "//", is validated.
        std::wstring relativePath = Pal::Xml::GetWidePathAttribute(RelativePathName, element);
        // "/" is the top of the mount point, or the virtual root of the shares without one.
        if (!relativePath.empty() && relativePath != L"/")
            Types::IO::ValidateReceivedRelativePath(relativePath);
        return MakeOwnedMessage<ListFileOrDirectoryRequest>(header.messageID, header.softwareVersion,
                                                            ReadMountPoint(element), std::move(relativePath),
                                                            includeParent, fileFolderTypes, actualFileSystem);
    }

    void ListFileOrDirectoryRequest::Destroy(ListFileOrDirectoryRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    ListFileOrDirectoryResponse::ListFileOrDirectoryResponse(const std::optional<Pal::Guid>& messageID,
                                                             const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                             std::vector<Types::IO::RelativeFileInformation> fileInformations)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , fileInformations(std::move(fileInformations))
    {
    }

    std::string ListFileOrDirectoryResponse::ToXml(const ListFileOrDirectoryResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            WriteFileInformations(response.fileInformations, element);
        });
    }

    OwnedMessage<ListFileOrDirectoryResponse> ListFileOrDirectoryResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        return MakeOwnedMessage<ListFileOrDirectoryResponse>(header.messageID, header.softwareVersion,
                                                             ReadFileInformations(element));
    }

    void ListFileOrDirectoryResponse::Destroy(ListFileOrDirectoryResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // createDirectory

    CreateDirectoryRequest::CreateDirectoryRequest(const std::optional<Pal::Guid>& messageID,
                                                   const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                   std::wstring mountPoint,
                                                   std::wstring relativePath)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPoint(std::move(mountPoint))
        , relativePath(std::move(relativePath))
    {
    }

    std::string CreateDirectoryRequest::ToXml(const CreateDirectoryRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteMountPoint(request.mountPoint, element);
            // The same attribute layout as the listing request, minus the flags; FromXml reads
            // relativePath back from the method element.
            Pal::Xml::SetWideStringAttribute(RelativePathName, request.relativePath, element);
        });
    }

    OwnedMessage<CreateDirectoryRequest> CreateDirectoryRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        std::wstring relativePath = Pal::Xml::GetWidePathAttribute(RelativePathName, element);
        // Unlike the listing request, no path is exempt, and every received path is validated
        // before the mount point is read.
        Types::IO::ValidateReceivedRelativePath(relativePath);
        return MakeOwnedMessage<CreateDirectoryRequest>(header.messageID, header.softwareVersion, ReadMountPoint(element),
                                                        std::move(relativePath));
    }

    void CreateDirectoryRequest::Destroy(CreateDirectoryRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    CreateDirectoryResponse::CreateDirectoryResponse(const std::optional<Pal::Guid>& messageID,
                                                     const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                     bool directoryCreated)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , directoryCreated(directoryCreated)
    {
    }

    std::string CreateDirectoryResponse::ToXml(const CreateDirectoryResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            WriteDirectoryCreatedStatus(response.directoryCreated, element);
        });
    }

    OwnedMessage<CreateDirectoryResponse> CreateDirectoryResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        return MakeOwnedMessage<CreateDirectoryResponse>(header.messageID, header.softwareVersion,
                                                         ReadDirectoryCreatedStatus(element));
    }

    void CreateDirectoryResponse::Destroy(CreateDirectoryResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // removeFilesOrDirectories

    RemoveFilesOrDirectoriesRequest::RemoveFilesOrDirectoriesRequest(const std::optional<Pal::Guid>& messageID,
                                                                     const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                     std::wstring mountPoint,
                                                                     std::vector<std::wstring> relativePaths)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPoint(std::move(mountPoint))
        , relativePaths(std::move(relativePaths))
    {
    }

    std::string RemoveFilesOrDirectoriesRequest::ToXml(const RemoveFilesOrDirectoriesRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteMountPoint(request.mountPoint, element);
            // Paths are written as a relativePaths child list after the mountPoint child; FromXml
            // reads both back by name, so their order among siblings does not matter.
            WriteRelativePaths(request.relativePaths, element);
        });
    }

    OwnedMessage<RemoveFilesOrDirectoriesRequest> RemoveFilesOrDirectoriesRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        std::vector<std::wstring> relativePaths = ReadRelativePaths(element);
        // Every path is checked before the message is built, so a removal never reaches its
        // handler with any path that fails validation.
        for (const std::wstring& path : relativePaths)
            Types::IO::ValidateReceivedRelativePath(path);
        return MakeOwnedMessage<RemoveFilesOrDirectoriesRequest>(header.messageID, header.softwareVersion,
                                                                 ReadMountPoint(element), std::move(relativePaths));
    }

    void RemoveFilesOrDirectoriesRequest::Destroy(RemoveFilesOrDirectoriesRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    RemoveFilesOrDirectoriesResponse::RemoveFilesOrDirectoriesResponse(const std::optional<Pal::Guid>& messageID,
                                                                       const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                       bool filesOrDirectoriesRemoved)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , filesOrDirectoriesRemoved(filesOrDirectoriesRemoved)
    {
    }

    std::string RemoveFilesOrDirectoriesResponse::ToXml(const RemoveFilesOrDirectoriesResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            WriteRemovedStatus(response.filesOrDirectoriesRemoved, element);
        });
    }

    OwnedMessage<RemoveFilesOrDirectoriesResponse> RemoveFilesOrDirectoriesResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        return MakeOwnedMessage<RemoveFilesOrDirectoriesResponse>(header.messageID, header.softwareVersion,
                                                                  ReadRemovedStatus(element));
    }

    void RemoveFilesOrDirectoriesResponse::Destroy(RemoveFilesOrDirectoriesResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // renameFileOrDirectory

    RenameFileOrDirectoryRequest::RenameFileOrDirectoryRequest(const std::optional<Pal::Guid>& messageID,
                                                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                               std::wstring mountPoint,
                                                               std::wstring fromRelative,
                                                               std::wstring toRelative)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPoint(std::move(mountPoint))
        , fromRelative(std::move(fromRelative))
        , toRelative(std::move(toRelative))
    {
    }

    std::string RenameFileOrDirectoryRequest::ToXml(const RenameFileOrDirectoryRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteMountPoint(request.mountPoint, element);
            // Both paths are attributes of the method element; FromXml reads them by name.
            Pal::Xml::SetWideStringAttribute(FromRelativeName, request.fromRelative, element);
            Pal::Xml::SetWideStringAttribute(ToRelativeName, request.toRelative, element);
        });
    }

    OwnedMessage<RenameFileOrDirectoryRequest> RenameFileOrDirectoryRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        std::wstring toRelative = Pal::Xml::GetWidePathAttribute(ToRelativeName, element);
        // toRelative is read and checked before fromRelative, so when both are bad the error
        // concerns toRelative.
        Types::IO::ValidateReceivedRelativePath(toRelative);
        std::wstring fromRelative = Pal::Xml::GetWidePathAttribute(FromRelativeName, element);
        Types::IO::ValidateReceivedRelativePath(fromRelative);
        return MakeOwnedMessage<RenameFileOrDirectoryRequest>(header.messageID, header.softwareVersion,
                                                              ReadMountPoint(element), std::move(fromRelative),
                                                              std::move(toRelative));
    }

    void RenameFileOrDirectoryRequest::Destroy(RenameFileOrDirectoryRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    RenameFileOrDirectoryResponse::RenameFileOrDirectoryResponse(const std::optional<Pal::Guid>& messageID,
                                                                 const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string RenameFileOrDirectoryResponse::ToXml(const RenameFileOrDirectoryResponse& response)
    {
        // The answer carries only the header; success is signalled by its arrival rather than by a
        // flag.
        return WriteMessage(ResponseElementName, MethodName, response);
    }

    OwnedMessage<RenameFileOrDirectoryResponse> RenameFileOrDirectoryResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        // Mirrors the header-only ToXml.
        return ReadHeaderOnly<RenameFileOrDirectoryResponse>(element);
    }

    void RenameFileOrDirectoryResponse::Destroy(RenameFileOrDirectoryResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // ResolveFileDifference

    ResolveFileDifferenceRequest::ResolveFileDifferenceRequest(const std::optional<Pal::Guid>& messageID,
                                                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                               std::wstring mountPoint,
                                                               std::vector<Types::IO::RelativeFileInformation> fileInformations)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPoint(std::move(mountPoint))
        , fileInformations(std::move(fileInformations))
    {
    }

    std::string ResolveFileDifferenceRequest::ToXml(const ResolveFileDifferenceRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteMountPoint(request.mountPoint, element);
            // The file entries are written through the deferred printing in WriteFileInformations,
            // so the request must stay alive until the text is made.
            WriteFileInformations(request.fileInformations, element);
        });
    }

    OwnedMessage<ResolveFileDifferenceRequest> ResolveFileDifferenceRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        std::vector<Types::IO::RelativeFileInformation> files = ReadFileInformations(element);
        // All paths are checked before the mount point is read, and the first invalid one fails
        // the message.
        ValidateReceivedFileInformations(files);
        return MakeOwnedMessage<ResolveFileDifferenceRequest>(header.messageID, header.softwareVersion,
                                                              ReadMountPoint(element), std::move(files));
    }

    void ResolveFileDifferenceRequest::Destroy(ResolveFileDifferenceRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    ResolveFileDifferenceResponse::ResolveFileDifferenceResponse(const std::optional<Pal::Guid>& messageID,
                                                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                 std::vector<std::int32_t> fileDifferenceDataList)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , fileDifferenceDataList(std::move(fileDifferenceDataList))
    {
    }

    void ResolveFileDifferenceResponse::CheckIndices(std::size_t count) const
    {
        for (const std::int32_t index : fileDifferenceDataList)
        {
            // Each index must lie in [0, count). With count 3, {0, 2} pass while 3 or -1 throw.
            // The negative test comes first, so the cast to size_t never sees a negative number.
            if (index < 0 || static_cast<std::size_t>(index) >= count)
                Pal::Throw("Invalid index in file difference list, value is outside the list of files it refers to.");
        }
    }

    std::string ResolveFileDifferenceResponse::ToXml(const ResolveFileDifferenceResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            // Indices are written as stored, without CheckIndices; the receiver is the one that
            // checks them against its file list.
            WriteFileDifferenceDataList(response.fileDifferenceDataList, element);
        });
    }

    OwnedMessage<ResolveFileDifferenceResponse> ResolveFileDifferenceResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // Indices are kept as read. CheckIndices is separate because it needs the count of files
        // sent in the request, which this response does not carry.
        return MakeOwnedMessage<ResolveFileDifferenceResponse>(header.messageID, header.softwareVersion,
                                                               ReadFileDifferenceDataList(element));
    }

    void ResolveFileDifferenceResponse::Destroy(ResolveFileDifferenceResponse* response) noexcept
    {
        DestroyMessage(response);
    }
}
