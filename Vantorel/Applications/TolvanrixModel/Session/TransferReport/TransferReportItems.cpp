/*
 * Keeps the report rows with a change counter, and the date range of the next load, behind one
 * mutex. Row changes only bump the counter. A date that really changes is stored under the lock,
 * and the weakly held parent is then called with no lock held, so it can read the dates back at
 * once.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportItems.h"

#include <cstdint>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport
{
    namespace
    {
        constexpr std::int64_t SecondsPerDay = 86400;
    }

    TransferReportItems::TransferReportItems(const Pal::LocalDateTime& now)
    {
        // Example: now at 14:00 on day 40 of a year gives to = day 41 and from = day 11, both at
        // 14:00.
        const Pal::LocalDateTime tomorrow = now + SecondsPerDay;
        fromDate_ = tomorrow - 30 * SecondsPerDay;
        toDate_ = tomorrow;
    }

    void TransferReportItems::SetParentCallbacks(std::weak_ptr<ITransferReportItemsParentCallbacks> parent)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parent_ = std::move(parent);
    }

    void TransferReportItems::Add(const TransferReportItem& row)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rows_.push_back(row);
        ++changeCounter_;
    }

    void TransferReportItems::Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rows_.clear();
        // Clearing an empty list still bumps the counter.
        ++changeCounter_;
    }

    bool TransferReportItems::Replace(const std::vector<TransferReportItem>& rows)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Equal only when the sizes match and each row equals its counterpart; the counter then
        // stays as it was.
        if (rows_ == rows)
            return false;
        rows_ = rows;
        ++changeCounter_;
        return true;
    }

    std::vector<TransferReportItem> TransferReportItems::GetRows(int* changeCount) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counter and rows are read under one lock, so the count always belongs to the copy
        // returned.
        if (changeCount != nullptr)
            *changeCount = changeCounter_;
        return rows_;
    }

    std::optional<Pal::LocalDateTime> TransferReportItems::GetFromDate() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return fromDate_;
    }

    std::optional<Pal::LocalDateTime> TransferReportItems::GetToDate() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return toDate_;
    }

    void TransferReportItems::SetFromDate(const std::optional<Pal::LocalDateTime>& date)
    {
        if (!ChangeDate(fromDate_, date))
            return;
        // Null when no parent was set or it is gone; the date is still stored, only without
        // notice.
        if (const auto parent = LockParent())
            parent->FromDateChanged();
    }

    void TransferReportItems::SetToDate(const std::optional<Pal::LocalDateTime>& date)
    {
        if (!ChangeDate(toDate_, date))
            return;
        if (const auto parent = LockParent())
            parent->ToDateChanged();
    }

    bool TransferReportItems::ChangeDate(std::optional<Pal::LocalDateTime>& field,
                                         const std::optional<Pal::LocalDateTime>& date)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The date pickers work in whole seconds.
        const bool same = field.has_value() == date.has_value() &&
                          (!field || field->SecondsSinceEpoch() == date->SecondsSinceEpoch());
        // Two absent dates are the same, an absent and a present one never are, and two present
        // ones compare by whole seconds only.
        if (same)
            return false;
        field = date;
        return true;
    }

    std::shared_ptr<ITransferReportItemsParentCallbacks> TransferReportItems::LockParent() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return parent_.lock();
    }
}
