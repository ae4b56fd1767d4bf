#pragma once

#include "Vantorel/Applications/Common/FolderWatching/FolderwatcherStateItem.h"

#include <cstdint>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::WatchFolders
{
    using Common::FolderWatching::FolderwatcherStateItem;

    // Told of every change of the watch-folder list (the watch folders view model).
    class IWatchFoldersChanged
    {
    public:
        virtual ~IWatchFoldersChanged() = default;
        virtual void WatchFoldersChanged(const std::vector<FolderwatcherStateItem>& items, std::int32_t changeCount) = 0;
    };

    // The owner of the watch folders model (the root model); only held as a weak reference.
    class IWatchFoldersParentCallbacks
    {
    public:
        virtual ~IWatchFoldersParentCallbacks() = default;
    };

    // The desktop program's copy of the list in "vantorel.folderwatchers"; every change is written
    // back to the file at once.
    class IWatchFoldersModel
    {
    public:
        virtual ~IWatchFoldersModel() = default;

        // Null detaches the listener; a new listener is told the current list at once.
        virtual void SetWatchFoldersChanged(IWatchFoldersChanged* listener) = 0;
        // Replaces the entry that describes the same watch folder, or appends; then saves and notifies.
        // The three changes throw when the list cannot be saved, and the list stays as it was.
        virtual void AddWatchFolder(const FolderwatcherStateItem& item) = 0;
        virtual void RemoveWatchFolderAt(std::int32_t index) = 0;
        virtual void ClearWatchFolders() = 0;
        // Writes the list, readable by its owner only; throws when it cannot.
        virtual void SaveWatchFolders() = 0;
        // An unreadable file is swallowed.
        virtual void LoadWatchFolders() = 0;
        // A copy of the list; changeCount, when given, receives its change counter.
        virtual std::vector<FolderwatcherStateItem> GetWatchFolders(std::int32_t* changeCount) = 0;
    };
}
