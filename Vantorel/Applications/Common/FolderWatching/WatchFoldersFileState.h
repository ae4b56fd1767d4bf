#pragma once

#include "Pal/Time/DateTimeBase.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Vantorel::Applications::Common::FolderWatching
{
    // What the supervisor remembers of the watch-folder list file, to notice a change: its last-write
    // time and size, both present when anything exists at the path and both absent otherwise.
    class WatchFoldersFileState
    {
    public:
        // The size is 0 when it cannot be read.
        explicit WatchFoldersFileState(const std::wstring& path);

        const std::optional<Pal::UtcDateTime>& GetLastWriteTime() const { return lastWriteTime_; }
        const std::optional<std::uint64_t>& GetSize() const { return size_; }

        // The same presence, size and last-write time to the whole second.
        friend bool operator==(const WatchFoldersFileState& a, const WatchFoldersFileState& b);
        friend bool operator!=(const WatchFoldersFileState& a, const WatchFoldersFileState& b) { return !(a == b); }

    private:
        std::optional<Pal::UtcDateTime> lastWriteTime_;
        std::optional<std::uint64_t> size_;
    };
}
