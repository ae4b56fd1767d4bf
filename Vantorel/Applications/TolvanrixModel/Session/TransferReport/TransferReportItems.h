#pragma once

#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportItem.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport
{
    // What the report rows tell the transfer report model.
    class ITransferReportItemsParentCallbacks
    {
    public:
        virtual ~ITransferReportItemsParentCallbacks() = default;
        virtual void FromDateChanged() = 0;
        virtual void ToDateChanged() = 0;
    };

    // The report rows with their change counter, and the date range of the next load. A load replaces
    // the rows on the model's worker while the GUI thread reads them, so a mutex guards them; the parent
    // is called outside it.
    class TransferReportItems
    {
    public:
        // The range of the last 30 days up to tomorrow at the current time of day; "Invalid state." when
        // that leaves the valid range.
        explicit TransferReportItems(const Pal::LocalDateTime& now);
        TransferReportItems(const TransferReportItems&) = delete;
        TransferReportItems& operator=(const TransferReportItems&) = delete;

        void SetParentCallbacks(std::weak_ptr<ITransferReportItemsParentCallbacks> parent);

        void Add(const TransferReportItem& row);
        void Clear();
        // Replaces the rows unless every new row equals its counterpart; true when they were replaced.
        bool Replace(const std::vector<TransferReportItem>& rows);
        // A copy of the rows, and through the out argument (when not null) their change counter.
        std::vector<TransferReportItem> GetRows(int* changeCount) const;

        std::optional<Pal::LocalDateTime> GetFromDate() const;
        std::optional<Pal::LocalDateTime> GetToDate() const;
        // A value equal to the stored one to the second changes nothing.
        void SetFromDate(const std::optional<Pal::LocalDateTime>& date);
        void SetToDate(const std::optional<Pal::LocalDateTime>& date);

    private:
        // Stores the date unless it is the same to the second; true when it was stored.
        bool ChangeDate(std::optional<Pal::LocalDateTime>& field, const std::optional<Pal::LocalDateTime>& date);
        std::shared_ptr<ITransferReportItemsParentCallbacks> LockParent() const;

        mutable std::mutex mutex_;
        std::vector<TransferReportItem> rows_;
        int changeCounter_ = 0;
        std::weak_ptr<ITransferReportItemsParentCallbacks> parent_;
        std::optional<Pal::LocalDateTime> fromDate_;
        std::optional<Pal::LocalDateTime> toDate_;
    };
}
