/*
 * Snapshots a path's presence, last-write time and size, so the supervisor can tell whether the
 * list file changed between two checks.
 */
#include "Vantorel/Applications/Common/FolderWatching/WatchFoldersFileState.h"

#include "Pal/IO/FileSystem.h"

namespace Vantorel::Applications::Common::FolderWatching
{
    WatchFoldersFileState::WatchFoldersFileState(const std::wstring& path)
    {
        if (!Pal::IO::Exists(path))
            return;
        lastWriteTime_ = Pal::IO::GetLastWriteTime(path);
        size_ = Pal::IO::GetFileSize(path);
    }

    bool operator==(const WatchFoldersFileState& a, const WatchFoldersFileState& b)
    {
        if (a.lastWriteTime_.has_value() != b.lastWriteTime_.has_value() || a.size_ != b.size_)
            return false;
        // Compared in whole seconds: two writes within the same second that leave the same size
        // compare equal.
        return !a.lastWriteTime_ || a.lastWriteTime_->SecondsSinceEpoch() == b.lastWriteTime_->SecondsSinceEpoch();
    }
}
