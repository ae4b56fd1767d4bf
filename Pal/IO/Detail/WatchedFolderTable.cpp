/*
 * Keeps, for each inotify watch descriptor, the list of (watch id, relative path) pairs that see
 * it. Every removal goes through RemoveIf, which strips the matching pairs. It erases and returns
 * each descriptor left with no pair, ready for inotify_rm_watch.
 */
#include "Pal/IO/Detail/WatchedFolderTable.h"

#include <algorithm>

namespace Pal::IO::Detail
{
    void WatchedFolderTable::Add(int descriptor, const WatchedFolder& folder)
    {
        // Adding the same pair twice keeps one copy, so a rescan that re-adds every folder leaves
        // no duplicates.
        std::vector<WatchedFolder>& seenBy = folders_[descriptor];
        if (std::find(seenBy.begin(), seenBy.end(), folder) == seenBy.end())
            seenBy.push_back(folder);
    }

    const std::vector<WatchedFolder>* WatchedFolderTable::Find(int descriptor) const
    {
        const auto found = folders_.find(descriptor);
        return found == folders_.end() ? nullptr : &found->second;
    }

    void WatchedFolderTable::Forget(int descriptor)
    {
        folders_.erase(descriptor);
    }

    std::vector<int> WatchedFolderTable::RemoveWatch(std::int32_t watchId)
    {
        return RemoveIf([watchId](int, const WatchedFolder& folder) { return folder.watchId == watchId; });
    }

    std::vector<int> WatchedFolderTable::RemoveTree(std::int32_t watchId, const std::string& relativePath)
    {
        return RemoveIf([&](int, const WatchedFolder& folder) {
            if (folder.watchId != watchId)
                return false;
            const std::string& path = folder.relativePath;
            // An empty relativePath removes the whole watch. Otherwise "a/b" removes "a/b" and
            // "a/b/c" but not "a/bc".
            if (relativePath.empty() || path == relativePath)
                return true;
            return path.size() > relativePath.size() && path[relativePath.size()] == '/' &&
                   path.compare(0, relativePath.size(), relativePath) == 0;
        });
    }

    std::vector<int> WatchedFolderTable::RemoveAllExcept(std::int32_t watchId,
                                                         const std::set<std::pair<int, std::string>>& kept)
    {
        return RemoveIf([&](int descriptor, const WatchedFolder& folder) {
            // A pair survives only with the exact descriptor and path met by the rescan, so a
            // folder moved within the tree loses its old path.
            return folder.watchId == watchId && kept.count({descriptor, folder.relativePath}) == 0;
        });
    }

    template <typename Predicate>
    std::vector<int> WatchedFolderTable::RemoveIf(Predicate shouldRemove)
    {
        std::vector<int> unused;
        for (auto entry = folders_.begin(); entry != folders_.end();)
        {
            const int descriptor = entry->first;
            std::vector<WatchedFolder>& seenBy = entry->second;
            seenBy.erase(std::remove_if(seenBy.begin(), seenBy.end(),
                                        [&](const WatchedFolder& folder) { return shouldRemove(descriptor, folder); }),
                         seenBy.end());
            if (seenBy.empty())
            {
                unused.push_back(descriptor);
                // erase returns the next iterator, which keeps the walk valid while the map
                // shrinks.
                entry = folders_.erase(entry);
            }
            else
            {
                ++entry;
            }
        }
        return unused;
    }
}
