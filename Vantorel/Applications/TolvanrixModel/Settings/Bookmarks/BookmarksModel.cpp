/*
 * Keeps the bookmark list under one mutex, and each edit that changes the list increments its
 * change counter before ReportChange releases the lock and tells the parent, then the listener.
 * SetBookmarks ignores a list exactly equal to the current one, AddBookmark ignores a bookmark
 * already present (case ignored), and removal checks its index first. A holder of a counter from
 * GetBookmarks can compare it with the one a listener receives.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksModel.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Settings::Bookmarks
{
    void BookmarksModel::SetParentCallbacks(std::weak_ptr<IBookmarksParentCallbacks> parent)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        parent_ = std::move(parent);
    }

    void BookmarksModel::SetBookmarksChanged(IBookmarksChanged* listener)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        listener_ = listener;
    }

    std::int32_t BookmarksModel::GetBookmarkCount() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::int32_t>(list_.items.size());
    }

    std::vector<BookmarksItem> BookmarksModel::GetBookmarks(std::int32_t* changeCounter) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (changeCounter != nullptr)
            *changeCounter = list_.changeCounter;
        return list_.items;
    }

    bool BookmarksModel::SetBookmarks(const std::vector<BookmarksItem>& bookmarks, std::int32_t* changeCounter)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Exact comparison, so a list that differs only in letter case still replaces the old one
        // and increments the counter.
        if (bookmarks == list_.items)
        {
            if (changeCounter != nullptr)
                *changeCounter = list_.changeCounter;
            return false;
        }
        list_.items = bookmarks;
        ++list_.changeCounter;
        if (changeCounter != nullptr)
            *changeCounter = list_.changeCounter;
        ReportChange(lock);
        return true;
    }

    void BookmarksModel::AddBookmark(const BookmarksItem& bookmark)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Linear search: adding to a list of n bookmarks costs n case-insensitive comparisons.
        const bool known = std::any_of(list_.items.begin(), list_.items.end(),
                                       [&](const BookmarksItem& item) { return item.IsSameBookmark(bookmark); });
        if (!known)
        {
            list_.items.push_back(bookmark);
            ++list_.changeCounter;
        }
        // Reported even when nothing was added: the caller saves the settings after this.
        ReportChange(lock);
    }

    bool BookmarksModel::RemoveBookmarkAt(std::int32_t index)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Size is cast to int32 for the signed comparison; with 3 items, index 3 or -1 returns
        // false and reports nothing.
        if (index < 0 || index >= static_cast<std::int32_t>(list_.items.size()))
            return false;
        list_.items.erase(list_.items.begin() + index);
        ++list_.changeCounter;
        ReportChange(lock);
        return true;
    }

    void BookmarksModel::ClearBookmarks()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        list_.items.clear();
        ++list_.changeCounter;
        ReportChange(lock);
    }

    void BookmarksModel::ReportChange(std::unique_lock<std::mutex>& lock)
    {
        const std::shared_ptr<IBookmarksParentCallbacks> parent = parent_.lock();
        IBookmarksChanged* const listener = listener_;
        // The list is copied only when a listener will read it, and the copy is taken under the
        // lock, so the listener gets items and counter as they were at this change even if another
        // thread edits before it is called.
        const BookmarksItems changed = listener != nullptr ? list_ : BookmarksItems();
        // Released before the callbacks, so a parent or listener may call back into the model
        // without deadlocking on mutex_.
        lock.unlock();
        if (parent != nullptr)
            parent->OnBookmarksChanged();
        if (listener != nullptr)
            listener->BookmarksChanged(changed.items, changed.changeCounter);
    }
}
