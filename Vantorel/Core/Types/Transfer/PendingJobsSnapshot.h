#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::Transfer
{
    // One job waiting in a client's queue, as that client describes it to the server.
    struct PendingJobsSnapshot
    {
        Identifiers::ServerApplicationID vantorelID; // the server the job targets
        Identifiers::SessionID clientID;             // the client that owns the job
        std::int32_t numberOfItems = 0;              // files and folders selected for the job
        Common::Channel::ChannelType channelType = Common::Channel::ChannelType::Tcp;
        DataTransferDirection dataTransferDirection = DataTransferDirection::Upload;
        Network::OptionalBandwidth proposedBandwidthLimit;
        bool isRecursive = false;
        Pal::DateTime startTime; // when the job was made
        std::string name;        // the transfer name, UTF-8
        std::wstring sourceLabel;
        std::wstring destinationLabel;
        std::wstring sourceMountPoint;
        std::wstring destinationMountPoint;

        // Every field but channelType; start times compare as instants.
        friend bool operator==(const PendingJobsSnapshot& a, const PendingJobsSnapshot& b);
        friend bool operator!=(const PendingJobsSnapshot& a, const PendingJobsSnapshot& b) { return !(a == b); }

        // Appends "pendingJobsSnapshot". The empty vantorelID or clientID is refused with the attribute's
        // name followed by " cannot be empty"; no limit is written "0".
        static void WriteXml(const PendingJobsSnapshot& snapshot, tinyxml2::XMLElement* parent);
        // Reads one "pendingJobsSnapshot" element and appends it to the list.
        static void ReadXml(const tinyxml2::XMLElement* element, std::vector<PendingJobsSnapshot>& list);

        // Appends "pendingJobsSnapshots" with one child per entry, also when the list is empty.
        static void WriteListXml(const std::vector<PendingJobsSnapshot>& list, tinyxml2::XMLElement* parent);
        // The most snapshots a list read from a peer keeps.
        static constexpr std::size_t MaximumListSize = 16;
        // Every "pendingJobsSnapshot" at any depth below the parent's first "pendingJobsSnapshots" child,
        // in document order, up to MaximumListSize of them (later ones are ignored); no such child gives
        // the empty list.
        static std::vector<PendingJobsSnapshot> ReadListXml(const tinyxml2::XMLElement* parent);
    };
}
