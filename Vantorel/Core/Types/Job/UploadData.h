#pragma once

#include "Vantorel/Core/Types/Job/UploadDownloadCommon.h"

#include <vector>

namespace Vantorel::Core::Types::Job
{
    // An upload: local items (absolute paths with forward slashes) sent into a folder of the destination
    // share (the target, relative to that share).
    class UploadData : public UploadDownloadCommon
    {
    public:
        UploadData(const Pal::Guid& serverApplicationID, const Pal::Guid& clientID, const std::string& name,
                   const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                   const std::wstring& sourceMountPoint, const std::wstring& destinationMountPoint,
                   std::int32_t numberOfItems, const std::shared_ptr<ITransfer>& client,
                   const std::vector<std::wstring>& items, const std::wstring& target,
                   const Network::OptionalBandwidth& proposedBandwidthLimit, bool isRecursive);

        // From now on the items are sent through ITransfer::UploadBeneath: read beneath the folder by
        // descriptor, named by these paths relative to it (one for each item).
        void ReadBeneath(const std::wstring& folder, const std::vector<std::wstring>& relativeItems);

        bool Execute() override;
        bool IsUpload() const override { return true; }

        const std::vector<std::wstring>& GetItems() const { return items_; }
        const std::wstring& GetTarget() const { return target_; }
        // Empty unless ReadBeneath was called.
        const std::wstring& GetSourceFolder() const { return sourceFolder_; }
        const std::vector<std::wstring>& GetRelativeItems() const { return relativeItems_; }

    private:
        std::vector<std::wstring> items_;
        std::wstring target_;
        // Empty while the items are read by their absolute paths.
        std::wstring sourceFolder_;
        std::vector<std::wstring> relativeItems_;
    };
}
