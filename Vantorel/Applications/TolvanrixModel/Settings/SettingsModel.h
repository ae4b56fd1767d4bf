#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/General/GeneralModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/ISettingsModel.h"

#include <memory>
#include <mutex>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::Settings
{
    // Owns the general settings and the bookmarks, keeps a dirty flag that tells whether they differ
    // from what was last loaded or saved, and reads and writes "vantorel.settings".
    class SettingsModel : public ISettingsModel,
                          public General::IGeneralParentCallbacks,
                          public Bookmarks::IBookmarksParentCallbacks,
                          public std::enable_shared_from_this<SettingsModel>
    {
    public:
        // Use Create: the sub-models can only be given their parent once the model is shared.
        SettingsModel();
        SettingsModel(const SettingsModel&) = delete;
        SettingsModel& operator=(const SettingsModel&) = delete;

        static std::shared_ptr<SettingsModel> Create();

        void SetParentCallbacks(std::weak_ptr<ISettingsParentCallbacks> parent);

        void SetSettingsChanged(ISettingsChanged* listener) override;
        void Save() override;
        void Load() override;
        std::shared_ptr<General::IGeneralModel> GetGeneralModel() override;
        std::shared_ptr<Bookmarks::IBookmarksModel> GetBookmarksModel() override;
        bool IsDirty() const override;

        void OnGeneralChanged() override;
        void OnBookmarksChanged() override;

        // Where a settings file that could not be read is copied before a save replaces it, so the
        // user can still recover what it held: the settings path followed by ".damaged".
        static std::wstring GetDamagedCopyPath(const std::wstring& settingsPath);

    private:
        void MarkDirty();
        void MarkClean();
        void LoadLocked();
        static void KeepDamagedCopy(const std::wstring& settingsPath, const std::string& fileBytes);

        std::weak_ptr<ISettingsParentCallbacks> parent_;
        ISettingsChanged* listener_ = nullptr;
        std::shared_ptr<General::GeneralModel> general_;
        std::shared_ptr<Bookmarks::BookmarksModel> bookmarks_;
        bool isDirty_ = false;
        std::mutex fileLock_;
    };
}
