#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::Transfer
{
    // The progress of one transfer. A new record has the empty identifier, empty texts, every number
    // 0, a start of 1970-01-01 00:00:00 with offset 0 and no direction.
    struct TransferStatus
    {
        Identifiers::TransferID guidId;
        std::string mountPoint;   // the share of the transfer
        std::string transferName; // UTF-8
        std::wstring sourceLabel;
        std::wstring destinationLabel;
        std::int64_t elapsedTime = 0; // milliseconds the transfer has run
        Pal::DateTime transferStartDateTime;
        std::int64_t bytesTransferred = 0;
        TransferPhase transferState = TransferPhase::Preparing;
        std::int64_t totalBytes = 0;
        double receiveBandwidthInBytesPerSecond = 0;
        // 0 in a status the server builds; 1 in the status a client builds for its own upload.
        std::int32_t networkDirection = 0;
        std::optional<DataTransferDirection> dataTransferDirection;

        // bytesTransferred * 100 / totalBytes, not clamped; 0 when there is no total.
        double PercentComplete() const;
        // Completed or AbortedOrCancelled.
        bool IsFinished() const;

        // Every field; the rate compares exactly (a NaN equals nothing) and the start time as an instant.
        friend bool operator==(const TransferStatus& a, const TransferStatus& b);
        friend bool operator!=(const TransferStatus& a, const TransferStatus& b) { return !(a == b); }

        // Appends "transferStatus" with all thirteen attributes ("dataTransferDirection" only when set).
        // The empty identifier is written as all zeros.
        static void WriteXml(const TransferStatus& status, tinyxml2::XMLElement* parent);
        // The element must be named "transferStatus" ("Not a transfer status element: " and its name
        // otherwise). Only above protocol version 1 are the labels, the start time and the direction read;
        // a missing state, rate or network direction reads as 0.
        static std::unique_ptr<TransferStatus> ReadXml(const tinyxml2::XMLElement* element, int protocolVersion);
    };
}
