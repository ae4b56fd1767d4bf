#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"

#include <cstdint>
#include <memory>

namespace Vantorel::Engine
{
    // A client's queue of transfer jobs, in the order they were added. The queue owns its jobs;
    // callers see them through plain pointers that stay valid until the job is removed. Every
    // operation runs on the caller's thread under the client's mutex. The local client keeps no
    // queue: nothing is added to it and it is always empty.
    class ITransferQueue
    {
    public:
        virtual ~ITransferQueue() = default;

        // Takes the job out of the argument and appends it (the local client leaves it there).
        virtual void AddTransfer(std::unique_ptr<Core::Types::Job::IUploadDownload>& transfer) = 0;
        // Removes and destroys the job and nulls the caller's pointer; a job that is not queued
        // changes nothing.
        virtual void RemoveTransfer(Core::Types::Job::IUploadDownload*& transfer) = 0;
        // Writes the first job (null when there is none) and returns whether there was one. A null
        // out pointer throws "Null pointer: transfer".
        virtual bool TryGetFirstTransfer(Core::Types::Job::IUploadDownload** transfer) = 0;
        // Writes the first started job with that transfer identifier (null when none). A null out
        // pointer throws "Null pointer: ret".
        virtual bool TryGetTransfer(const Pal::Guid& transferId, Core::Types::Job::IUploadDownload** ret) = 0;
        virtual std::uint32_t GetTransferCount() = 0;
    };
}
