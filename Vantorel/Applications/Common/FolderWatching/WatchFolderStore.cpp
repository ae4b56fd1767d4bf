/*
 * Keeps the watch-folder list in memory, grouped by destination server, and moves it to and from
 * the list file. Loading replaces the map. Each change made under the mutex exchanges or edits the
 * map and then writes it out. Writing goes to the machine-wide file when one exists, and otherwise
 * to the per-user one. Save and Load log failures and swallow them, while Write and WriteAll let
 * them reach the caller.
 */
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderStore.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Vantorel/Core/Paths.h"

#include <exception>
#include <filesystem>
#include <utility>

namespace Vantorel::Applications::Common::FolderWatching
{
    WatchFolderStore::WatchFolderStore()
        : WatchFolderStore(Core::Paths::GetCommonFolderWatchersFilePath(), Core::Paths::GetUserFolderWatchersFilePath())
    {
    }

    WatchFolderStore::WatchFolderStore(std::wstring commonPath, std::wstring userPath)
        : commonPath_(std::move(commonPath)), userPath_(std::move(userPath))
    {
        // A failed load is only logged, so reading never makes construction throw, and the map
        // then starts empty.
        Load();
    }

    void WatchFolderStore::Load()
    {
        try
        {
            watchFolders_ = ReadWatchFolders(commonPath_, userPath_);
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Cannot read the watch folders: " << e.what());
        }
    }

    void WatchFolderStore::Save()
    {
        try
        {
            Write();
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Cannot save the watch folders: " << e.what());
        }
    }

    void WatchFolderStore::Write()
    {
        const std::wstring path = GetSavePath();
        WriteWatchFolders(watchFolders_, path);
        // A list written before by an older version may be readable by others; it holds connection
        // identifiers. The machine-wide file keeps the access its administrator gave it.
        if (path == userPath_)
            std::filesystem::permissions(std::filesystem::path(Pal::IO::ToSystemPath(path)),
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // Returns the map as it was last loaded, without reading the file again; Find is the call that
    // reloads.
    std::vector<FolderwatcherStateItem> WatchFolderStore::ReadAll()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return GetAll();
    }

    void WatchFolderStore::WriteAll(const std::vector<FolderwatcherStateItem>& items)
    {
        // The items are grouped before the lock is taken, and each server's items keep their input
        // order. If Write throws, the map already holds the new items.
        WatchFolderMap map;
        for (const FolderwatcherStateItem& item : items)
            map[item.GetVantorelId()].push_back(item);
        const std::lock_guard<std::mutex> lock(mutex_);
        watchFolders_.swap(map);
        Write();
    }

    std::unique_ptr<IWatchFolderList> OpenWatchFolderList(const std::wstring& commonPath, const std::wstring& userPath)
    {
        return std::make_unique<WatchFolderStore>(commonPath, userPath);
    }

    void WatchFolderStore::ReplaceAll(WatchFolderMap& watchFolders)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        watchFolders_.swap(watchFolders);
        Save();
    }

    bool WatchFolderStore::Remove(const Pal::Guid& vantorelId)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // When there is nothing to drop there is nothing to write, so the file is left alone.
        if (watchFolders_.erase(vantorelId) == 0)
            return false;
        Save();
        return true;
    }

    std::optional<std::vector<FolderwatcherStateItem>> WatchFolderStore::Find(const Pal::Guid& vantorelId)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Reloading first lets a change written by another store since construction show up. If
        // the file cannot be read, the previous map is searched instead.
        Load();
        const auto found = watchFolders_.find(vantorelId);
        if (found == watchFolders_.end())
            return std::nullopt;
        return found->second;
    }

    std::vector<FolderwatcherStateItem> WatchFolderStore::GetAll() const
    {
        std::vector<FolderwatcherStateItem> result;
        for (const auto& group : watchFolders_)
            result.insert(result.end(), group.second.begin(), group.second.end());
        return result;
    }

    bool WatchFolderStore::HasCommonFile() const
    {
        return Pal::IO::IsFile(commonPath_);
    }

    std::wstring WatchFolderStore::GetSavePath() const
    {
        // The check runs on every call, so a machine-wide file created later redirects the next
        // save to it.
        return HasCommonFile() ? commonPath_ : userPath_;
    }
}
