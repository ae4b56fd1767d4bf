#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksModel.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Settings::Bookmarks
{
    void BookmarksModel::SetParentCallbacks(std::weak_ptr<IBookmarksParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void BookmarksModel::SetBookmarksChanged(IBookmarksChanged* listener)
    {
        listener_ = listener;
    }

    std::int32_t BookmarksModel::GetBookmarkCount() const
    {
        return static_cast<std::int32_t>(list_.items.size());
    }

    const std::vector<BookmarksItem>& BookmarksModel::GetBookmarks(std::int32_t* changeCounter) const
    {
        if (changeCounter != nullptr)
            *changeCounter = list_.changeCounter;
        return list_.items;
    }

    bool BookmarksModel::SetBookmarks(const std::vector<BookmarksItem>& bookmarks, std::int32_t* changeCounter)
    {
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
        ReportChange();
        return true;
    }

    void BookmarksModel::AddBookmark(const BookmarksItem& bookmark)
    {
        const bool known = std::any_of(list_.items.begin(), list_.items.end(),
                                       [&](const BookmarksItem& item) { return item.IsSameBookmark(bookmark); });
        if (!known)
        {
            list_.items.push_back(bookmark);
            ++list_.changeCounter;
        }
        // Reported even when nothing was added: the caller saves the settings after this.
        ReportChange();
    }

    bool BookmarksModel::RemoveBookmarkAt(std::int32_t index)
    {
        if (index < 0 || index >= GetBookmarkCount())
            return false;
        list_.items.erase(list_.items.begin() + index);
        ++list_.changeCounter;
        ReportChange();
        return true;
    }

    void BookmarksModel::ClearBookmarks()
    {
        list_.items.clear();
        ++list_.changeCounter;
        ReportChange();
    }

    void BookmarksModel::ReportChange()
    {
        if (const auto parent = parent_.lock())
            parent->OnBookmarksChanged();
        if (listener_ != nullptr)
            listener_->BookmarksChanged(list_.items, list_.changeCounter);
    }
}
