/*
 * Holds each server's last browser location in a map mirrored by the state file: reads reload the
 * file under the lock, and writes load it first if it was never read, then save the whole map.
 * Every public call except SetParent takes lock_, so LoadLocked and SaveLocked run only under it.
 * RecordLastLocation wraps SetLastLocation for callers that must not see std::exception.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/FileBrowserModel.h"

#include "Vantorel/Core/Paths.h"

#include <exception>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Settings::FileBrowser
{
    using Core::Types::Identifiers::ServerApplicationID;

    void FileBrowserModel::SetParent(std::weak_ptr<IFileBrowserParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void FileBrowserModel::SetFileBrowserChanged(IFileBrowserChanged* listener)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        listener_ = listener;
    }

    void FileBrowserModel::SetLastLocation(const ServerApplicationID& serverId, const LastLocation& location)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // A change before the first read would otherwise save a map that lacks every other server.
        if (!loaded_)
            LoadLocked();
        const auto found = locations_.find(serverId);
        // When only the time differs, nothing is stored and no file write happens, so the stored
        // time stays that of the earlier record.
        if (found != locations_.end() && found->second.IsSamePlace(location))
            return;
        locations_[serverId] = location;
        SaveLocked();
    }

    bool FileBrowserModel::RemoveLastLocation(const ServerApplicationID& serverId)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        if (!loaded_)
            LoadLocked();
        // erase on a map returns 0 or 1; 0 means there is nothing to save.
        if (locations_.erase(serverId) == 0)
            return false;
        SaveLocked();
        return true;
    }

    std::optional<LastLocation> FileBrowserModel::GetLastLocation(const ServerApplicationID& serverId)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // Always rereads, so changes written to the file since the last call are picked up; if the
        // read fails, the previous map answers.
        LoadLocked();
        const auto found = locations_.find(serverId);
        if (found == locations_.end())
            return std::nullopt;
        return found->second;
    }

    void FileBrowserModel::LoadLocked()
    {
        try
        {
            const Pal::DateTime cutOff =
                Pal::DateTime::SubtractSeconds(Pal::DateTime::UtcNow(), FileBrowserStateFile::MaximumAgeSeconds);
            locations_ = FileBrowserStateFile::Read(Core::Paths::GetFileBrowserStateFilePath(), cutOff);
            // Set only after a successful read, so a failed first load is tried again by the next
            // call.
            loaded_ = true;
        }
        catch (const std::exception&)
        {
            // The map keeps what it had.
        }
    }

    void FileBrowserModel::SaveLocked()
    {
        try
        {
            FileBrowserStateFile::Write(locations_, Core::Paths::GetFileBrowserStateFilePath());
        }
        catch (const std::exception&)
        {
            // The map keeps the change; the file does not have it.
        }
    }

    void RecordLastLocation(IFileBrowserModel& model, const ServerApplicationID& serverId,
                            const std::wstring& mountPoint, const std::wstring& relativePath)
    {
        try
        {
            model.SetLastLocation(serverId, LastLocation{mountPoint, relativePath, Pal::DateTime::Now()});
        }
        catch (const std::exception&)
        {
            try
            {
                // A failure here is ignored as well, leaving the model as it was.
                model.RemoveLastLocation(serverId);
            }
            catch (const std::exception&)
            {
            }
        }
    }
}
