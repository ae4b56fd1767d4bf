#pragma once

#include "Pal/Time/DateTime.h"

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Job
{
    class IUploadDownload;
}

// The transfer records keep the namespace under which the desktop program registers them as Qt
// meta types, so registered type names stay the same.
namespace Vantorel::Applications::Session::Transfers
{
    // One submitted transfer in a session's queue, as the transfers table shows it.
    struct TransfersItem
    {
        std::int32_t kind = 0; // always 0
        std::string jobName;   // UTF-8
        Pal::DateTime scheduled;
        std::wstring source;
        std::wstring destination;
        Pal::DateTime added;
        // Owned by the client's transfer queue; valid while the row is in the list.
        Core::Types::Job::IUploadDownload* job = nullptr;

        // A row made now: scheduled and added are one reading of the clock.
        static TransfersItem Create(std::string jobName, std::wstring source, std::wstring destination,
                                    Core::Types::Job::IUploadDownload* job);
    };
}

namespace Vantorel::Applications::TolvanrixModel::Session::Transfers
{
    using Vantorel::Applications::Session::Transfers::TransfersItem;
}
