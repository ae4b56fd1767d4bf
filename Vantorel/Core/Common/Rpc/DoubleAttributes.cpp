#include "Vantorel/Core/Common/Rpc/DoubleAttributes.h"

#include "Pal/Xml/Xml.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <system_error>

namespace Vantorel::Core::Common::Rpc
{
    std::string FormatDouble(double value)
    {
        // std::to_chars ignores the locale; "general" with a precision is printf's "%.*g".
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
        return std::string(buffer, result.ptr);
    }

    std::optional<double> ParseDouble(const char* text)
    {
        if (text == nullptr)
            return std::nullopt;
        const char* p = text;
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        // std::from_chars takes a minus but no plus.
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        if (*p == '+' || *p == '-')
            return std::nullopt;
        double value = 0;
        const auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
        if (result.ec != std::errc())
            return std::nullopt;
        return negative ? -value : value;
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
