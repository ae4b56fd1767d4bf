/*
 * Turns the transfer messages (upload, the three download parts and cancel) into XML and back.
 * Each message has the same four parts: a constructor that stores its fields over a MessageHeader
 * at the class's ProtocolVersion; ToXml, which hands WriteMessage a lambda that appends the body
 * to the method element; FromXml, which reads the header with ReadMessageHeader, then each field
 * by name, and builds the result with MakeOwnedMessage; and Destroy, which forwards to
 * DestroyMessage. The element codecs at the top are shared by writers and readers, so each element
 * and attribute name is kept in one place. Received relative paths and file informations are
 * checked before a message is built.
 */
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Xml/DeferredChildren.h"
#include "Pal/Xml/PathAttributes.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/EnumerationAttributes.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/StatusAttributes.h"
#include "Vantorel/Core/Types/IO/FileDataXml.h"
#include "Vantorel/Core/Types/IO/RelativePathValidation.h"
#include "Vantorel/Core/Types/Network/BandwidthAttributes.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // Wire names for elements and attributes. The peer looks these up by exact name, so
        // renaming one changes the format on both sides. "transferName" serves twice: as the name
        // of a child element and, in DownloadPart3Request, as an attribute on the method element.
        constexpr const char* TransferNameName = "transferName";
        constexpr const char* NameName = "name";
        constexpr const char* SourceLabelName = "sourceLabel";
        constexpr const char* DestinationLabelName = "destinationLabel";
        constexpr const char* ValueName = "value";
        // The path list element is named "fileInformations", although what it holds is "path"
        // children, each carrying a "name" attribute.
        constexpr const char* PathListName = "fileInformations";
        constexpr const char* PathName = "path";
        constexpr const char* ResumeDataListName = "resumeDataList";
        constexpr const char* ResumeDataName = "resumeData";
        constexpr const char* ProposedBandwidthLimitName = "proposedBandwidthLimit";
        constexpr const char* NegotiatedBandwidthLimitName = "negotiatedBandwidthLimit";
        constexpr const char* IsRecursiveName = "isRecursive";
        constexpr const char* SocketBufferSizeName = "socketBufferSize";
        constexpr const char* IsSimulatedName = "isSimulated";
        constexpr const char* TransferIdName = "transferID";
        constexpr const char* UdpAllocatedPortName = "udpAllocatedPort";
        // Every UploadResponse writes this fixed text as the "udpAllocatedPort" attribute,
        // whatever the response holds. UploadResponse::FromXml does not read it back.
        constexpr const char* UdpAllocatedPort = "5001";
        constexpr const char* NumberOfFilesDownloadedName = "numberOfFilesDownloaded";
        constexpr const char* BytesToOrFromDiskName = "bytesToOrFromDisk";
        constexpr const char* DurationName = "duration";
        constexpr const char* FaultStringName = "faultString";

        // An absent flag counts as false, so a message that leaves out isRecursive or isSimulated
        // still parses.
        bool ReadFlag(const char* name, const tinyxml2::XMLElement* element)
        {
            return Pal::Xml::GetOptionalBoolAttribute(name, element).value_or(false);
        }

        std::int32_t ReadSocketBufferSize(const tinyxml2::XMLElement* element)
        {
            // The receiver asks its system (and UDT, which allocates it in the process) for this much per
            // connection: a peer's number is held to 0 (the system's default) to MaximumSocketBufferSize.
            const std::int32_t requested =
                Pal::Xml::GetOptionalInt32Attribute(SocketBufferSizeName, element).value_or(DefaultSocketBufferSize);
            // Example: an absent attribute gives DefaultSocketBufferSize, and that value is then
            // clamped too; a received -5 becomes 0; anything above MaximumSocketBufferSize becomes
            // MaximumSocketBufferSize.
            return std::clamp(requested, 0, MaximumSocketBufferSize);
        }

        // The transfer ID travels as a GUID attribute and is wrapped in TransferID. Unlike the
        // optional attributes in this file, no default is given here.
        Types::Identifiers::TransferID ReadTransferId(const tinyxml2::XMLElement* element)
        {
            return Types::Identifiers::TransferID(Pal::Xml::GetGuidAttribute(TransferIdName, element));
        }

        void WriteTransferId(const Types::Identifiers::TransferID& transferID, tinyxml2::XMLElement* element)
        {
            // Writes the GUID that ReadTransferId reads back under the same attribute name.
            Pal::Xml::SetGuidAttribute(TransferIdName, transferID.GetGuid(), element);
        }

        // Each label becomes its own child element holding the wide text in "value". The source
        // and destination labels therefore differ only in the child's element name.
        void WriteLabel(const char* name, const std::wstring& label, tinyxml2::XMLElement* element)
        {
            Pal::Xml::ThrowIfNullElement(element);
            Pal::Xml::NewChildElement child(element, name);
            Pal::Xml::SetWideStringAttribute(ValueName, label, child.Element());
        }

        std::wstring ReadLabel(const char* name, const wchar_t* defaultLabel, const tinyxml2::XMLElement* element)
        {
            Pal::Xml::ThrowIfNullElement(element);
            const tinyxml2::XMLElement* child = element->FirstChildElement(name);
            // When the label child is absent, the caller's default is returned, so a message
            // without labels still parses.
            if (child == nullptr)
                return defaultLabel;
            return Pal::Xml::GetWideStringAttribute(ValueName, child);
        }
    }

    // Element codecs

    void WriteTransferName(const std::string& transferName, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // An empty name writes no child at all. ReadTransferName then returns DefaultTransferName,
        // so an empty name comes back as that default rather than as empty.
        if (transferName.empty())
            return;
        Pal::Xml::NewChildElement child(element, TransferNameName);
        // The name is URL-encoded here and URL-decoded on read, so the two sides must stay paired.
        Pal::Xml::SetStringAttribute(NameName, Pal::UrlEncodeString(transferName), child.Element());
    }

    std::string ReadTransferName(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const tinyxml2::XMLElement* child = element->FirstChildElement(TransferNameName);
        // With no transferName child, the reader falls back to DefaultTransferName instead of
        // failing.
        if (child == nullptr)
            return DefaultTransferName;
        return Pal::UrlDecode(child->Attribute(NameName));
    }

    void WriteSourceLabel(const std::wstring& label, tinyxml2::XMLElement* element)
    {
        WriteLabel(SourceLabelName, label, element);
    }

    void WriteDestinationLabel(const std::wstring& label, tinyxml2::XMLElement* element)
    {
        WriteLabel(DestinationLabelName, label, element);
    }

    std::wstring ReadSourceLabel(const tinyxml2::XMLElement* element)
    {
        return ReadLabel(SourceLabelName, DefaultSourceLabel, element);
    }

    std::wstring ReadDestinationLabel(const tinyxml2::XMLElement* element)
    {
        return ReadLabel(DestinationLabelName, DefaultDestinationLabel, element);
    }

    void WritePathList(const std::vector<std::wstring>& paths, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The list element is written even for an empty vector. ReadPathList accepts it and
        // returns no paths.
        Pal::Xml::NewChildElement list(element, PathListName);
        for (const std::wstring& path : paths)
        {
            // One "path" child per entry, in the vector's order. The reader keeps that order.
            Pal::Xml::NewChildElement entry(list.Element(), PathName);
            Pal::Xml::SetWideStringAttribute(NameName, path, entry.Element());
        }
    }

    std::vector<std::wstring> ReadPathList(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const tinyxml2::XMLElement* list = element->FirstChildElement(PathListName);
        // A missing list is an error, but an empty list is not.
        if (list == nullptr)
            Pal::Throw("Paths missing from response");
        std::vector<std::wstring> paths;
        // Only children named "path" are collected; other children are skipped. Each value is read
        // through the path attribute getter, while the writer used the plain wide-string setter.
        for (const tinyxml2::XMLElement* entry = list->FirstChildElement(PathName); entry != nullptr;
             entry = entry->NextSiblingElement(PathName))
            paths.push_back(Pal::Xml::GetWidePathAttribute(NameName, entry));
        return paths;
    }

    void WriteResumeDataList(const std::vector<Types::IO::ResumeData>& list, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        Pal::Xml::NewChildElement listElement(element, ResumeDataListName);
        // Entries are produced through DeferredChildren::Add, given the count and a callback. The
        // callback builds one "resumeData" child for the index it is passed, and it reads the
        // caller's vector by reference.
        Pal::Xml::DeferredChildren::Add(listElement.Element(), list.size(),
                                        [&list](std::size_t index, tinyxml2::XMLElement* parent) {
                                            Pal::Xml::NewChildElement child(parent, ResumeDataName);
                                            WriteResumeData(list[index], child.Element());
                                        });
    }

    std::vector<Types::IO::ResumeData> ReadResumeDataList(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const tinyxml2::XMLElement* listElement = element->FirstChildElement(ResumeDataListName);
        // A missing list element throws. A present but empty list yields an empty vector.
        if (listElement == nullptr)
            Pal::Throw("File information list  missing from response");
        std::vector<Types::IO::ResumeData> list;
        for (const tinyxml2::XMLElement* entry = listElement->FirstChildElement(ResumeDataName); entry != nullptr;
             entry = entry->NextSiblingElement(ResumeDataName))
            list.push_back(ReadResumeData(entry));
        return list;
    }

    void WriteProposedBandwidthLimit(const Types::Network::OptionalBandwidth& limit, tinyxml2::XMLElement* element)
    {
        // The proposed limit goes through the or-zero writer, the negotiated one through the
        // optional writer. Both are read back with ReadBandwidthOrZeroAttribute.
        Types::Network::WriteBandwidthOrZeroAttribute(ProposedBandwidthLimitName, limit, element);
    }

    void WriteNegotiatedBandwidthLimit(const Types::Network::OptionalBandwidth& limit, tinyxml2::XMLElement* element)
    {
        Types::Network::WriteOptionalBandwidthAttribute(NegotiatedBandwidthLimitName, limit, element);
    }

    Types::Network::OptionalBandwidth ReadProposedBandwidthLimit(const tinyxml2::XMLElement* element)
    {
        return Types::Network::ReadBandwidthOrZeroAttribute(ProposedBandwidthLimitName, element);
    }

    Types::Network::OptionalBandwidth ReadNegotiatedBandwidthLimit(const tinyxml2::XMLElement* element)
    {
        // Uses the same or-zero reader as the proposed limit, whichever writer produced the
        // attribute.
        return Types::Network::ReadBandwidthOrZeroAttribute(NegotiatedBandwidthLimitName, element);
    }

    // upload

    UploadRequest::UploadRequest(const std::optional<Pal::Guid>& messageID,
                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                 std::string transferName,
                                 std::wstring sourceLabel,
                                 std::wstring destinationLabel,
                                 std::wstring mountPoint,
                                 std::vector<Types::IO::RelativeFileInformation> fileInformations,
                                 Channel::ChannelType channelType,
                                 const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                 bool isRecursive,
                                 std::int32_t socketBufferSize,
                                 bool isSimulated)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , transferName(std::move(transferName))
        , sourceLabel(std::move(sourceLabel))
        , destinationLabel(std::move(destinationLabel))
        , mountPoint(std::move(mountPoint))
        , fileInformations(std::move(fileInformations))
        , channelType(channelType)
        , proposedBandwidthLimit(proposedBandwidthLimit)
        , isRecursive(isRecursive)
        , socketBufferSize(socketBufferSize)
        , isSimulated(isSimulated)
    {
    }

    std::string UploadRequest::ToXml(const UploadRequest& request)
    {
        // WriteMessage creates the request element with the method name and header, then runs this
        // lambda to add the body. Every reader finds children with FirstChildElement by name, so
        // the order of children here does not matter to them.
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteTransferName(request.transferName, element);
            WriteSourceLabel(request.sourceLabel, element);
            WriteDestinationLabel(request.destinationLabel, element);
            WriteMountPoint(request.mountPoint, element);
            WriteFileInformations(request.fileInformations, element);
            WriteChannelTypeAttribute(request.channelType, element);
            WriteProposedBandwidthLimit(request.proposedBandwidthLimit, element);
            Pal::Xml::SetBoolAttribute(IsRecursiveName, request.isRecursive, element);
            // The size is sent as stored. The receiving side clamps it in ReadSocketBufferSize.
            Pal::Xml::SetInt32Attribute(SocketBufferSizeName, request.socketBufferSize, element);
            Pal::Xml::SetBoolAttribute(IsSimulatedName, request.isSimulated, element);
        });
    }

    OwnedMessage<UploadRequest> UploadRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        // Fields are read in roughly the reverse of the write order. Because each is looked up by
        // name, only the position of the validation step matters.
        const ReceivedHeader header = ReadMessageHeader(element);
        const bool isSimulated = ReadFlag(IsSimulatedName, element);
        const std::int32_t socketBufferSize = ReadSocketBufferSize(element);
        const bool isRecursive = ReadFlag(IsRecursiveName, element);
        const Channel::ChannelType channelType = ReadChannelTypeAttribute(element);
        const Types::Network::OptionalBandwidth proposed = ReadProposedBandwidthLimit(element);
        std::vector<Types::IO::RelativeFileInformation> files = ReadFileInformations(element);
        // The file informations are checked before the mount point, labels and name are read. A
        // list that fails the check stops parsing, and no message is built.
        ValidateReceivedFileInformations(files);
        std::wstring mountPoint = ReadMountPoint(element);
        std::wstring destinationLabel = ReadDestinationLabel(element);
        std::wstring sourceLabel = ReadSourceLabel(element);
        std::string transferName = ReadTransferName(element);
        // Arguments follow the constructor's parameter order. The result is owned by OwnedMessage,
        // whose deleter is Destroy.
        return MakeOwnedMessage<UploadRequest>(header.messageID, header.softwareVersion, std::move(transferName),
                                               std::move(sourceLabel), std::move(destinationLabel), std::move(mountPoint),
                                               std::move(files), channelType, proposed, isRecursive, socketBufferSize,
                                               isSimulated);
    }

    void UploadRequest::Destroy(UploadRequest* request) noexcept
    {
        // Pairs with MakeOwnedMessage in FromXml; the message is released through DestroyMessage.
        DestroyMessage(request);
    }

    UploadResponse::UploadResponse(const std::optional<Pal::Guid>& messageID,
                                   const std::optional<Types::SoftwareVersion>& softwareVersion,
                                   const Types::Identifiers::TransferID& transferID,
                                   std::vector<Types::IO::ResumeData> resumeDataList,
                                   const Types::Network::OptionalBandwidth& negotiatedBandwidthLimit)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , transferID(transferID)
        , resumeDataList(std::move(resumeDataList))
        , negotiatedBandwidthLimit(negotiatedBandwidthLimit)
    {
    }

    std::string UploadResponse::ToXml(const UploadResponse& response)
    {
        // The body holds the transfer ID, the resume data list, the negotiated limit and the fixed
        // port attribute.
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            WriteTransferId(response.transferID, element);
            WriteResumeDataList(response.resumeDataList, element);
            WriteNegotiatedBandwidthLimit(response.negotiatedBandwidthLimit, element);
            Pal::Xml::SetStringAttribute(UdpAllocatedPortName, UdpAllocatedPort, element);
        });
    }

    // The resume data list is required here: a response without it throws. The port attribute is
    // ignored.
    OwnedMessage<UploadResponse> UploadResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        const Types::Network::OptionalBandwidth negotiated = ReadNegotiatedBandwidthLimit(element);
        std::vector<Types::IO::ResumeData> resumeDataList = ReadResumeDataList(element);
        // ReadTransferId is called inside the argument list. It does not depend on the other
        // reads.
        return MakeOwnedMessage<UploadResponse>(header.messageID, header.softwareVersion, ReadTransferId(element),
                                                std::move(resumeDataList), negotiated);
    }

    void UploadResponse::Destroy(UploadResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // downloadPart1

    DownloadPart1Request::DownloadPart1Request(const std::optional<Pal::Guid>& messageID,
                                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                                               std::wstring mountPoint,
                                               std::vector<std::wstring> paths,
                                               bool isRecursive)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPoint(std::move(mountPoint))
        , paths(std::move(paths))
        , isRecursive(isRecursive)
    {
    }

    std::string DownloadPart1Request::ToXml(const DownloadPart1Request& request)
    {
        // Sends the share's mount point, the paths to list and whether to descend into folders.
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteMountPoint(request.mountPoint, element);
            WritePathList(request.paths, element);
            Pal::Xml::SetBoolAttribute(IsRecursiveName, request.isRecursive, element);
        });
    }

    OwnedMessage<DownloadPart1Request> DownloadPart1Request::FromXml(const tinyxml2::XMLElement* element)
    {
        // The mount point is read last, inside the final call, after every path has passed
        // validation.
        const ReceivedHeader header = ReadMessageHeader(element);
        const bool isRecursive = ReadFlag(IsRecursiveName, element);
        std::vector<std::wstring> paths = ReadPathList(element);
        // An empty path names the share itself, which stays inside the share.
        for (const std::wstring& path : paths)
        {
            // Only non-empty paths go through ValidateReceivedRelativePath.
            if (!path.empty())
                Types::IO::ValidateReceivedRelativePath(path);
        }
        return MakeOwnedMessage<DownloadPart1Request>(header.messageID, header.softwareVersion, ReadMountPoint(element),
                                                      std::move(paths), isRecursive);
    }

    void DownloadPart1Request::Destroy(DownloadPart1Request* request) noexcept
    {
        DestroyMessage(request);
    }

    DownloadPart1Response::DownloadPart1Response(const std::optional<Pal::Guid>& messageID,
                                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                 std::vector<Types::IO::RelativeFileInformation> fileInformations)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , fileInformations(std::move(fileInformations))
    {
    }

    std::string DownloadPart1Response::ToXml(const DownloadPart1Response& response)
    {
        // The body is only the file informations, written by WriteFileInformations.
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            WriteFileInformations(response.fileInformations, element);
        });
    }

    OwnedMessage<DownloadPart1Response> DownloadPart1Response::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // These informations get the same check as an upload request's before the message is
        // built.
        std::vector<Types::IO::RelativeFileInformation> files = ReadFileInformations(element);
        ValidateReceivedFileInformations(files);
        return MakeOwnedMessage<DownloadPart1Response>(header.messageID, header.softwareVersion, std::move(files));
    }

    void DownloadPart1Response::Destroy(DownloadPart1Response* response) noexcept
    {
        DestroyMessage(response);
    }

    // downloadPart2

    DownloadPart2Request::DownloadPart2Request(const std::optional<Pal::Guid>& messageID,
                                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                                               std::string transferName,
                                               std::wstring sourceLabel,
                                               std::wstring destinationLabel,
                                               std::wstring mountPoint,
                                               std::vector<Types::IO::ResumeData> resumeDataList,
                                               Channel::ChannelType channelType,
                                               const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                               std::int32_t socketBufferSize,
                                               bool isSimulated)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , transferName(std::move(transferName))
        , sourceLabel(std::move(sourceLabel))
        , destinationLabel(std::move(destinationLabel))
        , mountPoint(std::move(mountPoint))
        , resumeDataList(std::move(resumeDataList))
        , channelType(channelType)
        , proposedBandwidthLimit(proposedBandwidthLimit)
        , socketBufferSize(socketBufferSize)
        , isSimulated(isSimulated)
    {
    }

    std::string DownloadPart2Request::ToXml(const DownloadPart2Request& request)
    {
        // Labels come before the transfer name here, unlike in UploadRequest. The readers look
        // children up by name, so neither order is required.
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteSourceLabel(request.sourceLabel, element);
            WriteDestinationLabel(request.destinationLabel, element);
            WriteTransferName(request.transferName, element);
            WriteMountPoint(request.mountPoint, element);
            // The resume data list written here is required on read: ReadResumeDataList throws
            // when it is absent.
            WriteResumeDataList(request.resumeDataList, element);
            WriteChannelTypeAttribute(request.channelType, element);
            WriteProposedBandwidthLimit(request.proposedBandwidthLimit, element);
            Pal::Xml::SetInt32Attribute(SocketBufferSizeName, request.socketBufferSize, element);
            Pal::Xml::SetBoolAttribute(IsSimulatedName, request.isSimulated, element);
        });
    }

    OwnedMessage<DownloadPart2Request> DownloadPart2Request::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // Flags and the socket buffer size go through the same defaulting and clamping as in
        // UploadRequest::FromXml.
        const bool isSimulated = ReadFlag(IsSimulatedName, element);
        const std::int32_t socketBufferSize = ReadSocketBufferSize(element);
        const Channel::ChannelType channelType = ReadChannelTypeAttribute(element);
        const Types::Network::OptionalBandwidth proposed = ReadProposedBandwidthLimit(element);
        std::vector<Types::IO::ResumeData> resumeDataList = ReadResumeDataList(element);
        std::wstring mountPoint = ReadMountPoint(element);
        std::string transferName = ReadTransferName(element);
        std::wstring destinationLabel = ReadDestinationLabel(element);
        std::wstring sourceLabel = ReadSourceLabel(element);
        return MakeOwnedMessage<DownloadPart2Request>(header.messageID, header.softwareVersion, std::move(transferName),
                                                      std::move(sourceLabel), std::move(destinationLabel),
                                                      std::move(mountPoint), std::move(resumeDataList), channelType,
                                                      proposed, socketBufferSize, isSimulated);
    }

    void DownloadPart2Request::Destroy(DownloadPart2Request* request) noexcept
    {
        DestroyMessage(request);
    }

    DownloadPart2Response::DownloadPart2Response(const std::optional<Pal::Guid>& messageID,
                                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                 const Types::Identifiers::TransferID& transferID,
                                                 const Types::Network::OptionalBandwidth& negotiatedBandwidthLimit)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , transferID(transferID)
        , negotiatedBandwidthLimit(negotiatedBandwidthLimit)
    {
    }

    std::string DownloadPart2Response::ToXml(const DownloadPart2Response& response)
    {
        // Unlike UploadResponse, this carries no resume data list and no port attribute.
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            WriteTransferId(response.transferID, element);
            WriteNegotiatedBandwidthLimit(response.negotiatedBandwidthLimit, element);
        });
    }

    OwnedMessage<DownloadPart2Response> DownloadPart2Response::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The transfer ID is read inline in the MakeOwnedMessage call, after the negotiated limit.
        const Types::Network::OptionalBandwidth negotiated = ReadNegotiatedBandwidthLimit(element);
        return MakeOwnedMessage<DownloadPart2Response>(header.messageID, header.softwareVersion, ReadTransferId(element),
                                                       negotiated);
    }

    void DownloadPart2Response::Destroy(DownloadPart2Response* response) noexcept
    {
        DestroyMessage(response);
    }

    // downloadPart3

    DownloadPart3Request::DownloadPart3Request(const std::optional<Pal::Guid>& messageID,
                                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                                               const Types::Identifiers::TransferID& transferID,
                                               std::string transferName,
                                               Types::Transfer::TransferPhase transferState,
                                               std::int32_t numberOfFilesDownloaded,
                                               std::int64_t bytesToOrFromDisk,
                                               const Pal::DateTime& startTime,
                                               std::int64_t duration,
                                               std::string faultString)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , transferID(transferID)
        , transferName(std::move(transferName))
        , transferState(transferState)
        , numberOfFilesDownloaded(numberOfFilesDownloaded)
        , bytesToOrFromDisk(bytesToOrFromDisk)
        , startTime(startTime)
        , duration(duration)
        , faultString(std::move(faultString))
    {
    }

    // Builds the request from a TransferData: data.bytes becomes bytesToOrFromDisk and
    // data.transferState becomes transferState. The file count is not taken from data, so the
    // caller passes it in.
    DownloadPart3Request DownloadPart3Request::FromTransferData(const std::optional<Pal::Guid>& messageID,
                                                                const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                const Types::Transfer::TransferData& data,
                                                                std::int32_t numberOfFilesDownloaded)
    {
        return DownloadPart3Request(messageID, softwareVersion, data.transferID, data.transferName, data.transferState,
                                    numberOfFilesDownloaded, data.bytes, data.startTime, data.duration, data.faultString);
    }

    std::string DownloadPart3Request::ToXml(const DownloadPart3Request& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            // The name goes out in two forms: as a URL-encoded child, left out when empty (here),
            // and as a plain attribute below.
            WriteTransferName(request.transferName, element);
            WriteTransferId(request.transferID, element);
            WriteTransferStateAttribute(request.transferState, element);
            Pal::Xml::SetInt32Attribute(NumberOfFilesDownloadedName, request.numberOfFilesDownloaded, element);
            Pal::Xml::SetInt64Attribute(BytesToOrFromDiskName, request.bytesToOrFromDisk, element);
            WriteStartTime(request.startTime, element);
            Pal::Xml::SetInt64Attribute(DurationName, request.duration, element);
            Pal::Xml::SetStringAttribute(FaultStringName, request.faultString, element);
            // FromXml reads only the child form through ReadTransferName. This attribute is never
            // read back there.
            Pal::Xml::SetStringAttribute(TransferNameName, request.transferName, element);
        });
    }

    OwnedMessage<DownloadPart3Request> DownloadPart3Request::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // Absent counts read as 0, so a report without them still parses.
        const std::int64_t bytes = Pal::Xml::GetOptionalInt64Attribute(BytesToOrFromDiskName, element).value_or(0);
        const std::int32_t files = Pal::Xml::GetOptionalInt32Attribute(NumberOfFilesDownloadedName, element).value_or(0);
        const Types::Transfer::TransferPhase state = ReadTransferStateAttribute(element);
        std::string faultString = Pal::Xml::GetStringAttribute(FaultStringName, element);
        // If the name was empty when written, no child exists, and this returns
        // DefaultTransferName even though the attribute was sent.
        std::string transferName = ReadTransferName(element);
        const Types::Identifiers::TransferID transferID = ReadTransferId(element);
        // An absent duration also reads as 0.
        const std::int64_t duration = Pal::Xml::GetOptionalInt64Attribute(DurationName, element).value_or(0);
        // The start time is read through ReadStartTime, the counterpart of WriteStartTime in
        // ToXml.
        const Pal::DateTime startTime = ReadStartTime(element);
        return MakeOwnedMessage<DownloadPart3Request>(header.messageID, header.softwareVersion, transferID,
                                                      std::move(transferName), state, files, bytes, startTime, duration,
                                                      std::move(faultString));
    }

    void DownloadPart3Request::Destroy(DownloadPart3Request* request) noexcept
    {
        DestroyMessage(request);
    }

    DownloadPart3Response::DownloadPart3Response(const std::optional<Pal::Guid>& messageID,
                                                 const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string DownloadPart3Response::ToXml(const DownloadPart3Response& response)
    {
        // With no lambda, WriteMessage writes the method element with its header only.
        return WriteMessage(ResponseElementName, MethodName, response);
    }

    OwnedMessage<DownloadPart3Response> DownloadPart3Response::FromXml(const tinyxml2::XMLElement* element)
    {
        // ReadHeaderOnly builds the response from the header alone, since there is no body to
        // read.
        return ReadHeaderOnly<DownloadPart3Response>(element);
    }

    void DownloadPart3Response::Destroy(DownloadPart3Response* response) noexcept
    {
        DestroyMessage(response);
    }

    // cancelTransfer

    CancelTransferRequest::CancelTransferRequest(const std::optional<Pal::Guid>& messageID,
                                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                 const Types::Identifiers::TransferID& transferID)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , transferID(transferID)
    {
    }

    std::string CancelTransferRequest::ToXml(const CancelTransferRequest& request)
    {
        // The body is just the transfer ID of the transfer being cancelled.
        return WriteMessage(RequestElementName, MethodName, request,
                            [&request](tinyxml2::XMLElement* element) { WriteTransferId(request.transferID, element); });
    }

    OwnedMessage<CancelTransferRequest> CancelTransferRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The transfer ID is the only field read after the header.
        return MakeOwnedMessage<CancelTransferRequest>(header.messageID, header.softwareVersion, ReadTransferId(element));
    }

    void CancelTransferRequest::Destroy(CancelTransferRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    CancelTransferResponse::CancelTransferResponse(const std::optional<Pal::Guid>& messageID,
                                                   const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string CancelTransferResponse::ToXml(const CancelTransferResponse& response)
    {
        // Header only, like DownloadPart3Response.
        return WriteMessage(ResponseElementName, MethodName, response);
    }

    OwnedMessage<CancelTransferResponse> CancelTransferResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        // Nothing beyond the header is read.
        return ReadHeaderOnly<CancelTransferResponse>(element);
    }

    void CancelTransferResponse::Destroy(CancelTransferResponse* response) noexcept
    {
        DestroyMessage(response);
    }
}
