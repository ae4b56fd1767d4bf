#pragma once

#include "Vantorel/Engine/IFolderWatcherFactory.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Engine
{
    // One folder watcher made through a factory, released when the holder goes. It owns neither the
    // factory nor the watcher, only the duty to release the watcher.
    class ScopedFolderWatcher
    {
    public:
        // The arguments after the factory are those of IFolderWatcherFactory::CreateFolderWatcher.
        ScopedFolderWatcher(IFolderWatcherFactory* factory, std::shared_ptr<IClient> client,
                            const std::wstring& sourceFolder, const std::wstring& destinationMountPoint,
                            const std::wstring& destinationRelativePath,
                            const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                            const std::wstring& completedTransfersFolder,
                            const std::optional<std::int32_t>& completedTransfersExpiryInDays);
        ~ScopedFolderWatcher();

        ScopedFolderWatcher(const ScopedFolderWatcher&) = delete;
        ScopedFolderWatcher& operator=(const ScopedFolderWatcher&) = delete;

        IFolderWatcher* Get() const { return watcher_; }
        IFolderWatcher* operator->() const { return watcher_; }

    private:
        IFolderWatcherFactory* factory_;
        IFolderWatcher* watcher_;
    };
}
