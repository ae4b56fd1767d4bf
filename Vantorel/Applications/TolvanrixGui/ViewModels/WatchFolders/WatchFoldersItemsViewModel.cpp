/*
 * Shows the watch folders of a watch-folders model as a read-only QML list with six roles. Each
 * rowCount and data call locks the weak model and fetches the full list again, and RoleValue turns
 * one item into the value for a role. The class registers no listener, so views see changes only
 * when Reset is called. A model that is gone gives zero rows and empty cells.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/WatchFolders/WatchFoldersItemsViewModel.h"

#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/RowListModel.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"

#include <string>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::WatchFolders
{
    namespace
    {
        using Common::FolderWatching::FolderwatcherStateItem;

        // The user, "@", the host and the destination folder, which always begins with "/".
        QString DestinationText(const FolderwatcherStateItem& item)
        {
            // The path is converted to UTF-8 so it can be joined with the user and host. User "u",
            // host "srv" and destination "in" give "u@srv/in"; "/in" is kept as it is; an empty
            // destination gives "u@srv/".
            std::string path = Pal::ToUtf8(item.GetDestinationPath());
            if (path.empty() || path.front() != '/')
            {
                path.insert(path.begin(), '/');
            }
            return QString::fromStdString(item.GetUser() + "@" + item.GetHost() + path);
        }

        QString ConnectionText(const FolderwatcherStateItem& item)
        {
            const auto channelType = item.GetChannelType();
            // Only a set channel type equal to Tcp shows "tcp"; an unset channel type or any other
            // value shows "udp".
            return channelType && *channelType == Core::Common::Channel::ChannelType::Tcp ? QStringLiteral("tcp")
                                                                                           : QStringLiteral("udp");
        }

        QVariant RoleValue(const FolderwatcherStateItem& item, int role)
        {
            switch (role)
            {
            case WatchFoldersItemsViewModel::NameRole:
                return QString::fromStdString(item.GetName());
            case WatchFoldersItemsViewModel::SourceRole:
                return WideToQString(item.GetSource());
            case WatchFoldersItemsViewModel::DestinationRole:
                return DestinationText(item);
            case WatchFoldersItemsViewModel::AddedRole:
                return DateTimeText(item.GetTimeAdded());
            case WatchFoldersItemsViewModel::RecursiveRole:
                // Recursion is given as the text "true" or "false", not as a bool.
                return item.IsRecursive() ? QStringLiteral("true") : QStringLiteral("false");
            case WatchFoldersItemsViewModel::ConnectionRole:
                return ConnectionText(item);
            default:
                return QVariant();
            }
        }
    }

    // Keeps only a weak pointer and attaches no listener; the owner must call Reset when the watch
    // folders change.
    WatchFoldersItemsViewModel::WatchFoldersItemsViewModel(const std::shared_ptr<IWatchFoldersModel>& model,
                                                           QObject* parent)
        : QAbstractListModel(parent), model_(model)
    {
    }

    int WatchFoldersItemsViewModel::rowCount(const QModelIndex& parent) const
    {
        if (parent.isValid())
        {
            return 0;
        }
        const auto model = model_.lock();
        // The row count is the size of the full list, fetched again on each call.
        return model ? static_cast<int>(model->GetWatchFolders(nullptr).size()) : 0;
    }

    QVariant WatchFoldersItemsViewModel::data(const QModelIndex& index, int role) const
    {
        const auto model = model_.lock();
        if (!model)
        {
            return QVariant();
        }
        // A time outside the displayable range, or text that does not convert, leaves the cell empty.
        return GuardedCell(model->GetWatchFolders(nullptr), index,
                           [role](const FolderwatcherStateItem& item) { return RoleValue(item, role); });
    }

    QHash<int, QByteArray> WatchFoldersItemsViewModel::roleNames() const
    {
        return {{NameRole, "name"},           {SourceRole, "source"},       {DestinationRole, "destination"},
                {AddedRole, "added"},         {RecursiveRole, "recursive"}, {ConnectionRole, "connection"}};
    }

    // Views drop every row and ask rowCount and data again. The reset is not moved to the GUI
    // thread here, so call it on the thread that owns this object.
    void WatchFoldersItemsViewModel::Reset()
    {
        beginResetModel();
        endResetModel();
    }
}
