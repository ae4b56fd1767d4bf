#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Users/UsersItemsViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/IUsersModel.h"

#include <QObject>
#include <QString>
#include <QStringListModel>

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users
{
    // The users tab: the user list, the selected user, the shares offered as home shares, and the
    // operations add, duplicate, reset password, remove and last-administrator test. No failure of the
    // model reaches QML as an error: the invokables answer -1 or false instead.
    class UsersViewModel : public QObject, public TolvanrixModel::Session::Configuration::Users::IUsersChanged
    {
        Q_OBJECT

        Q_PROPERTY(QObject* users READ GetUsers NOTIFY UsersSignal)
        Q_PROPERTY(int selectedUserIndex READ GetSelectedUserIndex WRITE SetSelectedUserIndex
                       NOTIFY SelectedUserIndexSignal)
        Q_PROPERTY(QObject* selectedUser READ GetSelectedUser NOTIFY SelectedUserSignal)
        Q_PROPERTY(QObject* lockUserToDirectoryShareNames READ GetLockUserToDirectoryShareNames
                       NOTIFY LockUserToDirectoryShareNamesSignal)
        Q_PROPERTY(int lockUserToDirectoryShareNameSelected READ GetLockUserToDirectoryShareNameSelected
                       WRITE SetLockUserToDirectoryShareNameSelected NOTIFY LockUserToDirectoryShareNameSelectedSignal)

    public:
        using IUsersModel = TolvanrixModel::Session::Configuration::Users::IUsersModel;
        using UsersItem = TolvanrixModel::Session::Configuration::Users::UsersItem;
        using SharesItem = TolvanrixModel::Session::Configuration::Shares::SharesItem;

        UsersViewModel(const std::shared_ptr<IUsersModel>& model, QObject* parent = nullptr);
        ~UsersViewModel() override;

        UsersViewModel(const UsersViewModel&) = delete;
        UsersViewModel& operator=(const UsersViewModel&) = delete;

        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }
        // Blocks the threading helpers of this view model and of every user row it shows, so that no
        // model thread waits for the GUI thread any more (shutdown).
        void BlockNotifications();

        QObject* GetUsers() { return &users_; }
        int GetSelectedUserIndex() const;
        void SetSelectedUserIndex(int index);
        QObject* GetSelectedUser() const;
        QObject* GetLockUserToDirectoryShareNames();
        int GetLockUserToDirectoryShareNameSelected() const { return lockUserToDirectoryShareNameSelected_; }
        void SetLockUserToDirectoryShareNameSelected(int value);

        Q_INVOKABLE int addNewUser(const QString& username, const QString& password);
        Q_INVOKABLE int addNewUserBasedOnPropertiesOfCurrentlySelectedItem(const QString& username,
                                                                           const QString& password);
        Q_INVOKABLE void resetPassword(int indexOfUser, const QString& password);
        Q_INVOKABLE bool isTheLastAdministrativeAccount(int index);
        Q_INVOKABLE int removeUserAt(int index);

        // IUsersChanged
        void UsersChanged(const std::vector<std::shared_ptr<UsersItem>>& rows, std::uint32_t changeCounter) override;
        void SelectedItemChanged(int selectedIndex) override;
        void AvailableSharesSnapshotChanged(const std::vector<SharesItem>& shares, std::uint32_t changeCounter) override;

    signals:
        void UsersSignal();
        void SelectedUserSignal();
        void SelectedUserIndexSignal();
        void LockUserToDirectoryShareNamesSignal();
        void LockUserToDirectoryShareNameSelectedSignal();
        void TransferSpeedUnitsSignal();
        void selectFirstRow();

    private:
        template <typename T, typename Call>
        T CallModel(T fallback, Call call) const;

        QObjectThreadingHelper threadingHelper_;
        const std::weak_ptr<IUsersModel> model_;
        UsersItemsViewModel users_;
        std::int64_t lastUsersCounter_ = -1;
        // Stays -1: every selection notification with a real index re-announces the selection, so
        // QML re-reads the selected user after every change of the list.
        int lastSelectedIndex_ = -1;
        std::vector<SharesItem> shareSnapshot_;
        QStringListModel shareNames_;
        std::int64_t lastSharesCounter_ = -1;
        int lockUserToDirectoryShareNameSelected_ = -1;
    };
}
