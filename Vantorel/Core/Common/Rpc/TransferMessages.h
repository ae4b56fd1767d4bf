#pragma once

#include "Pal/Guid.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/MessageHeader.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeCap.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/IO/ResumeData.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

// The messages with which a client sets up, reports and cancels a transfer; the data itself moves
// afterwards over the data channels, keyed by the transfer identifier. Each class has ToXml (the
// whole document), FromXml (from the method element; an "exception" element throws the peer's
// message) and Destroy (the deleter of what FromXml hands out). The share element "mountPoint" and
// the file list "fileInformations" are those of the file-system messages.
namespace Vantorel::Core::Common::Rpc
{
    // What a reader takes when a peer leaves the item out.
    constexpr const char* DefaultTransferName = "TolvanrixCopyTransfer";
    constexpr const wchar_t* DefaultSourceLabel = L"___source";
    constexpr const wchar_t* DefaultDestinationLabel = L"___destination";
    constexpr std::int32_t DefaultSocketBufferSize = 33554432; // 32 MiB
    // The largest socket buffer size a received request keeps; more is read as this, less than 0 as 0.
    constexpr std::int32_t MaximumSocketBufferSize = 67108864; // 64 MiB

    // Element codecs. Writers append to the given element and refuse a null one with "Null pointer: XML
    // element cannot be null"; readers take the method element.

    // "transferName" with "name" (URL-encoded UTF-8), only when the name is not empty.
    void WriteTransferName(const std::string& transferName, tinyxml2::XMLElement* element);
    // No element gives DefaultTransferName; an element without "name" fails with "Null pointer passed
    // to UrlDecode.".
    std::string ReadTransferName(const tinyxml2::XMLElement* element);

    // "sourceLabel" / "destinationLabel" with "value" (URL-encoded UTF-8), also when empty.
    void WriteSourceLabel(const std::wstring& label, tinyxml2::XMLElement* element);
    void WriteDestinationLabel(const std::wstring& label, tinyxml2::XMLElement* element);
    // No element gives the default label; an element without "value" fails with "String attribute
    // missing: value".
    std::wstring ReadSourceLabel(const tinyxml2::XMLElement* element);
    std::wstring ReadDestinationLabel(const tinyxml2::XMLElement* element);

    // The path list: "fileInformations" with one "path" per path, each with "name" (URL-encoded UTF-8).
    void WritePathList(const std::vector<std::wstring>& paths, tinyxml2::XMLElement* element);
    // The direct "path" children in order; no list fails with "Paths missing from response".
    std::vector<std::wstring> ReadPathList(const tinyxml2::XMLElement* element);

    // "resumeDataList" with one "resumeData" per entry, also when empty.
    void WriteResumeDataList(const std::vector<Types::IO::ResumeData>& list, tinyxml2::XMLElement* element);
    // The direct "resumeData" children in order; no list fails with "File information list  missing
    // from response" (two blanks, as peers have always written it).
    std::vector<Types::IO::ResumeData> ReadResumeDataList(const tinyxml2::XMLElement* element);

    // "proposedBandwidthLimit": always written, "0" for no limit.
    void WriteProposedBandwidthLimit(const Types::Network::OptionalBandwidth& limit, tinyxml2::XMLElement* element);
    // "negotiatedBandwidthLimit": written only when a limit applies.
    void WriteNegotiatedBandwidthLimit(const Types::Network::OptionalBandwidth& limit, tinyxml2::XMLElement* element);
    // Both: absent or 0 is no limit, a negative value fails the bandwidth check, a text without a
    // number fails as std::stoll does.
    Types::Network::OptionalBandwidth ReadProposedBandwidthLimit(const tinyxml2::XMLElement* element);
    Types::Network::OptionalBandwidth ReadNegotiatedBandwidthLimit(const tinyxml2::XMLElement* element);

    // upload: every file and folder the client will send to a share.
    struct UploadRequest : MessageHeader
    {
        static constexpr const char* MethodName = "upload";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        UploadRequest(const std::optional<Pal::Guid>& messageID,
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
                      bool isSimulated);

        std::string transferName; // UTF-8
        std::wstring sourceLabel;
        std::wstring destinationLabel;
        std::wstring mountPoint; // the destination share's display name
        // Paths relative to the destination share.
        std::vector<Types::IO::RelativeFileInformation> fileInformations;
        Channel::ChannelType channelType;
        Types::Network::OptionalBandwidth proposedBandwidthLimit;
        bool isRecursive;
        std::int32_t socketBufferSize; // bytes
        bool isSimulated;

        static std::string ToXml(const UploadRequest& request);
        // channelType is required; absent flags are false and an absent socket buffer size is
        // DefaultSocketBufferSize. Every path must pass ValidateReceivedRelativePath.
        static OwnedMessage<UploadRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(UploadRequest* request) noexcept;
    };

    // The registered transfer, its limit and, for every file partly received before, where it resumes.
    struct UploadResponse : MessageHeader
    {
        static constexpr const char* MethodName = "upload";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        UploadResponse(const std::optional<Pal::Guid>& messageID,
                       const std::optional<Types::SoftwareVersion>& softwareVersion,
                       const Types::Identifiers::TransferID& transferID,
                       std::vector<Types::IO::ResumeData> resumeDataList,
                       const Types::Network::OptionalBandwidth& negotiatedBandwidthLimit);

        Types::Identifiers::TransferID transferID;
        // Indices into the request's fileInformations.
        std::vector<Types::IO::ResumeData> resumeDataList;
        Types::Network::OptionalBandwidth negotiatedBandwidthLimit;

        // Also writes udpAllocatedPort="5001", which older clients expect and none reads.
        static std::string ToXml(const UploadResponse& response);
        static OwnedMessage<UploadResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(UploadResponse* response) noexcept;
    };

    // downloadPart1: the files and folders of a share that the client wants.
    struct DownloadPart1Request : MessageHeader
    {
        static constexpr const char* MethodName = "downloadPart1";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        DownloadPart1Request(const std::optional<Pal::Guid>& messageID,
                             const std::optional<Types::SoftwareVersion>& softwareVersion,
                             std::wstring mountPoint,
                             std::vector<std::wstring> paths,
                             bool isRecursive);

        std::wstring mountPoint; // the source share's display name
        std::vector<std::wstring> paths;
        bool isRecursive;

        static std::string ToXml(const DownloadPart1Request& request);
        // A path that is not empty must pass ValidateReceivedRelativePath.
        static OwnedMessage<DownloadPart1Request> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(DownloadPart1Request* request) noexcept;
    };

    // Every file and folder the download comprises.
    struct DownloadPart1Response : MessageHeader
    {
        static constexpr const char* MethodName = "downloadPart1";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        DownloadPart1Response(const std::optional<Pal::Guid>& messageID,
                              const std::optional<Types::SoftwareVersion>& softwareVersion,
                              std::vector<Types::IO::RelativeFileInformation> fileInformations);

        std::vector<Types::IO::RelativeFileInformation> fileInformations;

        static std::string ToXml(const DownloadPart1Response& response);
        // The client writes these files below its destination folder: every path must pass
        // ValidateReceivedRelativePath.
        static OwnedMessage<DownloadPart1Response> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(DownloadPart1Response* response) noexcept;
    };

    // downloadPart2: registers the download, with the offsets where the client's partial files resume.
    struct DownloadPart2Request : MessageHeader
    {
        static constexpr const char* MethodName = "downloadPart2";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        DownloadPart2Request(const std::optional<Pal::Guid>& messageID,
                             const std::optional<Types::SoftwareVersion>& softwareVersion,
                             std::string transferName,
                             std::wstring sourceLabel,
                             std::wstring destinationLabel,
                             std::wstring mountPoint,
                             std::vector<Types::IO::ResumeData> resumeDataList,
                             Channel::ChannelType channelType,
                             const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                             std::int32_t socketBufferSize,
                             bool isSimulated);

        std::string transferName;
        std::wstring sourceLabel;
        std::wstring destinationLabel;
        std::wstring mountPoint;
        // Indices into the downloadPart1 response's list.
        std::vector<Types::IO::ResumeData> resumeDataList;
        Channel::ChannelType channelType;
        Types::Network::OptionalBandwidth proposedBandwidthLimit;
        std::int32_t socketBufferSize;
        bool isSimulated;

        static std::string ToXml(const DownloadPart2Request& request);
        static OwnedMessage<DownloadPart2Request> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(DownloadPart2Request* request) noexcept;
    };

    struct DownloadPart2Response : MessageHeader
    {
        static constexpr const char* MethodName = "downloadPart2";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        DownloadPart2Response(const std::optional<Pal::Guid>& messageID,
                              const std::optional<Types::SoftwareVersion>& softwareVersion,
                              const Types::Identifiers::TransferID& transferID,
                              const Types::Network::OptionalBandwidth& negotiatedBandwidthLimit);

        Types::Identifiers::TransferID transferID;
        Types::Network::OptionalBandwidth negotiatedBandwidthLimit;

        static std::string ToXml(const DownloadPart2Response& response);
        static OwnedMessage<DownloadPart2Response> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(DownloadPart2Response* response) noexcept;
    };

    // downloadPart3: the outcome of a download, reported by the client when it ends.
    struct DownloadPart3Request : MessageHeader
    {
        static constexpr const char* MethodName = "downloadPart3";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        DownloadPart3Request(const std::optional<Pal::Guid>& messageID,
                             const std::optional<Types::SoftwareVersion>& softwareVersion,
                             const Types::Identifiers::TransferID& transferID,
                             std::string transferName,
                             Types::Transfer::TransferPhase transferState,
                             std::int32_t numberOfFilesDownloaded,
                             std::int64_t bytesToOrFromDisk,
                             const Pal::DateTime& startTime,
                             std::int64_t duration,
                             std::string faultString);

        // The report of a download's end record and the number of files in its list.
        static DownloadPart3Request FromTransferData(const std::optional<Pal::Guid>& messageID,
                                                     const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                     const Types::Transfer::TransferData& data,
                                                     std::int32_t numberOfFilesDownloaded);

        Types::Identifiers::TransferID transferID;
        std::string transferName;
        Types::Transfer::TransferPhase transferState;
        std::int32_t numberOfFilesDownloaded;
        std::int64_t bytesToOrFromDisk;
        Pal::DateTime startTime;
        std::int64_t duration; // whole seconds
        std::string faultString;

        // The name travels twice: as the "transferName" element and as a raw attribute that no reader uses.
        static std::string ToXml(const DownloadPart3Request& request);
        // "startTime" is preferred over "startTimeInUtcSeconds"; transferState and faultString are
        // required; missing counts are 0.
        static OwnedMessage<DownloadPart3Request> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(DownloadPart3Request* request) noexcept;
    };

    // Carries the header only; clients do not read it.
    struct DownloadPart3Response : MessageHeader
    {
        static constexpr const char* MethodName = "downloadPart3";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        DownloadPart3Response(const std::optional<Pal::Guid>& messageID,
                              const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const DownloadPart3Response& response);
        static OwnedMessage<DownloadPart3Response> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(DownloadPart3Response* response) noexcept;
    };

    // cancelTransfer: the client cancels its running transfer.
    struct CancelTransferRequest : MessageHeader
    {
        static constexpr const char* MethodName = "cancelTransfer";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        CancelTransferRequest(const std::optional<Pal::Guid>& messageID,
                              const std::optional<Types::SoftwareVersion>& softwareVersion,
                              const Types::Identifiers::TransferID& transferID);

        Types::Identifiers::TransferID transferID;

        static std::string ToXml(const CancelTransferRequest& request);
        static OwnedMessage<CancelTransferRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(CancelTransferRequest* request) noexcept;
    };

    // Carries the header only; clients do not read it.
    struct CancelTransferResponse : MessageHeader
    {
        static constexpr const char* MethodName = "cancelTransfer";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        CancelTransferResponse(const std::optional<Pal::Guid>& messageID,
                               const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const CancelTransferResponse& response);
        static OwnedMessage<CancelTransferResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(CancelTransferResponse* response) noexcept;
    };
}
