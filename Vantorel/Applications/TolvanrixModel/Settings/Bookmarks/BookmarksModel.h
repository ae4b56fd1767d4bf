#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/IBookmarksModel.h"

#include <memory>
#include <mutex>

namespace Vantorel::Applications::TolvanrixModel::Settings::Bookmarks
{
    // Holds the bookmark list in insertion order and reports every change to its parent, which
    // marks the settings dirty, and then to its listener. It never touches the disk.
    //
    // mutex_ guards the list, its counter, the parent and the listener; it is never held while the
    // parent or the listener is called.
    class BookmarksModel : public IBookmarksModel
    {
    public:
        BookmarksModel() = default;
        BookmarksModel(const BookmarksModel&) = delete;
        BookmarksModel& operator=(const BookmarksModel&) = delete;

        void SetParentCallbacks(std::weak_ptr<IBookmarksParentCallbacks> parent);

        void SetBookmarksChanged(IBookmarksChanged* listener) override;
        std::int32_t GetBookmarkCount() const override;
        std::vector<BookmarksItem> GetBookmarks(std::int32_t* changeCounter = nullptr) const override;
        bool SetBookmarks(const std::vector<BookmarksItem>& bookmarks, std::int32_t* changeCounter = nullptr) override;
        void AddBookmark(const BookmarksItem& bookmark) override;
        bool RemoveBookmarkAt(std::int32_t index) override;
        void ClearBookmarks() override;

    private:
        // Tells the parent, then the listener, of the list as it was when the change was made; called
        // without the lock.
        void ReportChange(std::unique_lock<std::mutex>& lock);

        mutable std::mutex mutex_;
        std::weak_ptr<IBookmarksParentCallbacks> parent_;
        IBookmarksChanged* listener_ = nullptr;
        BookmarksItems list_;
    };
}
