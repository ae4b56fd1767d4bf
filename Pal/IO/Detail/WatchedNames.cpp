/*
 * Converts a name to UTF-16 and checks it by converting back: a conversion error or any changed
 * byte yields nothing.
 */
#include "Pal/IO/Detail/WatchedNames.h"

#include "Pal/Text/Utf8.h"

#include <stdexcept>

namespace Pal::IO::Detail
{
    std::optional<std::wstring> NarrowNameToWide(const std::string& name)
    {
        try
        {
            std::wstring wide = ToUtf16(name);
            if (ToUtf8(wide) != name)
                return std::nullopt;
            return wide;
        }
        catch (const std::range_error&)
        {
            return std::nullopt;
        }
    }
}
