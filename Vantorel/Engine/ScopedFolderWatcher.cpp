/*
 * Pairs a folder watcher made by an IFolderWatcherFactory with the duty to hand it back to that
 * same factory. The constructor checks the factory and asks it for the watcher; the destructor
 * returns the watcher through the factory it came from.
 */
#include "Vantorel/Engine/ScopedFolderWatcher.h"

#include "Pal/ArgumentChecks.h"

#include <utility>

namespace Vantorel::Engine
{
    namespace
    {
        // Runs inside the member initialiser list. factory_ is set before watcher_, and watcher_'s
        // initialiser calls through factory_, so the null check must happen here. A null factory
        // then throws before CreateFolderWatcher is reached.
        IFolderWatcherFactory* CheckedFactory(IFolderWatcherFactory* factory)
        {
            Pal::CheckNotNull(factory, "factory");
            return factory;
        }
    }

    ScopedFolderWatcher::ScopedFolderWatcher(IFolderWatcherFactory* factory, std::shared_ptr<IClient> client,
                                             const std::wstring& sourceFolder,
                                             const std::wstring& destinationMountPoint,
                                             const std::wstring& destinationRelativePath,
                                             const Core::Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                             const std::wstring& completedTransfersFolder,
                                             const std::optional<std::int32_t>& completedTransfersExpiryInDays)
        : factory_(CheckedFactory(factory)),
          watcher_(factory_->CreateFolderWatcher(std::move(client), sourceFolder, destinationMountPoint,
                                                 destinationRelativePath, proposedBandwidthLimit,
                                                 completedTransfersFolder, completedTransfersExpiryInDays))
    {
    }

    ScopedFolderWatcher::~ScopedFolderWatcher()
    {
        // A factory that returned no watcher gets no release call. If the constructor threw, this
        // destructor never runs, so nothing is released twice.
        if (factory_ != nullptr && watcher_ != nullptr)
            factory_->ReleaseFolderWatcher(watcher_);
        // Clears both fields, so anything still reaching Get() or operator-> afterwards sees null
        // rather than a released watcher.
        factory_ = nullptr;
        watcher_ = nullptr;
    }
}
