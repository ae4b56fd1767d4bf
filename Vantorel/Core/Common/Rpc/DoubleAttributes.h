#pragma once

#include <optional>
#include <string>

namespace tinyxml2
{
    class XMLElement;
}

// Floating-point attributes in the form printf's "%.17g" gives in the C locale, whatever the locale of
// the process: seventeen significant digits, trailing zeros dropped ("0.10000000000000001", "1.5").
namespace Vantorel::Core::Common::Rpc
{
    std::string FormatDouble(double value);

    // Read as "%lf" reads in the C locale: leading blanks and a sign, then a decimal number (or "inf",
    // "nan"); what follows it is ignored. No number, or one beyond the range of a double, gives nothing.
    std::optional<double> ParseDouble(const char* text);

    void SetDoubleAttribute(const char* name, double value, tinyxml2::XMLElement* element);
    // An absent attribute, or one that holds no number, gives nothing.
    std::optional<double> GetOptionalDoubleAttribute(const char* name, const tinyxml2::XMLElement* element);
}
