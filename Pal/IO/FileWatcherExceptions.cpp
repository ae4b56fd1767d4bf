/*
 * Both exceptions carry their message through std::runtime_error. The not-found exception converts
 * the wide folder path to UTF-8 and builds "File not found (path)".
 */
#include "Pal/IO/FileWatcherExceptions.h"

#include "Pal/Text/Utf8.h"

namespace Pal::IO
{
    FolderWatcherException::FolderWatcherException(const std::string& message)
        : std::runtime_error(message)
    {
    }

    FolderWatcherException::~FolderWatcherException() = default;

    FileWatcherFileNotFoundException::FileWatcherFileNotFoundException(const std::wstring& folderPath)
        : FolderWatcherException("File not found (" + ToUtf8(folderPath) + ")")
    {
    }

    FileWatcherFileNotFoundException::~FileWatcherFileNotFoundException() = default;
}
