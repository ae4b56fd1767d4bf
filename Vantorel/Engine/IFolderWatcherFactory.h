#pragma once

#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Engine/IClient.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Engine
{
    class IFolderWatcher;

    // Creates the folder watchers of watch folders and keeps them until they are released.
    class IFolderWatcherFactory
    {
    public:
        virtual ~IFolderWatcherFactory() = default;

        // A watcher that sends the files of the source folder through the client to the destination
        // folder. The factory owns it; the pointer stays valid until ReleaseFolderWatcher.
        virtual IFolderWatcher* CreateFolderWatcher(std::shared_ptr<IClient> client, const std::wstring& sourceFolder,
                                                    const std::wstring& destinationMountPoint,
                                                    const std::wstring& destinationRelativePath,
                                                    const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                    const std::wstring& completedTransfersFolder,
                                                    const std::optional<std::int32_t>& completedTransfersExpiryInDays) = 0;
        // Destroys a watcher made here; false for a pointer the factory does not hold.
        virtual bool ReleaseFolderWatcher(IFolderWatcher* watcher) = 0;
    };
}
