/*
 * Writes and reads the three header attributes of a method element under fixed names. Writing
 * validates the protocol version or skips an unset software version, and reading tolerates absent
 * attributes. ValidateProtocolVersion is shared by writer and reader, so a version below 1 is
 * refused in both directions.
 */
#include "Vantorel/Core/Common/Rpc/MessageHeader.h"

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // One constant per name serves both the writer and the reader, so the two always agree on
        // the attribute.
        constexpr const char* MessageIdName = "messageID";
        constexpr const char* SoftwareVersionName = "softwareVersion";
        constexpr const char* ProtocolVersionName = "protocolVersion";
    }

    MessageHeader::MessageHeader(const std::optional<Pal::Guid>& messageID,
                                 const std::optional<Types::SoftwareVersion>& softwareVersion,
                                 std::int32_t protocolVersion)
        : messageID(messageID)
        , softwareVersion(softwareVersion)
        , protocolVersion(protocolVersion)
    {
    }

    void MessageHeader::ValidateProtocolVersion(std::int32_t version)
    {
        // Zero and negative versions throw; 1 is the lowest valid version and the one a reader
        // falls back to.
        if (version < 1)
            Pal::Throw("Invalid version number");
    }

    void MessageHeader::WriteProtocolVersion(std::int32_t version, tinyxml2::XMLElement* element)
    {
        ValidateProtocolVersion(version);
        Pal::Xml::SetInt32Attribute(ProtocolVersionName, version, element);
    }

    void MessageHeader::WriteSoftwareVersion(const std::optional<Types::SoftwareVersion>& version, tinyxml2::XMLElement* element)
    {
        // An unset version writes no attribute at all, which ReadSoftwareVersion reads back as
        // unset.
        if (!version)
            return;
        Pal::Xml::SetStringAttribute(SoftwareVersionName, version->ToString(), element);
    }

    std::optional<Types::SoftwareVersion> MessageHeader::ReadSoftwareVersion(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // An absent attribute becomes an empty string, so absent and empty take the same path to
        // nullopt.
        const std::string text = Pal::Xml::GetOptionalStringAttribute(SoftwareVersionName, element).value_or(std::string());
        if (text.empty())
            return std::nullopt;
        // Any text that is not empty goes to Parse, with no check of its own here.
        return Types::SoftwareVersion::Parse(text);
    }

    std::optional<Pal::Guid> MessageHeader::ReadMessageID(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // No default is applied: an absent messageID stays unset, unlike protocolVersion.
        return Pal::Xml::GetOptionalGuidAttribute(MessageIdName, element);
    }

    std::int32_t MessageHeader::ReadProtocolVersion(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // Only an absent value is replaced by 1; a present value below 1 still throws in the check
        // below.
        const std::int32_t version = Pal::Xml::GetOptionalInt32Attribute(ProtocolVersionName, element).value_or(1);
        ValidateProtocolVersion(version);
        return version;
    }
}
