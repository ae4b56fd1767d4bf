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
        // Only the change from clean to dirty is announced.
        if (isDirty_)
            return;
        isDirty_ = true;
        if (listener_ != nullptr)
            listener_->IsDirtyChanged();
    }

    void SettingsModel::MarkClean()
    {
        if (!isDirty_)
            return;
        isDirty_ = false;
        if (listener_ != nullptr)
            listener_->IsDirtyChanged();
    }

    void SettingsModel::Load()
    {
        const std::lock_guard<std::mutex> lock(fileLock_);
        try
        {
            LoadLocked();
        }
        catch (const std::exception&)
        {
            // A settings file that cannot be read leaves the values as they are.
        }
    }

    void SettingsModel::LoadLocked()
    {
        const std::wstring path = Core::Paths::GetSettingsFilePath();
        if (path.empty() || !Pal::IO::IsFile(path))
            return;

        const std::string bytes = Pal::IO::ReadAllText(path);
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
        const std::lock_guard<std::mutex> lock(fileLock_);
        try
        {
            tinyxml2::XMLDocument document;
            SettingsFileFormat::WriteCurrentFormat(*general_, *bookmarks_, document);
            Pal::Xml::SaveFile(document, Core::Paths::GetSettingsFilePath());
            MarkClean();
        }
        catch (const std::exception&)
        {
            // The settings stay dirty, so the settings window keeps offering to apply them.
        }
    }
}
