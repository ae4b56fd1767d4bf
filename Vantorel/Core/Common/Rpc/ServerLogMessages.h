/*
 * Declares a request struct and a response struct for each log-reading method. Each struct derives
 * from MessageHeader, and each pair shares one MethodName. A struct's ProtocolVersion is the value
 * its constructor hands to the header. Its SizeCap tells whether the message may carry lists: both
 * requests are Small and both responses are List, since only the answers bring back log text or
 * records. All four types expose the same static ToXml, FromXml and Destroy, so each one is
 * encoded, decoded and freed through the same entry points.
 */
#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/MessageHeader.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeCap.h"
#include "Vantorel/Core/Types/Logging/UserReportLogInformation.h"
#include "Vantorel/Core/Types/Logging/UserReportLogQuery.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2
{
    // The forward declaration lets the FromXml signatures name the element pointer without this
    // header having to include tinyxml2.
    class XMLElement;
}

// The messages by which an administrator reads a server's log and its user report. Each class has
// ToXml (the whole document), FromXml (from the method element; an "exception" element throws the
// peer's message) and Destroy (the deleter of what FromXml hands out).
namespace Vantorel::Core::Common::Rpc
{
    struct GetServerLogInformationRequest : MessageHeader
    {
        // The text is identical to the response's MethodName, because a request and its answer
        // name the same method.
        static constexpr const char* MethodName = "getServerLogInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        // It is Small because the request holds nothing beyond its header.
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetServerLogInformationRequest(const std::optional<Pal::Guid>& messageID,
                                       const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const GetServerLogInformationRequest& request);
        static OwnedMessage<GetServerLogInformationRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetServerLogInformationRequest* request) noexcept;
    };

    struct GetServerLogInformationResponse : MessageHeader
    {
        static constexpr const char* MethodName = "getServerLogInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        // It is List because the answer carries the whole log text in a single message.
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        GetServerLogInformationResponse(const std::optional<Pal::Guid>& messageID,
                                        const std::optional<Types::SoftwareVersion>& softwareVersion,
                                        std::string logPayload);

        std::string logPayload; // the log text, UTF-8

        static std::string ToXml(const GetServerLogInformationResponse& response);
        static OwnedMessage<GetServerLogInformationResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetServerLogInformationResponse* response) noexcept;
    };

    // The query travels as attributes of the method element.
    struct GetUserReportLogInformationRequest : MessageHeader
    {
        static constexpr const char* MethodName = "getUserReportLogInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        // It stays Small even though it carries a query, because the query travels as attributes
        // and not as a list.
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetUserReportLogInformationRequest(const std::optional<Pal::Guid>& messageID,
                                           const std::optional<Types::SoftwareVersion>& softwareVersion,
                                           Types::Logging::UserReportLogQuery query);

        // This field is written and read entirely by UserReportLogQuery's own XML functions.
        Types::Logging::UserReportLogQuery query;

        static std::string ToXml(const GetUserReportLogInformationRequest& request);
        static OwnedMessage<GetUserReportLogInformationRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetUserReportLogInformationRequest* request) noexcept;
    };

    // The records of the query and, from the server, the total that its host counted for the query.
    struct GetUserReportLogInformationResponse : MessageHeader
    {
        static constexpr const char* MethodName = "getUserReportLogInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        // It is List because the answer brings back a list of records, one element per record.
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        GetUserReportLogInformationResponse(const std::optional<Pal::Guid>& messageID,
                                            const std::optional<Types::SoftwareVersion>& softwareVersion,
                                            std::vector<Types::Logging::UserReportLogInformation> userReportLogInformations,
                                            const std::optional<std::int32_t>& totalNumberOfRecords);

        // This holds one entry for each record the server returned for the query.
        std::vector<Types::Logging::UserReportLogInformation> userReportLogInformations;
        // It is empty when the received element has no totalNumberOfRecords attribute. It is never
        // derived from the size of the list above.
        std::optional<std::int32_t> totalNumberOfRecords;

        // Writes the records first and then the total, both onto the method element.
        static std::string ToXml(const GetUserReportLogInformationResponse& response);
        // One unreadable record fails the whole response.
        static OwnedMessage<GetUserReportLogInformationResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetUserReportLogInformationResponse* response) noexcept;
    };
}
