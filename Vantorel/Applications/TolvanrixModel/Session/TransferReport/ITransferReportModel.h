#pragma once

#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportItem.h"

#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport
{
    // Told of the changes of the transfer report (the transfer report view model).
    class ITransferReportChanged
    {
    public:
        virtual ~ITransferReportChanged() = default;
        virtual void TransferReportChanged(const std::vector<TransferReportItem>& rows, int changeCount) = 0;
        virtual void UsersChanged(const std::vector<std::string>& users) = 0;
        virtual void FilteredUsersChanged(const std::vector<std::string>& filteredUsers) = 0;
        virtual void FilterChanged(const std::string& filter) = 0;
        virtual void FilteredUserSelectedChanged(int index) = 0;
        virtual void FromDateChanged(const std::optional<Pal::LocalDateTime>& date) = 0;
        virtual void ToDateChanged(const std::optional<Pal::LocalDateTime>& date) = 0;
        virtual void MaximumDateChanged(const Pal::LocalDateTime& date) = 0;
    };

    // The transfer report's owner (the session); nothing is reported to it.
    class ITransferReportParentCallbacks
    {
    public:
        virtual ~ITransferReportParentCallbacks() = default;
    };

    // A server's user report for a date range, with the server's user names for the user filter.
    class ITransferReportModel
    {
    public:
        virtual ~ITransferReportModel() = default;

        // Null detaches the listener.
        virtual void SetTransferReportChanged(ITransferReportChanged* listener) = 0;
        virtual void AddTransferReportItem(const TransferReportItem& row) = 0;
        virtual void ClearTransferReportItems() = 0;
        // Reads the report of the date range and the user names from the server in the background. A
        // failed load leaves everything as it was and shows nothing. The flag is carried along only.
        virtual void LoadTransferReportAsync(bool selectFirstRowAfterLoad) = 0;
        virtual std::vector<TransferReportItem> GetTransferReportItems() const = 0;
        // The user names that match the filter, after an empty entry that stands for all users.
        virtual std::vector<std::string> GetFilteredUsers() const = 0;
        virtual int GetFilteredUserSelected() const = 0;
        virtual void SetFilteredUserSelected(int index) = 0;
        // std::out_of_range "invalid vector<T> subscript" for a selection outside the filtered users.
        virtual std::string GetFilteredUserSelectedAsString() const = 0;
        virtual std::string GetFilter() const = 0;
        // Trimmed before it is stored.
        virtual void SetFilter(const std::string& filter) = 0;
        // The range of the next load; an absent date is not specified.
        virtual std::optional<Pal::LocalDateTime> GetFromDate() const = 0;
        virtual void SetFromDate(const std::optional<Pal::LocalDateTime>& date) = 0;
        virtual std::optional<Pal::LocalDateTime> GetToDate() const = 0;
        virtual void SetToDate(const std::optional<Pal::LocalDateTime>& date) = 0;
        // The latest date the date pickers offer: tomorrow at the current time of day.
        virtual Pal::LocalDateTime GetMaximumDate() const = 0;
    };
}
