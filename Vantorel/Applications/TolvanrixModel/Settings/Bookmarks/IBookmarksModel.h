#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksItem.h"

#include <cstdint>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Settings::Bookmarks
{
    // Told of every change of the bookmark list (the bookmarks view model).
    class IBookmarksChanged
    {
    public:
        virtual ~IBookmarksChanged() = default;
        virtual void BookmarksChanged(const std::vector<BookmarksItem>& bookmarks, std::int32_t changeCounter) = 0;
    };

    // What the bookmarks model reports to the model that owns it (the settings model).
    class IBookmarksParentCallbacks
    {
    public:
        virtual ~IBookmarksParentCallbacks() = default;
        virtual void OnBookmarksChanged() = 0;
    };

    // The server bookmarks. Any thread may call it: the GUI thread edits while the worker saves. The
    // list is handed out as a copy, and the parent and the listener are told after the lock is released.
    class IBookmarksModel
    {
    public:
        virtual ~IBookmarksModel() = default;

        // Null detaches the listener.
        virtual void SetBookmarksChanged(IBookmarksChanged* listener) = 0;
        virtual std::int32_t GetBookmarkCount() const = 0;
        // A copy of the list; changeCounter, when given, receives the list's change counter with it.
        virtual std::vector<BookmarksItem> GetBookmarks(std::int32_t* changeCounter = nullptr) const = 0;
        // Replaces the list unless it is exactly equal to the new one; true when it was replaced.
        // changeCounter, when given, receives the counter after the call.
        virtual bool SetBookmarks(const std::vector<BookmarksItem>& bookmarks, std::int32_t* changeCounter = nullptr) = 0;
        // Appends the bookmark unless the same one (letter case ignored) is already listed; the change
        // is reported either way.
        virtual void AddBookmark(const BookmarksItem& bookmark) = 0;
        // False, and no change, for an index outside the list.
        virtual bool RemoveBookmarkAt(std::int32_t index) = 0;
        virtual void ClearBookmarks() = 0;
    };
}
