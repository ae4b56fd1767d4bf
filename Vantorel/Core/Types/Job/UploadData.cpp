/*
 * A queued upload sent either by absolute item paths or, once ReadBeneath has set a source folder,
 * by paths relative to it; Execute chooses between ITransfer::Upload and UploadBeneath by whether
 * that folder is set, and both name only the destination mount point.
 */
#include "Vantorel/Core/Types/Job/UploadData.h"

#include "Pal/ArgumentChecks.h"

namespace Vantorel::Core::Types::Job
{
    // The absolute items are kept even after ReadBeneath is called; Execute then no longer uses
    // them.
    UploadData::UploadData(const Pal::Guid& serverApplicationID, const Pal::Guid& clientID, const std::string& name,
                           const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                           const std::wstring& sourceMountPoint, const std::wstring& destinationMountPoint,
                           std::int32_t numberOfItems, const std::shared_ptr<ITransfer>& client,
                           const std::vector<std::wstring>& items, const std::wstring& target,
                           const Network::OptionalBandwidth& proposedBandwidthLimit, bool isRecursive)
        : UploadDownloadCommon(serverApplicationID, clientID, name, sourceLabel, destinationLabel, sourceMountPoint,
                               destinationMountPoint, numberOfItems, client, proposedBandwidthLimit, isRecursive),
          items_(items),
          target_(target)
    {
    }

    void UploadData::ReadBeneath(const std::wstring& folder, const std::vector<std::wstring>& relativeItems)
    {
        // An empty folder is refused because Execute reads an empty sourceFolder_ as reading by
        // absolute paths, so accepting one would keep that path.
        Pal::CheckNotEmpty(folder, "folder");
        sourceFolder_ = folder;
        // The list is taken as given; nothing here checks its length against the items.
        relativeItems_ = relativeItems;
    }

    bool UploadData::Execute()
    {
        return ExecuteWith([this](ITransfer& client) {
            // A set folder wins over the absolute items; a client that does not override
            // UploadBeneath throws rather than falling back to Upload.
            if (!sourceFolder_.empty())
                return client.UploadBeneath(GetName(), GetSourceLabel(), GetDestinationLabel(), sourceFolder_,
                                            relativeItems_, GetDestinationMountPoint(), target_,
                                            GetProposedBandwidthLimit(), IsRecursive());
            return client.Upload(GetName(), GetSourceLabel(), GetDestinationLabel(), items_,
                                 GetDestinationMountPoint(), target_, GetProposedBandwidthLimit(), IsRecursive());
        });
    }
}
