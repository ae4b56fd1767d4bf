#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport
{
    // What the user list tells the transfer report model.
    class ITransferReportUsersParentCallbacks
    {
    public:
        virtual ~ITransferReportUsersParentCallbacks() = default;
        virtual void UsersChanged() = 0;
        virtual void FilteredUsersChanged() = 0;
        virtual void FilteredUserSelectedChanged() = 0;
        virtual void FilterChanged() = 0;
    };

    // The server's user names, the filter text, the names that match it and the selected one. A load
    // replaces the names on the model's worker while the GUI thread filters and selects, so a mutex
    // guards the state; the parent is called outside it.
    class TransferReportUsers
    {
    public:
        TransferReportUsers() = default;
        TransferReportUsers(const TransferReportUsers&) = delete;
        TransferReportUsers& operator=(const TransferReportUsers&) = delete;

        void SetParentCallbacks(std::weak_ptr<ITransferReportUsersParentCallbacks> parent);

        // The names in the server's order.
        void SetUsers(const std::vector<std::string>& users);
        std::vector<std::string> GetUsers() const;
        std::vector<std::string> GetFilteredUsers() const;
        int GetFilteredUserSelected() const;
        // Any index is stored; it is not checked against the filtered names.
        void SetFilteredUserSelected(int index);
        // std::out_of_range "invalid vector<T> subscript" outside the filtered names.
        std::string GetFilteredUserSelectedAsString() const;
        std::string GetFilter() const;
        void SetFilter(const std::string& filter);

        // The form in which names and filter are compared: no white space, A to Z in lower case, every
        // other byte as it is.
        static std::string NormalizeForFilter(const std::string& text);

    private:
        // Recomputes the filtered names under the lock; true when they changed.
        bool RecomputeFilteredUsersLocked();
        std::shared_ptr<ITransferReportUsersParentCallbacks> LockParent() const;

        mutable std::mutex mutex_;
        std::weak_ptr<ITransferReportUsersParentCallbacks> parent_;
        std::vector<std::string> users_;
        std::vector<std::string> filteredUsers_;
        int filteredUserSelected_ = 0;
        std::string filter_;
    };
}
