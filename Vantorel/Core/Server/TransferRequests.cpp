#include "Vantorel/Core/Server/TransferRequests.h"

#include "Pal/IO/FolderWalk.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/SegmentBufferRecycler.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/AnsweredRefusal.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/HostReports.h"
#include "Vantorel/Core/Server/IDiskOperationsCallback.h"
#include "Vantorel/Core/Server/IUserManagementCallback.h"
#include "Vantorel/Core/Server/KeptListLedger.h"
#include "Vantorel/Core/Server/ListingCost.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Server/ReceivedPaths.h"
#include "Vantorel/Core/Server/ServerRequestDispatch.h"
#include "Vantorel/Core/Server/ServerTransfer.h"
#include "Vantorel/Core/Server/Shares.h"
#include "Vantorel/Core/Types/IO/FileInformationConversions.h"
#include "Vantorel/Core/Types/IO/PackedFileList.h"
#include "Vantorel/Core/Types/IO/TransferSize.h"
#include "Vantorel/Core/Types/IO/ResumeData.h"
#include "Vantorel/Core/Types/IO/SourceEnumeration.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"

#include <exception>
#include <optional>
#include <utility>

namespace Vantorel::Core::Server
{
    namespace
    {
        using Types::Transfer::DataTransferDirection;
        using Files = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;

        // A new transfer of the session as the request describes it, under a new identifier.
        template <typename Request>
        std::unique_ptr<PendingTransferRecord> MakeTransferRecord(const Request& request,
                                                                  const Types::Identifiers::SessionID& sessionId,
                                                                  DataTransferDirection direction,
                                                                  const Types::Network::OptionalBandwidth& limit,
                                                                  Files files)
        {
            auto record = std::make_unique<PendingTransferRecord>();
            record->sessionId = sessionId;
            record->transferId = Types::Identifiers::TransferID(Pal::Guid::NewGuid());
            record->transferName = request.transferName;
            record->sourceLabel = request.sourceLabel;
            record->destinationLabel = request.destinationLabel;
            record->channelType = static_cast<std::int32_t>(request.channelType);
            record->direction = direction;
            record->socketBufferSize = request.socketBufferSize;
            record->isSimulated = request.isSimulated;
            record->bandwidthLimit = limit;
            record->files = std::move(files);
            return record;
        }

        // Refuses an upload at once, with nothing written, when a file's path meets a link that leads out
        // of the share, a link loop or a file where a folder must be; the disk side would refuse it too,
        // but only after the transfer had started.
        void CheckWritableBeneath(const Pal::IO::ConfinedRoot& root,
                                  const std::vector<Types::IO::RelativeFileInformation>& files)
        {
            Pal::IO::ConfinedFolderCache folders;
            for (const Types::IO::RelativeFileInformation& file : files)
            {
                Pal::IO::ConfinedStatus status;
                const std::error_code error = root.StatEntry(file.GetRelativePath(), status, folders);
                if (error && error != std::errc::no_such_file_or_directory)
                {
                    Pal::Throw("Invalid path, outside the share: ",
                               Pal::IO::QuotePath(Pal::IO::JoinPaths(root.GetPath(), file.GetRelativePath())), " (",
                               error.message(), ")");
                }
            }
        }

        // The memory a prepared transfer keeps of that many files whose records with their paths hold
        // that much heap: those, and the two positions per file that the channel running them adds.
        std::size_t KeptCostOf(std::size_t heldBytes, std::size_t count)
        {
            return heldBytes + count * 2 * sizeof(std::int64_t);
        }

        // Charges what the record keeps to the session's account in the ledger of kept lists, for as
        // long as the record (or the channel running it) keeps it; refused, with the reason in the
        // answer, when the ledger does not allow it, so nothing is kept.
        KeptList Keep(TransferRequests::Sessions& sessions, const Types::Identifiers::SessionID& sessionId,
                      std::size_t cost)
        {
            std::string reason;
            std::optional<KeptList> kept = sessions.KeepList(sessionId, cost, reason);
            if (!kept)
                throw AnsweredRefusal(reason);
            return std::move(*kept);
        }

        // A UDT transfer takes its place among the server's UDT data connections, and its session may
        // ask the UDT data port for its connection; refused (with the reason, in the answer) before
        // anything starts when the account cannot have a place or the port cannot take its address.
        void ReserveUdtPlace(TransferRequests::Sessions& sessions, UdtConnectionBudget& budget,
                             const std::string& userName, PendingTransferRecord& record)
        {
            if (record.channelType != static_cast<std::int32_t>(Common::Channel::ChannelType::Udt))
                return;
            std::string reason;
            record.udtPlace = budget.Reserve(userName, record.sessionId.ToString(), reason);
            if (!record.udtPlace)
                throw AnsweredRefusal(reason);
            record.udtRequestPlace = sessions.GetSession(record.sessionId)->AllowUdtRequests();
        }

        void KeepSmaller(Types::Network::OptionalBandwidth& result, const Types::Network::OptionalBandwidth& value)
        {
            if (value && (!result || *value < *result))
                result = value;
        }

        // The files of a download as they wait for its downloadPart2. The records go once packed, before
        // the answer is printed, so that the answer reuses their memory instead of adding to it.
        Types::IO::PackedFileList PackDownloadFiles(std::vector<Types::IO::AbsoluteFileInformation> absoluteFiles)
        {
            const Files pending = Types::IO::AttachResumeOffsets(absoluteFiles, {});
            Common::Channel::CheckDistinctPaths(pending);
            return Types::IO::PackedFileList(pending);
        }

        // The host resolves the items of a download; none of them may lie outside the share's root,
        // and each is read beneath it by its path relative to the root.
        std::vector<std::wstring> RelativeItems(const Pal::IO::ConfinedRoot& root, const std::vector<std::wstring>& paths)
        {
            std::vector<std::wstring> items;
            items.reserve(paths.size());
            for (const std::wstring& path : paths)
            {
                std::optional<std::wstring> relative = root.RelativePathOf(path);
                if (!relative)
                    Pal::Throw("Invalid path, outside the share: ", Pal::IO::QuotePath(path));
                items.push_back(std::move(*relative));
            }
            return items;
        }
    }

    Types::Network::OptionalBandwidth NegotiateBandwidth(DataTransferDirection direction,
                                                         const Types::Network::UploadDownloadLimits& serverLimits,
                                                         const Types::Network::UploadDownloadLimits& accountLimits,
                                                         const Types::Network::OptionalBandwidth& proposed)
    {
        const bool upload = direction == DataTransferDirection::Upload;
        Types::Network::OptionalBandwidth result;
        KeepSmaller(result, upload ? serverLimits.UploadMaximum() : serverLimits.DownloadMaximum());
        KeepSmaller(result, upload ? accountLimits.UploadMaximum() : accountLimits.DownloadMaximum());
        KeepSmaller(result, proposed);
        return result;
    }

    DiskSegmentProcessors::DiskSegmentProcessors(const HostCallbacks& callbacks, Map& simulated, Map& real)
        : callbacks_(callbacks),
          simulated_(simulated),
          real_(real),
          bufferRecycler_(std::make_shared<Common::Channel::SegmentBufferRecycler>())
    {
    }

    std::shared_ptr<Common::Disk::DiskSegmentProcessor> DiskSegmentProcessors::Get(const std::wstring& mountPoint,
                                                                                   bool simulated)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Map& map = simulated ? simulated_ : real_;
        std::shared_ptr<Common::Disk::DiskSegmentProcessor>& entry = map[mountPoint];
        if (!entry)
        {
            const HostCallbacks* callbacks = &callbacks_;
            // Runs on the processor's worker: a report that cannot be written must not stop the disk work.
            entry = Common::Disk::DiskSegmentProcessor::Create(
                simulated, [callbacks](const Types::Identifiers::TransferID& transferId, bool keptName,
                                       const std::wstring& path) {
                    try
                    {
                        WriteTransferEntry(*callbacks, transferId, keptName, path);
                    }
                    catch (const std::exception& exception)
                    {
                        PAL_LOG(Pal::Logging::Error, exception.what());
                    }
                });
        }
        return entry;
    }

    TransferRequests::TransferRequests(const HostCallbacks& callbacks, Sessions& sessions,
                                       DiskSegmentProcessors& processors, UdtConnectionBudget& udtBudget)
        : callbacks_(callbacks), sessions_(sessions), processors_(processors), udtBudget_(udtBudget)
    {
    }

    std::string TransferRequests::HandleUpload(const Common::Rpc::RequestContext& context)
    {
        // What grows with the list, reading it and looking at its files on the disk, needs none of
        // the state that handlers share: it runs outside the turn, which others take meanwhile.
        const auto request = Common::Rpc::RunOutsideTurn([&context]() {
            auto read = ReadServerRequest<Common::Rpc::UploadRequest>(context);
            CheckReceivedPaths(read->fileInformations);
            Types::IO::CheckTransferSize(read->fileInformations);
            return read;
        });
        const Common::User::UserAccountData& account = AccountOf(context);
        const Types::Network::OptionalBandwidth limit = NegotiateBandwidth(
            DataTransferDirection::Upload, callbacks_.GetServerLimits(), account.GetLimits(), request->proposedBandwidthLimit);

        CheckReadAccess(account);
        const std::wstring mountPoint = Shares::GetEffectiveMountPoint(account, request->mountPoint);
        const std::shared_ptr<const Pal::IO::ConfinedRoot> root = OpenShareRoot(callbacks_.DiskOperations(), mountPoint);
        std::vector<Types::IO::ResumeData> resumeList;
        Files files;
        Common::Rpc::RunOutsideTurn([&]() {
            // Both steps validate every relative path, and the disk side writes beneath the root by
            // descriptor: nothing is written outside the share.
            try
            {
                resumeList = Types::IO::ComputeResumeData(*root, request->fileInformations);
            }
            catch (const Types::IO::PartialFileInUse& inUse)
            {
                // The client learns why: another upload of the name is under way. The name is the one
                // beneath the share, never where the share lies on the server.
                throw AnsweredRefusal("File " + Pal::IO::QuotePath(inUse.PartialPath()) +
                                      " is being received by another transfer.");
            }
            if (!request->isSimulated)
                Types::IO::CheckFreeSpace(root->GetPath(),
                                          Types::IO::BytesToReceive(request->fileInformations, resumeList));
            CheckWritableBeneath(*root, request->fileInformations);
            // The request's entries go as their records are made: the list is never held twice over.
            files = Types::IO::AttachResumeOffsets(
                Types::IO::ToAbsoluteFileInformations(root->GetPath(), std::move(request->fileInformations)), resumeList);
            Common::Channel::CheckDistinctPaths(files);
        });

        std::unique_ptr<PendingTransferRecord> record =
            MakeTransferRecord(*request, SessionOf(context), DataTransferDirection::Upload, limit, std::move(files));
        ReserveUdtPlace(sessions_, udtBudget_, account.GetUserName(), *record);
        const Types::Identifiers::TransferID transferId = record->transferId;
        record->diskProcessor = processors_.Get(mountPoint, request->isSimulated);
        record->bufferRecycler = processors_.BufferRecycler();
        record->root = root;
        callbacks_.UserManagement().GetFileOwner(record->owner, account, std::wstring());
        // The transfer the session prepared and nothing claimed would be replaced by this one: its
        // list goes first, so that a session preparing transfer after transfer keeps one list, not
        // two, and one refused keeps none, leaving the room to others.
        sessions_.DropUnclaimedTransfer(record->sessionId);
        // Charged before the transfer is reported as started: a refused one never starts.
        record->keptList = Keep(
            sessions_, record->sessionId, KeptCostOf(Types::IO::HeldBytesOf(record->files), record->files.size()));
        // So is its answer: one that could not be sent would leave the transfer prepared while its
        // client believes it refused.
        const Common::Rpc::UploadResponse response(request->messageID, Types::SenderSoftwareVersion, transferId,
                                                   std::move(resumeList), limit);
        std::string answer =
            Common::Rpc::RunOutsideTurn([&response]() { return Common::Rpc::UploadResponse::ToXml(response); });
        std::string reason;
        if (!sessions_.ReserveAnswerMemory(record->sessionId, answer.size(), reason))
            throw AnsweredRefusal(reason);
        if (!request->isSimulated)
            WriteTransferStart(callbacks_, transferId, DataTransferDirection::Upload, record->files, mountPoint);
        sessions_.AttachTransfer(std::move(record));
        return answer;
    }

    std::string TransferRequests::HandleDownloadPart1(const Common::Rpc::RequestContext& context)
    {
        const auto request = Common::Rpc::RunOutsideTurn([&context]() {
            auto read = ReadServerRequest<Common::Rpc::DownloadPart1Request>(context);
            // An empty path names the whole share.
            CheckReceivedPathsOrShare(read->paths);
            return read;
        });
        const Common::User::UserAccountData& account = AccountOf(context);
        const std::wstring mountPoint = Shares::GetEffectiveMountPoint(account, request->mountPoint);

        IDiskOperationsCallback& disk = callbacks_.DiskOperations();
        const std::shared_ptr<const Pal::IO::ConfinedRoot> root = OpenShareRoot(disk, mountPoint);
        std::vector<std::wstring> absolutePaths;
        disk.GetAbsoluteItemPaths(absolutePaths, mountPoint, request->paths);

        // Read beneath the root: a link that leads out of the share is left out, never followed. What
        // the listing will cost, up to its answer, is charged to the request as the walk grows, before
        // it is paid: a few bytes may name a share of any size.
        const Types::Identifiers::SessionID sessionId = SessionOf(context);
        const std::size_t rootCharacters = root->GetPath().size();
        const Pal::IO::WalkGrowth charge = [&](const Pal::IO::WalkSize& size) {
            std::string reason;
            if (!sessions_.ChargeRequestMemory(
                    sessionId, ListingCostOf(size.entries, size.pathCharacters, rootCharacters), reason))
                throw AnsweredRefusal(reason);
        };
        // The walk reads only the disk and charges only this session: others take the turn meanwhile.
        std::vector<Types::IO::RelativeFileInformation> relativeFiles;
        Types::IO::PackedFileList pending = Common::Rpc::RunOutsideTurn([&]() {
            try
            {
                std::vector<Types::IO::AbsoluteFileInformation> absoluteFiles;
                Types::IO::EnumerateSourceFilesBeneath(*root, RelativeItems(*root, absolutePaths), std::wstring(), true,
                                                       absoluteFiles, relativeFiles, Pal::IO::WalkLinks::BeneathRoot,
                                                       charge);
                if (absoluteFiles.empty())
                    Pal::Throw("Must specify at least one file or directory to transfer.");
                return PackDownloadFiles(std::move(absoluteFiles));
            }
            catch (const Pal::IO::UnreachableEntryException& unreachable)
            {
                // What the download would leave out: the user learns where in the share, and why.
                throw AnsweredRefusal(unreachable.ReasonBeneathRoot());
            }
        });
        // The files of an earlier downloadPart1 go first: they would be replaced, and their charge
        // would leave no room for these.
        static_cast<void>(sessions_.TakePendingDownload(sessionId));
        KeptList kept = Keep(sessions_, sessionId, pending.HeldBytes());
        sessions_.SetPendingDownload(sessionId, std::move(pending), std::move(kept));

        const Common::Rpc::DownloadPart1Response response(request->messageID, Types::SenderSoftwareVersion,
                                                          std::move(relativeFiles));
        return Common::Rpc::RunOutsideTurn([&response]() { return Common::Rpc::DownloadPart1Response::ToXml(response); });
    }

    std::string TransferRequests::HandleDownloadPart2(const Common::Rpc::RequestContext& context)
    {
        const auto request = ReadServerRequest<Common::Rpc::DownloadPart2Request>(context);
        const Common::User::UserAccountData& account = AccountOf(context);
        const Types::Identifiers::SessionID sessionId = SessionOf(context);
        const Types::Network::OptionalBandwidth limit =
            NegotiateBandwidth(DataTransferDirection::Download, callbacks_.GetServerLimits(), account.GetLimits(),
                               request->proposedBandwidthLimit);

        const Types::IO::PackedFileList packed = sessions_.TakePendingDownload(sessionId);
        // Without the files of a "downloadPart1" the transfer would have nothing to send, and it would
        // still replace the session's running transfer.
        if (packed.IsEmpty())
            Pal::Throw("No files to download: downloadPart1 must come before downloadPart2.");
        // The same as for an upload: the transfer prepared before and unclaimed goes first. Charged
        // before the list is unpacked: one too large to keep is refused while it is still small.
        sessions_.DropUnclaimedTransfer(sessionId);
        KeptList kept = Keep(sessions_, sessionId, KeptCostOf(packed.UnpackedHeldBytes(), packed.GetCount()));
        const Files pending = packed.Unpack();
        std::vector<Types::IO::AbsoluteFileInformation> plain;
        plain.reserve(pending.size());
        for (const Types::IO::AbsoluteFileInformationWithResumeOffset& file : pending)
            plain.push_back(file.fileInformation);
        Files files = Types::IO::AttachResumeOffsets(plain, request->resumeDataList);

        std::unique_ptr<PendingTransferRecord> record =
            MakeTransferRecord(*request, sessionId, DataTransferDirection::Download, limit, std::move(files));
        record->keptList = std::move(kept);
        ReserveUdtPlace(sessions_, udtBudget_, account.GetUserName(), *record);
        const Types::Identifiers::TransferID transferId = record->transferId;
        const std::wstring mountPoint = Shares::GetEffectiveMountPoint(account, request->mountPoint);
        record->diskProcessor = processors_.Get(mountPoint, request->isSimulated);
        record->bufferRecycler = processors_.BufferRecycler();
        // The files are read beneath the share's root; one that no longer lies there fails the transfer.
        record->root = OpenShareRoot(callbacks_.DiskOperations(), mountPoint);
        if (!request->isSimulated)
            WriteTransferStart(callbacks_, transferId, DataTransferDirection::Download, record->files, mountPoint);
        sessions_.AttachTransfer(std::move(record));

        return Common::Rpc::DownloadPart2Response::ToXml(
            Common::Rpc::DownloadPart2Response(request->messageID, Types::SenderSoftwareVersion, transferId, limit));
    }

    std::string TransferRequests::HandleDownloadPart3(const Common::Rpc::RequestContext& context)
    {
        const auto request = ReadServerRequest<Common::Rpc::DownloadPart3Request>(context);
        const Common::User::UserAccountData& account = AccountOf(context);
        const Types::Identifiers::SessionID sessionId = SessionOf(context);

        Types::Transfer::TransferData data;
        data.sessionID = sessionId;
        data.userName = account.GetUserName();
        data.transferID = request->transferID;
        data.transferName = request->transferName;
        data.direction = DataTransferDirection::Download;
        data.transferState = request->transferState;
        data.startTime = request->startTime;
        data.duration = request->duration;
        data.faultString = request->faultString;
        // Only the session's own download is recorded, once, with the server's count of its bytes:
        // the client's figures and identifiers are not believed.
        std::optional<ServerTransfer::DownloadOutcome> outcome =
            sessions_.ConfirmDownload(sessionId, request->transferID, request->numberOfFilesDownloaded);
        if (!outcome)
            throw AnsweredRefusal("Unknown transfer identifier for a download confirmation: " +
                                  request->transferID.ToString());
        data.bytes = outcome->bytes;
        ReportTransfer(callbacks_, data, outcome->files, RemoteEndpointOf(context));

        return Common::Rpc::DownloadPart3Response::ToXml(
            Common::Rpc::DownloadPart3Response(request->messageID, Types::SenderSoftwareVersion));
    }

    std::string TransferRequests::HandleCancelTransfer(const Common::Rpc::RequestContext& context)
    {
        const auto request = ReadServerRequest<Common::Rpc::CancelTransferRequest>(context);
        sessions_.CancelTransfer(SessionOf(context), request->transferID);
        return Common::Rpc::CancelTransferResponse::ToXml(
            Common::Rpc::CancelTransferResponse(request->messageID, Types::SenderSoftwareVersion));
    }

    std::string TransferRequests::HandleSetDynamicBandwidth(const Common::Rpc::RequestContext& context)
    {
        const auto request = ReadServerRequest<Common::Rpc::SetDynamicBandwidthRequest>(context);
        sessions_.SetDynamicBandwidth(SessionOf(context), request->bandwidthLimit);
        return Common::Rpc::SetDynamicBandwidthResponse::ToXml(
            Common::Rpc::SetDynamicBandwidthResponse(request->messageID, Types::SenderSoftwareVersion));
    }
}
