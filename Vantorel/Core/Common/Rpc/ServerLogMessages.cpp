/*
 * Converts the two log-reading methods to and from XML. Each ToXml hands the element name, the
 * method name and the message header to WriteMessage, adding its payload through a callback that
 * receives the method element. Each FromXml first reads the shared header with ReadMessageHeader,
 * then reads the payload from the same element, and builds the result with MakeOwnedMessage. The
 * matching Destroy is what that owned result is later freed with. Every constructor passes its
 * struct's ProtocolVersion to MessageHeader, so an outgoing message always states the version of
 * the type that built it.
 */
#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"

#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Types/Logging/ServerLogInformation.h"

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // Both the writer and the reader of the user report response use this one constant, so the
        // attribute's spelling cannot differ between the two sides.
        constexpr const char* TotalNumberOfRecordsName = "totalNumberOfRecords";
    }

    // getServerLogInformation

    GetServerLogInformationRequest::GetServerLogInformationRequest(const std::optional<Pal::Guid>& messageID,
                                                                   const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    // The request carries nothing beyond its header, so no payload callback is passed and only the
    // header's attributes reach the document.
    std::string GetServerLogInformationRequest::ToXml(const GetServerLogInformationRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request);
    }

    OwnedMessage<GetServerLogInformationRequest> GetServerLogInformationRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        // Only the message ID and the software version are taken from the element, because the
        // request has no other field to fill.
        const ReceivedHeader header = ReadMessageHeader(element);
        return MakeOwnedMessage<GetServerLogInformationRequest>(header.messageID, header.softwareVersion);
    }

    void GetServerLogInformationRequest::Destroy(GetServerLogInformationRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    GetServerLogInformationResponse::GetServerLogInformationResponse(const std::optional<Pal::Guid>& messageID,
                                                                     const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                     std::string logPayload)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , logPayload(std::move(logPayload))
    {
    }

    std::string GetServerLogInformationResponse::ToXml(const GetServerLogInformationResponse& response)
    {
        // The callback gets the method element that WriteMessage created, and it writes the log
        // text onto that element through ServerLogInformation.
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            Types::Logging::ServerLogInformation::WriteXml(response.logPayload, element);
        });
    }

    OwnedMessage<GetServerLogInformationResponse> GetServerLogInformationResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The log text is read from the same method element the header was read from, using the
        // reader that matches the writer in ToXml.
        return MakeOwnedMessage<GetServerLogInformationResponse>(header.messageID, header.softwareVersion,
                                                                 Types::Logging::ServerLogInformation::ReadXml(element));
    }

    void GetServerLogInformationResponse::Destroy(GetServerLogInformationResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // getUserReportLogInformation

    GetUserReportLogInformationRequest::GetUserReportLogInformationRequest(
        const std::optional<Pal::Guid>& messageID,
        const std::optional<Types::SoftwareVersion>& softwareVersion,
        Types::Logging::UserReportLogQuery query)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , query(std::move(query))
    {
    }

    std::string GetUserReportLogInformationRequest::ToXml(const GetUserReportLogInformationRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            // Only the query's own writer touches the element here, so the request's payload is
            // exactly what UserReportLogQuery::WriteXml puts there.
            Types::Logging::UserReportLogQuery::WriteXml(request.query, element);
        });
    }

    OwnedMessage<GetUserReportLogInformationRequest> GetUserReportLogInformationRequest::FromXml(
        const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The query is rebuilt by the ReadXml that pairs with the writer above, so both sides of
        // its encoding are kept in one type.
        return MakeOwnedMessage<GetUserReportLogInformationRequest>(header.messageID, header.softwareVersion,
                                                                    Types::Logging::UserReportLogQuery::ReadXml(element));
    }

    void GetUserReportLogInformationRequest::Destroy(GetUserReportLogInformationRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    GetUserReportLogInformationResponse::GetUserReportLogInformationResponse(
        const std::optional<Pal::Guid>& messageID,
        const std::optional<Types::SoftwareVersion>& softwareVersion,
        std::vector<Types::Logging::UserReportLogInformation> userReportLogInformations,
        const std::optional<std::int32_t>& totalNumberOfRecords)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , userReportLogInformations(std::move(userReportLogInformations))
        , totalNumberOfRecords(totalNumberOfRecords)
    {
    }

    std::string GetUserReportLogInformationResponse::ToXml(const GetUserReportLogInformationResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            // The records are written first, and the total then follows as an attribute on the
            // same method element.
            Types::Logging::UserReportLogInformation::WriteListXml(response.userReportLogInformations, element);
            // The total goes through the optional-attribute setter, so an unset total is passed on
            // as an unset optional rather than as a number chosen here.
            Pal::Xml::SetOptionalInt32Attribute(TotalNumberOfRecordsName, response.totalNumberOfRecords, element);
        });
    }

    OwnedMessage<GetUserReportLogInformationResponse> GetUserReportLogInformationResponse::FromXml(
        const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The total is read into an optional before the list is parsed, so a response that has no
        // totalNumberOfRecords attribute keeps an empty total.
        const std::optional<std::int32_t> total = Pal::Xml::GetOptionalInt32Attribute(TotalNumberOfRecordsName, element);
        // The records are parsed from the same method element that carried the header and the
        // total.
        return MakeOwnedMessage<GetUserReportLogInformationResponse>(
            header.messageID, header.softwareVersion, Types::Logging::UserReportLogInformation::ReadListXml(element), total);
    }

    // This is the deleter for what FromXml hands out. It only forwards to DestroyMessage and is
    // declared noexcept.
    void GetUserReportLogInformationResponse::Destroy(GetUserReportLogInformationResponse* response) noexcept
    {
        DestroyMessage(response);
    }
}
