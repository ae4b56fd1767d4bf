#pragma once

#include <optional>
#include <string>

namespace Pal::IO::Detail
{
    // The wide form of a name read from the file system, or nothing when its bytes are not UTF-8 that
    // converts back to the very same bytes: such a name could not be opened again from its wide form.
    std::optional<std::wstring> NarrowNameToWide(const std::string& name);
}
