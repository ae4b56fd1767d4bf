/*
 * Holds the state that upload and download jobs share and drives how they start. The constructor
 * stamps the start time with the current time and requires a client. The transfer and session
 * identifiers stay empty until ExecuteWith runs a direction-specific start callback on that client
 * and stores the pair it returns. IsInCurrentSession also asks the client whether the stored
 * session is its current one, so a job from an earlier session can be executed again. A dynamic
 * bandwidth limit is sent to the client when set, and sent again after each start.
 */
#include "Vantorel/Core/Types/Job/UploadDownloadCommon.h"

#include "Pal/ArgumentChecks.h"

namespace Vantorel::Core::Types::Job
{
    UploadDownloadCommon::UploadDownloadCommon(const Pal::Guid& serverApplicationID, const Pal::Guid& clientID,
                                               const std::string& name, const std::wstring& sourceLabel,
                                               const std::wstring& destinationLabel,
                                               const std::wstring& sourceMountPoint,
                                               const std::wstring& destinationMountPoint, std::int32_t numberOfItems,
                                               const std::shared_ptr<ITransfer>& client,
                                               const Network::OptionalBandwidth& proposedBandwidthLimit,
                                               bool isRecursive)
        : client_(client),
          numberOfItems_(numberOfItems),
          proposedBandwidthLimit_(proposedBandwidthLimit),
          isRecursive_(isRecursive),
          serverApplicationID_(serverApplicationID),
          clientID_(clientID),
          startTime_(Pal::DateTime::Now()),
          name_(name),
          sourceLabel_(sourceLabel),
          destinationLabel_(destinationLabel),
          sourceMountPoint_(sourceMountPoint),
          destinationMountPoint_(destinationMountPoint)
    {
        // The check runs on the stored member after initialisation, so every other method may
        // dereference client_ without testing it.
        Pal::CheckNotNull(client_, "client");
    }

    bool UploadDownloadCommon::IsStarted() const
    {
        return transferID_.has_value() && sessionID_.has_value();
    }

    bool UploadDownloadCommon::IsInCurrentSession() const
    {
        // IsStarted is evaluated first because dereferencing sessionID_ is only defined when it
        // holds a value.
        return IsStarted() && client_->MatchesSessionId(*sessionID_);
    }

    void UploadDownloadCommon::SetDynamicBandwidthLimit(const Network::OptionalBandwidth& limit)
    {
        // The limit is stored as well as sent, so that ExecuteWith can send it again to the client
        // once a new transfer has started.
        dynamicBandwidthLimit_ = limit;
        client_->SetDynamicBandwidth(limit);
    }

    bool UploadDownloadCommon::ExecuteWith(const StartTransfer& start)
    {
        // Returning false here stops a job that already runs in the client's session from being
        // started a second time.
        if (IsInCurrentSession())
            return false;

        // A job of an earlier session starts again; the receiver's partial files let it resume.
        const std::shared_ptr<ITransfer> client = GetClient();
        // The callback is the only step that differs between directions; the first element of its
        // pair becomes the transfer ID and the second the session ID.
        const TransferAndSessionIDs ids = start(*client);
        transferID_ = ids.first;
        sessionID_ = ids.second;

        // This runs after the identifiers are stored, so a limit set while the job waited reaches
        // the transfer that has just started.
        ApplyDynamicBandwidthLimit();
        return true;
    }

    void UploadDownloadCommon::ApplyDynamicBandwidthLimit()
    {
        // An empty limit is not sent, so a start with no stored limit makes no bandwidth call.
        if (dynamicBandwidthLimit_)
            client_->SetDynamicBandwidth(dynamicBandwidthLimit_);
    }
}
