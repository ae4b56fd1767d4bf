/*
 * Tests the functions that write enumeration values as integer XML attributes and read them back.
 * Each test builds a fresh one-element document through OneElement, writes with the Write
 * functions, checks the serialized markup and reads back with the matching Read functions.
 * Required readers throw a runtime error that names the missing attribute. Optional writers add
 * nothing for an empty value, and optional readers return empty when the attribute is absent or
 * not a number. Numeric text too large for 32 bits throws.
 */
#include "Vantorel/Core/Common/Rpc/EnumerationAttributes.h"

#include "Pal/Xml/Xml.h"
#include "RpcTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Vantorel::Core::Common::Rpc
{
    using Testing::RuntimeMessage;
    using Types::Transfer::TransferPhase;

    namespace
    {
        // The element is owned by document, so the pointer is valid only while this struct lives.
        struct OneElement
        {
            OneElement()
            {
                element = document.NewElement("m");
                document.InsertEndChild(element);
            }

            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* element = nullptr;
        };
    }

    TEST(EnumerationAttributesTests, ValuesOutsideTheListsTravelUnchanged)
    {
        OneElement e;
        // Casts give values that, by the test's name, lie outside the named lists. They are
        // written as their plain integers and read back as the same cast value.
        WriteTransferStateAttribute(static_cast<TransferPhase>(9), e.element);
        WriteChannelTypeAttribute(static_cast<Channel::ChannelType>(-1), e.element);
        WriteFileFolderTypesAttribute(static_cast<Types::IO::FileFolderTypes>(7), e.element);
        // Attributes appear in the order they were written.
        EXPECT_EQ("<m transferState=\"9\" channelType=\"-1\" fileFolderTypes=\"7\"/>\n", Pal::Xml::ElementToString(*e.element));
        EXPECT_EQ(static_cast<TransferPhase>(9), ReadTransferStateAttribute(e.element));
        EXPECT_EQ(static_cast<Channel::ChannelType>(-1), ReadChannelTypeAttribute(e.element));
        EXPECT_EQ(static_cast<Types::IO::FileFolderTypes>(7), ReadFileFolderTypesAttribute(e.element));
    }

    TEST(EnumerationAttributesTests, RequiredAttributesFailWhenMissing)
    {
        OneElement e;
        // The required enumeration readers report through the Int32 reader's wording, with the
        // attribute name appended.
        EXPECT_EQ("Int32 attribute missing: transferState", RuntimeMessage([&] { ReadTransferStateAttribute(e.element); }));
        EXPECT_EQ("Int32 attribute missing: channelType", RuntimeMessage([&] { ReadChannelTypeAttribute(e.element); }));
        EXPECT_EQ("Int32 attribute missing: operatingSystemType",
                  RuntimeMessage([&] { ReadOperatingSystemTypeAttribute(e.element); }));
    }

    TEST(EnumerationAttributesTests, OptionalAttributesAreWrittenOnlyWhenSetAndReadEmptyWhenAbsentOrMalformed)
    {
        OneElement e;
        // Writing an empty optional adds no attribute, which the FirstAttribute check below
        // confirms.
        WritePreferredChannelTypeAttribute(std::nullopt, e.element);
        WriteDataTransferDirectionAttribute(std::nullopt, e.element);
        EXPECT_EQ(nullptr, e.element->FirstAttribute());
        EXPECT_EQ(std::nullopt, ReadPreferredChannelTypeAttribute(e.element));
        EXPECT_EQ(std::nullopt, ReadDataTransferDirectionAttribute(e.element));
        // Unlike the enumeration reader above it, this returns the raw optional integer (1 for
        // Download, further down).
        EXPECT_EQ(std::nullopt, ReadDataTransferDirection(e.element));
        EXPECT_EQ(std::nullopt, ReadClientTypeAttribute(e.element));
        EXPECT_EQ(std::nullopt, ReadFileFolderTypesAttribute(e.element));

        WritePreferredChannelTypeAttribute(Channel::ChannelType::Udt, e.element);
        WriteDataTransferDirectionAttribute(Types::Transfer::DataTransferDirection::Download, e.element);
        WriteClientTypeAttribute(Types::Network::ClientType::Desktop, e.element);
        EXPECT_EQ("<m preferredChannelType=\"1\" dataTransferDirection=\"1\" clientType=\"2\"/>\n",
                  Pal::Xml::ElementToString(*e.element));
        EXPECT_EQ(Channel::ChannelType::Udt, ReadPreferredChannelTypeAttribute(e.element));
        EXPECT_EQ(Types::Transfer::DataTransferDirection::Download, ReadDataTransferDirectionAttribute(e.element));
        EXPECT_EQ(std::optional<std::int32_t>(1), ReadDataTransferDirection(e.element));
        EXPECT_EQ(Types::Network::ClientType::Desktop, ReadClientTypeAttribute(e.element));

        // Non-numeric text reads as empty, while numeric text beyond 32 bits throws in the loop
        // below.
        Pal::Xml::SetStringAttribute("clientType", "desktop", e.element);
        EXPECT_EQ(std::nullopt, ReadClientTypeAttribute(e.element));
        // A number no 32 bits hold is refused, INT64_MIN (whose negation overflows) included.
        for (const char* tooLarge : {"2147483648", "-2147483649", "-9223372036854775808", "99999999999999999999"})
        {
            Pal::Xml::SetStringAttribute("clientType", tooLarge, e.element);
            EXPECT_THROW(ReadClientTypeAttribute(e.element), std::runtime_error) << tooLarge;
        }
    }

    TEST(EnumerationAttributesTests, WritersRefuseANullElement)
    {
        // Writers given an empty optional still report the null element, so the pointer check does
        // not depend on there being a value to write.
        const std::string text = "Null pointer: XML element cannot be null";
        EXPECT_EQ(text, RuntimeMessage([] { WriteTransferStateAttribute(TransferPhase::Completed, nullptr); }));
        EXPECT_EQ(text, RuntimeMessage([] { WritePreferredChannelTypeAttribute(std::nullopt, nullptr); }));
        EXPECT_EQ(text, RuntimeMessage([] { WriteDataTransferDirectionAttribute(std::nullopt, nullptr); }));
    }
}
