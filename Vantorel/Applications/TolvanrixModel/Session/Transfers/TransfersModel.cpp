/*
 * Holds a session's transfer queue, the current transfer's progress, the selected row, the
 * listener and the parent, with one mutex guarding the rows, the progress, the listener and the
 * parent. Every change to the rows raises a change counter and hands the listener a copy of the
 * rows, made under the lock and delivered after the lock is released. The bandwidth limit requests
 * check the rows at once, then post their work through PostToModel with the runner and a weak
 * reference to the model. That work looks the job up again among the rows before touching it,
 * because jobs belong to the client's queue and can go at any time.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersModel.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/BitRateValue.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::Transfers
{
    namespace
    {
        // Index lookups and transfer id lookups all fail with this one message.
        [[noreturn]] void ThrowItemNotInCollection()
        {
            Pal::Throw("Item not in collection");
        }

        // A null job, or one whose transfer has no id yet, matches no id.
        bool HasTransferId(const Core::Types::Job::IUploadDownload* job, const Core::Types::Identifiers::TransferID& id)
        {
            if (job == nullptr)
                return false;
            const std::optional<Pal::Guid> jobId = job->GetTransferID();
            return jobId && *jobId == id.GetGuid();
        }
    }

    TransfersModel::TransfersModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner, const Pal::Guid& clientId,
                                   const std::optional<Core::Common::Channel::ChannelType>& channelType)
        : runner_(std::move(runner)), clientId_(clientId), channelType_(channelType)
    {
    }

    // The background requests use weak_from_this, which needs the model to be owned by a shared
    // pointer; a model made any other way would hand them an empty weak pointer.
    std::shared_ptr<TransfersModel> TransfersModel::Create(
        std::weak_ptr<IRunTaskOnBackgroundThread> runner, const Pal::Guid& clientId,
        const std::optional<Core::Common::Channel::ChannelType>& channelType)
    {
        return std::make_shared<TransfersModel>(std::move(runner), clientId, channelType);
    }

    void TransfersModel::SetParentCallbacks(std::weak_ptr<ITransfersParentCallbacks> parent)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parent_ = std::move(parent);
    }

    void TransfersModel::SetTransfersChanged(ITransfersChanged* listener)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listener_ = listener;
    }

    void TransfersModel::SetTransferState(const std::optional<TransferState>& state)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Every poll sets the state, most of them with what is already there (an idle session's empty
        // state above all); only a real change is worth the view model's round of reads.
        if (state_ == state)
            return;
        // The listener pointer is copied under the lock and called after the lock is released,
        // with the caller's state, so a listener that reads back through the getters does not
        // deadlock.
        state_ = state;
        ITransfersChanged* const listener = listener_;
        lock.unlock();
        if (listener != nullptr)
            listener->TransferStateChanged(state);
    }

    std::optional<TransferState> TransfersModel::GetTransferState() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_;
    }

    void TransfersModel::AddTransfer(const TransfersItem& row)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        rows_.push_back(row);
        // RowsChanged may release the lock, so nothing after it may touch the guarded members.
        RowsChanged(lock);
    }

    void TransfersModel::ClearTransfers()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        rows_.clear();
        RowsChanged(lock);
    }

    void TransfersModel::RemoveTransfersOfClient(const Core::Types::Job::ITransfer& client)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Rows are matched by the address of the job's client object; remove_if keeps the
        // surviving rows in their order.
        const auto kept = std::remove_if(rows_.begin(), rows_.end(), [&client](const TransfersItem& row) {
            return row.job != nullptr && row.job->GetClient().get() == &client;
        });
        const auto removed = std::distance(kept, rows_.end());
        if (removed == 0)
            return;
        rows_.erase(kept, rows_.end());
        // One count per row that went, and a single report.
        changeCounter_ += static_cast<int>(removed) - 1;
        // With three rows gone the counter rises by 2 here and by 1 in RowsChanged, 3 in all, and
        // the listener hears of it once.
        RowsChanged(lock);
    }

    bool TransfersModel::RemoveTransferAt(int index, IUploadDownload** job)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // An index out of range, -1 included, leaves the rows untouched, clears *job when it is
        // given and returns false without a report.
        if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
        {
            if (job != nullptr)
                *job = nullptr;
            return false;
        }
        if (job != nullptr)
            *job = rows_[static_cast<std::size_t>(index)].job;
        rows_.erase(rows_.begin() + index);
        RowsChanged(lock);
        return true;
    }

    std::optional<ITransfersModel::TransferID> TransfersModel::GetTransferIdAt(int index) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Unlike RemoveTransferAt, a bad index throws here.
        if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
            ThrowItemNotInCollection();
        const IUploadDownload* job = rows_[static_cast<std::size_t>(index)].job;
        // A row without a job and a job not yet started both give no id.
        if (job == nullptr)
            return std::nullopt;
        if (const auto id = job->GetTransferID())
            return TransferID(*id);
        return std::nullopt;
    }

    void TransfersModel::RemoveTransferOfJob(const IUploadDownload* job)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Only pointers are compared, so a null job removes the first row whose job is null.
        const auto found =
            std::find_if(rows_.begin(), rows_.end(), [job](const TransfersItem& row) { return row.job == job; });
        if (found == rows_.end())
            return;
        rows_.erase(found);
        RowsChanged(lock);
    }

    bool TransfersModel::IsTransferListEmpty() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return rows_.empty();
    }

    bool TransfersModel::IsCurrentTransfer(const TransferID& transferId) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the front row counts, and a front row with no job or no id answers false.
        return !rows_.empty() && HasTransferId(rows_.front().job, transferId);
    }

    bool TransfersModel::RequestBandwidthLimitForCurrentItem()
    {
        const IUploadDownload* currentJob = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (rows_.empty())
                return false;
            // Only the pointer is captured; by the time the worker runs, the job may be gone,
            // which ReportCurrentLimit checks before using it.
            currentJob = rows_.front().job;
        }
        PostToModel(
            runner_, weak_from_this(),
            [currentJob](TransfersModel& self) {
                try
                {
                    self.ReportCurrentLimit(currentJob);
                }
                catch (const std::exception&)
                {
                    // The editor waits for an answer; without this it would stay disabled for good.
                    std::shared_ptr<ITransfersParentCallbacks> parent;
                    {
                        std::lock_guard<std::mutex> lock(self.mutex_);
                        parent = self.parent_.lock();
                    }
                    if (parent)
                        parent->BandwithLimitRequestFailed();
                    // The exception is rethrown after the parent hears of the failure, so the
                    // posted task still ends with it.
                    throw;
                }
            },
            ActionName, ActionErrorCode);
        // True means only that the request was posted; the answer or the failure arrives later
        // through the parent.
        return true;
    }

    void TransfersModel::SetBandwidthLimitForItemAsync(const TransferID& transferId, OptionalBandwidth limit)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The check runs on the calling thread so the caller gets the error at once;
            // ApplyLimit looks the job up again because the row may go before the worker runs.
            if (FindJobLocked(transferId) == nullptr)
                ThrowItemNotInCollection();
        }
        PostToModel(
            runner_, weak_from_this(),
            [transferId, limit](TransfersModel& self) { self.ApplyLimit(transferId, limit); }, ActionName,
            ActionErrorCode);
    }

    void TransfersModel::CancelTransfer(int index)
    {
        std::shared_ptr<ITransfersParentCallbacks> parent;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
                return;
            // The parent is taken under the lock but called after it is released, since removing
            // the row takes the mutex again.
            parent = parent_.lock();
        }
        // The root model removes the row and cancels its job in the background.
        if (parent)
            parent->RemoveOrCancelTransfer(index);
    }

    // Reads one value of the progress under the lock, or gives the fallback when there is no
    // current transfer, so each getter picks its own result type.
    template <typename Result, typename Read>
    Result TransfersModel::ReadState(Read read, Result fallback) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!state_)
            return fallback;
        return read(*state_);
    }

    double TransfersModel::GetPercentDone() const
    {
        // The whole-number percentage is returned as a double: 45.7 reads 45.
        return ReadState<double>([](const TransferState& state) { return WholePercent(state.percentDone); }, 0.0);
    }

    double TransfersModel::GetSpeedNormalizedForDial() const
    {
        return ReadState<double>([](const TransferState& state) { return DialPosition(state.speed); }, 0.0);
    }

    std::optional<double> TransfersModel::GetRawSpeed() const
    {
        // The speed is in bytes per second, while the dial position is worked out in bits.
        return ReadState<std::optional<double>>([](const TransferState& state) { return state.speed; }, std::nullopt);
    }

    std::optional<std::int64_t> TransfersModel::GetElapsedTime() const
    {
        return ReadState<std::optional<std::int64_t>>(
            [](const TransferState& state) { return state.elapsedSeconds; }, std::nullopt);
    }

    std::wstring TransfersModel::GetSourceString() const
    {
        return ReadState<std::wstring>([](const TransferState& state) { return state.source; }, std::wstring());
    }

    std::wstring TransfersModel::GetDestinationString() const
    {
        return ReadState<std::wstring>([](const TransferState& state) { return state.destination; },
                                       std::wstring());
    }

    ITransfersModel::OptionalBandwidth TransfersModel::GetCopyOptions() const
    {
        return ReadState<OptionalBandwidth>([](const TransferState& state) { return state.bandwidthLimit; },
                                            std::nullopt);
    }

    std::optional<int> TransfersModel::GetCurrentTransferItemOneBased() const
    {
        return ReadState<std::optional<int>>(
            [](const TransferState& state) { return state.currentTransferItemOneBased; }, std::nullopt);
    }

    std::optional<int> TransfersModel::GetTotalTransferItems() const
    {
        return ReadState<std::optional<int>>([](const TransferState& state) { return state.totalTransferItems; },
                                             std::nullopt);
    }

    std::optional<std::int64_t> TransfersModel::GetBytesTransferred() const
    {
        return ReadState<std::optional<std::int64_t>>(
            [](const TransferState& state) { return state.bytesTransferred; }, std::nullopt);
    }

    std::optional<std::int64_t> TransfersModel::GetTotalBytes() const
    {
        return ReadState<std::optional<std::int64_t>>([](const TransferState& state) { return state.totalBytes; },
                                                      std::nullopt);
    }

    int TransfersModel::GetTransferSelected() const
    {
        return transferSelected_;
    }

    void TransfersModel::SetTransferSelected(int index)
    {
        // Only a new index is stored and reported; the listener is copied under the lock and
        // called outside it.
        if (index == transferSelected_)
            return;
        transferSelected_ = index;
        ITransfersChanged* listener = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            listener = listener_;
        }
        if (listener != nullptr)
            listener->TransferSelectedChanged(index);
    }

    std::vector<TransfersItem> TransfersModel::GetTransfers(int* changeCount) const
    {
        // The count and the rows are read under one lock, so the count belongs to exactly these
        // rows.
        std::lock_guard<std::mutex> lock(mutex_);
        if (changeCount != nullptr)
            *changeCount = changeCounter_;
        return rows_;
    }

    // Must be called with the lock held; the counter rises even when there is no listener.
    void TransfersModel::RowsChanged(std::unique_lock<std::mutex>& lock)
    {
        ++changeCounter_;
        ITransfersChanged* const listener = listener_;
        if (listener == nullptr)
            return;
        // The copy is taken before unlocking, so the listener gets the rows as they stood at this
        // count while other threads go on changing them. Callers find the lock released when a
        // listener exists and still held otherwise.
        const std::vector<TransfersItem> copy = rows_;
        const int counter = changeCounter_;
        lock.unlock();
        listener->TransfersChanged(copy, counter);
    }

    // The caller holds the mutex; the result is the job of the first row with that id, or null.
    ITransfersModel::IUploadDownload* TransfersModel::FindJobLocked(const TransferID& transferId) const
    {
        for (const TransfersItem& row : rows_)
            if (HasTransferId(row.job, transferId))
                return row.job;
        return nullptr;
    }

    // Runs on the worker; any exception thrown here reaches the catch in
    // RequestBandwidthLimitForCurrentItem, which tells the parent of the failure.
    void TransfersModel::ReportCurrentLimit(const IUploadDownload* currentJob)
    {
        TransferID transferId;
        IUploadDownload* job = nullptr;
        std::shared_ptr<ITransfersParentCallbacks> parent;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The job may have ended and been destroyed since the request was posted: only a job that
            // still has its row is asked anything.
            const bool stillQueued =
                currentJob != nullptr && std::any_of(rows_.begin(), rows_.end(), [currentJob](const TransfersItem& row) {
                    return row.job == currentJob;
                });
            if (!stillQueued)
                ThrowItemNotInCollection();
            const std::optional<Pal::Guid> id = currentJob->GetTransferID();
            // A queued job whose transfer has not started has no id and fails the same way.
            if (!id)
                ThrowItemNotInCollection();
            transferId = TransferID(*id);
            // The id is looked up again, which gives the job of the first row carrying it.
            job = FindJobLocked(transferId);
            parent = parent_.lock();
        }
        // The client is read outside the lock; a job without a client reports no limit.
        const std::shared_ptr<Core::Types::Job::ITransfer> client = job->GetClient();
        const OptionalBandwidth limit = client ? client->GetDynamicBandwidth() : std::nullopt;
        // The same converter as the users' limits, so the editor shows what it will give back.
        const BitRateValue display = BitRateValue::FromBandwidth(limit);
        // When the parent is gone the answer is dropped, and no failure is reported.
        if (parent)
            parent->BandwithLimitForCurrentTransferChanged(transferId, limit, display.GetBitRateString(),
                                                           display.GetSelectedUnit());
    }

    // Runs on the worker; when no row has the transfer any more, the limit is dropped without an
    // error.
    void TransfersModel::ApplyLimit(const TransferID& transferId, const OptionalBandwidth& limit)
    {
        IUploadDownload* job = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job = FindJobLocked(transferId);
        }
        // The transfer may have ended since the request was posted.
        if (job != nullptr)
            job->SetDynamicBandwidthLimit(limit);
    }
}
