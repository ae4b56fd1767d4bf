#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsModel.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsFileFormat.h"
#include "Vantorel/Core/Paths.h"

#include <tinyxml2.h>

#include <exception>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Settings
{
    SettingsModel::SettingsModel()
        : general_(std::make_shared<General::GeneralModel>()), bookmarks_(std::make_shared<Bookmarks::BookmarksModel>())
    {
    }

    std::shared_ptr<SettingsModel> SettingsModel::Create()
    {
        auto model = std::make_shared<SettingsModel>();
        model->general_->SetParentCallbacks(std::weak_ptr<General::IGeneralParentCallbacks>(model));
        model->bookmarks_->SetParentCallbacks(std::weak_ptr<Bookmarks::IBookmarksParentCallbacks>(model));
        return model;
    }

    void SettingsModel::SetParentCallbacks(std::weak_ptr<ISettingsParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void SettingsModel::SetSettingsChanged(ISettingsChanged* listener)
    {
        const std::lock_guard<std::mutex> lock(stateLock_);
        listener_ = listener;
    }

    std::shared_ptr<General::IGeneralModel> SettingsModel::GetGeneralModel()
    {
        return general_;
    }

    std::shared_ptr<Bookmarks::IBookmarksModel> SettingsModel::GetBookmarksModel()
    {
        return bookmarks_;
    }

    bool SettingsModel::IsDirty() const
    {
        const std::lock_guard<std::mutex> lock(stateLock_);
        return isDirty_;
    }

    void SettingsModel::OnGeneralChanged()
    {
        MarkDirty();
    }

    void SettingsModel::OnBookmarksChanged()
    {
        MarkDirty();
    }

    void SettingsModel::MarkDirty()
    {
        std::unique_lock<std::mutex> lock(stateLock_);
        ++changeCount_;
        SetDirty(true, lock);
    }

    void SettingsModel::MarkClean()
    {
        std::unique_lock<std::mutex> lock(stateLock_);
        SetDirty(false, lock);
    }

    void SettingsModel::MarkCleanIfUnchanged(std::uint64_t changeCount)
    {
        std::unique_lock<std::mutex> lock(stateLock_);
        if (changeCount_ == changeCount)
            SetDirty(false, lock);
    }

    void SettingsModel::SetDirty(bool dirty, std::unique_lock<std::mutex>& lock)
    {
        // Only a change of the flag is announced.
        if (isDirty_ == dirty)
            return;
        isDirty_ = dirty;
        ISettingsChanged* const listener = listener_;
        lock.unlock();
        if (listener != nullptr)
            listener->IsDirtyChanged();
    }

    void SettingsModel::Load()
    {
        try
        {
            LoadFile();
        }
        catch (const std::exception&)
        {
            // A settings file that cannot be read leaves the values as they are.
        }
    }

    void SettingsModel::LoadFile()
    {
        const std::wstring path = Core::Paths::GetSettingsFilePath();
        std::string bytes;
        {
            const std::lock_guard<std::mutex> lock(fileLock_);
            if (path.empty() || !Pal::IO::IsFile(path))
                return;
            bytes = Pal::IO::ReadAllText(path);
        }
        // Applied without the file lock: the values' listeners (the GUI's view models) may be waited for,
        // and the GUI thread may save meanwhile.
        try
        {
            tinyxml2::XMLDocument document;
            if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
                Pal::Throw("Could not load XML file.");

            if (SettingsFileFormat::IsOlderFormat(bytes))
            {
                // Stays dirty when it changed anything, so the next save writes the current format.
                SettingsFileFormat::ApplyOlderFormat(document, *general_, *bookmarks_);
                return;
            }
            SettingsFileFormat::ApplyCurrentFormat(document, *general_, *bookmarks_);
            MarkClean();
        }
        catch (const std::exception&)
        {
            KeepDamagedCopy(path, bytes);
            throw;
        }
    }

    std::wstring SettingsModel::GetDamagedCopyPath(const std::wstring& settingsPath)
    {
        return settingsPath + L".damaged";
    }

    void SettingsModel::KeepDamagedCopy(const std::wstring& settingsPath, const std::string& fileBytes)
    {
        // The next save replaces the file with the settings in memory; without this copy whatever
        // the unreadable file held (bookmarks above all) would be gone for good.
        try
        {
            const std::lock_guard<std::mutex> lock(fileLock_);
            Pal::IO::WriteAllText(GetDamagedCopyPath(settingsPath), fileBytes);
            PAL_LOG(Pal::Logging::Info, "Settings file could not be read; a copy was kept in "
                                            << Pal::ToUtf8(GetDamagedCopyPath(settingsPath)));
        }
        catch (const std::exception&)
        {
        }
    }

    void SettingsModel::Save()
    {
        std::uint64_t changeCount = 0;
        {
            const std::lock_guard<std::mutex> stateLock(stateLock_);
            changeCount = changeCount_;
        }
        try
        {
            const std::lock_guard<std::mutex> lock(fileLock_);
            tinyxml2::XMLDocument document;
            SettingsFileFormat::WriteCurrentFormat(*general_, *bookmarks_, document);
            Pal::Xml::SaveFile(document, Core::Paths::GetSettingsFilePath());
        }
        catch (const std::exception&)
        {
            // The settings stay dirty, so the settings window keeps offering to apply them.
            return;
        }
        // Told without the file lock, like every listener call.
        MarkCleanIfUnchanged(changeCount);
    }
}
