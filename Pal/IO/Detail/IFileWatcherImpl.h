#pragma once

#include "Pal/IO/FileWatcher.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Pal::IO::Detail
{
    struct DirectoryWatch;

    // The platform side of FileWatcher. Thread binding is checked by FileWatcher; the implementation
    // only makes RemoveWatch by identifier safe from any thread.
    class IFileWatcherImpl
    {
    public:
        virtual ~IFileWatcherImpl() = default;

        virtual std::int32_t AddWatch(const std::wstring& folder, std::unique_ptr<IFileWatchListener> listener,
                                      bool recursive) = 0;
        virtual void RemoveWatchByPath(const std::wstring& folder) = 0;
        virtual void RemoveWatch(std::int32_t watchId) = 0;
        virtual std::size_t Update() = 0;
        virtual bool WaitForChanges(int timeoutMilliseconds) = 0;
        // Tells the watch's listener, with the watch's id and folder, of one change of the file,
        // reported by the system as the action code (mapped to a FileWatchAction here).
        virtual void HandleAction(const DirectoryWatch& watch, const std::wstring& fileName,
                                  std::uint32_t systemAction) = 0;
    };
}
