/*
 * Turns a session's overall status, and lists of such statuses, into XML and back. It wraps them
 * in four request/response pairs: one session's status, all sessions' statuses, and a client
 * reporting its upload status. Each ToXml hands WriteMessage a lambda that fills the method
 * element. Each FromXml reads the common header with ReadMessageHeader, then reads the payload and
 * passes both to MakeOwnedMessage; the matching Destroy frees the result. Status records take
 * their protocol version from the method element, and that version decides which attributes are
 * expected. Messages with no payload are read with ReadHeaderOnly.
 */
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/StatusAttributes.h"

#include <memory>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // ReadOverallStatusXml looks elements and attributes up by these same names, so renaming
        // one stops messages from other peers being read.
        constexpr const char* OverallStatusName = "overallStatus";
        constexpr const char* AllSessionsName = "overallStatusOfAllSessions";
        constexpr const char* TransferStatusName = "transferStatus";
        constexpr const char* SessionIdName = "sessionID";
        constexpr const char* ConnectionTimeName = "connectionTime";
        constexpr const char* UserNameName = "userName";
        constexpr const char* VantorelIdName = "vantorelID";
        constexpr const char* RemoteEndPointAddressName = "remoteEndPointAddress";
        constexpr const char* LocalEndPointAddressName = "localEndPointAddress";

        using Types::Transfer::PendingJobsSnapshot;

        // The protocol version the status records inside a method element are read with.
        int ReadCheckedProtocolVersion(const tinyxml2::XMLElement* methodElement)
        {
            // The version comes from the method element, not from each "overallStatus" child, so
            // every record in one message is read with the same version.
            const std::int32_t version = MessageHeader::ReadProtocolVersion(methodElement);
            // Validation runs before any record is parsed, so an unsupported version fails the
            // whole message.
            MessageHeader::ValidateProtocolVersion(version);
            return version;
        }
    }

    // The six identity attributes are always written here, whatever the peer's version.
    // ReadOverallStatusXml reads them only from version 2 on.
    void WriteOverallStatusXml(const Channel::OverallStatus& status, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        // builder.Element() is the new "overallStatus" element. Every attribute and list below
        // goes on it, not on parent.
        Pal::Xml::NewChildElement builder(parent, OverallStatusName);
        tinyxml2::XMLElement* element = builder.Element();
        Pal::Xml::SetGuidAttribute(SessionIdName, status.SessionID().GetGuid(), element);
        Pal::Xml::SetStringAttribute(ConnectionTimeName, status.ConnectionTime().ToIsoString(), element);
        // The name is encoded here but not decoded on read, so the reader ends up with the encoded
        // text rather than the name as given.
        Pal::Xml::SetStringAttribute(UserNameName, Pal::UrlEncodeString(status.UserName()), element);
        Pal::Xml::SetGuidAttribute(VantorelIdName, status.VantorelID().GetGuid(), element);
        Pal::Xml::SetStringAttribute(RemoteEndPointAddressName, status.RemoteEndPointAddress(), element);
        Pal::Xml::SetStringAttribute(LocalEndPointAddressName, status.LocalEndPointAddress(), element);
        Types::IO::DiskStatus::WriteListXml(status.DiskStatusList(), element);
        WriteMountPointsVersion(status.MountPointsVersion(), element);
        // A null transfer status writes no "transferStatus" child, and the reader then leaves its
        // pointer empty.
        if (const Types::Transfer::TransferStatus* transfer = status.TransferStatus())
            Types::Transfer::TransferStatus::WriteXml(*transfer, element);
        PendingJobsSnapshot::WriteListXml(status.PendingJobsSnapshots(), element);
    }

    // Below protocol version 2 the identity attributes are not read at all. The session, server ID
    // and time keep their default values, and the name and both addresses stay empty.
    Channel::OverallStatus ReadOverallStatusXml(const tinyxml2::XMLElement* element, int protocolVersion)
    {
        Pal::Xml::ThrowIfNullElement(element);
        Types::Identifiers::SessionID sessionID;
        Pal::DateTime connectionTime;
        std::string userName;
        Types::Identifiers::ServerApplicationID vantorelID;
        std::string localEndPointAddress;
        std::string remoteEndPointAddress;
        // From version 2 on, all six identity attributes are read with the non-optional getters.
        if (protocolVersion >= 2)
        {
            // ParseIso reads the text that ToIsoString wrote in WriteOverallStatusXml.
            connectionTime = Pal::DateTime::ParseIso(Pal::Xml::GetStringAttribute(ConnectionTimeName, element));
            sessionID = Types::Identifiers::SessionID(Pal::Xml::GetGuidAttribute(SessionIdName, element));
            // Peers have always read the name as it stands, so the encoded form is what they keep and show.
            userName = Pal::Xml::GetStringAttribute(UserNameName, element);
            vantorelID = Types::Identifiers::ServerApplicationID(Pal::Xml::GetGuidAttribute(VantorelIdName, element));
            localEndPointAddress = Pal::Xml::GetStringAttribute(LocalEndPointAddressName, element);
            remoteEndPointAddress = Pal::Xml::GetStringAttribute(RemoteEndPointAddressName, element);
        }
        // The disk list, mount-point version, transfer status and snapshots are read at every
        // version, so a version 1 record still yields them.
        std::vector<Types::IO::DiskStatus> diskStatusList = Types::IO::DiskStatus::ReadListXml(element);
        const std::optional<std::int32_t> mountPointsVersion = ReadMountPointsVersion(element);
        std::unique_ptr<Types::Transfer::TransferStatus> transferStatus;
        // Only the first "transferStatus" child is read. If there is none, transferStatus stays
        // null, matching a status written without one.
        if (const tinyxml2::XMLElement* transfer = element->FirstChildElement(TransferStatusName))
            transferStatus = Types::Transfer::TransferStatus::ReadXml(transfer, protocolVersion);
        std::vector<PendingJobsSnapshot> snapshots = PendingJobsSnapshot::ReadListXml(element);
        // The constructor takes the local address before the remote one, while the writer writes
        // remote first. Only the attribute names tie the two together, so keep the order here in
        // step with the constructor.
        return Channel::OverallStatus(sessionID, connectionTime, std::move(userName), vantorelID,
                                      std::move(localEndPointAddress), std::move(remoteEndPointAddress),
                                      std::move(diskStatusList), mountPointsVersion, std::move(transferStatus),
                                      std::move(snapshots));
    }

    Channel::OverallStatus ReadOverallStatusPayload(const tinyxml2::XMLElement* methodElement)
    {
        Pal::Xml::ThrowIfNullElement(methodElement);
        // The record is looked for as a direct child of the method element, which is where ToXml
        // puts it by passing the method element as parent.
        const tinyxml2::XMLElement* status = methodElement->FirstChildElement(OverallStatusName);
        if (status == nullptr)
            Pal::Throw("Overall status is missing from response.");
        // The version is read and checked while the arguments are evaluated, so an unsupported
        // version throws before any record attribute is touched.
        return ReadOverallStatusXml(status, ReadCheckedProtocolVersion(methodElement));
    }

    // All records go into one "overallStatusOfAllSessions" element, one "overallStatus" child
    // each, in vector order. An empty vector still writes the empty wrapper, which reads back as
    // an empty vector.
    void WriteOverallStatusOfAllSessions(const std::vector<Channel::OverallStatus>& statuses, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        Pal::Xml::NewChildElement list(parent, AllSessionsName);
        for (const Channel::OverallStatus& status : statuses)
            WriteOverallStatusXml(status, list.Element());
    }

    std::vector<Channel::OverallStatus> ReadOverallStatusOfAllSessions(const tinyxml2::XMLElement* methodElement)
    {
        Pal::Xml::ThrowIfNullElement(methodElement);
        const tinyxml2::XMLElement* list = methodElement->FirstChildElement(AllSessionsName);
        // A missing wrapper throws, unlike an empty one, which is a valid answer of zero sessions.
        if (list == nullptr)
            Pal::Throw("overallStatusOfAllSessions tag is missing in response received.");
        // The version is read once, outside the loop, so a list of three records costs one version
        // check.
        const int version = ReadCheckedProtocolVersion(methodElement);
        std::vector<Channel::OverallStatus> statuses;
        // Only siblings named "overallStatus" are visited, so other children of the wrapper are
        // skipped. Records keep their document order.
        for (const tinyxml2::XMLElement* entry = list->FirstChildElement(OverallStatusName); entry != nullptr;
             entry = entry->NextSiblingElement(OverallStatusName))
            statuses.push_back(ReadOverallStatusXml(entry, version));
        return statuses;
    }

    // overallStatus

    OverallStatusRequest::OverallStatusRequest(const std::optional<Pal::Guid>& messageID,
                                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                                               std::vector<PendingJobsSnapshot> pendingJobsSnapshots)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , pendingJobsSnapshots(std::move(pendingJobsSnapshots))
    {
    }

    // The payload is only the snapshot list, written into the method element by the lambda that
    // WriteMessage runs.
    std::string OverallStatusRequest::ToXml(const OverallStatusRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            PendingJobsSnapshot::WriteListXml(request.pendingJobsSnapshots, element);
        });
    }

    // The snapshot list is read from the method element, where ToXml wrote it.
    OwnedMessage<OverallStatusRequest> OverallStatusRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        // The messageID and softwareVersion read here are passed unchanged to the constructor.
        const ReceivedHeader header = ReadMessageHeader(element);
        return MakeOwnedMessage<OverallStatusRequest>(header.messageID, header.softwareVersion,
                                                      PendingJobsSnapshot::ReadListXml(element));
    }

    // Frees a message made by FromXml through MakeOwnedMessage.
    void OverallStatusRequest::Destroy(OverallStatusRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    OverallStatusResponse::OverallStatusResponse(const std::optional<Pal::Guid>& messageID,
                                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                 Channel::OverallStatus overallStatus)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , overallStatus(std::move(overallStatus))
    {
    }

    std::string OverallStatusResponse::ToXml(const OverallStatusResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            // The record becomes a child of the method element, which is where
            // ReadOverallStatusPayload looks for it.
            WriteOverallStatusXml(response.overallStatus, element);
        });
    }

    OwnedMessage<OverallStatusResponse> OverallStatusResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // A response without an "overallStatus" child throws here with "Overall status is missing
        // from response.".
        return MakeOwnedMessage<OverallStatusResponse>(header.messageID, header.softwareVersion,
                                                       ReadOverallStatusPayload(element));
    }

    void OverallStatusResponse::Destroy(OverallStatusResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // getOverallStatusOfAllSessions

    GetOverallStatusOfAllSessionsRequest::GetOverallStatusOfAllSessionsRequest(
        const std::optional<Pal::Guid>& messageID, const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string GetOverallStatusOfAllSessionsRequest::ToXml(const GetOverallStatusOfAllSessionsRequest& request)
    {
        // No lambda is passed, so the method element carries only the header.
        return WriteMessage(RequestElementName, MethodName, request);
    }

    OwnedMessage<GetOverallStatusOfAllSessionsRequest> GetOverallStatusOfAllSessionsRequest::FromXml(
        const tinyxml2::XMLElement* element)
    {
        // Only the header is read, because this request carries nothing else.
        return ReadHeaderOnly<GetOverallStatusOfAllSessionsRequest>(element);
    }

    void GetOverallStatusOfAllSessionsRequest::Destroy(GetOverallStatusOfAllSessionsRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    GetOverallStatusOfAllSessionsResponse::GetOverallStatusOfAllSessionsResponse(
        const std::optional<Pal::Guid>& messageID,
        const std::optional<Types::SoftwareVersion>& softwareVersion,
        std::vector<Channel::OverallStatus> statuses)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , statuses(std::move(statuses))
    {
    }

    std::string GetOverallStatusOfAllSessionsResponse::ToXml(const GetOverallStatusOfAllSessionsResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            // The wrapper is written even for zero sessions, which ReadOverallStatusOfAllSessions
            // needs in order not to throw.
            WriteOverallStatusOfAllSessions(response.statuses, element);
        });
    }

    OwnedMessage<GetOverallStatusOfAllSessionsResponse> GetOverallStatusOfAllSessionsResponse::FromXml(
        const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The wrapper must be present, but it may hold zero records.
        return MakeOwnedMessage<GetOverallStatusOfAllSessionsResponse>(header.messageID, header.softwareVersion,
                                                                       ReadOverallStatusOfAllSessions(element));
    }

    void GetOverallStatusOfAllSessionsResponse::Destroy(GetOverallStatusOfAllSessionsResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // setClientUploadTransferOverallStatus

    SetClientUploadTransferOverallStatusRequest::SetClientUploadTransferOverallStatusRequest(
        const std::optional<Pal::Guid>& messageID,
        const std::optional<Types::SoftwareVersion>& softwareVersion,
        Channel::OverallStatus overallStatus,
        std::vector<PendingJobsSnapshot> pendingJobsSnapshots)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , overallStatus(std::move(overallStatus))
        , pendingJobsSnapshots(std::move(pendingJobsSnapshots))
    {
    }

    std::string SetClientUploadTransferOverallStatusRequest::ToXml(const SetClientUploadTransferOverallStatusRequest& request)
    {
        // The record carries its own snapshot list inside "overallStatus", and a second list is
        // written beside it, directly under the method element.
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteOverallStatusXml(request.overallStatus, element);
            PendingJobsSnapshot::WriteListXml(request.pendingJobsSnapshots, element);
        });
    }

    OwnedMessage<SetClientUploadTransferOverallStatusRequest> SetClientUploadTransferOverallStatusRequest::FromXml(
        const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // These snapshots are taken from the method element. ReadOverallStatusXml reads the
        // record's own list from the record element into the status.
        std::vector<PendingJobsSnapshot> snapshots = PendingJobsSnapshot::ReadListXml(element);
        // If the request has no "overallStatus" child, this throws after the snapshots have been
        // read, so the whole message fails.
        Channel::OverallStatus status = ReadOverallStatusPayload(element);
        return MakeOwnedMessage<SetClientUploadTransferOverallStatusRequest>(header.messageID, header.softwareVersion,
                                                                             std::move(status), std::move(snapshots));
    }

    void SetClientUploadTransferOverallStatusRequest::Destroy(SetClientUploadTransferOverallStatusRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    SetClientUploadTransferOverallStatusResponse::SetClientUploadTransferOverallStatusResponse(
        const std::optional<Pal::Guid>& messageID, const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string SetClientUploadTransferOverallStatusResponse::ToXml(const SetClientUploadTransferOverallStatusResponse& response)
    {
        // Only the header is written, because the response only acknowledges the report.
        return WriteMessage(ResponseElementName, MethodName, response);
    }

    OwnedMessage<SetClientUploadTransferOverallStatusResponse> SetClientUploadTransferOverallStatusResponse::FromXml(
        const tinyxml2::XMLElement* element)
    {
        // Only the header is read, matching what ToXml writes.
        return ReadHeaderOnly<SetClientUploadTransferOverallStatusResponse>(element);
    }

    // Frees a message made by FromXml through MakeOwnedMessage.
    void SetClientUploadTransferOverallStatusResponse::Destroy(SetClientUploadTransferOverallStatusResponse* response) noexcept
    {
        DestroyMessage(response);
    }
}
