// The transfer operations of the remote client: a short conversation with the server settles the
// files, where each resumes, the transfer identifier and the bandwidth limit; then the data-channel
// client opens the transfer's data connection and the data moves in the background.

#include "Vantorel/Core/Client/RemoteClient.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Vantorel/Core/Client/RemoteClientImpl.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/IO/ResumeData.h"
#include "Vantorel/Core/Types/IO/SourceEnumeration.h"
#include "Vantorel/Core/Types/IO/TransferSize.h"

#include <exception>
#include <memory>
#include <unordered_set>
#include <utility>

namespace Vantorel::Core::Client
{
    namespace Rpc = Common::Rpc;

    namespace
    {
        constexpr Types::Exceptions::UserErrorCode NothingToTransfer = Types::Exceptions::MakeUserErrorCode(1);
        constexpr Types::Exceptions::UserErrorCode NoSourcePaths = Types::Exceptions::MakeUserErrorCode(2);
        constexpr Types::Exceptions::UserErrorCode SourcePathNotRelative = Types::Exceptions::MakeUserErrorCode(3);
        constexpr Types::Exceptions::UserErrorCode UdpSegmentSizeOutOfRange = Types::Exceptions::MakeUserErrorCode(13);

        // The range checked by SetMaximumUdpSegmentSize, both ends included: 1024 and 9000 pass,
        // while 1023 and 9001 give user error 13.
        constexpr std::int32_t MinimumUdpSegmentSize = 1024;
        constexpr std::int32_t MaximumUdpSegmentSize = 9000;

        using Files = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;

        // The same test as in the status operations: any direction value other than 0 counts as
        // receiving.
        bool IsReceiving(const Detail::DataChannelClient& dataChannelClient)
        {
            return static_cast<std::int32_t>(dataChannelClient.GetNetworkDirection()) != 0;
        }

        // A channel without a session id gives an empty Guid, which then goes into the returned
        // identifiers and the data channel's start.
        Types::Identifiers::SessionID SessionOf(const ControlChannel& channel)
        {
            return Types::Identifiers::SessionID(channel.GetSessionId().value_or(Pal::Guid()));
        }

        // The end of a download is confirmed only to a server that asked for it, and only when files
        // were received for real.
        void ConfirmDownload(const RemoteClient::Impl& impl, const Types::Transfer::TransferData& record,
                             const Files& files)
        {
            // The exchange is skipped in three cases: a simulated data channel, a session whose
            // server did not ask for confirmation, and a download with no files. The session is
            // read when the download ends, not when it started.
            if (impl.dataChannelClient->IsSimulated() || !impl.Snapshot().downloadsRequireConfirmation || files.empty())
                return;
            // Each confirmation gets a new random request identifier, and the file count is
            // narrowed to a 32-bit value.
            const Rpc::DownloadPart3Request request = Rpc::DownloadPart3Request::FromTransferData(
                Pal::Guid::NewGuid(), Types::GetCurrentSoftwareVersion(), record, static_cast<std::int32_t>(files.size()));
            // Read like every other answer, so that the server's refusal reaches the log.
            Detail::Exchange<Rpc::DownloadPart3Response>(*impl.controlChannel, Rpc::DownloadPart3Request::ToXml(request));
        }

        // Two selected items of one name from different folders would arrive at one path.
        void CheckDistinctArrivals(const std::vector<Types::IO::RelativeFileInformation>& arrivals)
        {
            // The paths are compared after ToForwardSlashes, as exact wide strings; the first
            // repeat throws and names the path.
            std::unordered_set<std::wstring> seen;
            seen.reserve(arrivals.size());
            for (const Types::IO::RelativeFileInformation& arrival : arrivals)
            {
                if (!seen.insert(Pal::IO::ToForwardSlashes(arrival.GetRelativePath())).second)
                    Pal::Throw("Two of the items to upload arrive at the same path: ",
                               Pal::IO::QuotePath(arrival.GetRelativePath()), "; send them separately or rename one.");
            }
        }

        // Runs on the data channel's thread when a download ends. It holds the client's state only
        // while it runs, so a data channel kept by that state does not keep the state alive.
        Detail::DataChannelClient::CompletionCallback MakeCompletion(const std::shared_ptr<RemoteClient::Impl>& impl)
        {
            // Only a weak reference is captured, so if the client state is already gone when the
            // download ends, the confirmation is skipped without a trace.
            std::weak_ptr<RemoteClient::Impl> weak = impl;
            return [weak](const Types::Transfer::TransferData& record, const Files& files, const std::string&) {
                const std::shared_ptr<RemoteClient::Impl> state = weak.lock();
                if (state == nullptr)
                    return;
                // A std::exception from the confirmation becomes a logged warning with the
                // transfer id, instead of leaving the callback on the data channel's thread.
                try
                {
                    ConfirmDownload(*state, record, files);
                }
                catch (const std::exception& exception)
                {
                    PAL_LOG(Pal::Logging::Warning, "Cannot confirm the end of download " << record.transferID.ToString()
                                                                                         << ": " << exception.what());
                }
            };
        }
    }

    namespace
    {
        // The files to send, found by the caller, settled with the server; their data channel reads
        // them beneath the root when there is one, by their paths otherwise.
        Types::Job::TransferAndSessionIDs StartUpload(const std::shared_ptr<RemoteClient::Impl>& implPointer,
                                                      const std::string& transferName,
                                                      const std::wstring& sourceLabel,
                                                      const std::wstring& destinationLabel,
                                                      const std::vector<Types::IO::AbsoluteFileInformation>& files,
                                                      std::vector<Types::IO::RelativeFileInformation> arrivals,
                                                      std::shared_ptr<const Pal::IO::ConfinedRoot> root,
                                                      const std::wstring& destinationMountPoint,
                                                      const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                      bool isRecursive)
        {
            RemoteClient::Impl& impl = *implPointer;
            ControlChannel& channel = *impl.controlChannel;
            // An empty file list is refused before any other check here, so an upload that found
            // nothing never reaches the server.
            if (files.empty())
                Types::Exceptions::ThrowUserException(NothingToTransfer);
            // The server refuses a list that names one path twice; refused here, the user learns which.
            CheckDistinctArrivals(arrivals);
            // The data channel refuses a transfer without a name; refused here, the server holds no transfer for it.
            Pal::CheckNotEmpty(transferName, "transferName");

            // Taken after the argument checks and before the exchange. It supplies the data ports,
            // segment size, serverBelow5_3 flag and byte order for the data channel.
            const RemoteClient::Impl::Session session = impl.Snapshot();
            Detail::DataChannelClient& dataChannelClient = *impl.dataChannelClient;
            const Common::Channel::ChannelType channelType = dataChannelClient.GetChannelType();
            const auto answer = Detail::Exchange<Rpc::UploadResponse>(
                channel, Detail::MakeRequestText<Rpc::UploadRequest>(
                             transferName, sourceLabel, destinationLabel, destinationMountPoint, std::move(arrivals),
                             channelType, proposedBandwidthLimit, isRecursive, dataChannelClient.GetSocketBufferSize(),
                             dataChannelClient.IsSimulated()));

            // Each file starts where the server already holds its data, every other one at 0.
            Files sent = Types::IO::AttachResumeOffsets(files, answer->resumeDataList);
            // The session id is read after the exchange, from the channel as it is at that moment.
            const Types::Identifiers::SessionID sessionId = SessionOf(channel);
            // Data ports the session does not hold fall back to the client's defaults. root is
            // null for Upload and the confined root for UploadBeneath.
            dataChannelClient.StartUpload(answer->transferID, sessionId, transferName, sourceLabel, destinationLabel,
                                          channelType, std::move(sent), answer->negotiatedBandwidthLimit,
                                          session.tcpDataPort.value_or(RemoteClient::TcpDataPort),
                                          session.udpDataPort.value_or(RemoteClient::DefaultUdpDataPort),
                                          session.sessionState.maximumUdpSegmentSize,
                                          session.capabilities.serverBelow5_3, UsesNetworkByteOrder(session.serverVersion),
                                          MakeCompletion(implPointer), std::move(root));
            // The pair returned is the server's transfer id and the channel's session id, which is
            // an empty Guid when the channel has none.
            return Types::Job::TransferAndSessionIDs(answer->transferID.GetGuid(), sessionId.GetGuid());
        }
    }

    Types::Job::TransferAndSessionIDs RemoteClient::Upload(const std::string& transferName,
                                                           const std::wstring& sourceLabel,
                                                           const std::wstring& destinationLabel,
                                                           const std::vector<std::wstring>& sourceItems,
                                                           const std::wstring& destinationMountPoint,
                                                           const std::wstring& destinationFolder,
                                                           const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                           bool isRecursive)
    {
        // The channel and then the destination share are checked before the local disk is
        // enumerated.
        impl_->controlChannel->ThrowIfClosed();
        impl_->Snapshot().CheckMountPointName(destinationMountPoint, false);

        std::vector<Types::IO::AbsoluteFileInformation> files;
        std::vector<Types::IO::RelativeFileInformation> arrivals;
        // Fills two lists: files goes to the data channel, and arrivals goes to the server in the
        // upload request.
        Types::IO::EnumerateSourceFiles(sourceItems, destinationFolder, isRecursive, files, arrivals);
        return StartUpload(impl_, transferName, sourceLabel, destinationLabel, files, std::move(arrivals), nullptr,
                           destinationMountPoint, proposedBandwidthLimit, isRecursive);
    }

    Types::Job::TransferAndSessionIDs RemoteClient::UploadBeneath(
        const std::string& transferName, const std::wstring& sourceLabel, const std::wstring& destinationLabel,
        const std::wstring& sourceFolder, const std::vector<std::wstring>& relativeItems,
        const std::wstring& destinationMountPoint, const std::wstring& destinationFolder,
        const Types::Network::OptionalBandwidth& proposedBandwidthLimit, bool isRecursive)
    {
        impl_->controlChannel->ThrowIfClosed();
        impl_->Snapshot().CheckMountPointName(destinationMountPoint, false);

        // The folder is the user's own: an absolute link that names a place inside it is followed there.
        const auto root = std::make_shared<const Pal::IO::ConfinedRoot>(
            Pal::IO::WithoutTrailingSlashes(Pal::IO::WithForwardSlashes(sourceFolder)));
        std::vector<Types::IO::AbsoluteFileInformation> files;
        std::vector<Types::IO::RelativeFileInformation> arrivals;
        // The same root is used here and later handed to the data channel, so enumeration and
        // reading resolve paths against one root.
        Types::IO::EnumerateSourceFilesBeneath(*root, relativeItems, destinationFolder, isRecursive, files, arrivals,
                                               Pal::IO::WalkLinks::BeneathRootByAnyTarget);
        return StartUpload(impl_, transferName, sourceLabel, destinationLabel, files, std::move(arrivals), root,
                           destinationMountPoint, proposedBandwidthLimit, isRecursive);
    }

    Types::Job::TransferAndSessionIDs RemoteClient::Download(const std::string& transferName,
                                                             const std::wstring& sourceLabel,
                                                             const std::wstring& destinationLabel,
                                                             const std::wstring& sourceMountPoint,
                                                             const std::vector<std::wstring>& sourcePaths,
                                                             const std::wstring& destinationFolder,
                                                             const Types::Network::OptionalBandwidth& proposedBandwidthLimit,
                                                             bool isRecursive)
    {
        Impl& impl = *impl_;
        ControlChannel& channel = *impl.controlChannel;
        // The channel, the path list, the share and the names are all checked before the first
        // request.
        channel.ThrowIfClosed();
        if (sourcePaths.empty())
            Types::Exceptions::ThrowUserException(NoSourcePaths);
        // Only a path starting with a forward slash is refused; an empty path, or one starting
        // with a backslash, passes this loop.
        for (const std::wstring& path : sourcePaths)
        {
            if (!path.empty() && path.front() == L'/')
                Types::Exceptions::ThrowUserException(SourcePathNotRelative);
        }
        // One snapshot serves the share check now and the data ports and flags later, so both come
        // from the same session.
        const Impl::Session session = impl.Snapshot();
        session.CheckMountPointName(sourceMountPoint, false);
        // The data channel refuses these; refused here, the server holds no transfer for them.
        Pal::CheckNotEmpty(transferName, "transferName");
        Pal::CheckNotEmpty(destinationFolder, "destinationDirectory");

        // The server's expansion of the paths. Its reader refuses any path that could lead outside the
        // destination folder, before anything is looked at or written there.
        const auto expanded = Detail::Exchange<Rpc::DownloadPart1Response>(
            channel, Detail::MakeRequestText<Rpc::DownloadPart1Request>(sourceMountPoint, sourcePaths, isRecursive));
        // files refers into expanded, which lives until the method returns.
        const std::vector<Types::IO::RelativeFileInformation>& files = expanded->fileInformations;
        // An expansion with no files is refused before the second request, so the server registers
        // no transfer for it.
        if (files.empty())
            Types::Exceptions::ThrowUserException(NothingToTransfer);
        // The server's sizes are not believed: a list no disk can hold is refused before anything is
        // laid out or written.
        Types::IO::CheckTransferSize(files);

        // Resume data is computed from what already lies in destinationFolder. The free-space test
        // then uses BytesToReceive of the files and that resume data.
        std::vector<Types::IO::ResumeData> resumeList = Types::IO::ComputeResumeData(destinationFolder, files);
        // A simulated data channel skips the free-space test.
        if (!impl.dataChannelClient->IsSimulated())
            Types::IO::CheckFreeSpace(destinationFolder, Types::IO::BytesToReceive(files, resumeList));
        Detail::DataChannelClient& dataChannelClient = *impl.dataChannelClient;
        const Common::Channel::ChannelType channelType = dataChannelClient.GetChannelType();
        // The labels are the client's own business here; the server is told none.
        const auto registered = Detail::Exchange<Rpc::DownloadPart2Response>(
            channel, Detail::MakeRequestText<Rpc::DownloadPart2Request>(
                         transferName, std::wstring(), std::wstring(), sourceMountPoint, resumeList, channelType,
                         proposedBandwidthLimit, dataChannelClient.GetSocketBufferSize(), dataChannelClient.IsSimulated()));

        // The offsets come from the same resume list that was sent in the second request.
        std::vector<Types::IO::RelativeFileInformationWithResumeOffset> received =
            Types::IO::AttachResumeOffsetsToRelative(files, resumeList);
        const Types::Identifiers::SessionID sessionId = SessionOf(channel);
        // Data ports the session does not hold fall back to TcpDataPort and DefaultUdpDataPort.
        // The completion callback calls ConfirmDownload when the download ends.
        dataChannelClient.StartDownload(registered->transferID, sessionId, transferName, sourceLabel, destinationLabel,
                                        channelType, std::move(received), destinationFolder,
                                        registered->negotiatedBandwidthLimit, session.tcpDataPort.value_or(TcpDataPort),
                                        session.udpDataPort.value_or(DefaultUdpDataPort),
                                        session.sessionState.maximumUdpSegmentSize, session.capabilities.serverBelow5_3,
                                        UsesNetworkByteOrder(session.serverVersion), MakeCompletion(impl_));
        return Types::Job::TransferAndSessionIDs(registered->transferID.GetGuid(), sessionId.GetGuid());
    }

    bool RemoteClient::CancelTransfer(const Pal::Guid& transferId)
    {
        Impl& impl = *impl_;
        Detail::DataChannelClient& dataChannelClient = *impl.dataChannelClient;
        // Only the transfer that the data channel currently carries can be cancelled. Any other
        // id, or no running transfer, returns false without contacting the server.
        const std::optional<Types::Identifiers::TransferID> current = dataChannelClient.GetCurrentTransferId();
        if (!current || current->GetGuid() != transferId)
            return false;
        Common::Rpc::PackagedResult answer;
        try
        {
            // The answer is only packaged here and is read after the data channel has been closed.
            answer = impl.controlChannel->SendRequest(
                Detail::MakeRequestText<Rpc::CancelTransferRequest>(Types::Identifiers::TransferID(transferId)),
                Rpc::AnswerLimitFor(Rpc::CancelTransferResponse::MethodName));
        }
        catch (...)
        {
            // A failed send still closes the data channel before the exception goes on to the
            // caller.
            dataChannelClient.CloseDataChannel();
            throw;
        }
        dataChannelClient.CloseDataChannel();
        // The server's answer does not change the outcome: the transfer stops here either way. Its
        // refusal is read like every other answer and goes to the log.
        try
        {
            Detail::ReadAnswer<Rpc::CancelTransferResponse>(answer);
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Warning,
                    "The server did not cancel transfer " << transferId.ToString() << ": " << exception.what());
        }
        // true means the data channel was closed, whatever the server answered.
        return true;
    }

    bool RemoteClient::MatchesSessionId(const Pal::Guid& sessionId) const
    {
        // No session id means no match, even when the id given is an empty Guid.
        const std::optional<Pal::Guid> current = GetSessionId();
        return current.has_value() && *current == sessionId;
    }

    void RemoteClient::SetDynamicBandwidth(const Types::Network::OptionalBandwidth& bandwidthLimit)
    {
        Impl& impl = *impl_;
        Detail::DataChannelClient& dataChannelClient = *impl.dataChannelClient;
        // Authentication is read once from a snapshot. A client that is not authenticated changes
        // neither the server nor the data channel, but still stores the value.
        const bool authenticated = impl.Snapshot().IsAuthenticated();
        // While receiving, the limit goes to the server in a request whose answer is not read
        // here. Otherwise it goes to the local data channel.
        if (IsReceiving(dataChannelClient))
        {
            // The server sends, so the server paces.
            if (authenticated)
                impl.controlChannel->SendRequest(Detail::MakeRequestText<Rpc::SetDynamicBandwidthRequest>(bandwidthLimit),
                                                 Rpc::AnswerLimitFor(Rpc::SetDynamicBandwidthResponse::MethodName));
        }
        else if (authenticated)
        {
            dataChannelClient.SetBandwidthLimit(bandwidthLimit);
        }
        // Stored on every path, so GetDynamicBandwidth returns the last value set, even one set
        // before authentication.
        impl.Modify([&bandwidthLimit](Impl::Session& session) { session.sessionState.dynamicBandwidthLimit = bandwidthLimit; });
    }

    Types::Network::OptionalBandwidth RemoteClient::GetDynamicBandwidth() const
    {
        return impl_->Snapshot().sessionState.dynamicBandwidthLimit;
    }

    void RemoteClient::SetMaximumUdpSegmentSize(std::int32_t size)
    {
        // Checked before the session is touched, so an out-of-range size leaves the stored value
        // unchanged.
        if (size < MinimumUdpSegmentSize || size > MaximumUdpSegmentSize)
            Types::Exceptions::ThrowUserException(UdpSegmentSizeOutOfRange);
        // The next upload or download reads the value from its snapshot and hands it to the data
        // channel; a transfer already running is not changed here.
        impl_->Modify([size](Impl::Session& session) { session.sessionState.maximumUdpSegmentSize = size; });
    }

    std::optional<std::int32_t> RemoteClient::GetMaximumUdpSegmentSize() const
    {
        return impl_->Snapshot().sessionState.maximumUdpSegmentSize;
    }

    void RemoteClient::SendDownloadPart3(const Types::Transfer::TransferData& record, const Files& files)
    {
        // The same confirmation as the completion callback, but run on the caller's thread, with
        // its exceptions passed on to the caller.
        ConfirmDownload(*impl_, record, files);
    }
}
