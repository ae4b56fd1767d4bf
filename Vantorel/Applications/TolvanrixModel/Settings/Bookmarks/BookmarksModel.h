#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/IBookmarksModel.h"

#include <memory>

namespace Vantorel::Applications::TolvanrixModel::Settings::Bookmarks
{
    // Holds the bookmark list in insertion order and reports every change to its parent, which
    // marks the settings dirty, and then to its listener. It never touches the disk.
    class BookmarksModel : public IBookmarksModel
    {
    public:
        BookmarksModel() = default;
        BookmarksModel(const BookmarksModel&) = delete;
        BookmarksModel& operator=(const BookmarksModel&) = delete;

        void SetParentCallbacks(std::weak_ptr<IBookmarksParentCallbacks> parent);

        void SetBookmarksChanged(IBookmarksChanged* listener) override;
        std::int32_t GetBookmarkCount() const override;
        const std::vector<BookmarksItem>& GetBookmarks(std::int32_t* changeCounter = nullptr) const override;
        bool SetBookmarks(const std::vector<BookmarksItem>& bookmarks, std::int32_t* changeCounter = nullptr) override;
        void AddBookmark(const BookmarksItem& bookmark) override;
        bool RemoveBookmarkAt(std::int32_t index) override;
        void ClearBookmarks() override;

    private:
        void ReportChange();

        std::weak_ptr<IBookmarksParentCallbacks> parent_;
        IBookmarksChanged* listener_ = nullptr;
        BookmarksItems list_;
    };
}
