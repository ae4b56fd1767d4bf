/*
 * Checks before any reading that the CSV path names a file, failing with the path quoted and
 * escaped for the terminal.
 */
#include "Vantorel/Tools/Morvadel/SourceFile.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Tools/Morvadel/MessageText.h"

namespace Morvadel
{
    void OpenSourceFile(const std::wstring& sourceFile)
    {
        if (!Pal::IO::IsFile(sourceFile))
            Pal::Throw("Cannot open file: '", Escaped(Pal::IO::QuotePath(sourceFile)), "'");
    }
}
