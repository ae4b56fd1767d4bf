/*
 * Presents the bookmarks model to QML as a flat list model with three roles. Nothing is cached:
 * rowCount and data ask the model on every call through ReadFromModel, and its fallback values (0
 * rows, an empty QVariant) are what views get when the weakly held model is gone or the call
 * throws. removeBookmarkAt writes back through WriteToModel. The model's change notification
 * resets the whole list on the GUI thread, so views read it all again. The object is the model's
 * listener from construction until destruction.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Settings/Bookmarks/BookmarksViewModel.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/RowListModel.h"

#include <QString>

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Settings::Bookmarks
{
    using TolvanrixModel::Settings::Bookmarks::BookmarksItem;

    BookmarksViewModel::BookmarksViewModel(
        const std::shared_ptr<TolvanrixModel::Settings::Bookmarks::IBookmarksModel>& model, QObject* parent)
        : QAbstractListModel(parent), threadingHelper_(parent), model_(model)
    {
        // Registers through the shared pointer because model_ is only weak; the destructor undoes
        // this through model_.
        AttachListener(model, &TolvanrixModel::Settings::Bookmarks::IBookmarksModel::SetBookmarksChanged, this);
    }

    BookmarksViewModel::~BookmarksViewModel()
    {
        DetachListener(model_, &TolvanrixModel::Settings::Bookmarks::IBookmarksModel::SetBookmarksChanged);
    }

    int BookmarksViewModel::rowCount(const QModelIndex& parent) const
    {
        // A list has no rows below its rows.
        if (parent.isValid())
        {
            return 0;
        }
        // A throw from the model is logged at Info level and reported as 0 rows, so views show an
        // empty list instead of failing.
        return ReadFromModel(
            model_, 0, [](auto& model) { return model.GetBookmarkCount(); },
            [](const std::exception& e) {
                PAL_LOG(Pal::Logging::Info, "Get number of bookmarks failure: " << e.what());
            });
    }

    QVariant BookmarksViewModel::data(const QModelIndex& index, int role) const
    {
        return ReadFromModel(model_, QVariant(), [&](auto& model) {
            // Each cell fetches the whole bookmark list from the model, and GuardedCell hands the
            // lambda the bookmark for index. The role picks the field: ServerRole (Qt::UserRole +
            // 1) gives the server text.
            return GuardedCell(model.GetBookmarks(), index, [role](const BookmarksItem& bookmark) -> QVariant {
                switch (role)
                {
                case ServerRole:
                    return QString::fromStdString(bookmark.server);
                case UsernameRole:
                    return QString::fromStdString(bookmark.username);
                case UsernameAtServerRole:
                    return QString::fromStdString(bookmark.GetUsernameAtServer());
                default:
                    return QVariant();
                }
            });
        });
    }

    QHash<int, QByteArray> BookmarksViewModel::roleNames() const
    {
        return {
            {ServerRole, "server"},
            {UsernameRole, "username"},
            {UsernameAtServerRole, "usernameAtServer"},
        };
    }

    void BookmarksViewModel::removeBookmarkAt(int index)
    {
        WriteToModel(
            model_, [&](auto& model) { model.RemoveBookmarkAt(index); },
            [](const std::exception& e) { PAL_LOG(Pal::Logging::Info, "Remove bookmark at failure: " << e.what()); });
    }

    void BookmarksViewModel::BookmarksChanged(const std::vector<BookmarksItem>&, std::int32_t)
    {
        // The list and counter passed in are ignored. The reset runs as one work item on the GUI
        // thread, and views then call rowCount and data again to read the new list.
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                beginResetModel();
                endResetModel();
            },
            "BookmarksViewModel::BookmarksChanged");
    }
}
