#include "Vantorel/Applications/TolvanrixModel/WatchFolders/WatchFoldersModel.h"

#include "Vantorel/Applications/Common/FolderWatching/WatchFolderStore.h"
#include "Vantorel/Core/Paths.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::WatchFolders
{
    using Common::FolderWatching::WatchFolderMap;
    using Common::FolderWatching::WatchFolderStore;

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
        listener_ = listener;
        Notify();
    }

    void WatchFoldersModel::AddWatchFolder(const FolderwatcherStateItem& item)
    {
        list_.AddOrReplace(item);
        SaveWatchFolders();
        Notify();
    }

    void WatchFoldersModel::RemoveWatchFolderAt(std::int32_t index)
    {
        if (!list_.RemoveAt(index))
            return;
        SaveWatchFolders();
        Notify();
    }

    void WatchFoldersModel::ClearWatchFolders()
    {
        list_.Clear();
        SaveWatchFolders();
        Notify();
    }

    void WatchFoldersModel::SaveWatchFolders()
    {
        // The store loads what is on disk; replacing its map makes the file hold exactly our list.
        WatchFolderStore store(commonPath_, userPath_);
        WatchFolderMap map;
        for (const auto& item : list_.GetItems())
            map[item.GetVantorelId()].push_back(item);
        store.ReplaceAll(map);
    }

    void WatchFoldersModel::LoadWatchFolders()
    {
        WatchFolderStore store(commonPath_, userPath_);
        auto loaded = store.GetAll();
        list_.Clear();
        list_.Assign(loaded);
        Notify();
    }

    const std::vector<FolderwatcherStateItem>& WatchFoldersModel::GetWatchFolders(std::int32_t* changeCount)
    {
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
