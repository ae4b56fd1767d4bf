/*
 * Holds the watch-folder entries in a vector and raises a change counter on each mutation that
 * goes through, so a holder of an older count can tell its copy is out of date. AddOrReplace
 * matches entries with DescribeSameWatchFolder, not full equality, so an edited entry keeps its
 * position.
 */
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/WatchFolderItems.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>

namespace Vantorel::Applications::TolvanrixModel::WatchFolders
{
    bool DescribeSameWatchFolder(const Common::FolderWatching::FolderwatcherStateItem& a,
                                 const Common::FolderWatching::FolderwatcherStateItem& b)
    {
        return a.GetHost() == b.GetHost() && a.GetConnectionId() == b.GetConnectionId() &&
               boost::filesystem::path(a.GetSource()) == boost::filesystem::path(b.GetSource()) &&
               a.IsRecursive() == b.IsRecursive() && a.GetDestinationMountPoint() == b.GetDestinationMountPoint() &&
               a.GetDestinationRelativePath() == b.GetDestinationRelativePath() &&
               a.GetChannelType() == b.GetChannelType();
    }

    void WatchFolderItems::AddOrReplace(const Item& item)
    {
        // find_if stops at the first match; if a list taken in by Assign holds several matching
        // entries, only the first is overwritten.
        auto found = std::find_if(items_.begin(), items_.end(),
                                  [&item](const Item& existing) { return DescribeSameWatchFolder(existing, item); });
        if (found != items_.end())
            *found = item;
        else
            items_.push_back(item);
        // Counts even when the new entry equals the one it replaces.
        ++changeCount_;
    }

    bool WatchFolderItems::RemoveAt(std::int32_t index)
    {
        // With three entries, -1 or 3 return false and leave the counter as it was.
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
            return false;
        items_.erase(items_.begin() + index);
        ++changeCount_;
        return true;
    }

    void WatchFolderItems::Clear()
    {
        items_.clear();
        // Counts even when the list was already empty.
        ++changeCount_;
    }

    bool WatchFolderItems::Assign(std::vector<Item>& items)
    {
        // Uses Item's operator==, which is full equality, not DescribeSameWatchFolder.
        if (items_ == items)
            return false;
        items_.swap(items);
        ++changeCount_;
        return true;
    }
}
