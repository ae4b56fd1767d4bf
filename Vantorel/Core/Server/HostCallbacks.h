#pragma once

#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"

#include <atomic>
#include <mutex>

namespace Vantorel::Core::Server
{
    class IConfigurationCallback;
    class IDiskOperationsCallback;
    class ITransferReportCallback;
    class IUserManagementCallback;
    class IUserReportCallback;

    // The five callback objects through which the server's host supplies everything the server does
    // not keep itself, and the two values taken from the configuration when it is set. The host owns
    // the callbacks and keeps them alive while the server exists; any of them may be null until set.
    // Setters and getters may be called from different threads.
    class HostCallbacks
    {
    public:
        HostCallbacks() = default;
        HostCallbacks(const HostCallbacks&) = delete;
        HostCallbacks& operator=(const HostCallbacks&) = delete;

        // Stores the callback, then takes the server's bandwidth limits from it (each absent limit
        // clears the one stored) and the transfer-report switch. A null callback leaves both as they are.
        void SetConfigurationCallback(IConfigurationCallback* callback);
        void SetUserManagementCallback(IUserManagementCallback* callback) { userManagement_ = callback; }
        void SetDiskOperationsCallback(IDiskOperationsCallback* callback) { diskOperations_ = callback; }
        void SetUserReportCallback(IUserReportCallback* callback) { userReport_ = callback; }
        void SetTransferReportCallback(ITransferReportCallback* callback) { transferReport_ = callback; }

        // The guards: each returns its callback or, when it has not been set, throws "The
        // configuration callback has not been set", "The user management callback has not been set",
        // "The disk operations callback has not been set", "The user report callback has not been set"
        // or "The transfer report callback has not been set".
        IConfigurationCallback& Configuration() const;
        IUserManagementCallback& UserManagement() const;
        IDiskOperationsCallback& DiskOperations() const;
        IUserReportCallback& UserReport() const;
        ITransferReportCallback& TransferReport() const;

        bool HasUserReportCallback() const { return userReport_ != nullptr; }

        // The server's upload and download maxima; absent means no limit.
        Types::Network::UploadDownloadLimits GetServerLimits() const;
        // False until a configuration callback says otherwise.
        bool IsTransferReportEnabled() const;

    private:
        std::atomic<IConfigurationCallback*> configuration_{nullptr};
        std::atomic<IUserManagementCallback*> userManagement_{nullptr};
        std::atomic<IDiskOperationsCallback*> diskOperations_{nullptr};
        std::atomic<IUserReportCallback*> userReport_{nullptr};
        std::atomic<ITransferReportCallback*> transferReport_{nullptr};

        mutable std::mutex mutex_; // the two values below
        Types::Network::UploadDownloadLimits serverLimits_;
        bool transferReportEnabled_ = false;
    };
}
