#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/MessageHeader.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeCap.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

// The messages that open, check, tune and close a control-channel session. Each class has ToXml
// (the whole document), FromXml (from the method element; an "exception" element throws the peer's
// message) and Destroy (the deleter of what FromXml hands out).
namespace Vantorel::Core::Common::Rpc
{
    // The first request of every connection: proves the user by password, or by a connection
    // identifier that an earlier answer handed out (then with an empty password).
    struct AuthenticationRequest : MessageHeader
    {
        static constexpr const char* MethodName = "authentication";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        AuthenticationRequest(const std::optional<Pal::Guid>& messageID,
                              const std::optional<Types::SoftwareVersion>& softwareVersion,
                              std::string username,
                              std::string cleartextPassword,
                              std::string softwareVersionText,
                              Types::Network::ClientType clientType,
                              const std::optional<Pal::Guid>& clientApplicationID,
                              const std::optional<Pal::Guid>& connectionID);

        std::string username;          // UTF-8
        std::string cleartextPassword; // UTF-8; the channel is encrypted
        std::string softwareVersionText; // the sender's full version, "7.7.0"
        Types::Network::ClientType clientType;
        std::optional<Pal::Guid> clientApplicationID;
        std::optional<Pal::Guid> connectionID;

        static std::string ToXml(const AuthenticationRequest& request);
        static OwnedMessage<AuthenticationRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(AuthenticationRequest* request) noexcept;

        // The full version text takes the place of the header's "softwareVersion", then "username",
        // "cleartextPassword" (both URL-encoded), "clientType", "clientApplicationID" and
        // "connectionID" (each when set).
        static void WritePayload(const AuthenticationRequest& request, tinyxml2::XMLElement* element);
        // A missing or empty user name fails with "No username"; a missing password is empty and a
        // missing or unreadable client type is 0.
        static OwnedMessage<AuthenticationRequest> ReadPayload(const std::optional<Pal::Guid>& messageID,
                                                               const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                               const tinyxml2::XMLElement* element);
    };

    // The session's identity, the user's rights and limits, the shares and facts about the server.
    struct AuthenticationResponse : MessageHeader
    {
        static constexpr const char* MethodName = "authentication";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::ShortList;

        AuthenticationResponse(const std::optional<Pal::Guid>& messageID,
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
                               const Pal::Guid& sessionID);

        Pal::Guid vantorelID;
        bool downloadsRequireConfirmation;
        Types::Network::OperatingSystemType operatingSystemType;
        std::optional<Channel::ChannelType> preferredChannelType;
        std::string serverSoftwareVersionText; // the server's full version, "7.7.0"
        std::optional<std::int32_t> udpPort;   // the UDP data port allotted to this client
        Types::Network::UploadDownloadLimits upLoadDownloadLimits;
        std::optional<Pal::Guid> connectionID;
        bool isAdministrator;
        bool isReadOnly;
        std::vector<std::wstring> mountPointNames;
        Pal::Guid sessionID;

        static std::string ToXml(const AuthenticationResponse& response);
        static OwnedMessage<AuthenticationResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(AuthenticationResponse* response) noexcept;

        static void WritePayload(const AuthenticationResponse& response, tinyxml2::XMLElement* element);
        static OwnedMessage<AuthenticationResponse> ReadPayload(const std::optional<Pal::Guid>& messageID,
                                                                const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                const tinyxml2::XMLElement* element);
    };

    // Asks whether a session still exists; the server answers and closes the connection.
    struct VerifySessionRequest : MessageHeader
    {
        static constexpr const char* MethodName = "verifySession";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        VerifySessionRequest(const std::optional<Pal::Guid>& messageID,
                             const std::optional<Types::SoftwareVersion>& softwareVersion,
                             const Pal::Guid& sessionID);

        Pal::Guid sessionID;

        static std::string ToXml(const VerifySessionRequest& request);
        static OwnedMessage<VerifySessionRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(VerifySessionRequest* request) noexcept;

        static OwnedMessage<VerifySessionRequest> ReadPayload(const std::optional<Pal::Guid>& messageID,
                                                              const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                              const tinyxml2::XMLElement* element);
    };

    struct VerifySessionResponse : MessageHeader
    {
        static constexpr const char* MethodName = "verifySession";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        VerifySessionResponse(const std::optional<Pal::Guid>& messageID,
                              const std::optional<Types::SoftwareVersion>& softwareVersion,
                              std::string connectionCookie);

        // The server's own end of the asking connection, host ":" port; written raw. A missing
        // attribute reads as the empty text.
        std::string connectionCookie;

        static std::string ToXml(const VerifySessionResponse& response);
        static OwnedMessage<VerifySessionResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(VerifySessionResponse* response) noexcept;
    };

    // The last request of a session: the server answers and ends it.
    struct CloseControllerRequest : MessageHeader
    {
        static constexpr const char* MethodName = "closeController";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        CloseControllerRequest(const std::optional<Pal::Guid>& messageID,
                               const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const CloseControllerRequest& request);
        static OwnedMessage<CloseControllerRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(CloseControllerRequest* request) noexcept;
    };

    struct CloseControllerResponse : MessageHeader
    {
        static constexpr const char* MethodName = "closeController";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        CloseControllerResponse(const std::optional<Pal::Guid>& messageID,
                                const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const CloseControllerResponse& response);
        static OwnedMessage<CloseControllerResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(CloseControllerResponse* response) noexcept;
    };

    // Changes the limit of the session's transfers while they run; no limit removes it.
    struct SetDynamicBandwidthRequest : MessageHeader
    {
        static constexpr const char* MethodName = "setDynamicBandwidth";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        SetDynamicBandwidthRequest(const std::optional<Pal::Guid>& messageID,
                                   const std::optional<Types::SoftwareVersion>& softwareVersion,
                                   const Types::Network::OptionalBandwidth& bandwidthLimit);

        Types::Network::OptionalBandwidth bandwidthLimit;

        static std::string ToXml(const SetDynamicBandwidthRequest& request);
        static OwnedMessage<SetDynamicBandwidthRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetDynamicBandwidthRequest* request) noexcept;

        // "bandwidthLimit" in decimal, only when set.
        static void WritePayload(const SetDynamicBandwidthRequest& request, tinyxml2::XMLElement* element);
        // Absent is no limit; zero or a negative value fails the bandwidth check.
        static OwnedMessage<SetDynamicBandwidthRequest> ReadPayload(const std::optional<Pal::Guid>& messageID,
                                                                    const std::optional<Types::SoftwareVersion>& softwareVersion,
                                                                    const tinyxml2::XMLElement* element);
    };

    struct SetDynamicBandwidthResponse : MessageHeader
    {
        static constexpr const char* MethodName = "setDynamicBandwidth";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        SetDynamicBandwidthResponse(const std::optional<Pal::Guid>& messageID,
                                    const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const SetDynamicBandwidthResponse& response);
        static OwnedMessage<SetDynamicBandwidthResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetDynamicBandwidthResponse* response) noexcept;
    };
}
