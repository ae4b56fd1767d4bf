/*
 * Holds the host's callback pointers as atomics, so setters and guards can run on different
 * threads. It also caches two configuration values under a mutex, so the getters read them without
 * calling back into the host.
 */
#include "Vantorel/Core/Server/HostCallbacks.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Server/IConfigurationCallback.h"

namespace Vantorel::Core::Server
{
    namespace
    {
        template <typename Callback>
        Callback& Guard(const std::atomic<Callback*>& callback, const char* message)
        {
            // The pointer is loaded once, so the reference returned is to the callback set at that
            // moment, even if a setter changes the pointer afterwards.
            Callback* const current = callback.load();
            if (current == nullptr)
                Pal::Throw(message);
            return *current;
        }
    }

    void HostCallbacks::SetConfigurationCallback(IConfigurationCallback* callback)
    {
        configuration_ = callback;
        if (callback == nullptr)
            return;
        // The host is called outside the mutex, so a slow or reentrant configuration callback
        // cannot block the getters or deadlock on the lock.
        const Types::Network::UploadDownloadLimits limits = callback->GetBandwidthLimits();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            serverLimits_ = limits;
        }
        const bool enabled = callback->IsTransferReportEnabled();
        // Each value is stored under its own lock, so a getter running between the two can see the
        // new limits with the old switch.
        std::lock_guard<std::mutex> lock(mutex_);
        transferReportEnabled_ = enabled;
    }

    IConfigurationCallback& HostCallbacks::Configuration() const
    {
        return Guard(configuration_, "The configuration callback has not been set");
    }

    IUserManagementCallback& HostCallbacks::UserManagement() const
    {
        return Guard(userManagement_, "The user management callback has not been set");
    }

    IDiskOperationsCallback& HostCallbacks::DiskOperations() const
    {
        return Guard(diskOperations_, "The disk operations callback has not been set");
    }

    IUserReportCallback& HostCallbacks::UserReport() const
    {
        return Guard(userReport_, "The user report callback has not been set");
    }

    ITransferReportCallback& HostCallbacks::TransferReport() const
    {
        return Guard(transferReport_, "The transfer report callback has not been set");
    }

    Types::Network::UploadDownloadLimits HostCallbacks::GetServerLimits() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return serverLimits_;
    }

    bool HostCallbacks::IsTransferReportEnabled() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return transferReportEnabled_;
    }
}
