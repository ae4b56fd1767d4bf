/*
 * Holds one owned item view model per user row and serves each row's display name and
 * administrator flag to QML through two roles. Rebuild throws away every item and creates new ones
 * inside a model reset. Each new item gets its row number and a callback, and the callback turns a
 * change in that row into dataChanged for that row alone.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Users/UsersItemsViewModel.h"

#include <QString>

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users
{
    UsersItemsViewModel::UsersItemsViewModel(QObject* parent) : QAbstractListModel(parent)
    {
    }

    UsersItemsViewModel::~UsersItemsViewModel()
    {
        DeleteItems();
    }

    int UsersItemsViewModel::rowCount(const QModelIndex&) const
    {
        return static_cast<int>(items_.size());
    }

    QVariant UsersItemsViewModel::data(const QModelIndex& index, int role) const
    {
        const UsersItemViewModel* item = index.isValid() ? GetItemAt(index.row()) : nullptr;
        if (!item)
        {
            return QVariant();
        }
        switch (role)
        {
        case NameRole:
            // A null item was already turned away above, so each role reads from a live row.
            return item->GetDisplayName();
        case AdminRole:
            // Not translated: the column reads the same in every language.
            return item->GetIsAdministrator() ? QStringLiteral("Admin") : QString();
        default:
            return QVariant();
        }
    }

    QHash<int, QByteArray> UsersItemsViewModel::roleNames() const
    {
        // QML delegates reach the two roles by these names; NameRole is Qt::UserRole + 1 and
        // AdminRole the value after it.
        return {{NameRole, "name"}, {AdminRole, "admin"}};
    }

    void UsersItemsViewModel::Rebuild(const std::vector<std::shared_ptr<UsersItem>>& rows)
    {
        beginResetModel();
        struct EndReset
        {
            UsersItemsViewModel* model;
            // The guard's destructor calls endResetModel even when creating an item throws, so
            // every beginResetModel is matched.
            ~EndReset() { model->endResetModel(); }
        } endReset{this};
        DeleteItems();
        items_.reserve(rows.size());
        for (std::size_t position = 0; position < rows.size(); ++position)
        {
            // Each item gets its position as its row number, a callback into OnRowChanged, and
            // this list as its QObject parent.
            items_.push_back(std::make_unique<UsersItemViewModel>(
                rows[position], static_cast<int>(position), [this](int row) { OnRowChanged(row); }, this));
        }
    }

    UsersItemViewModel* UsersItemsViewModel::GetItemAt(int index) const
    {
        if (index < 0 || index >= static_cast<int>(items_.size()))
        {
            return nullptr;
        }
        return items_[static_cast<std::size_t>(index)].get();
    }

    void UsersItemsViewModel::BlockNotifications()
    {
        for (const auto& item : items_)
        {
            item->GetThreadingHelper().Block();
        }
    }

    void UsersItemsViewModel::DeleteItems()
    {
        // Each item unregisters from its row as it goes.
        std::vector<std::unique_ptr<UsersItemViewModel>> items;
        // items_ is emptied before any item is destroyed. A row-change callback fired while the
        // items are destroyed then finds no rows, and OnRowChanged returns early.
        items.swap(items_);
        items.clear();
    }

    void UsersItemsViewModel::OnRowChanged(int row)
    {
        // A row number from before a rebuild can point past the end; it is dropped rather than
        // used to index.
        if (row < 0 || row >= static_cast<int>(items_.size()))
        {
            return;
        }
        emit dataChanged(index(row), index(row));
    }
}
