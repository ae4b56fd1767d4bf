#pragma once

#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Job
{
    class IUploadDownload;
}

namespace Vantorel::Core::Types::Transfer
{
    struct TransferStatus;
}

// See TransfersItem.h for the namespace.
namespace Vantorel::Applications::Session::Transfers
{
    // The progress of a session's current transfer.
    struct TransferState
    {
        Core::Types::Identifiers::TransferID transferID;
        double percentDone = 0; // not clamped
        double speed = 0;       // bytes per second
        std::int64_t elapsedSeconds = 0;
        std::int64_t bytesTransferred = 0;
        std::int64_t totalBytes = 0;
        std::int32_t currentTransferItemOneBased = 0; // 0 when the job has no items
        std::int32_t totalTransferItems = 0;
        std::wstring source;
        std::wstring destination;
        Core::Types::Network::OptionalBandwidth bandwidthLimit; // absent: unlimited
        std::int32_t networkDirection = 0;

        // The progress that a transfer status reports for the job's transfer.
        static TransferState FromStatus(const Core::Types::Transfer::TransferStatus& status,
                                        const Core::Types::Job::IUploadDownload& job);

        friend bool operator==(const TransferState& a, const TransferState& b);
        friend bool operator!=(const TransferState& a, const TransferState& b) { return !(a == b); }
    };

    // A percentage cut to 0..100 and truncated to a whole number (0 for a NaN).
    int WholePercent(double percent);

    // The speed dial's position 0..100: the square of the decimal logarithm of the speed in bits per
    // second, so 1 Mbit/s reads 36, 1 Gbit/s 81 and 10 Gbit/s or more 100. Nothing moving reads 0.
    double DialPosition(double bytesPerSecond);
}

namespace Vantorel::Applications::TolvanrixModel::Session::Transfers
{
    using Vantorel::Applications::Session::Transfers::TransferState;
    using Vantorel::Applications::Session::Transfers::WholePercent;
    using Vantorel::Applications::Session::Transfers::DialPosition;
}
