#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Pal::IO::Detail
{
    // One watched folder as a watch sees it: the watch's identifier and the folder's path relative to
    // the watch's folder ("" for the watch's folder itself, else names joined with "/").
    struct WatchedFolder
    {
        std::int32_t watchId = 0;
        std::string relativePath;

        bool operator==(const WatchedFolder& other) const
        {
            return watchId == other.watchId && relativePath == other.relativePath;
        }
    };

    // Which watches see each inotify watch descriptor. The system gives one descriptor per folder, so
    // watches of overlapping trees share descriptors; a descriptor is released only when no watch
    // sees it any more. The removal operations return the descriptors that became unused.
    class WatchedFolderTable
    {
    public:
        void Add(int descriptor, const WatchedFolder& folder);
        // Nothing when the descriptor is unknown.
        const std::vector<WatchedFolder>* Find(int descriptor) const;
        // The system dropped the descriptor (its folder is gone).
        void Forget(int descriptor);

        std::vector<int> RemoveWatch(std::int32_t watchId);
        // The folder at relativePath and every folder below it.
        std::vector<int> RemoveTree(std::int32_t watchId, const std::string& relativePath);
        // Every folder of the watch that is not in the kept set of (descriptor, relative path).
        std::vector<int> RemoveAllExcept(std::int32_t watchId, const std::set<std::pair<int, std::string>>& kept);

    private:
        template <typename Predicate>
        std::vector<int> RemoveIf(Predicate shouldRemove);

        std::map<int, std::vector<WatchedFolder>> folders_;
    };
}
