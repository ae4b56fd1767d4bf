#pragma once

#include "Vantorel/Applications/Common/FolderWatching/FolderwatcherStateItem.h"

#include <cstdint>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::WatchFolders
{
    // Host, connection, source folder (compared as a path, element by element), recursive flag,
    // destination and channel type: the fields that make two entries the same watch folder. The
    // display name, the user, the server identifier, the completed-transfers settings and the time
    // added may differ.
    bool DescribeSameWatchFolder(const Common::FolderWatching::FolderwatcherStateItem& a,
                                 const Common::FolderWatching::FolderwatcherStateItem& b);

    // The watch folders in file order, with a counter that every change of the list increases once.
    class WatchFolderItems
    {
    public:
        using Item = Common::FolderWatching::FolderwatcherStateItem;

        const std::vector<Item>& GetItems() const { return items_; }
        std::int32_t GetChangeCount() const { return changeCount_; }
        void IncrementChangeCount() { ++changeCount_; }

        // Overwrites the entry that describes the same watch folder, or appends.
        void AddOrReplace(const Item& item);
        // False, and no change, for an index outside the list.
        bool RemoveAt(std::int32_t index);
        void Clear();
        // False, and no change, when the other list is equal entry by entry; otherwise takes its
        // contents (the caller gets the old ones back).
        bool Assign(std::vector<Item>& items);

    private:
        std::vector<Item> items_;
        std::int32_t changeCount_ = 0;
    };
}
