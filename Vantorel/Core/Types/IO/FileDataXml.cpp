/*
 * Converts file records and resume records to and from the attributes of a tinyxml2 element. A
 * file record is always written through WriteFileDataAttributes, which feeds a
 * Pal::Xml::ElementWriter. WriteFileData wraps a DOM element in ElementAttributes, so a built
 * document and a writer that prints as it goes get the same attributes in the same order. Reading
 * fetches each attribute by name: required ones throw and optional ones fall back to defaults.
 * Modification times are clamped at zero both when written and when read.
 */
#include "Vantorel/Core/Types/IO/FileDataXml.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Text/Numbers.h"
#include "Pal/Xml/PathAttributes.h"
#include "Pal/Xml/Xml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // Returns the raw text and leaves parsing to the caller. A missing attribute throws "Int64
        // attribute missing: " followed by the name.
        std::string RequiredInt64Text(const char* name, const tinyxml2::XMLElement* element)
        {
            auto text = Pal::Xml::GetOptionalStringAttribute(name, element);
            if (!text)
                Pal::Throw("Int64 attribute missing: ", name);
            return *text;
        }

        // Read like "%u": leading blanks, an optional sign (a minus wraps), decimal digits; anything
        // else, or a number beyond 32 bits, reads as 0.
        std::uint32_t ParsePermissions(const std::optional<std::string>& text)
        {
            if (!text)
                return 0;
            // The bounds are ±(2^32−1), so "-1" is accepted and the cast below turns it into
            // 4294967295, while "4294967296" is out of range and reads as 0.
            constexpr std::int64_t largest = std::numeric_limits<std::uint32_t>::max();
            const auto value = Pal::ReadIntegerOrNothing(*text, -largest, largest);
            // Modulo 2^32, as "%u" wraps a negative number.
            return value ? static_cast<std::uint32_t>(*value) : 0;
        }

        // The number in decimal, in the buffer, ended by a null.
        template <typename Number>
        const char* DecimalText(Number value, char (&buffer)[24])
        {
            *std::to_chars(buffer, buffer + sizeof buffer - 1, value).ptr = '\0';
            // Any 64-bit integer needs at most 20 characters, for example -9223372036854775808.
            // The 23 usable bytes therefore always take the digits and the null.
            return buffer;
        }

        // The attributes of one element of a document.
        class ElementAttributes : public Pal::Xml::ElementWriter
        {
        public:
            // Open and Close do nothing because the element already exists; each attribute goes
            // straight to SetAttribute on it.
            explicit ElementAttributes(tinyxml2::XMLElement* element) : element_(element) {}

            void Open(const char*) override {}
            void Attribute(const char* name, const char* value) override { element_->SetAttribute(name, value); }
            void Close() override {}

        private:
            tinyxml2::XMLElement* const element_;
        };
    }

    void WriteFileData(const Types::IO::RelativeFileInformation& record, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        ElementAttributes attributes(element);
        // A single record gains nothing from reusing the buffer, so a local string serves as the
        // room for its encoded name.
        std::string encodedName;
        WriteFileDataAttributes(record, attributes, encodedName);
    }

    void WriteFileDataAttributes(const Types::IO::RelativeFileInformation& record, Pal::Xml::ElementWriter& writer,
                                 std::string& encodedName)
    {
        // Encodes into the caller's string, so a caller writing many records keeps reusing one
        // allocation.
        Pal::UrlEncodeWideInto(record.GetRelativePath(), encodedName);
        writer.Attribute("name", encodedName.c_str());
        writer.Attribute("isDirectory", record.IsDirectory() ? "1" : "0");
        char number[24];
        writer.Attribute("permissions", DecimalText(record.GetPermissions(), number));
        writer.Attribute("size", DecimalText(record.GetSize(), number));
        // 64-bit seconds: a time after 2038 is carried as it is, and one within 32 bits reads as before.
        writer.Attribute("lastModifiedTime", DecimalText(std::max<std::int64_t>(0, record.GetLastModifiedSeconds()), number));
    }

    Types::IO::RelativeFileInformation ReadFileData(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The size is fetched before the name, so an element lacking both fails with "Int64
        // attribute missing: size".
        const std::string sizeText = RequiredInt64Text("size", element);
        const std::wstring name = Pal::Xml::GetWidePathAttribute("name", element);
        const bool isDirectory = Pal::Xml::GetOptionalBoolAttribute("isDirectory", element).value_or(false);
        const std::uint32_t permissions = ParsePermissions(Pal::Xml::GetOptionalStringAttribute("permissions", element));
        // The size text is parsed only after the name, flag and permissions are read, so a missing
        // name is reported before an unparsable size.
        const std::int64_t size = Pal::Xml::ParseInt64(sizeText.c_str());
        const std::int64_t seconds = Pal::Xml::ParseInt64(RequiredInt64Text("lastModifiedTime", element).c_str());
        // A peer that wrote a file time as 32 bits may send a negative number; a time never fails a listing.
        const Pal::UtcDateTime time = Pal::UtcDateTime::FromSecondsSinceEpoch(std::max<std::int64_t>(0, seconds));
        // The constructor takes the name, size, permissions, time and directory flag, in that
        // order.
        return Types::IO::RelativeFileInformation(name, size, permissions, time, isDirectory);
    }

    void WriteResumeData(const Types::IO::ResumeData& record, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The index is written even when it is 0, although a reader treats an absent index as 0
        // anyway.
        Pal::Xml::SetInt32Attribute("index", record.GetIndex(), element);
        Pal::Xml::SetInt64Attribute("resumeOffset", record.GetResumeOffset(), element);
    }

    Types::IO::ResumeData ReadResumeData(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // Only the index has a default; GetInt64Attribute makes "resumeOffset" required.
        const std::int32_t index = Pal::Xml::GetOptionalInt32Attribute("index", element).value_or(0);
        return Types::IO::ResumeData(index, Pal::Xml::GetInt64Attribute("resumeOffset", element));
    }
}
