/*
 * Serializes the administration request and response pairs to XML strings and parses them back
 * from a method element. Each ToXml hands WriteMessage the request or response element name, the
 * MethodName the pair shares and the message, plus a lambda that writes the body onto the method
 * element when there is one. Header-only messages pass no lambda and are read back through
 * ReadHeaderOnly. Every other FromXml reads the header first with ReadMessageHeader, then the body
 * fields, and builds the result with MakeOwnedMessage. The two set responses share one writer and
 * one reader for their data version and share names, kept in the anonymous namespace.
 */
#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/MountPointNames.h"

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // Writer and reader use the same constant for each attribute name, so the two sides cannot
        // drift apart in spelling.
        constexpr const char* ReplaceAllName = "replaceAll";
        constexpr const char* DataVersionName = "dataVersion";

        // The answer of both "set" methods: the host's data version, then the share names.
        void WriteDataVersionAndMountPoints(std::int32_t dataVersion, const std::vector<std::wstring>& mountPoints,
                                            tinyxml2::XMLElement* element)
        {
            // dataVersion goes on the method element as an attribute, and the share names are
            // written into that same element.
            Pal::Xml::SetInt32Attribute(DataVersionName, dataVersion, element);
            WriteMountPointNames(mountPoints, element);
        }

        // This is a template over the response type because both set responses take the same
        // constructor arguments: the header fields, the data version and the share names.
        template <typename Message>
        OwnedMessage<Message> ReadDataVersionAndMountPoints(const tinyxml2::XMLElement* element)
        {
            const ReceivedHeader header = ReadMessageHeader(element);
            // The header and dataVersion are bound to locals because C++ leaves the evaluation
            // order of function arguments unspecified. Binding them fixes the order as header,
            // then dataVersion, then the share names, so when both body fields are missing the
            // dataVersion error is the one raised.
            const std::int32_t dataVersion = Pal::Xml::GetInt32Attribute(DataVersionName, element);
            return MakeOwnedMessage<Message>(header.messageID, header.softwareVersion, dataVersion,
                                             ReadMountPointNames(element));
        }
    }

    void WriteUserAccountDatas(const std::vector<User::UserAccountData>& accounts, tinyxml2::XMLElement* element)
    {
        // This uses MessageSerialization, the same mode ReadUserAccountDatas passes, so a list
        // written here reads back in the same form.
        User::UserAccountData::WriteListXml(accounts, element, User::UserAccountRecordVersion, User::MessageSerialization);
    }

    std::vector<User::UserAccountData> ReadUserAccountDatas(const tinyxml2::XMLElement* element)
    {
        // The list is returned by value and goes straight into the constructors' by-value
        // parameter, which they move into the member.
        return User::UserAccountData::FromXml(element, User::MessageSerialization);
    }

    void WriteReplaceAll(const std::optional<bool>& replaceAll, tinyxml2::XMLElement* element)
    {
        // Round trip with ReadReplaceAll: nullopt writes nothing and reads back as nullopt, while
        // true and false are written out and read back unchanged.
        Pal::Xml::SetOptionalBoolAttribute(ReplaceAllName, replaceAll, element);
    }

    std::optional<bool> ReadReplaceAll(const tinyxml2::XMLElement* element)
    {
        // The element is checked before the lookup, so a null element fails here instead of being
        // read as a missing attribute and returned as none.
        Pal::Xml::ThrowIfNullElement(element);
        return Pal::Xml::GetOptionalBoolAttribute(ReplaceAllName, element);
    }

    // getUserAccountData

    GetUserAccountDataRequest::GetUserAccountDataRequest(const std::optional<Pal::Guid>& messageID,
                                                         const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string GetUserAccountDataRequest::ToXml(const GetUserAccountDataRequest& request)
    {
        // No body writer is passed, so this file adds nothing to the method element beyond what
        // WriteMessage writes for the header.
        return WriteMessage(RequestElementName, MethodName, request);
    }

    OwnedMessage<GetUserAccountDataRequest> GetUserAccountDataRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        // No body is read; ReadHeaderOnly builds the message from the header alone, matching the
        // constructor that takes only messageID and softwareVersion.
        return ReadHeaderOnly<GetUserAccountDataRequest>(element);
    }

    void GetUserAccountDataRequest::Destroy(GetUserAccountDataRequest* request) noexcept
    {
        // Declared noexcept because it serves as the deleter of FromXml's result; it only forwards
        // to DestroyMessage.
        DestroyMessage(request);
    }

    // The accounts are taken by value and moved into the member, so a caller passing an rvalue
    // vector avoids a copy. MessageHeader receives this struct's ProtocolVersion, which is 1.
    GetUserAccountDataResponse::GetUserAccountDataResponse(const std::optional<Pal::Guid>& messageID,
                                                           const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                           std::vector<User::UserAccountData> userAccountDatas)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , userAccountDatas(std::move(userAccountDatas))
    {
    }

    std::string GetUserAccountDataResponse::ToXml(const GetUserAccountDataResponse& response)
    {
        // The lambda captures the response by reference, so it must not outlive this WriteMessage
        // call; it writes the account list into the method element.
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            WriteUserAccountDatas(response.userAccountDatas, element);
        });
    }

    OwnedMessage<GetUserAccountDataResponse> GetUserAccountDataResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        // The header is bound to a local first so that it is read before the account list.
        const ReceivedHeader header = ReadMessageHeader(element);
        return MakeOwnedMessage<GetUserAccountDataResponse>(header.messageID, header.softwareVersion,
                                                            ReadUserAccountDatas(element));
    }

    void GetUserAccountDataResponse::Destroy(GetUserAccountDataResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // setUserAccountData

    SetUserAccountDataRequest::SetUserAccountDataRequest(const std::optional<Pal::Guid>& messageID,
                                                         const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                         std::vector<User::UserAccountData> userAccountDatas,
                                                         const std::optional<bool>& replaceAll)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , userAccountDatas(std::move(userAccountDatas))
        , replaceAll(replaceAll)
    {
    }

    std::string SetUserAccountDataRequest::ToXml(const SetUserAccountDataRequest& request)
    {
        // Both writers target the same method element: first the account list, then the optional
        // replaceAll attribute.
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            WriteUserAccountDatas(request.userAccountDatas, element);
            WriteReplaceAll(request.replaceAll, element);
        });
    }

    OwnedMessage<SetUserAccountDataRequest> SetUserAccountDataRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // replaceAll is read into a local so it is evaluated after the header and before the
        // accounts, whatever order the compiler picks for the arguments of MakeOwnedMessage.
        const std::optional<bool> replaceAll = ReadReplaceAll(element);
        return MakeOwnedMessage<SetUserAccountDataRequest>(header.messageID, header.softwareVersion,
                                                           ReadUserAccountDatas(element), replaceAll);
    }

    void SetUserAccountDataRequest::Destroy(SetUserAccountDataRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    SetUserAccountDataResponse::SetUserAccountDataResponse(const std::optional<Pal::Guid>& messageID,
                                                           const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                           std::int32_t dataVersion,
                                                           std::vector<std::wstring> mountPoints)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , dataVersion(dataVersion)
        , mountPoints(std::move(mountPoints))
    {
    }

    // This has the same body as SetMountPointInformationResponse::ToXml; both go through
    // WriteDataVersionAndMountPoints, so the two set responses share one wire form.
    std::string SetUserAccountDataResponse::ToXml(const SetUserAccountDataResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            WriteDataVersionAndMountPoints(response.dataVersion, response.mountPoints, element);
        });
    }

    OwnedMessage<SetUserAccountDataResponse> SetUserAccountDataResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        // This shares the reader template with SetMountPointInformationResponse; the template
        // argument only picks the type MakeOwnedMessage builds.
        return ReadDataVersionAndMountPoints<SetUserAccountDataResponse>(element);
    }

    void SetUserAccountDataResponse::Destroy(SetUserAccountDataResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // getMountPointInformation

    GetMountPointInformationRequest::GetMountPointInformationRequest(const std::optional<Pal::Guid>& messageID,
                                                                     const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string GetMountPointInformationRequest::ToXml(const GetMountPointInformationRequest& request)
    {
        // Header-only, like the other get requests: the list it asks for comes back in
        // GetMountPointInformationResponse.
        return WriteMessage(RequestElementName, MethodName, request);
    }

    OwnedMessage<GetMountPointInformationRequest> GetMountPointInformationRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        return ReadHeaderOnly<GetMountPointInformationRequest>(element);
    }

    void GetMountPointInformationRequest::Destroy(GetMountPointInformationRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    GetMountPointInformationResponse::GetMountPointInformationResponse(
        const std::optional<Pal::Guid>& messageID,
        const std::optional<Types::SoftwareVersion>& softwareVersion,
        std::vector<Types::IO::MountPointInformation> mountPointInformations)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPointInformations(std::move(mountPointInformations))
    {
    }

    std::string GetMountPointInformationResponse::ToXml(const GetMountPointInformationResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            // MountPointInformation::WriteListXml is also what SetMountPointInformationRequest
            // uses, so a list from this answer and the list in a set request have one form.
            Types::IO::MountPointInformation::WriteListXml(response.mountPointInformations, element);
        });
    }

    OwnedMessage<GetMountPointInformationResponse> GetMountPointInformationResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // ReadListXml is the counterpart of the WriteListXml used in ToXml, and the list it
        // returns is passed straight to the constructor.
        return MakeOwnedMessage<GetMountPointInformationResponse>(header.messageID, header.softwareVersion,
                                                                  Types::IO::MountPointInformation::ReadListXml(element));
    }

    void GetMountPointInformationResponse::Destroy(GetMountPointInformationResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // setMountPointInformation

    SetMountPointInformationRequest::SetMountPointInformationRequest(
        const std::optional<Pal::Guid>& messageID,
        const std::optional<Types::SoftwareVersion>& softwareVersion,
        std::vector<Types::IO::MountPointInformation> mountPointInformations)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , mountPointInformations(std::move(mountPointInformations))
    {
    }

    std::string SetMountPointInformationRequest::ToXml(const SetMountPointInformationRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            Types::IO::MountPointInformation::WriteListXml(request.mountPointInformations, element);
        });
    }

    OwnedMessage<SetMountPointInformationRequest> SetMountPointInformationRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The header is read first here too, as a local, before the list is parsed.
        return MakeOwnedMessage<SetMountPointInformationRequest>(header.messageID, header.softwareVersion,
                                                                 Types::IO::MountPointInformation::ReadListXml(element));
    }

    void SetMountPointInformationRequest::Destroy(SetMountPointInformationRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    SetMountPointInformationResponse::SetMountPointInformationResponse(
        const std::optional<Pal::Guid>& messageID,
        const std::optional<Types::SoftwareVersion>& softwareVersion,
        std::int32_t dataVersion,
        std::vector<std::wstring> mountPoints)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , dataVersion(dataVersion)
        , mountPoints(std::move(mountPoints))
    {
    }

    std::string SetMountPointInformationResponse::ToXml(const SetMountPointInformationResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            WriteDataVersionAndMountPoints(response.dataVersion, response.mountPoints, element);
        });
    }

    OwnedMessage<SetMountPointInformationResponse> SetMountPointInformationResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        return ReadDataVersionAndMountPoints<SetMountPointInformationResponse>(element);
    }

    void SetMountPointInformationResponse::Destroy(SetMountPointInformationResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // getAdvancedInformation

    GetAdvancedInformationRequest::GetAdvancedInformationRequest(const std::optional<Pal::Guid>& messageID,
                                                                 const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string GetAdvancedInformationRequest::ToXml(const GetAdvancedInformationRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request);
    }

    OwnedMessage<GetAdvancedInformationRequest> GetAdvancedInformationRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        return ReadHeaderOnly<GetAdvancedInformationRequest>(element);
    }

    void GetAdvancedInformationRequest::Destroy(GetAdvancedInformationRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    // The response owns the advanced information, which is moved in. Nothing is checked here; the
    // null check happens only when ToXml runs.
    GetAdvancedInformationResponse::GetAdvancedInformationResponse(const std::optional<Pal::Guid>& messageID,
                                                                   const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                   Types::Network::OwnedAdvancedInformation advancedInformation)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , advancedInformation(std::move(advancedInformation))
    {
    }

    std::string GetAdvancedInformationResponse::ToXml(const GetAdvancedInformationResponse& response)
    {
        // This check runs before WriteMessage because the body lambda dereferences the pointer; a
        // null value throws before any document is built.
        Pal::CheckNotNull(response.advancedInformation, "advancedInformation");
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            // WriteXml takes the record by reference; FromXml reads it back with the matching
            // AdvancedInformation::ReadXml.
            Types::Network::AdvancedInformation::WriteXml(*response.advancedInformation, element);
        });
    }

    OwnedMessage<GetAdvancedInformationResponse> GetAdvancedInformationResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        return MakeOwnedMessage<GetAdvancedInformationResponse>(header.messageID, header.softwareVersion,
                                                                Types::Network::AdvancedInformation::ReadXml(element));
    }

    void GetAdvancedInformationResponse::Destroy(GetAdvancedInformationResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // setAdvancedInformation

    SetAdvancedInformationRequest::SetAdvancedInformationRequest(const std::optional<Pal::Guid>& messageID,
                                                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                 const std::optional<Channel::ChannelType>& preferredChannelType)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , preferredChannelType(preferredChannelType)
    {
    }

    std::string SetAdvancedInformationRequest::ToXml(const SetAdvancedInformationRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            // The request stores only the preferred channel type, so a ConnectionConfiguration is
            // built around it just for writing; an empty optional is wrapped as it is.
            Types::Network::ConnectionConfiguration::WriteXml(Types::Network::ConnectionConfiguration{request.preferredChannelType},
                                                              element);
        });
    }

    OwnedMessage<SetAdvancedInformationRequest> SetAdvancedInformationRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The parsed ConnectionConfiguration is passed in the constructor's preferredChannelType
        // position, and the request keeps only the channel type.
        return MakeOwnedMessage<SetAdvancedInformationRequest>(header.messageID, header.softwareVersion,
                                                               Types::Network::ConnectionConfiguration::ReadXml(element));
    }

    void SetAdvancedInformationRequest::Destroy(SetAdvancedInformationRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    SetAdvancedInformationResponse::SetAdvancedInformationResponse(const std::optional<Pal::Guid>& messageID,
                                                                   const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string SetAdvancedInformationResponse::ToXml(const SetAdvancedInformationResponse& response)
    {
        // Only the header is written; neither side writes or reads a body for this answer.
        return WriteMessage(ResponseElementName, MethodName, response);
    }

    OwnedMessage<SetAdvancedInformationResponse> SetAdvancedInformationResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        // This response is read through ReadHeaderOnly, like the header-only requests.
        return ReadHeaderOnly<SetAdvancedInformationResponse>(element);
    }

    void SetAdvancedInformationResponse::Destroy(SetAdvancedInformationResponse* response) noexcept
    {
        DestroyMessage(response);
    }
}
