#pragma once

#include "Vantorel/Applications/Common/FolderWatching/FolderwatcherStateItem.h"
#include "Vantorel/Applications/Common/FolderWatching/IWatchFolderList.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFoldersFile.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Applications::Common::FolderWatching
{
    // The watch-folder list in memory, grouped by destination server, for one job (load, read, write):
    // each user makes its own store and drops it; the file is what users share. A machine-wide list
    // file takes precedence over the per-user one.
    //
    // ReplaceAll, Remove and Find are atomic for one store; Load, Save, GetAll and GetMap take no lock.
    class WatchFolderStore : public IWatchFolderList
    {
    public:
        // The machine-wide and the per-user "vantorel.folderwatchers"; loads at once.
        WatchFolderStore();
        // The same with the two paths given; loads at once.
        WatchFolderStore(std::wstring commonPath, std::wstring userPath);

        WatchFolderStore(const WatchFolderStore&) = delete;
        WatchFolderStore& operator=(const WatchFolderStore&) = delete;

        // Replaces the map with the file's list; a missing file gives an empty list, and a damaged
        // one is ignored (the map stays as it was).
        void Load();
        // Writes the map to GetSavePath; a failure is logged and ignored.
        void Save();
        // The same, throwing when the file cannot be written. The only place the list file is written.
        void Write();
        // Exchanges the map with the given one (the caller gets the old one back), then saves.
        void ReplaceAll(WatchFolderMap& watchFolders);
        // Drops the server's group and saves when there was one.
        bool Remove(const Pal::Guid& vantorelId);
        // Loads, then copies the server's group; absent when there is none.
        std::optional<std::vector<FolderwatcherStateItem>> Find(const Pal::Guid& vantorelId);
        // Every item, groups in server order, items in their order.
        std::vector<FolderwatcherStateItem> GetAll() const;
        const WatchFolderMap& GetMap() const { return watchFolders_; }

        std::vector<FolderwatcherStateItem> ReadAll() override;
        void WriteAll(const std::vector<FolderwatcherStateItem>& items) override;
        // A regular file exists at the machine-wide path.
        bool HasCommonFile() const;
        // The machine-wide path when a regular file exists there, else the per-user path.
        std::wstring GetSavePath() const;

    private:
        std::mutex mutex_;
        WatchFolderMap watchFolders_;
        const std::wstring commonPath_;
        const std::wstring userPath_;
    };
}
