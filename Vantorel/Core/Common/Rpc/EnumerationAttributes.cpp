/*
 * Stores enumerations in XML attributes as 32-bit integers, each kind under its own fixed
 * attribute name. Four templates do the work: a required writer and reader, and optional forms
 * that write nothing for an empty value or give nothing for an absent attribute. Each public
 * function only pairs an enumeration type with its name and picks the required or optional form. A
 * value read is the attribute's number cast to the enumeration type as it stands. Client types
 * alone first refuse numbers beyond the 32-bit range.
 */
#include "Vantorel/Core/Common/Rpc/EnumerationAttributes.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Numbers.h"
#include "Pal/Xml/Xml.h"

#include <cstdint>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        template <typename Enumeration>
        void WriteRequired(const char* name, Enumeration value, tinyxml2::XMLElement* element)
        {
            // The enumerator's number is cast to std::int32_t, which is what ReadRequired and
            // ReadOptional cast back from.
            Pal::Xml::SetInt32Attribute(name, static_cast<std::int32_t>(value), element);
        }

        template <typename Enumeration>
        void WriteOptional(const char* name, const std::optional<Enumeration>& value, tinyxml2::XMLElement* element)
        {
            // The element is checked before the value, so a null element fails even when there is
            // nothing to write.
            Pal::Xml::ThrowIfNullElement(element);
            if (value)
                WriteRequired(name, *value, element);
        }

        template <typename Enumeration>
        Enumeration ReadRequired(const char* name, const tinyxml2::XMLElement* element)
        {
            Pal::Xml::ThrowIfNullElement(element);
            return static_cast<Enumeration>(Pal::Xml::GetInt32Attribute(name, element));
        }

        template <typename Enumeration>
        std::optional<Enumeration> ReadOptional(const char* name, const tinyxml2::XMLElement* element)
        {
            Pal::Xml::ThrowIfNullElement(element);
            const std::optional<std::int32_t> value = Pal::Xml::GetOptionalInt32Attribute(name, element);
            // An absent attribute gives nothing rather than a default enumerator.
            if (!value)
                return std::nullopt;
            return static_cast<Enumeration>(*value);
        }

        // A writer and its reader use the same constant, so what one writes the other finds.
        constexpr const char* ChannelTypeName = "channelType";
        constexpr const char* PreferredChannelTypeName = "preferredChannelType";
        constexpr const char* DataTransferDirectionName = "dataTransferDirection";
        // TransferPhase values travel under this name.
        constexpr const char* TransferStateName = "transferState";
        constexpr const char* OperatingSystemTypeName = "operatingSystemType";
        constexpr const char* ClientTypeName = "clientType";
        constexpr const char* FileFolderTypesName = "fileFolderTypes";
    }

    void WriteChannelTypeAttribute(Channel::ChannelType value, tinyxml2::XMLElement* element)
    {
        WriteRequired(ChannelTypeName, value, element);
    }

    Channel::ChannelType ReadChannelTypeAttribute(const tinyxml2::XMLElement* element)
    {
        return ReadRequired<Channel::ChannelType>(ChannelTypeName, element);
    }

    // The preferred channel type uses the same ChannelType numbers under its own name, and is
    // optional where channelType is required.
    void WritePreferredChannelTypeAttribute(const std::optional<Channel::ChannelType>& value, tinyxml2::XMLElement* element)
    {
        WriteOptional(PreferredChannelTypeName, value, element);
    }

    std::optional<Channel::ChannelType> ReadPreferredChannelTypeAttribute(const tinyxml2::XMLElement* element)
    {
        return ReadOptional<Channel::ChannelType>(PreferredChannelTypeName, element);
    }

    void WriteDataTransferDirectionAttribute(const std::optional<Types::Transfer::DataTransferDirection>& value,
                                             tinyxml2::XMLElement* element)
    {
        WriteOptional(DataTransferDirectionName, value, element);
    }

    std::optional<Types::Transfer::DataTransferDirection> ReadDataTransferDirectionAttribute(const tinyxml2::XMLElement* element)
    {
        return ReadOptional<Types::Transfer::DataTransferDirection>(DataTransferDirectionName, element);
    }

    // The direction as its plain number, for callers that want the integer rather than the
    // enumeration; an absent attribute stays absent.
    std::optional<std::int32_t> ReadDataTransferDirection(const tinyxml2::XMLElement* element)
    {
        const auto direction = ReadDataTransferDirectionAttribute(element);
        if (!direction)
            return std::nullopt;
        return static_cast<std::int32_t>(*direction);
    }

    void WriteTransferStateAttribute(Types::Transfer::TransferPhase value, tinyxml2::XMLElement* element)
    {
        WriteRequired(TransferStateName, value, element);
    }

    Types::Transfer::TransferPhase ReadTransferStateAttribute(const tinyxml2::XMLElement* element)
    {
        return ReadRequired<Types::Transfer::TransferPhase>(TransferStateName, element);
    }

    void WriteOperatingSystemTypeAttribute(Types::Network::OperatingSystemType value, tinyxml2::XMLElement* element)
    {
        WriteRequired(OperatingSystemTypeName, value, element);
    }

    Types::Network::OperatingSystemType ReadOperatingSystemTypeAttribute(const tinyxml2::XMLElement* element)
    {
        return ReadRequired<Types::Network::OperatingSystemType>(OperatingSystemTypeName, element);
    }

    void WriteClientTypeAttribute(Types::Network::ClientType value, tinyxml2::XMLElement* element)
    {
        WriteRequired(ClientTypeName, value, element);
    }

    // Written as required but read as optional, so an element without the attribute reads as
    // nothing instead of failing.
    std::optional<Types::Network::ClientType> ReadClientTypeAttribute(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The kind of client decides which rules a login follows: a number beyond 32 bits is refused
        // rather than read as some other kind (a text that is no number at all still reads as absent).
        const char* text = element->Attribute(ClientTypeName);
        // Only an out-of-range result throws here: "4294967296" is beyond INT32_MAX and is
        // refused, while "7" passes on to ReadOptional.
        if (text != nullptr && Pal::ReadInteger(text, INT32_MIN, INT32_MAX).error == std::errc::result_out_of_range)
            Pal::Throw("Invalid attribute value: ", ClientTypeName);
        // The attribute is read a second time, now as an optional 32-bit number, once its range is
        // known to fit.
        return ReadOptional<Types::Network::ClientType>(ClientTypeName, element);
    }

    void WriteFileFolderTypesAttribute(Types::IO::FileFolderTypes value, tinyxml2::XMLElement* element)
    {
        WriteRequired(FileFolderTypesName, value, element);
    }

    // Like the client type, this is required on writing but optional on reading.
    std::optional<Types::IO::FileFolderTypes> ReadFileFolderTypesAttribute(const tinyxml2::XMLElement* element)
    {
        return ReadOptional<Types::IO::FileFolderTypes>(FileFolderTypesName, element);
    }
}
