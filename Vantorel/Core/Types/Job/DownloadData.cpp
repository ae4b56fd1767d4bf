/*
 * A queued download: keeps the items and target beside what UploadDownloadCommon holds and, when
 * executed, asks the client to fetch them from the source share.
 */
#include "Vantorel/Core/Types/Job/DownloadData.h"

namespace Vantorel::Core::Types::Job
{
    // All but the items and target go to UploadDownloadCommon; numberOfItems is passed on as
    // given, not counted from items.
    DownloadData::DownloadData(const Pal::Guid& serverApplicationID, const Pal::Guid& clientID,
                               const std::string& name, const std::wstring& sourceLabel,
                               const std::wstring& destinationLabel, const std::wstring& sourceMountPoint,
                               const std::wstring& destinationMountPoint, std::int32_t numberOfItems,
                               const std::shared_ptr<ITransfer>& client, const std::vector<std::wstring>& items,
                               const std::wstring& target, const Network::OptionalBandwidth& proposedBandwidthLimit,
                               bool isRecursive)
        : UploadDownloadCommon(serverApplicationID, clientID, name, sourceLabel, destinationLabel, sourceMountPoint,
                               destinationMountPoint, numberOfItems, client, proposedBandwidthLimit, isRecursive),
          items_(items),
          target_(target)
    {
    }

    bool DownloadData::Execute()
    {
        // ExecuteWith supplies the client and receives what the lambda returns: the transfer and
        // session identifiers from the client's Download.
        return ExecuteWith([this](ITransfer& client) {
            // Passes the source mount point, not the destination's: a download names only the
            // source share.
            return client.Download(GetName(), GetSourceLabel(), GetDestinationLabel(), GetSourceMountPoint(), items_,
                                   target_, GetProposedBandwidthLimit(), IsRecursive());
        });
    }
}
