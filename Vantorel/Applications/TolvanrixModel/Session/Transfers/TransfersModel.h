#pragma once

#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/ITransfersModel.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"

#include "Pal/Guid.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::Transfers
{
    // The transfers of one session. The model's worker adds and removes rows and sets the progress
    // while the GUI thread reads them, so one mutex guards the rows, their counter, the progress and the
    // listener. It is never held while the listener, the parent or a job is called: the listener gets a
    // copy made under the lock, and may call back into the model.
    //
    // A row's job belongs to the client's queue. The root model removes a row before it destroys the
    // row's job, and destroys jobs only on the worker; the background actions therefore find a job
    // again through the rows, on the worker, before they touch it.
    class TransfersModel : public ITransfersModel, public std::enable_shared_from_this<TransfersModel>
    {
    public:
        TransfersModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner, const Pal::Guid& clientId,
                       const std::optional<Core::Common::Channel::ChannelType>& channelType);
        TransfersModel(const TransfersModel&) = delete;
        TransfersModel& operator=(const TransfersModel&) = delete;

        static std::shared_ptr<TransfersModel> Create(
            std::weak_ptr<IRunTaskOnBackgroundThread> runner, const Pal::Guid& clientId,
            const std::optional<Core::Common::Channel::ChannelType>& channelType);

        void SetParentCallbacks(std::weak_ptr<ITransfersParentCallbacks> parent);

        void SetTransfersChanged(ITransfersChanged* listener) override;
        void SetTransferState(const std::optional<TransferState>& state) override;
        std::optional<TransferState> GetTransferState() const override;
        void AddTransfer(const TransfersItem& row) override;
        void ClearTransfers() override;
        void RemoveTransfersOfClient(const Core::Types::Job::ITransfer& client) override;
        bool RemoveTransferAt(int index, IUploadDownload** job) override;
        std::optional<TransferID> GetTransferIdAt(int index) const override;
        void RemoveTransferOfJob(const IUploadDownload* job) override;
        bool IsTransferListEmpty() const override;
        bool IsCurrentTransfer(const TransferID& transferId) const override;
        bool RequestBandwidthLimitForCurrentItem() override;
        void SetBandwidthLimitForItemAsync(const TransferID& transferId, OptionalBandwidth limit) override;
        void CancelTransfer(int index) override;

        double GetPercentDone() const override;
        double GetSpeedNormalizedForDial() const override;
        std::optional<double> GetRawSpeed() const override;
        std::optional<std::int64_t> GetElapsedTime() const override;
        std::wstring GetSourceString() const override;
        std::wstring GetDestinationString() const override;
        OptionalBandwidth GetCopyOptions() const override;
        std::optional<int> GetCurrentTransferItemOneBased() const override;
        std::optional<int> GetTotalTransferItems() const override;
        std::optional<std::int64_t> GetBytesTransferred() const override;
        std::optional<std::int64_t> GetTotalBytes() const override;

        int GetTransferSelected() const override;
        void SetTransferSelected(int index) override;

        // A copy of the rows, and through the out argument (when not null) their change counter.
        std::vector<TransfersItem> GetTransfers(int* changeCount) const;

    private:
        static constexpr const char* ActionName = "SetBandwidthLimitForItemAsync";
        static constexpr int ActionErrorCode = 24; // "Cannot establish a new bandwidth limit."

        // Counts a change of the rows and hands a copy to the listener, after releasing the lock.
        void RowsChanged(std::unique_lock<std::mutex>& lock);
        // The job of the first row whose job has the transfer id; null when none has. Under the lock.
        IUploadDownload* FindJobLocked(const TransferID& transferId) const;
        // A field of the current state, or the fallback without one.
        template <typename Result, typename Read>
        Result ReadState(Read read, Result fallback) const;

        // The background actions' work, on the model's worker.
        void ReportCurrentLimit(const IUploadDownload* currentJob);
        void ApplyLimit(const TransferID& transferId, const OptionalBandwidth& limit);

        const std::weak_ptr<IRunTaskOnBackgroundThread> runner_;
        const Pal::Guid clientId_;
        const std::optional<Core::Common::Channel::ChannelType> channelType_;

        mutable std::mutex mutex_;
        std::weak_ptr<ITransfersParentCallbacks> parent_;
        ITransfersChanged* listener_ = nullptr;
        std::vector<TransfersItem> rows_;
        int changeCounter_ = 0;
        std::optional<TransferState> state_;
        int transferSelected_ = -1;
    };
}
