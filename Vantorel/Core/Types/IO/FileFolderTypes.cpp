/*
 * Decides whether a path on disk passes a FileFolderTypes filter by asking the file system what
 * kind of entry it is.
 */
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"

#include "Pal/IO/FileSystem.h"

namespace Vantorel::Core::Types::IO
{
    bool MatchesFileFolderTypes(const std::wstring& path, FileFolderTypes filter)
    {
        // Tested before IsFile, so a directory is judged only by the Directories bit.
        if (Pal::IO::IsDirectory(path))
            return IncludesDirectories(filter);
        if (Pal::IO::IsFile(path))
            return IncludesFiles(filter);
        return false;
    }
}
