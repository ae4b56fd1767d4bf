#pragma once

#include <string>

namespace Morvadel
{
    // The CSV file must name an existing regular file; otherwise throws "Cannot open file: '"
    // followed by the quoted path (escaped) and "'".
    void OpenSourceFile(const std::wstring& sourceFile);
}
