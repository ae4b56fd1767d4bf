#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/IBookmarksModel.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QModelIndex>
#include <QVariant>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Settings::Bookmarks
{
    // The bookmark list of the settings window. Rows are read from the model when a view asks; every
    // change of the list resets the whole list model.
    class BookmarksViewModel : public QAbstractListModel, public TolvanrixModel::Settings::Bookmarks::IBookmarksChanged
    {
        Q_OBJECT

    public:
        enum Roles
        {
            ServerRole = Qt::UserRole + 1,
            UsernameRole,
            UsernameAtServerRole,
        };

        BookmarksViewModel(const std::shared_ptr<TolvanrixModel::Settings::Bookmarks::IBookmarksModel>& model,
                           QObject* parent = nullptr);
        ~BookmarksViewModel() override;

        BookmarksViewModel(const BookmarksViewModel&) = delete;
        BookmarksViewModel& operator=(const BookmarksViewModel&) = delete;

        // Blocked by the root view model when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        QHash<int, QByteArray> roleNames() const override;

        // An index outside the list changes nothing.
        Q_INVOKABLE void removeBookmarkAt(int index);

        // IBookmarksChanged
        void BookmarksChanged(const std::vector<TolvanrixModel::Settings::Bookmarks::BookmarksItem>& bookmarks,
                              std::int32_t changeCounter) override;

    private:
        QObjectThreadingHelper threadingHelper_;
        std::weak_ptr<TolvanrixModel::Settings::Bookmarks::IBookmarksModel> model_;
    };
}
