#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/LastLocation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <optional>

namespace Vantorel::Applications::TolvanrixModel::Settings::FileBrowser
{
    // The file-browser state announces nothing; the interface exists so a view can attach to it.
    class IFileBrowserChanged
    {
    public:
        virtual ~IFileBrowserChanged() = default;
    };

    // The owner of the file-browser state (the root model); only held as a weak reference.
    class IFileBrowserParentCallbacks
    {
    public:
        virtual ~IFileBrowserParentCallbacks() = default;
    };

    // The last mount point and folder of every server, kept in "vantorel.filebrowserstate".
    // Every operation is serialised by the model's own lock.
    class IFileBrowserModel
    {
    public:
        virtual ~IFileBrowserModel() = default;

        virtual void SetFileBrowserChanged(IFileBrowserChanged* listener) = 0;
        // Stores the location, and saves the file, when the server has none or another mount point or
        // folder; a location that differs only in its time changes nothing.
        virtual void SetLastLocation(const Core::Types::Identifiers::ServerApplicationID& serverId,
                                     const LastLocation& location) = 0;
        // Forgets the server's location and saves the file; false when there was none.
        virtual bool RemoveLastLocation(const Core::Types::Identifiers::ServerApplicationID& serverId) = 0;
        // Reads the file again (dropping entries older than 30 days), then answers the server's location.
        virtual std::optional<LastLocation> GetLastLocation(const Core::Types::Identifiers::ServerApplicationID& serverId) = 0;
    };
}
