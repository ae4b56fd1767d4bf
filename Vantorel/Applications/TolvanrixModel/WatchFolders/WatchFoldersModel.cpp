/*
 * Keeps the watch-folder list in memory, writes the whole list to the common and user files after
 * each edit, and hands one listener the list and its change count after each edit or load. Each
 * edit copies the list, changes it, then saves. On a failed save SaveOrTakeBack restores the copy
 * and rethrows, so Notify is skipped. The listener is a raw pointer that this class only calls.
 */
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/WatchFoldersModel.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/Common/FolderWatching/IWatchFolderList.h"
#include "Vantorel/Core/Paths.h"

#include <exception>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::WatchFolders
{
    using Common::FolderWatching::OpenWatchFolderList;

    WatchFoldersModel::WatchFoldersModel()
        : WatchFoldersModel(Core::Paths::GetCommonFolderWatchersFilePath(), Core::Paths::GetUserFolderWatchersFilePath())
    {
    }

    WatchFoldersModel::WatchFoldersModel(std::wstring commonPath, std::wstring userPath)
        : commonPath_(std::move(commonPath)), userPath_(std::move(userPath))
    {
    }

    void WatchFoldersModel::SetParentCallbacks(std::weak_ptr<IWatchFoldersParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void WatchFoldersModel::SetWatchFoldersChanged(IWatchFoldersChanged* listener)
    {
        // Notify at once, so a new listener starts with the current list and count.
        listener_ = listener;
        Notify();
    }

    void WatchFoldersModel::AddWatchFolder(const FolderwatcherStateItem& item)
    {
        // This copy is the rollback target if the save below fails.
        std::vector<FolderwatcherStateItem> before = list_.GetItems();
        list_.AddOrReplace(item);
        SaveOrTakeBack(before);
        Notify();
    }

    void WatchFoldersModel::RemoveWatchFolderAt(std::int32_t index)
    {
        std::vector<FolderwatcherStateItem> before = list_.GetItems();
        // An index outside the list returns without saving or notifying.
        if (!list_.RemoveAt(index))
            return;
        SaveOrTakeBack(before);
        Notify();
    }

    void WatchFoldersModel::ClearWatchFolders()
    {
        std::vector<FolderwatcherStateItem> before = list_.GetItems();
        list_.Clear();
        SaveOrTakeBack(before);
        Notify();
    }

    void WatchFoldersModel::SaveOrTakeBack(std::vector<FolderwatcherStateItem>& before)
    {
        try
        {
            SaveWatchFolders();
        }
        catch (const std::exception&)
        {
            // The supervisor runs what the file holds: a change that is not in the file would show as
            // done but never run, and be gone at the next start.
            list_.Assign(before);
            throw;
        }
    }

    void WatchFoldersModel::SaveWatchFolders()
    {
        try
        {
            // A fresh list object is opened for each save and given every entry.
            OpenWatchFolderList(commonPath_, userPath_)->WriteAll(list_.GetItems());
        }
        catch (const std::exception& e)
        {
            // Logs, then rethrows, so SaveOrTakeBack can still roll back.
            PAL_LOG(Pal::Logging::Warning, "Cannot save the watch folders: " << e.what());
            throw;
        }
    }

    void WatchFoldersModel::LoadWatchFolders()
    {
        // If ReadAll throws, the list and count stay as they were and nobody is notified.
        auto loaded = OpenWatchFolderList(commonPath_, userPath_)->ReadAll();
        // Clearing first makes Assign compare against an empty list. A load therefore always
        // raises the count, by one for an empty file and by two otherwise, even when the file
        // matches memory.
        list_.Clear();
        list_.Assign(loaded);
        Notify();
    }

    std::vector<FolderwatcherStateItem> WatchFoldersModel::GetWatchFolders(std::int32_t* changeCount)
    {
        // A null pointer skips the count.
        if (changeCount)
            *changeCount = list_.GetChangeCount();
        return list_.GetItems();
    }

    void WatchFoldersModel::Notify()
    {
        if (listener_)
            listener_->WatchFoldersChanged(list_.GetItems(), list_.GetChangeCount());
    }
}
