#pragma once

#include <stdexcept>
#include <string>

namespace Pal::IO
{
    // Failures of the directory-change watcher. Not RuntimeExceptions: callers that pump a watcher
    // catch std::exception.
    class FolderWatcherException : public std::runtime_error
    {
    public:
        explicit FolderWatcherException(const std::string& message);
        ~FolderWatcherException() override;
    };

    // The folder to watch does not exist or cannot be watched.
    // Text: "File not found (" followed by the folder path and ")".
    class FileWatcherFileNotFoundException : public FolderWatcherException
    {
    public:
        explicit FileWatcherFileNotFoundException(const std::wstring& folderPath);
        ~FileWatcherFileNotFoundException() override;
    };
}
