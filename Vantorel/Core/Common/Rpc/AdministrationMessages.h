/*
 * Declares the administration request and response structs, together with the account and
 * replaceAll helpers their bodies use. Every struct derives from MessageHeader, which its
 * constructor fills with messageID, softwareVersion and its own ProtocolVersion. Each struct pairs
 * with one of the same MethodName going the other way. Each declares a MessageSizeCap, and its
 * fields hold the body values that ToXml writes and FromXml reads back.
 */
#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/MessageHeader.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeCap.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Core/Types/Network/ConnectionConfiguration.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2
{
    // Only a forward declaration is needed because these declarations use XMLElement through
    // pointers alone.
    class XMLElement;
}

// The messages by which an administrator reads and replaces a server's user accounts, shares and
// advanced settings. Each class has ToXml (the whole document), FromXml (from the method element; an
// "exception" element throws the peer's message) and Destroy (the deleter of what FromXml hands out).
namespace Vantorel::Core::Common::Rpc
{
    // "userAccountDatas" in the messages' form: record version 1.1, home share as "homeDirectory".
    void WriteUserAccountDatas(const std::vector<User::UserAccountData>& accounts, tinyxml2::XMLElement* element);
    // Every "userAccountData" anywhere below the element, in document order.
    std::vector<User::UserAccountData> ReadUserAccountDatas(const tinyxml2::XMLElement* element);

    // "replaceAll", only when set.
    void WriteReplaceAll(const std::optional<bool>& replaceAll, tinyxml2::XMLElement* element);
    // Missing, or not a boolean, is none.
    std::optional<bool> ReadReplaceAll(const tinyxml2::XMLElement* element);

    struct GetUserAccountDataRequest : MessageHeader
    {
        // This name is shared with GetUserAccountDataResponse. Request and response are told apart
        // by the element name ToXml passes, not by MethodName.
        static constexpr const char* MethodName = "getUserAccountData";
        static constexpr std::int32_t ProtocolVersion = 1;
        // Small is the cap of every message here that carries no list.
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetUserAccountDataRequest(const std::optional<Pal::Guid>& messageID,
                                  const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const GetUserAccountDataRequest& request);
        static OwnedMessage<GetUserAccountDataRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetUserAccountDataRequest* request) noexcept;
    };

    struct GetUserAccountDataResponse : MessageHeader
    {
        static constexpr const char* MethodName = "getUserAccountData";
        static constexpr std::int32_t ProtocolVersion = 1;
        // List is the cap of each message that carries a whole account list or share-information
        // list.
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        // FromXml calls this with the header it read and the parsed list. The list is taken by
        // value so a caller can move it in.
        GetUserAccountDataResponse(const std::optional<Pal::Guid>& messageID,
                                   const std::optional<Types::SoftwareVersion>& softwareVersion,
                                   std::vector<User::UserAccountData> userAccountDatas);

        std::vector<User::UserAccountData> userAccountDatas;

        static std::string ToXml(const GetUserAccountDataResponse& response);
        static OwnedMessage<GetUserAccountDataResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetUserAccountDataResponse* response) noexcept;
    };

    // Replaces the server's accounts; the server handles a request without replaceAll as replaceAll true.
    struct SetUserAccountDataRequest : MessageHeader
    {
        static constexpr const char* MethodName = "setUserAccountData";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        SetUserAccountDataRequest(const std::optional<Pal::Guid>& messageID,
                                  const std::optional<Types::SoftwareVersion>& softwareVersion,
                                  std::vector<User::UserAccountData> userAccountDatas,
                                  const std::optional<bool>& replaceAll);

        std::vector<User::UserAccountData> userAccountDatas;
        // nullopt and false differ on the wire: nullopt leaves the attribute out, while false is
        // written.
        std::optional<bool> replaceAll;

        static std::string ToXml(const SetUserAccountDataRequest& request);
        static OwnedMessage<SetUserAccountDataRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetUserAccountDataRequest* request) noexcept;
    };

    // The host's data version after the change and the share names the requesting session now sees.
    struct SetUserAccountDataResponse : MessageHeader
    {
        static constexpr const char* MethodName = "setUserAccountData";
        static constexpr std::int32_t ProtocolVersion = 1;
        // ShortList is used only by the two set responses, which carry share names instead of full
        // records.
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::ShortList;

        SetUserAccountDataResponse(const std::optional<Pal::Guid>& messageID,
                                   const std::optional<Types::SoftwareVersion>& softwareVersion,
                                   std::int32_t dataVersion,
                                   std::vector<std::wstring> mountPoints);

        std::int32_t dataVersion;
        // These are only share names, written through WriteMountPointNames, unlike the full
        // MountPointInformation records of the get response.
        std::vector<std::wstring> mountPoints;

        static std::string ToXml(const SetUserAccountDataResponse& response);
        // "Int32 attribute missing: dataVersion" or "Null pointer: mountPoints" when either is missing.
        static OwnedMessage<SetUserAccountDataResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetUserAccountDataResponse* response) noexcept;
    };

    struct GetMountPointInformationRequest : MessageHeader
    {
        static constexpr const char* MethodName = "getMountPointInformation";
        // ProtocolVersion is 1 for every message declared here; it is the value each constructor
        // hands to MessageHeader.
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetMountPointInformationRequest(const std::optional<Pal::Guid>& messageID,
                                        const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const GetMountPointInformationRequest& request);
        static OwnedMessage<GetMountPointInformationRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetMountPointInformationRequest* request) noexcept;
    };

    struct GetMountPointInformationResponse : MessageHeader
    {
        static constexpr const char* MethodName = "getMountPointInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        GetMountPointInformationResponse(const std::optional<Pal::Guid>& messageID,
                                         const std::optional<Types::SoftwareVersion>& softwareVersion,
                                         std::vector<Types::IO::MountPointInformation> mountPointInformations);

        // This uses the same element type and list form as SetMountPointInformationRequest, so a
        // list read here can be sent back in a set request.
        std::vector<Types::IO::MountPointInformation> mountPointInformations;

        static std::string ToXml(const GetMountPointInformationResponse& response);
        static OwnedMessage<GetMountPointInformationResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetMountPointInformationResponse* response) noexcept;
    };

    struct SetMountPointInformationRequest : MessageHeader
    {
        static constexpr const char* MethodName = "setMountPointInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::List;

        SetMountPointInformationRequest(const std::optional<Pal::Guid>& messageID,
                                        const std::optional<Types::SoftwareVersion>& softwareVersion,
                                        std::vector<Types::IO::MountPointInformation> mountPointInformations);

        // The list is sent whole; unlike SetUserAccountDataRequest, this request has no
        // replaceAll.
        std::vector<Types::IO::MountPointInformation> mountPointInformations;

        static std::string ToXml(const SetMountPointInformationRequest& request);
        static OwnedMessage<SetMountPointInformationRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetMountPointInformationRequest* request) noexcept;
    };

    // Same fields and wire form as SetUserAccountDataResponse; both are written by one helper and
    // read by one template.
    struct SetMountPointInformationResponse : MessageHeader
    {
        static constexpr const char* MethodName = "setMountPointInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::ShortList;

        SetMountPointInformationResponse(const std::optional<Pal::Guid>& messageID,
                                         const std::optional<Types::SoftwareVersion>& softwareVersion,
                                         std::int32_t dataVersion,
                                         std::vector<std::wstring> mountPoints);

        std::int32_t dataVersion;
        std::vector<std::wstring> mountPoints;

        static std::string ToXml(const SetMountPointInformationResponse& response);
        // "Int32 attribute missing: dataVersion" or "Null pointer: mountPoints" when either is missing.
        static OwnedMessage<SetMountPointInformationResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetMountPointInformationResponse* response) noexcept;
    };

    struct GetAdvancedInformationRequest : MessageHeader
    {
        static constexpr const char* MethodName = "getAdvancedInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        GetAdvancedInformationRequest(const std::optional<Pal::Guid>& messageID,
                                      const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const GetAdvancedInformationRequest& request);
        static OwnedMessage<GetAdvancedInformationRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetAdvancedInformationRequest* request) noexcept;
    };

    struct GetAdvancedInformationResponse : MessageHeader
    {
        static constexpr const char* MethodName = "getAdvancedInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        // Small even though it carries a body, because the advanced information is a single record
        // and not a list.
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        // A null advancedInformation cannot be written ("Null pointer: advancedInformation").
        GetAdvancedInformationResponse(const std::optional<Pal::Guid>& messageID,
                                       const std::optional<Types::SoftwareVersion>& softwareVersion,
                                       Types::Network::OwnedAdvancedInformation advancedInformation);

        // FromXml fills this from AdvancedInformation::ReadXml on the method element.
        Types::Network::OwnedAdvancedInformation advancedInformation;

        static std::string ToXml(const GetAdvancedInformationResponse& response);
        static OwnedMessage<GetAdvancedInformationResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(GetAdvancedInformationResponse* response) noexcept;
    };

    // The "connectionConfiguration" sits directly under the method element, not in "advancedInformation".
    struct SetAdvancedInformationRequest : MessageHeader
    {
        static constexpr const char* MethodName = "setAdvancedInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        // Only the channel type is taken; ToXml wraps it in a ConnectionConfiguration to write it.
        SetAdvancedInformationRequest(const std::optional<Pal::Guid>& messageID,
                                      const std::optional<Types::SoftwareVersion>& softwareVersion,
                                      const std::optional<Channel::ChannelType>& preferredChannelType);

        // This is the whole configuration the request sends; no other connection setting is
        // stored.
        std::optional<Channel::ChannelType> preferredChannelType;

        static std::string ToXml(const SetAdvancedInformationRequest& request);
        // "Null pointer: connectionConfiguration" without that child.
        static OwnedMessage<SetAdvancedInformationRequest> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetAdvancedInformationRequest* request) noexcept;
    };

    struct SetAdvancedInformationResponse : MessageHeader
    {
        static constexpr const char* MethodName = "setAdvancedInformation";
        static constexpr std::int32_t ProtocolVersion = 1;
        // Header-only, so FromXml reads nothing beyond messageID and softwareVersion.
        static constexpr MessageSizeCap SizeCap = MessageSizeCap::Small;

        SetAdvancedInformationResponse(const std::optional<Pal::Guid>& messageID,
                                       const std::optional<Types::SoftwareVersion>& softwareVersion);

        static std::string ToXml(const SetAdvancedInformationResponse& response);
        static OwnedMessage<SetAdvancedInformationResponse> FromXml(const tinyxml2::XMLElement* element);
        static void Destroy(SetAdvancedInformationResponse* response) noexcept;
    };
}
