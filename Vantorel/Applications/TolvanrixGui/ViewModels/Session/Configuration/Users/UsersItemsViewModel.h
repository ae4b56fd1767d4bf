#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Users/UsersItemViewModel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

#include <memory>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users
{
    // The users table: one item view model per user row, owned by this list and replaced as a whole
    // when the user list changes.
    class UsersItemsViewModel : public QAbstractListModel
    {
        Q_OBJECT

    public:
        using UsersItem = TolvanrixModel::Session::Configuration::Users::UsersItem;

        enum Roles
        {
            NameRole = Qt::UserRole + 1,
            AdminRole
        };

        explicit UsersItemsViewModel(QObject* parent = nullptr);
        ~UsersItemsViewModel() override;

        UsersItemsViewModel(const UsersItemsViewModel&) = delete;
        UsersItemsViewModel& operator=(const UsersItemsViewModel&) = delete;

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        QHash<int, QByteArray> roleNames() const override;

        // Replaces every item view model by one per row, in order.
        void Rebuild(const std::vector<std::shared_ptr<UsersItem>>& rows);
        // Null for an index outside the list.
        UsersItemViewModel* GetItemAt(int index) const;
        // Stops the items' notifications from waiting for the GUI thread (shutdown).
        void BlockNotifications();

    private:
        void DeleteItems();
        void OnRowChanged(int row);

        // Children of this list as well, so that QML never takes them over.
        std::vector<std::unique_ptr<UsersItemViewModel>> items_;
    };
}
