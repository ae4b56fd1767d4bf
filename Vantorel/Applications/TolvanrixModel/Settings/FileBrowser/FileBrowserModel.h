#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/FileBrowserStateFile.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/IFileBrowserModel.h"

#include <memory>
#include <mutex>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::Settings::FileBrowser
{
    // Remembers, per server, where its main browser was last, in "vantorel.filebrowserstate".
    // The root model holds it by value.
    class FileBrowserModel : public IFileBrowserModel
    {
    public:
        FileBrowserModel() = default;
        FileBrowserModel(const FileBrowserModel&) = delete;
        FileBrowserModel& operator=(const FileBrowserModel&) = delete;

        void SetParent(std::weak_ptr<IFileBrowserParentCallbacks> parent);
        // The name the root model uses for all its sub-models; the same as SetParent.
        void SetParentCallbacks(std::weak_ptr<IFileBrowserParentCallbacks> parent) { SetParent(std::move(parent)); }

        void SetFileBrowserChanged(IFileBrowserChanged* listener) override;
        void SetLastLocation(const Core::Types::Identifiers::ServerApplicationID& serverId,
                             const LastLocation& location) override;
        bool RemoveLastLocation(const Core::Types::Identifiers::ServerApplicationID& serverId) override;
        std::optional<LastLocation> GetLastLocation(const Core::Types::Identifiers::ServerApplicationID& serverId) override;

    private:
        // Both swallow their failures: a state file that cannot be read or written costs only the
        // remembered folders.
        void LoadLocked();
        void SaveLocked();

        std::weak_ptr<IFileBrowserParentCallbacks> parent_;
        IFileBrowserChanged* listener_ = nullptr;
        std::mutex lock_;
        FileBrowserStateFile::Locations locations_;
        bool loaded_ = false;
    };

    // What a main file manager's last-location callback does: records the place with the current
    // time; when that fails, forgets the server's place instead, so a stale one is never reopened.
    // Never throws a std::exception.
    void RecordLastLocation(IFileBrowserModel& model, const Core::Types::Identifiers::ServerApplicationID& serverId,
                            const std::wstring& mountPoint, const std::wstring& relativePath);
}
