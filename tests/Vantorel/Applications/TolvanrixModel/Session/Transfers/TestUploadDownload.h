/*
 * Provides two hand-written doubles for job types: a queued upload or download job whose
 * identifiers, labels, item count and client are public fields the test fills in, and a transfer
 * client that only stores and returns a dynamic bandwidth. Every other member returns a fixed
 * value, so a test shapes a job's answers just by assigning fields. The job counts as started
 * exactly when transferId is set, and each bandwidth limit given to it is kept as the current
 * limit and also appended to a history, so tests can check the whole sequence of limits applied.
 */
#pragma once

#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
    // A queued job whose answers the test sets; it records the limits given to it.
    class TestUploadDownload : public Vantorel::Core::Types::Job::IUploadDownload
    {
    public:
        using OptionalBandwidth = Vantorel::Core::Types::Network::OptionalBandwidth;

        bool Execute() override { return false; }
        // Leaving transferId empty gives a job that has not started.
        bool IsStarted() const override { return transferId.has_value(); }
        const Pal::Guid& GetServerApplicationID() const override { return serverId; }
        const Pal::Guid& GetClientID() const override { return clientId; }
        std::optional<Pal::Guid> GetTransferID() const override { return transferId; }
        std::optional<Pal::Guid> GetSessionID() const override { return std::nullopt; }
        // Null unless the test assigns client, for example a TestTransferClient.
        std::shared_ptr<Vantorel::Core::Types::Job::ITransfer> GetClient() const override { return client; }
        const Pal::DateTime& GetStartTime() const override { return startTime; }
        const std::string& GetName() const override { return name; }
        const std::wstring& GetSourceLabel() const override { return sourceLabel; }
        const std::wstring& GetDestinationLabel() const override { return destinationLabel; }
        const std::wstring& GetSourceMountPoint() const override { return sourceMountPoint; }
        const std::wstring& GetDestinationMountPoint() const override { return destinationMountPoint; }
        std::int32_t GetNumberOfItems() const override { return numberOfItems; }
        bool IsRecursive() const override { return true; }
        OptionalBandwidth GetProposedBandwidthLimit() const override { return std::nullopt; }
        bool IsUpload() const override { return true; }
        bool IsInCurrentSession() const override { return false; }
        // Keeps the latest limit for GetDynamicBandwidthLimit and records every call in order,
        // repeats and empty limits included.
        void SetDynamicBandwidthLimit(const OptionalBandwidth& limit) override
        {
            dynamicLimit = limit;
            limitsSet.push_back(limit);
        }
        OptionalBandwidth GetDynamicBandwidthLimit() const override { return dynamicLimit; }

        // Left default-constructed unless a test assigns them.
        Pal::Guid serverId;
        Pal::Guid clientId;
        std::optional<Pal::Guid> transferId;
        std::shared_ptr<Vantorel::Core::Types::Job::ITransfer> client;
        Pal::DateTime startTime;
        // Values a job has when the test sets nothing.
        std::string name = "job";
        std::wstring sourceLabel = L"source";
        std::wstring destinationLabel = L"destination";
        std::wstring sourceMountPoint;
        std::wstring destinationMountPoint;
        std::int32_t numberOfItems = 0;
        OptionalBandwidth dynamicLimit;
        // One entry per SetDynamicBandwidthLimit call, oldest first.
        std::vector<OptionalBandwidth> limitsSet;
    };

    // A client's transfer side that only answers its dynamic bandwidth.
    class TestTransferClient : public Vantorel::Core::Types::Job::ITransfer
    {
    public:
        using OptionalBandwidth = Vantorel::Core::Types::Network::OptionalBandwidth;
        using TransferAndSessionIDs = Vantorel::Core::Types::Job::TransferAndSessionIDs;

        // Both transfer starts ignore their arguments and return default IDs.
        TransferAndSessionIDs Upload(const std::string&, const std::wstring&, const std::wstring&,
                                     const std::vector<std::wstring>&, const std::wstring&, const std::wstring&,
                                     const OptionalBandwidth&, bool) override
        {
            return {};
        }
        TransferAndSessionIDs Download(const std::string&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, const std::vector<std::wstring>&, const std::wstring&,
                                       const OptionalBandwidth&, bool) override
        {
            return {};
        }
        bool CancelTransfer(const Pal::Guid&) override { return false; }
        bool MatchesSessionId(const Pal::Guid&) override { return false; }
        // Stores the value as given, so GetDynamicBandwidth returns exactly what was last set.
        void SetDynamicBandwidth(const OptionalBandwidth& bandwidth) override { dynamicBandwidth = bandwidth; }
        OptionalBandwidth GetDynamicBandwidth() override { return dynamicBandwidth; }
        std::optional<std::int32_t> GetMaximumUdpSegmentSize() override { return std::nullopt; }
        void SetMaximumUdpSegmentSize(std::int32_t) override {}

        OptionalBandwidth dynamicBandwidth;
    };
}
