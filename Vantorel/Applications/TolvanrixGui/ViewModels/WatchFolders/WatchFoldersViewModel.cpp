/*
 * Connects the watch-folders tab to the model. The constructor registers this object as the
 * model's change listener. Each change notice becomes a reset of the list model followed by the
 * property signal. Removal requests from QML are passed on to the model through the weak pointer,
 * and the destructor undoes the registration.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/WatchFolders/WatchFoldersViewModel.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::WatchFolders
{
    WatchFoldersViewModel::WatchFoldersViewModel(const std::shared_ptr<IWatchFoldersModel>& model, QObject* parent)
        : QObject(parent), items_(model, this), model_(model)
    {
        // The list model is a member object: parented to us, its owner never deletes it a second time.
        AttachListener(model, &IWatchFoldersModel::SetWatchFoldersChanged, this);
    }

    WatchFoldersViewModel::~WatchFoldersViewModel()
    {
        // Undoes the constructor's registration, so the model has no listener pointing at this
        // object once it is destroyed.
        DetachListener(model_, &IWatchFoldersModel::SetWatchFoldersChanged);
    }

    void WatchFoldersViewModel::removeWatchFolder(int index)
    {
        // A failed removal is only logged at Info level; the user is not told.
        WriteToModel(
            model_, [&](auto& model) { model.RemoveWatchFolderAt(index); },
            [](const std::exception& e) { PAL_LOG(Pal::Logging::Info, "Cannot remove watch folder: " << e.what()); });
    }

    void WatchFoldersViewModel::WatchFoldersChanged(const std::vector<Common::FolderWatching::FolderwatcherStateItem>&,
                                                    std::int32_t)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                // The reset comes before the signal, so QML reading watchFoldersList again already
                // sees the new rows.
                items_.Reset();
                emit WatchFoldersListSignal();
            },
            "WatchFoldersViewModel::WatchFoldersChanged");
    }
}
