/*
 * Encodes and decodes the session-level messages authentication, verifySession, closeController
 * and setDynamicBandwidth. Every ToXml passes the element name, the method name and the header to
 * WriteMessage, along with a WritePayload or inline callback that sets attributes on the method
 * element. Every FromXml reads the shared header first and then the payload from that same
 * element, while messages that have no payload go through ReadHeaderOnly. The helpers in the
 * anonymous namespace hold the wire rules these payloads share: unset optional identifiers are
 * left out, the user name and password are URL-decoded on receipt, and a failed password decode
 * never repeats the password's text.
 */
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/EnumerationAttributes.h"
#include "Vantorel/Core/Common/Rpc/MountPointNames.h"
#include "Vantorel/Core/Types/Network/BandwidthAttributes.h"

#include <exception>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // The same name is used twice: as an attribute of the authentication request and as the
        // name of a child element in the authentication response.
        constexpr const char* SoftwareVersionName = "softwareVersion";
        constexpr const char* UsernameName = "username";
        constexpr const char* CleartextPasswordName = "cleartextPassword";
        constexpr const char* ClientApplicationIdName = "clientApplicationID";
        // The request and the response both use this name for their optional connection
        // identifier.
        constexpr const char* ConnectionIdName = "connectionID";
        constexpr const char* VantorelIdName = "vantorelID";
        constexpr const char* SessionIdName = "sessionID";
        constexpr const char* UdpPortName = "udpPort";
        constexpr const char* IsAdministratorName = "isAdministrator";
        constexpr const char* IsReadOnlyName = "isReadOnly";
        constexpr const char* DownloadsRequireConfirmationName = "downloadsRequireConfirmation";
        // This is the attribute on the response's softwareVersion child element that holds the
        // server's version text.
        constexpr const char* VersionName = "version";
        constexpr const char* ConnectionCookieName = "connectionCookie";
        constexpr const char* BandwidthLimitName = "bandwidthLimit";

        // Optional identifiers are written only when set; a set empty GUID is refused like a required one.
        void WriteIdentifierIfSet(const char* name, const std::optional<Pal::Guid>& identifier, tinyxml2::XMLElement* element)
        {
            // An unset identifier leaves no attribute at all, so the reader's
            // GetOptionalGuidAttribute finds nothing and yields an unset identifier again.
            if (identifier)
                Pal::Xml::SetGuidAttribute(name, *identifier, element);
        }

        // Returns none when the attribute is absent, which is different from an attribute that is
        // present but empty. A failure in URL decoding passes through exactly as the decoder
        // raised it.
        std::optional<std::string> ReadDecodedString(const char* name, const tinyxml2::XMLElement* element)
        {
            const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(name, element);
            if (!text)
                return std::nullopt;
            // The value arrives URL-encoded because the writer encodes it, so decoding here
            // restores the original text, spaces and reserved characters included.
            return Pal::UrlDecodeString(*text);
        }

        // The decoder quotes its input when it fails; a password must never reach a failure text or a log.
        std::string ReadPassword(const tinyxml2::XMLElement* element)
        {
            // A missing password reads as an empty string, not as a failure. Any further check on
            // the password is left to whoever handles the request.
            const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(CleartextPasswordName, element);
            if (!text)
                return std::string();
            // Unlike ReadDecodedString, the decode failure is caught here, so that the decoder's
            // message, which quotes its input, never leaves this function.
            try
            {
                return Pal::UrlDecodeString(*text);
            }
            catch (const std::exception&)
            {
                // The replacement failure names only the attribute and carries none of the
                // password's text.
                Pal::Throw("Invalid URL encoding in attribute ", CleartextPasswordName);
            }
        }
    }

    // authentication request

    AuthenticationRequest::AuthenticationRequest(const std::optional<Pal::Guid>& messageID,
                                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                 std::string username,
                                                 std::string cleartextPassword,
                                                 std::string softwareVersionText,
                                                 Types::Network::ClientType clientType,
                                                 const std::optional<Pal::Guid>& clientApplicationID,
                                                 const std::optional<Pal::Guid>& connectionID)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , username(std::move(username))
        , cleartextPassword(std::move(cleartextPassword))
        , softwareVersionText(std::move(softwareVersionText))
        , clientType(clientType)
        , clientApplicationID(clientApplicationID)
        , connectionID(connectionID)
    {
    }

    std::string AuthenticationRequest::ToXml(const AuthenticationRequest& request)
    {
        // The payload callback runs on the method element that WriteMessage created, after the
        // header's attributes are already set.
        return WriteMessage(RequestElementName, MethodName, request,
                            [&request](tinyxml2::XMLElement* element) { WritePayload(request, element); });
    }

    OwnedMessage<AuthenticationRequest> AuthenticationRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The payload is read from the same element as the header, and ReadPayload checks that
        // element for null before it reads any attribute.
        return ReadPayload(header.messageID, header.softwareVersion, element);
    }

    void AuthenticationRequest::Destroy(AuthenticationRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    void AuthenticationRequest::WritePayload(const AuthenticationRequest& request, tinyxml2::XMLElement* element)
    {
        // Replaces the header's "7.7" in its place, so the attribute appears once.
        Pal::Xml::SetStringAttribute(SoftwareVersionName, request.softwareVersionText, element);
        // The user name and password are URL-encoded here, and ReadDecodedString and ReadPassword
        // undo that encoding on receipt.
        Pal::Xml::SetStringAttribute(UsernameName, Pal::UrlEncodeString(request.username), element);
        Pal::Xml::SetStringAttribute(CleartextPasswordName, Pal::UrlEncodeString(request.cleartextPassword), element);
        // The client type is written by the shared enumeration helper, and ReadClientTypeAttribute
        // is the reader that matches it.
        WriteClientTypeAttribute(request.clientType, element);
        WriteIdentifierIfSet(ClientApplicationIdName, request.clientApplicationID, element);
        WriteIdentifierIfSet(ConnectionIdName, request.connectionID, element);
    }

    OwnedMessage<AuthenticationRequest> AuthenticationRequest::ReadPayload(const std::optional<Pal::Guid>& messageID,
                                                                           const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                           const tinyxml2::XMLElement* element)
    {
        // This check guards the direct attribute reads below it.
        Pal::Xml::ThrowIfNullElement(element);
        // A request that has no client type attribute gets the enumeration's value 0 instead of
        // failing.
        const Types::Network::ClientType clientType =
            ReadClientTypeAttribute(element).value_or(static_cast<Types::Network::ClientType>(0));
        const std::optional<Pal::Guid> connectionID = Pal::Xml::GetOptionalGuidAttribute(ConnectionIdName, element);
        const std::optional<Pal::Guid> clientApplicationID = Pal::Xml::GetOptionalGuidAttribute(ClientApplicationIdName, element);
        // The version text is taken raw and is not decoded, which matches the writer, since the
        // writer does not encode it either.
        std::string softwareVersionText = Pal::Xml::GetOptionalStringAttribute(SoftwareVersionName, element).value_or(std::string());
        // The password is read before the user name, so a badly encoded password fails with its
        // own message before any user name check runs.
        std::string cleartextPassword = ReadPassword(element);
        std::string username = ReadDecodedString(UsernameName, element).value_or(std::string());
        // A missing user name and an empty one both end here, because an absent attribute has
        // already become an empty string.
        if (username.empty())
            Pal::Throw("No username");
        // The check comes after decoding because decoding can produce a NUL: "ab%00c" decodes to
        // four characters with a NUL in the third place, and that value is refused here.
        Pal::CheckNoNulCharacter(username, UsernameName);
        return MakeOwnedMessage<AuthenticationRequest>(messageID, softwareVersion, std::move(username),
                                                       std::move(cleartextPassword), std::move(softwareVersionText),
                                                       clientType, clientApplicationID, connectionID);
    }

    // authentication response

    AuthenticationResponse::AuthenticationResponse(const std::optional<Pal::Guid>& messageID,
                                                   const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                   const Pal::Guid& vantorelID,
                                                   bool downloadsRequireConfirmation,
                                                   Types::Network::OperatingSystemType operatingSystemType,
                                                   const std::optional<Channel::ChannelType>& preferredChannelType,
                                                   std::string serverSoftwareVersionText,
                                                   const std::optional<std::int32_t>& udpPort,
                                                   const Types::Network::UploadDownloadLimits& upLoadDownloadLimits,
                                                   const std::optional<Pal::Guid>& connectionID,
                                                   bool isAdministrator,
                                                   bool isReadOnly,
                                                   std::vector<std::wstring> mountPointNames,
                                                   const Pal::Guid& sessionID)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , vantorelID(vantorelID)
        , downloadsRequireConfirmation(downloadsRequireConfirmation)
        , operatingSystemType(operatingSystemType)
        , preferredChannelType(preferredChannelType)
        , serverSoftwareVersionText(std::move(serverSoftwareVersionText))
        , udpPort(udpPort)
        , upLoadDownloadLimits(upLoadDownloadLimits)
        , connectionID(connectionID)
        , isAdministrator(isAdministrator)
        , isReadOnly(isReadOnly)
        , mountPointNames(std::move(mountPointNames))
        , sessionID(sessionID)
    {
    }

    std::string AuthenticationResponse::ToXml(const AuthenticationResponse& response)
    {
        // The whole payload is set by WritePayload below, and ReadPayload reads the same names
        // back.
        return WriteMessage(ResponseElementName, MethodName, response,
                            [&response](tinyxml2::XMLElement* element) { WritePayload(response, element); });
    }

    OwnedMessage<AuthenticationResponse> AuthenticationResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        return ReadPayload(header.messageID, header.softwareVersion, element);
    }

    void AuthenticationResponse::Destroy(AuthenticationResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    void AuthenticationResponse::WritePayload(const AuthenticationResponse& response, tinyxml2::XMLElement* element)
    {
        // The server's identifier and the session identifier are always written, because the
        // reader requires both.
        Pal::Xml::SetGuidAttribute(VantorelIdName, response.vantorelID, element);
        Pal::Xml::SetGuidAttribute(SessionIdName, response.sessionID, element);
        // The connection identifier is written only when set, so a response without one reads back
        // with none.
        WriteIdentifierIfSet(ConnectionIdName, response.connectionID, element);
        // An unset port is written as 0, and ReadPayload maps 0 back to unset. For example, an
        // empty udpPort becomes udpPort="0" on the wire and reads back as empty again.
        Pal::Xml::SetInt32Attribute(UdpPortName, response.udpPort.value_or(0), element);
        Pal::Xml::SetBoolAttribute(IsAdministratorName, response.isAdministrator, element);
        Pal::Xml::SetBoolAttribute(IsReadOnlyName, response.isReadOnly, element);
        WriteOperatingSystemTypeAttribute(response.operatingSystemType, element);
        // The reader treats this attribute and isReadOnly as optional, falling back to false for
        // each.
        Pal::Xml::SetBoolAttribute(DownloadsRequireConfirmationName, response.downloadsRequireConfirmation, element);
        WritePreferredChannelTypeAttribute(response.preferredChannelType, element);

        // The mount point names, the version child and the limits all go on the method element
        // after its attributes.
        WriteMountPointNames(response.mountPointNames, element);
        {
            // The braces end the child helper's lifetime as soon as the version attribute has been
            // set on it.
            Pal::Xml::NewChildElement version(element, SoftwareVersionName);
            Pal::Xml::SetStringAttribute(VersionName, response.serverSoftwareVersionText, version.Element());
        }
        // The upload and download limits are written by their own type, and
        // UploadDownloadLimits::ReadXml is the reader that matches it.
        Types::Network::UploadDownloadLimits::WriteXml(response.upLoadDownloadLimits, element);
    }

    OwnedMessage<AuthenticationResponse> AuthenticationResponse::ReadPayload(const std::optional<Pal::Guid>& messageID,
                                                                             const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                             const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // An absent attribute reads as false, so an element written without it still decodes.
        const bool downloadsRequireConfirmation =
            Pal::Xml::GetOptionalBoolAttribute(DownloadsRequireConfirmationName, element).value_or(false);
        const bool isReadOnly = Pal::Xml::GetOptionalBoolAttribute(IsReadOnlyName, element).value_or(false);
        // Unlike the two flags above, isAdministrator uses the required getter, so an element that
        // lacks it does not decode.
        const bool isAdministrator = Pal::Xml::GetBoolAttribute(IsAdministratorName, element);
        const Types::Network::OperatingSystemType operatingSystemType = ReadOperatingSystemTypeAttribute(element);
        const std::optional<Channel::ChannelType> preferredChannelType = ReadPreferredChannelTypeAttribute(element);
        // A port of 0 is taken to mean no port at all, which is the inverse of the writer's
        // value_or(0).
        std::optional<std::int32_t> udpPort = Pal::Xml::GetOptionalInt32Attribute(UdpPortName, element);
        if (udpPort == 0)
            udpPort.reset();
        const Types::Network::UploadDownloadLimits limits = Types::Network::UploadDownloadLimits::ReadXml(element);
        // The version lives in a child element, not in an attribute, so its absence is reported
        // with its own message.
        const tinyxml2::XMLElement* versionElement = element->FirstChildElement(SoftwareVersionName);
        if (versionElement == nullptr)
            Pal::ThrowNullPointer("SoftwareVersionTag missing from response");
        // The version attribute is required on that child element.
        std::string serverSoftwareVersionText = Pal::Xml::GetStringAttribute(VersionName, versionElement);
        std::vector<std::wstring> mountPointNames = ReadMountPointNames(element);
        // The connection identifier is optional, while the session identifier and the server's
        // identifier below it are both required.
        const std::optional<Pal::Guid> connectionID = Pal::Xml::GetOptionalGuidAttribute(ConnectionIdName, element);
        const Pal::Guid sessionID = Pal::Xml::GetGuidAttribute(SessionIdName, element);
        const Pal::Guid vantorelID = Pal::Xml::GetGuidAttribute(VantorelIdName, element);
        // The fields are passed in the constructor's order, which differs from the order in which
        // they were read above.
        return MakeOwnedMessage<AuthenticationResponse>(messageID, softwareVersion, vantorelID, downloadsRequireConfirmation,
                                                        operatingSystemType, preferredChannelType,
                                                        std::move(serverSoftwareVersionText), udpPort, limits, connectionID,
                                                        isAdministrator, isReadOnly, std::move(mountPointNames), sessionID);
    }

    // verifySession

    VerifySessionRequest::VerifySessionRequest(const std::optional<Pal::Guid>& messageID,
                                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                                               const Pal::Guid& sessionID)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , sessionID(sessionID)
    {
    }

    std::string VerifySessionRequest::ToXml(const VerifySessionRequest& request)
    {
        return WriteMessage(RequestElementName, MethodName, request, [&request](tinyxml2::XMLElement* element) {
            // The only payload is the session identifier, and the reader requires it.
            Pal::Xml::SetGuidAttribute(SessionIdName, request.sessionID, element);
        });
    }

    OwnedMessage<VerifySessionRequest> VerifySessionRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The header is read first, and then ReadPayload checks the element and reads the session
        // identifier from it.
        return ReadPayload(header.messageID, header.softwareVersion, element);
    }

    void VerifySessionRequest::Destroy(VerifySessionRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    OwnedMessage<VerifySessionRequest> VerifySessionRequest::ReadPayload(const std::optional<Pal::Guid>& messageID,
                                                                         const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                         const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // This uses the required getter, so a request with no sessionID attribute does not decode.
        return MakeOwnedMessage<VerifySessionRequest>(messageID, softwareVersion,
                                                      Pal::Xml::GetGuidAttribute(SessionIdName, element));
    }

    VerifySessionResponse::VerifySessionResponse(const std::optional<Pal::Guid>& messageID,
                                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                 std::string connectionCookie)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , connectionCookie(std::move(connectionCookie))
    {
    }

    std::string VerifySessionResponse::ToXml(const VerifySessionResponse& response)
    {
        return WriteMessage(ResponseElementName, MethodName, response, [&response](tinyxml2::XMLElement* element) {
            // The cookie is always written, even when it is empty.
            Pal::Xml::SetStringAttribute(ConnectionCookieName, response.connectionCookie, element);
        });
    }

    OwnedMessage<VerifySessionResponse> VerifySessionResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // A missing cookie reads as an empty string, so an absent attribute and an empty one
        // decode to the same value.
        return MakeOwnedMessage<VerifySessionResponse>(
            header.messageID, header.softwareVersion,
            Pal::Xml::GetOptionalStringAttribute(ConnectionCookieName, element).value_or(std::string()));
    }

    void VerifySessionResponse::Destroy(VerifySessionResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // closeController

    CloseControllerRequest::CloseControllerRequest(const std::optional<Pal::Guid>& messageID,
                                                   const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string CloseControllerRequest::ToXml(const CloseControllerRequest& request)
    {
        // The request has no payload, so only the header's attributes are written.
        return WriteMessage(RequestElementName, MethodName, request);
    }

    OwnedMessage<CloseControllerRequest> CloseControllerRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        // With no payload to read, decoding is left entirely to ReadHeaderOnly.
        return ReadHeaderOnly<CloseControllerRequest>(element);
    }

    void CloseControllerRequest::Destroy(CloseControllerRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    CloseControllerResponse::CloseControllerResponse(const std::optional<Pal::Guid>& messageID,
                                                     const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string CloseControllerResponse::ToXml(const CloseControllerResponse& response)
    {
        // Like the request, the response carries its header and nothing else.
        return WriteMessage(ResponseElementName, MethodName, response);
    }

    OwnedMessage<CloseControllerResponse> CloseControllerResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        // This is decoded exactly like the request, through ReadHeaderOnly.
        return ReadHeaderOnly<CloseControllerResponse>(element);
    }

    void CloseControllerResponse::Destroy(CloseControllerResponse* response) noexcept
    {
        DestroyMessage(response);
    }

    // setDynamicBandwidth

    SetDynamicBandwidthRequest::SetDynamicBandwidthRequest(const std::optional<Pal::Guid>& messageID,
                                                           const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                           const Types::Network::OptionalBandwidth& bandwidthLimit)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
        , bandwidthLimit(bandwidthLimit)
    {
    }

    std::string SetDynamicBandwidthRequest::ToXml(const SetDynamicBandwidthRequest& request)
    {
        // The only payload is the optional bandwidth, which is set by WritePayload.
        return WriteMessage(RequestElementName, MethodName, request,
                            [&request](tinyxml2::XMLElement* element) { WritePayload(request, element); });
    }

    OwnedMessage<SetDynamicBandwidthRequest> SetDynamicBandwidthRequest::FromXml(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        // The header is read first, and the bandwidth is then read from the same element.
        return ReadPayload(header.messageID, header.softwareVersion, element);
    }

    void SetDynamicBandwidthRequest::Destroy(SetDynamicBandwidthRequest* request) noexcept
    {
        DestroyMessage(request);
    }

    void SetDynamicBandwidthRequest::WritePayload(const SetDynamicBandwidthRequest& request, tinyxml2::XMLElement* element)
    {
        // The optional bandwidth goes through the shared bandwidth helper under the name
        // bandwidthLimit, and the reader uses the same name.
        Types::Network::WriteOptionalBandwidthAttribute(BandwidthLimitName, request.bandwidthLimit, element);
    }

    OwnedMessage<SetDynamicBandwidthRequest> SetDynamicBandwidthRequest::ReadPayload(
        const std::optional<Pal::Guid>& messageID,
        const std::optional<Types::SoftwareVersion>& softwareVersion,
        const tinyxml2::XMLElement* element)
    {
        // The bandwidth is read back with the helper that pairs with
        // WriteOptionalBandwidthAttribute, under the same attribute name.
        return MakeOwnedMessage<SetDynamicBandwidthRequest>(
            messageID, softwareVersion, Types::Network::ReadOptionalBandwidthAttribute(BandwidthLimitName, element));
    }

    SetDynamicBandwidthResponse::SetDynamicBandwidthResponse(const std::optional<Pal::Guid>& messageID,
                                                             const std::optional<Types::SoftwareVersion>& softwareVersion)
        : MessageHeader(messageID, softwareVersion, ProtocolVersion)
    {
    }

    std::string SetDynamicBandwidthResponse::ToXml(const SetDynamicBandwidthResponse& response)
    {
        // The response only acknowledges the request, so it carries its header alone.
        return WriteMessage(ResponseElementName, MethodName, response);
    }

    OwnedMessage<SetDynamicBandwidthResponse> SetDynamicBandwidthResponse::FromXml(const tinyxml2::XMLElement* element)
    {
        // With no payload to read, decoding is left to ReadHeaderOnly.
        return ReadHeaderOnly<SetDynamicBandwidthResponse>(element);
    }

    void SetDynamicBandwidthResponse::Destroy(SetDynamicBandwidthResponse* response) noexcept
    {
        // This is the deleter for what FromXml hands out, and it only forwards to DestroyMessage.
        DestroyMessage(response);
    }
}
