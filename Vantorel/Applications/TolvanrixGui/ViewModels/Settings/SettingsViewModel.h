/*
 * Declares the root settings view model. It owns the general and bookmarks view models as members
 * and hands them to QML as CONSTANT QObject properties. Save, load and the dirty flag act on the
 * whole settings model, which is held weakly. The child view models are also reachable directly,
 * so their threading helpers can be blocked.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Settings/Bookmarks/BookmarksViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Settings/General/GeneralViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/ISettingsModel.h"

#include <QObject>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Settings
{
    // The settings as QML sees them: the general settings and the bookmarks as child view models, the
    // dirty flag, and saving and reloading "vantorel.settings".
    class SettingsViewModel : public QObject, public TolvanrixModel::Settings::ISettingsChanged
    {
        Q_OBJECT

        Q_PROPERTY(QObject* generalData READ GetGeneralData CONSTANT)
        Q_PROPERTY(QObject* bookmarksData READ GetBookmarksData CONSTANT)
        Q_PROPERTY(bool isDirty READ GetIsDirty NOTIFY IsDirtySignal)

    public:
        SettingsViewModel(const std::shared_ptr<TolvanrixModel::Settings::ISettingsModel>& model,
                          QObject* parent = nullptr);
        ~SettingsViewModel() override;

        SettingsViewModel(const SettingsViewModel&) = delete;
        SettingsViewModel& operator=(const SettingsViewModel&) = delete;

        // Each blocked by the root view model when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }
        General::GeneralViewModel& GetGeneralViewModel() { return general_; }
        Bookmarks::BookmarksViewModel& GetBookmarksViewModel() { return bookmarks_; }

        Q_INVOKABLE void saveAll();
        Q_INVOKABLE void loadAll();

        // These are pointers to members, valid exactly as long as this object, which is why the
        // properties can be CONSTANT.
        QObject* GetGeneralData() { return &general_; }
        QObject* GetBookmarksData() { return &bookmarks_; }
        bool GetIsDirty() const;

        // ISettingsChanged
        void IsDirtyChanged() override;

    signals:
        void IsDirtySignal();

    private:
        std::weak_ptr<TolvanrixModel::Settings::ISettingsModel> model_;
        QObjectThreadingHelper threadingHelper_;
        // Constructed after model_ and threadingHelper_, in this order; each child listens to its
        // own sub-model.
        General::GeneralViewModel general_;
        Bookmarks::BookmarksViewModel bookmarks_;
    };
}
