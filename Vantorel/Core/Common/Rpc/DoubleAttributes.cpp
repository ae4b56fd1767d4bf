/*
 * Writes doubles into XML attributes as locale-free text and reads them back, with the getter
 * handing the attribute's text to ParseDouble and so to Pal::ReadDouble.
 */
#include "Vantorel/Core/Common/Rpc/DoubleAttributes.h"

#include "Pal/Text/Numbers.h"
#include "Pal/Xml/Xml.h"

#include <charconv>
#include <system_error>

namespace Vantorel::Core::Common::Rpc
{
    std::string FormatDouble(double value)
    {
        // std::to_chars ignores the locale; "general" with a precision is printf's "%.*g".
        char buffer[64];
        // Seventeen significant digits let every finite double read back as the same value, and 64
        // characters hold the longest text this format gives.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
        return std::string(buffer, result.ptr);
    }

    std::optional<double> ParseDouble(const char* text)
    {
        // A null pointer gives nothing rather than being handed to Pal::ReadDouble.
        if (text == nullptr)
            return std::nullopt;
        return Pal::ReadDouble(text);
    }

    void SetDoubleAttribute(const char* name, double value, tinyxml2::XMLElement* element)
    {
        Pal::Xml::SetStringAttribute(name, FormatDouble(value), element);
    }

    std::optional<double> GetOptionalDoubleAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(name, element);
        return text ? ParseDouble(text->c_str()) : std::nullopt;
    }
}
