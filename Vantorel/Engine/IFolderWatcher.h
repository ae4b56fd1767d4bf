#pragma once

#include "Vantorel/Engine/IClient.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Vantorel::Engine
{
    // Sends the files of one local folder to a folder on a server, one pass at a time.
    class IFolderWatcher
    {
    public:
        virtual ~IFolderWatcher() = default;

        virtual std::shared_ptr<IClient> GetClient() const = 0;
        // One pass: uploads every new or changed file until the flag turns false (returns false) or the
        // budget is used up while nothing is queued (returns true). Failures of the server end the pass
        // by throwing.
        virtual bool SyncItems(const std::atomic<bool>* running, std::int64_t budgetSeconds) = 0;
    };
}
