/*
 * Exposes the users part of a configuration model to QML through properties, invokables and the
 * user list. Calls into the model go through CallModel, which returns a fallback value when the
 * weakly held model is gone or the call fails; writes that return nothing are wrapped in lambdas
 * that return 0 to fit it. The model reports changes through the three IUsersChanged methods, each
 * of which runs its work through the threading helper and emits the NOTIFY signals QML listens to.
 * Each list carries a change counter, so a notification repeated with the same counter rebuilds
 * nothing.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Users/UsersViewModel.h"

#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

#include <QStringList>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users
{
    // The model is held only as a weak pointer; the constructor registers this object as its
    // listener, so IUsersChanged calls can arrive from here on.
    UsersViewModel::UsersViewModel(const std::shared_ptr<IUsersModel>& model, QObject* parent)
        : QObject(parent), model_(model), users_(parent)
    {
        AttachListener(model, &IUsersModel::SetUsersChanged, this);
    }

    UsersViewModel::~UsersViewModel()
    {
        // Unregisters from the model so that it stops calling into this object as it is destroyed.
        DetachListener(model_, &IUsersModel::SetUsersChanged);
    }

    void UsersViewModel::BlockNotifications()
    {
        threadingHelper_.Block();
        users_.BlockNotifications();
    }

    template <typename T, typename Call>
    T UsersViewModel::CallModel(T fallback, Call call) const
    {
        // T is deduced from the fallback, so each lambda must return something convertible to it,
        // for example bool for isTheLastAdministrativeAccount.
        return ReadFromModel(model_, std::move(fallback), call);
    }

    int UsersViewModel::GetSelectedUserIndex() const
    {
        // Falls back to 0 when the model cannot be read, whereas GetSelectedUser uses -1 so that
        // it yields no user.
        return CallModel(0, [](IUsersModel& model) { return model.GetSelectedUserIndex(); });
    }

    void UsersViewModel::SetSelectedUserIndex(int index)
    {
        // The 0 returned here only satisfies CallModel's return type and is discarded.
        CallModel(0, [index](IUsersModel& model) {
            model.SetSelectedUserIndex(index);
            return 0;
        });
    }

    QObject* UsersViewModel::GetSelectedUser() const
    {
        const int index = CallModel(-1, [](IUsersModel& model) { return model.GetSelectedUserIndex(); });
        // With the fallback -1, GetItemAt answers null, so QML sees no selected user when the
        // model is gone; an index past the end of the list also gives null.
        return users_.GetItemAt(index);
    }

    QObject* UsersViewModel::GetLockUserToDirectoryShareNames()
    {
        QStringList names;
        // The names are rebuilt from the last snapshot on every read; the snapshot itself changes
        // only in AvailableSharesSnapshotChanged.
        for (const SharesItem& share : shareSnapshot_)
        {
            names.append(QString::fromStdString(Pal::ToUtf8(share.GetName())));
        }
        // Refilling an unchanged list would reset a combo box that shows it for nothing.
        if (names != shareNames_.stringList())
        {
            shareNames_.setStringList(names);
        }
        return &shareNames_;
    }

    void UsersViewModel::SetLockUserToDirectoryShareNameSelected(int value)
    {
        // An equal value emits nothing, so a binding that writes back what it just read does not
        // notify again.
        if (value == lockUserToDirectoryShareNameSelected_)
        {
            return;
        }
        lockUserToDirectoryShareNameSelected_ = value;
        emit LockUserToDirectoryShareNameSelectedSignal();
    }

    int UsersViewModel::addNewUser(const QString& username, const QString& password)
    {
        // The QStrings reach the model as UTF-8. The model's answer is returned unchanged, or -1
        // when the model is gone or throws.
        return CallModel(-1, [&username, &password](IUsersModel& model) {
            return model.AddNewUser(username.toStdString(), password.toStdString());
        });
    }

    int UsersViewModel::addNewUserBasedOnPropertiesOfCurrentlySelectedItem(const QString& username,
                                                                           const QString& password)
    {
        return CallModel(-1, [&username, &password](IUsersModel& model) {
            return model.AddNewUserBasedOnPropertiesOfCurrentlySelectedItem(username.toStdString(),
                                                                            password.toStdString());
        });
    }

    void UsersViewModel::resetPassword(int indexOfUser, const QString& password)
    {
        // Nothing tells QML whether the reset happened; a failure is absorbed by CallModel.
        CallModel(0, [indexOfUser, &password](IUsersModel& model) {
            model.ResetPassword(indexOfUser, password.toStdString());
            return 0;
        });
    }

    bool UsersViewModel::isTheLastAdministrativeAccount(int index)
    {
        // false is also the answer when the model cannot be asked, so QML cannot tell that case
        // from a real no.
        return CallModel(false, [index](IUsersModel& model) { return model.IsTheLastAdministrativeAccount(index); });
    }

    int UsersViewModel::removeUserAt(int index)
    {
        return CallModel(-1, [index](IUsersModel& model) { return model.RemoveUserAt(index); });
    }

    void UsersViewModel::UsersChanged(const std::vector<std::shared_ptr<UsersItem>>& rows, std::uint32_t changeCounter)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this, &rows, changeCounter] {
                // lastUsersCounter_ starts at -1, which no uint32_t counter widened to int64 can
                // equal, so the first notification always rebuilds. A later one with the same
                // counter, for example 7 after 7, is skipped.
                if (static_cast<std::int64_t>(changeCounter) == lastUsersCounter_)
                {
                    return;
                }
                // The list is reset before the counter is stored and UsersSignal fires, so QML
                // already sees the new rows when it reacts.
                users_.Rebuild(rows);
                lastUsersCounter_ = changeCounter;
                emit UsersSignal();
            },
            "UsersViewModel::UsersChanged");
    }

    void UsersViewModel::SelectedItemChanged(int)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                // The selectedIndex argument is not used: the current index is read back from the
                // model, and when the model is gone nothing is emitted.
                const auto model = model_.lock();
                if (!model)
                {
                    return;
                }
                if (model->GetSelectedUserIndex() != lastSelectedIndex_)
                {
                    emit SelectedUserIndexSignal();
                    emit SelectedUserSignal();
                }
            },
            "UsersViewModel::SelectedItemChanged");
    }

    void UsersViewModel::AvailableSharesSnapshotChanged(const std::vector<SharesItem>& shares,
                                                        std::uint32_t changeCounter)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this, &shares, changeCounter] {
                // Same counter rule as for the users: the first snapshot always passes, and a
                // repeat of the last counter is skipped.
                if (static_cast<std::int64_t>(changeCounter) == lastSharesCounter_)
                {
                    return;
                }
                // Only the snapshot is stored here; the name list follows on the next read of
                // lockUserToDirectoryShareNames, which the signal prompts.
                shareSnapshot_ = shares;
                lastSharesCounter_ = changeCounter;
                emit LockUserToDirectoryShareNamesSignal();
            },
            "UsersViewModel::AvailableSharesSnapshotChanged");
    }
}
