#pragma once

#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"

#include <functional>

namespace Vantorel::Core::Types::Job
{
    // What uploads and downloads share. A job has no lock of its own: it is used by one thread at a
    // time, and the client's calls are serialised by the client.
    class UploadDownloadCommon : public IUploadDownload
    {
    public:
        bool IsStarted() const override;
        const Pal::Guid& GetServerApplicationID() const override { return serverApplicationID_; }
        const Pal::Guid& GetClientID() const override { return clientID_; }
        std::optional<Pal::Guid> GetTransferID() const override { return transferID_; }
        std::optional<Pal::Guid> GetSessionID() const override { return sessionID_; }
        std::shared_ptr<ITransfer> GetClient() const override { return client_; }
        const Pal::DateTime& GetStartTime() const override { return startTime_; }
        const std::string& GetName() const override { return name_; }
        const std::wstring& GetSourceLabel() const override { return sourceLabel_; }
        const std::wstring& GetDestinationLabel() const override { return destinationLabel_; }
        const std::wstring& GetSourceMountPoint() const override { return sourceMountPoint_; }
        const std::wstring& GetDestinationMountPoint() const override { return destinationMountPoint_; }
        std::int32_t GetNumberOfItems() const override { return numberOfItems_; }
        bool IsRecursive() const override { return isRecursive_; }
        Network::OptionalBandwidth GetProposedBandwidthLimit() const override { return proposedBandwidthLimit_; }
        bool IsInCurrentSession() const override;
        void SetDynamicBandwidthLimit(const Network::OptionalBandwidth& limit) override;
        Network::OptionalBandwidth GetDynamicBandwidthLimit() const override { return dynamicBandwidthLimit_; }

    protected:
        // Throws "Null pointer: client" for a missing client.
        UploadDownloadCommon(const Pal::Guid& serverApplicationID, const Pal::Guid& clientID, const std::string& name,
                             const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                             const std::wstring& sourceMountPoint, const std::wstring& destinationMountPoint,
                             std::int32_t numberOfItems, const std::shared_ptr<ITransfer>& client,
                             const Network::OptionalBandwidth& proposedBandwidthLimit, bool isRecursive);

        using StartTransfer = std::function<TransferAndSessionIDs(ITransfer& client)>;
        // Execute without the call that differs between the directions: nothing when the job already
        // runs in the client's current session; otherwise start, keep the identifiers, pass on a
        // limit set while waiting, and return true.
        bool ExecuteWith(const StartTransfer& start);
        // Passes a stored dynamic limit to the client; nothing when none is stored.
        void ApplyDynamicBandwidthLimit();

    private:
        std::shared_ptr<ITransfer> client_;
        std::int32_t numberOfItems_;
        Network::OptionalBandwidth proposedBandwidthLimit_;
        Network::OptionalBandwidth dynamicBandwidthLimit_;
        bool isRecursive_;
        Pal::Guid serverApplicationID_;
        Pal::Guid clientID_;
        std::optional<Pal::Guid> transferID_;
        std::optional<Pal::Guid> sessionID_;
        Pal::DateTime startTime_;
        std::string name_;
        std::wstring sourceLabel_;
        std::wstring destinationLabel_;
        std::wstring sourceMountPoint_;
        std::wstring destinationMountPoint_;
    };
}
