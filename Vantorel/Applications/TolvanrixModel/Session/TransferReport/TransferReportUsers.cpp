/*
 * Keeps a session's user names, a filter text, the names that match it and a selected index behind
 * one mutex. Setting the names or the filter recomputes the matches under the lock, then tells the
 * parent with the lock released, so a parent that reads back through the getters does not deadlock
 * on the mutex. After any recompute the matches start with one empty entry.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportUsers.h"

#include "Pal/Text/Text.h"

#include <stdexcept>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport
{
    void TransferReportUsers::SetParentCallbacks(std::weak_ptr<ITransferReportUsersParentCallbacks> parent)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parent_ = std::move(parent);
    }

    // The parent hears of the filtered names first, then always of the names, even when the new
    // list equals the old one.
    void TransferReportUsers::SetUsers(const std::vector<std::string>& users)
    {
        bool filteredChanged = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            users_ = users;
            filteredChanged = RecomputeFilteredUsersLocked();
        }
        const auto parent = LockParent();
        if (!parent)
            return;
        if (filteredChanged)
            parent->FilteredUsersChanged();
        parent->UsersChanged();
    }

    std::vector<std::string> TransferReportUsers::GetUsers() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return users_;
    }

    std::vector<std::string> TransferReportUsers::GetFilteredUsers() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return filteredUsers_;
    }

    int TransferReportUsers::GetFilteredUserSelected() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return filteredUserSelected_;
    }

    void TransferReportUsers::SetFilteredUserSelected(int index)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // An equal index is not reported; the index is also not reset when the matches change.
            if (index == filteredUserSelected_)
                return;
            filteredUserSelected_ = index;
        }
        if (const auto parent = LockParent())
            parent->FilteredUserSelectedChanged();
    }

    std::string TransferReportUsers::GetFilteredUserSelectedAsString() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An index set to -1 or past the matches throws here, not at the moment it was set.
        if (filteredUserSelected_ < 0 || static_cast<std::size_t>(filteredUserSelected_) >= filteredUsers_.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return filteredUsers_[static_cast<std::size_t>(filteredUserSelected_)];
    }

    std::string TransferReportUsers::GetFilter() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return filter_;
    }

    void TransferReportUsers::SetFilter(const std::string& filter)
    {
        const std::string trimmed = Pal::Trim(filter);
        bool filteredChanged = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The trimmed text is compared, so "ab " after "ab" changes nothing and reports
            // nothing.
            if (trimmed == filter_)
                return;
            filter_ = trimmed;
            filteredChanged = RecomputeFilteredUsersLocked();
        }
        const auto parent = LockParent();
        if (!parent)
            return;
        // FilterChanged comes first here, the reverse of the order in SetUsers.
        parent->FilterChanged();
        if (filteredChanged)
            parent->FilteredUsersChanged();
    }

    std::string TransferReportUsers::NormalizeForFilter(const std::string& text)
    {
        std::string normalized;
        normalized.reserve(text.size());
        // White space goes even inside a name: "Jo Smith" becomes "josmith".
        for (const char c : text)
        {
            switch (c)
            {
            case ' ':
            case '\t':
            case '\n':
            case '\v':
            case '\f':
            case '\r':
                break;
            default:
                normalized.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            }
        }
        return normalized;
    }

    bool TransferReportUsers::RecomputeFilteredUsersLocked()
    {
        const std::string filter = NormalizeForFilter(filter_);
        // The empty first entry stands for all users.
        std::vector<std::string> filtered(1);
        // A prefix match in the server's order, with duplicates kept: the filter "Jo S" becomes
        // "jos" and keeps "Jo Smith".
        for (const std::string& user : users_)
            if (Pal::StartsWith(NormalizeForFilter(user), filter))
                filtered.push_back(user);
        // filteredUsers_ starts empty and filtered always holds at least one entry, so the first
        // recompute always reports a change.
        if (filtered == filteredUsers_)
            return false;
        filteredUsers_ = std::move(filtered);
        return true;
    }

    std::shared_ptr<ITransferReportUsersParentCallbacks> TransferReportUsers::LockParent() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the copy of the weak pointer is locked; the shared pointer returned keeps the
        // parent alive through the callback made outside the lock.
        return parent_.lock();
    }
}
