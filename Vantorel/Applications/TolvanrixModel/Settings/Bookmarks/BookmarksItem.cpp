/*
 * Forms the user@server label and decides whether two bookmarks name the same account on the same
 * server.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksItem.h"

#include "Pal/Text/Text.h"

namespace Vantorel::Applications::Settings::Bookmarks
{
    std::string BookmarksItem::GetUsernameAtServer() const
    {
        // Either part missing gives an empty label, never a lone "@".
        if (username.empty() || server.empty())
            return std::string();
        return username + "@" + server;
    }

    bool BookmarksItem::IsSameBookmark(const BookmarksItem& other) const
    {
        return Pal::EqualsNoCase(server, other.server) && Pal::EqualsNoCase(username, other.username);
    }
}
