#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bookmark record keeps the namespace under which the desktop program registers it as a
// Qt meta type, so stored type names stay the same.
namespace Vantorel::Applications::Settings::Bookmarks
{
    // One server bookmark: where to connect and as whom.
    struct BookmarksItem
    {
        std::string server;
        std::string username;

        // username + "@" + server when both are set, else empty.
        std::string GetUsernameAtServer() const;

        // Both fields equal ignoring ASCII letter case: a bookmark already in the list.
        bool IsSameBookmark(const BookmarksItem& other) const;

        // Both fields exactly equal.
        friend bool operator==(const BookmarksItem& a, const BookmarksItem& b)
        {
            return a.server == b.server && a.username == b.username;
        }
        friend bool operator!=(const BookmarksItem& a, const BookmarksItem& b) { return !(a == b); }
    };

    // The bookmark list with a counter that every change of the list increments, so that a
    // receiver can tell whether it already holds this list.
    struct BookmarksItems
    {
        std::vector<BookmarksItem> items;
        std::int32_t changeCounter = 0;
    };
}

namespace Vantorel::Applications::TolvanrixModel::Settings::Bookmarks
{
    using Vantorel::Applications::Settings::Bookmarks::BookmarksItem;
    using Vantorel::Applications::Settings::Bookmarks::BookmarksItems;
}
