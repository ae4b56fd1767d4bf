#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/General/GeneralModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/ISettingsModel.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::Settings
{
    // Owns the general settings and the bookmarks, keeps a dirty flag that tells whether they differ
    // from what was last loaded or saved, and reads and writes "vantorel.settings".
    //
    // The worker saves while the GUI thread edits (and saves too). fileLock_ serialises the file's reads
    // and writes; stateLock_ guards the dirty flag, the change count and the listener. Neither is held
    // while a listener is called. The sub-models guard their own values, so a save writes a
    // consistent copy of each.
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
        // Clean only when nothing changed since the count was taken: an edit made while a save was
        // writing keeps the settings dirty.
        void MarkCleanIfUnchanged(std::uint64_t changeCount);
        void SetDirty(bool dirty, std::unique_lock<std::mutex>& lock);
        void LoadFile();
        void KeepDamagedCopy(const std::wstring& settingsPath, const std::string& fileBytes);

        std::weak_ptr<ISettingsParentCallbacks> parent_;
        ISettingsChanged* listener_ = nullptr;
        std::shared_ptr<General::GeneralModel> general_;
        std::shared_ptr<Bookmarks::BookmarksModel> bookmarks_;
        mutable std::mutex stateLock_;
        bool isDirty_ = false;
        std::uint64_t changeCount_ = 0;
        std::mutex fileLock_;
    };
}
