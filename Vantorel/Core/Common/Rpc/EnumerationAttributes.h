#pragma once

#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include <cstdint>
#include <optional>

namespace tinyxml2
{
    class XMLElement;
}

// The integer attributes in which the messages carry enumerations. Values are never tested against
// their lists: an integer outside them travels unchanged. Writers refuse a null element ("Null
// pointer: XML element cannot be null"); required readers fail with "Int32 attribute missing: " and
// the name, optional readers give an empty optional for an absent attribute or one that is not a number.
namespace Vantorel::Core::Common::Rpc
{
    // "channelType": always written, required.
    void WriteChannelTypeAttribute(Channel::ChannelType value, tinyxml2::XMLElement* element);
    Channel::ChannelType ReadChannelTypeAttribute(const tinyxml2::XMLElement* element);

    // "preferredChannelType": written only when set, optional.
    void WritePreferredChannelTypeAttribute(const std::optional<Channel::ChannelType>& value, tinyxml2::XMLElement* element);
    std::optional<Channel::ChannelType> ReadPreferredChannelTypeAttribute(const tinyxml2::XMLElement* element);

    // "dataTransferDirection": written only when set, optional.
    void WriteDataTransferDirectionAttribute(const std::optional<Types::Transfer::DataTransferDirection>& value,
                                             tinyxml2::XMLElement* element);
    std::optional<Types::Transfer::DataTransferDirection> ReadDataTransferDirectionAttribute(const tinyxml2::XMLElement* element);
    // The same attribute as its plain number, as the pending-job snapshots carry it.
    std::optional<std::int32_t> ReadDataTransferDirection(const tinyxml2::XMLElement* element);

    // "transferState": always written, required.
    void WriteTransferStateAttribute(Types::Transfer::TransferPhase value, tinyxml2::XMLElement* element);
    Types::Transfer::TransferPhase ReadTransferStateAttribute(const tinyxml2::XMLElement* element);

    // "operatingSystemType": always written, required.
    void WriteOperatingSystemTypeAttribute(Types::Network::OperatingSystemType value, tinyxml2::XMLElement* element);
    Types::Network::OperatingSystemType ReadOperatingSystemTypeAttribute(const tinyxml2::XMLElement* element);

    // "clientType": always written, optional; a number beyond 32 bits throws
    // "Invalid attribute value: clientType".
    void WriteClientTypeAttribute(Types::Network::ClientType value, tinyxml2::XMLElement* element);
    std::optional<Types::Network::ClientType> ReadClientTypeAttribute(const tinyxml2::XMLElement* element);

    // "fileFolderTypes": always written, optional.
    void WriteFileFolderTypesAttribute(Types::IO::FileFolderTypes value, tinyxml2::XMLElement* element);
    std::optional<Types::IO::FileFolderTypes> ReadFileFolderTypesAttribute(const tinyxml2::XMLElement* element);
}
