#pragma once

#include "Vantorel/Applications/TolvanrixModel/WatchFolders/IWatchFoldersModel.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/WatchFolderItems.h"

#include <memory>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::WatchFolders
{
    // The desktop program's copy of the watch-folder list. Every change is written to the list file at
    // once; the watch-folder supervisor notices the rewritten file by itself. Used on the GUI thread only.
    class WatchFoldersModel : public IWatchFoldersModel
    {
    public:
        // The machine-wide and the per-user "vantorel.folderwatchers".
        WatchFoldersModel();
        // The same with the two file paths given.
        WatchFoldersModel(std::wstring commonPath, std::wstring userPath);

        void SetParentCallbacks(std::weak_ptr<IWatchFoldersParentCallbacks> parent);

        void SetWatchFoldersChanged(IWatchFoldersChanged* listener) override;
        void AddWatchFolder(const FolderwatcherStateItem& item) override;
        void RemoveWatchFolderAt(std::int32_t index) override;
        void ClearWatchFolders() override;
        void SaveWatchFolders() override;
        void LoadWatchFolders() override;
        std::vector<FolderwatcherStateItem> GetWatchFolders(std::int32_t* changeCount) override;

    private:
        void Notify();
        // Saves; when that fails the list takes the entries it had before the change and the failure
        // goes on to the caller.
        void SaveOrTakeBack(std::vector<FolderwatcherStateItem>& before);

        std::weak_ptr<IWatchFoldersParentCallbacks> parent_;
        IWatchFoldersChanged* listener_ = nullptr;
        WatchFolderItems list_;
        const std::wstring commonPath_;
        const std::wstring userPath_;
    };
}
