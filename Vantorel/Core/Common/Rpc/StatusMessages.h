#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/MessageHeader.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeCap.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

// The messages that carry the status of sessions. They are the only ones at protocol version 2: a
// reader given version 1 leaves out what only version 2 carries. Each class has ToXml (the whole
// document), FromXml (from the method element; an "exception" element throws the peer's message)
// and Destroy (the deleter of what FromXml hands out).
namespace Vantorel::Core::Common::Rpc
{
    // Appends "overallStatus": "sessionID", "connectionTime", "userName" (URL-encoded), "vantorelID",
    // "remoteEndPointAddress", "localEndPointAddress", "mountPointsVersion" when set, then the
    // children "diskStatusList", "transferStatus" when there is one and "pendingJobsSnapshots". An
    // empty sessionID or vantorelID is refused with its name followed by " cannot be empty".
    void WriteOverallStatusXml(const Channel::OverallStatus& status, tinyxml2::XMLElement* parent);
    // Below protocol version 2 the six identity attributes are not read: the identifiers stay empty,
    // the connection time 1970-01-01 00:00:00 with offset 0 and the texts empty. The user name is
    // taken as it stands, still URL-encoded. "diskStatusList" is required.
    Channel::OverallStatus ReadOverallStatusXml(const tinyxml2::XMLElement* element, int protocolVersion);
    // The method element's first "overallStatus" child ("Overall status is missing from response."
    // when there is none), read at the method element's protocol version (absent counts as 1, below 1
    // fails with "Invalid version number").
    Channel::OverallStatus ReadOverallStatusPayload(const tinyxml2::XMLElement* methodElement);

    // Appends "overallStatusOfAllSessions" with one "overallStatus" per session.
    void WriteOverallStatusOfAllSessions(const std::vector<Channel::OverallStatus>& statuses, tinyxml2::XMLElement* parent);
    // The direct "overallStatus" children of the method element's "overallStatusOfAllSessions" child
    // ("overallStatusOfAllSessions tag is missing in response received." when there is none), at the
    // method element's protocol version.
    std::vector<Channel::OverallStatus> ReadOverallStatusOfAllSessions(const tinyxml2::XMLElement* methodElement);

    // A client that is not uploading reports its waiting jobs and asks for its session's status.
    struct OverallStatusRequest : MessageHeader
    {
        static constexpr const char* MethodName = "overallStatus";
        static constexpr std::int32_t ProtocolVersion = 2;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::ShortList;

        OverallStatusRequest(const std::optional<Pal::Guid>& messageID,
                             const std::optional<Types::SoftwareVersion>& softwareVersion,
                             std::vector<Types::Transfer::PendingJobsSnapshot> pendingJobsSnapshots);

        std::vector<Types::Transfer::PendingJobsSnapshot> pendingJobsSnapshots;

        static std::string ToXml(const OverallStatusRequest& request);
        static OwnedMessage<OverallStatusRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(OverallStatusRequest* request) noexcept;
    };

    // The session's status as the server sees it. The method element and the record inside it share
    // the name "overallStatus".
    struct OverallStatusResponse : MessageHeader
    {
        static constexpr const char* MethodName = "overallStatus";
        static constexpr std::int32_t ProtocolVersion = 2;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::ShortList;

        OverallStatusResponse(const std::optional<Pal::Guid>& messageID,
                              const std::optional<Types::SoftwareVersion>& softwareVersion,
                              Channel::OverallStatus overallStatus);

        Channel::OverallStatus overallStatus;

        static std::string ToXml(const OverallStatusResponse& response);
        static OwnedMessage<OverallStatusResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(OverallStatusResponse* response) noexcept;
    };

    // An administrator asks for the status of every session on the server.
    struct GetOverallStatusOfAllSessionsRequest : MessageHeader
    {
        static constexpr const char* MethodName = "getOverallStatusOfAllSessions";
        static constexpr std::int32_t ProtocolVersion = 2;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetOverallStatusOfAllSessionsRequest(const std::optional<Pal::Guid>& messageID,
                                             const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const GetOverallStatusOfAllSessionsRequest& request);
        static OwnedMessage<GetOverallStatusOfAllSessionsRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetOverallStatusOfAllSessionsRequest* request) noexcept;
    };

    struct GetOverallStatusOfAllSessionsResponse : MessageHeader
    {
        static constexpr const char* MethodName = "getOverallStatusOfAllSessions";
        static constexpr std::int32_t ProtocolVersion = 2;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        GetOverallStatusOfAllSessionsResponse(const std::optional<Pal::Guid>& messageID,
                                              const std::optional<Types::SoftwareVersion>& softwareVersion,
                                              std::vector<Channel::OverallStatus> statuses);

        std::vector<Channel::OverallStatus> statuses; // one per session

        static std::string ToXml(const GetOverallStatusOfAllSessionsResponse& response);
        static OwnedMessage<GetOverallStatusOfAllSessionsResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetOverallStatusOfAllSessionsResponse* response) noexcept;
    };

    // A client that is receiving knows its transfer's progress itself and reports its own status.
    struct SetClientUploadTransferOverallStatusRequest : MessageHeader
    {
        static constexpr const char* MethodName = "setClientUploadTransferOverallStatus";
        static constexpr std::int32_t ProtocolVersion = 2;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::ShortList;

        SetClientUploadTransferOverallStatusRequest(const std::optional<Pal::Guid>& messageID,
                                                    const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                    Channel::OverallStatus overallStatus,
                                                    std::vector<Types::Transfer::PendingJobsSnapshot> pendingJobsSnapshots);

        Channel::OverallStatus overallStatus;
        std::vector<Types::Transfer::PendingJobsSnapshot> pendingJobsSnapshots;

        static std::string ToXml(const SetClientUploadTransferOverallStatusRequest& request);
        static OwnedMessage<SetClientUploadTransferOverallStatusRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetClientUploadTransferOverallStatusRequest* request) noexcept;
    };

    // Carries the header only; the client waits for it and does not read it.
    struct SetClientUploadTransferOverallStatusResponse : MessageHeader
    {
        static constexpr const char* MethodName = "setClientUploadTransferOverallStatus";
        static constexpr std::int32_t ProtocolVersion = 2;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        SetClientUploadTransferOverallStatusResponse(const std::optional<Pal::Guid>& messageID,
                                                     const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const SetClientUploadTransferOverallStatusResponse& response);
        static OwnedMessage<SetClientUploadTransferOverallStatusResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetClientUploadTransferOverallStatusResponse* response) noexcept;
    };
}
