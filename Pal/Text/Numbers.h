#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

// The one place where numbers are read from text: stored files, requests and responses all come
// through here. Nothing depends on the process locale, and no text can make the reader overflow.
namespace Pal
{
    struct IntegerReading
    {
        std::int64_t value = 0;
        // std::errc() when a number was read; std::errc::invalid_argument when the text holds no
        // number; std::errc::result_out_of_range when it lies outside the range asked for.
        std::errc error = std::errc();
    };

    // Leading blanks (C locale: " \t\n\v\f\r"), an optional sign, decimal digits; reading stops at the
    // first other character. The number must lie within [minimum, maximum].
    IntegerReading ReadInteger(std::string_view text, std::int64_t minimum, std::int64_t maximum);
    // The same, with no number and a number out of range alike as no value.
    std::optional<std::int64_t> ReadIntegerOrNothing(std::string_view text, std::int64_t minimum,
                                                     std::int64_t maximum);

    // Leading blanks, an optional sign, then a decimal number in fixed or scientific notation ("inf"
    // and "nan" included); reading stops at the first other character. No number gives no value.
    std::optional<double> ReadDouble(std::string_view text);
}
