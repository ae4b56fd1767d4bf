/*
 * Adapts one shared UsersItem row to QML. The constructor registers this object as the row's
 * change listener and the destructor clears it. Every getter goes through Read, which returns a
 * fallback chosen per property when there is no row or the row throws a std::exception. Every
 * setter goes through Write, which ignores a missing row and swallows a refused value. Each row
 * notification goes through Deliver. Deliver emits that notification's own signals, then the dirty
 * and display-name signals, and then calls rowChanged with the row index so the list can refresh
 * the row.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Users/UsersItemViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"

#include <exception>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users
{
    // row may be null. Such an object then shows only fallbacks and never registers with anything.
    UsersItemViewModel::UsersItemViewModel(std::shared_ptr<UsersItem> row, int rowIndex,
                                           std::function<void(int)> rowChanged, QObject* parent)
        : QObject(parent), row_(std::move(row)), rowIndex_(rowIndex), rowChanged_(std::move(rowChanged))
    {
        if (row_)
        {
            // From here on the row calls this object's IUsersItemChanged overrides when its fields
            // change.
            row_->SetUsersItemChanged(this);
        }
    }

    UsersItemViewModel::~UsersItemViewModel()
    {
        // Clears the listener so that the row, which other owners may keep alive through the
        // shared pointer, stops calling into this destroyed object.
        if (row_)
        {
            row_->SetUsersItemChanged(nullptr);
        }
    }

    // Only std::exception is caught. Any other thrown type still propagates to the caller.
    template <typename T, typename Reader>
    T UsersItemViewModel::Read(T fallback, Reader read) const
    {
        if (!row_)
        {
            return fallback;
        }
        try
        {
            return read(*row_);
        }
        catch (const std::exception&)
        {
            return fallback;
        }
    }

    // A refused write triggers no signal here. QML keeps its own shown value until something makes
    // it read again.
    template <typename Writer>
    void UsersItemViewModel::Write(Writer write)
    {
        if (!row_)
        {
            return;
        }
        try
        {
            write(*row_);
        }
        catch (const std::exception&)
        {
            // The row refused the value and kept the one it had.
        }
    }

    QString UsersItemViewModel::GetName() const
    {
        // The row's narrow string is converted with fromStdString, which treats it as UTF-8.
        return Read(QString(), [](const UsersItem& row) { return QString::fromStdString(row.GetUserName()); });
    }

    QString UsersItemViewModel::GetDisplayName() const
    {
        return Read(QString(), [](const UsersItem& row) { return QString::fromStdString(row.GetDisplayName()); });
    }

    bool UsersItemViewModel::GetIsDirty() const
    {
        // A row whose dirty state cannot be worked out is shown as dirty: it may not be saved as it is.
        return Read(true, [](const UsersItem& row) { return row.IsDirty(); });
    }

    // The disabled checkbox is offered only for rows with a user name. A row whose GetUserName is
    // empty gives false.
    bool UsersItemViewModel::GetProvideDisabledCheckbox() const
    {
        return Read(false, [](const UsersItem& row) { return !row.GetUserName().empty(); });
    }

    bool UsersItemViewModel::GetLockUserToDirectory() const
    {
        return Read(false, [](const UsersItem& row) { return row.GetLockUserToDirectory(); });
    }

    void UsersItemViewModel::SetLockUserToDirectory(bool value)
    {
        Write([value](UsersItem& row) { row.SetLockUserToDirectory(value); });
    }

    int UsersItemViewModel::GetLockUserToDirectoryShareSelected() const
    {
        // The row's selection is cast to int for QML. Both 0 and a failed read give 0.
        return Read(0, [](const UsersItem& row) { return static_cast<int>(row.GetLockUserToDirectoryShareSelected()); });
    }

    void UsersItemViewModel::SetLockUserToDirectoryShareSelected(int value)
    {
        Write([value](UsersItem& row) { row.SetLockUserToDirectoryShareSelected(value); });
    }

    bool UsersItemViewModel::GetReadOnlyAccess() const
    {
        return Read(false, [](const UsersItem& row) { return row.GetReadOnlyAccess(); });
    }

    void UsersItemViewModel::SetReadOnlyAccess(bool value)
    {
        Write([value](UsersItem& row) { row.SetReadOnlyAccess(value); });
    }

    bool UsersItemViewModel::GetIsDisabled() const
    {
        return Read(false, [](const UsersItem& row) { return row.GetIsDisabled(); });
    }

    void UsersItemViewModel::SetIsDisabled(bool value)
    {
        Write([value](UsersItem& row) { row.SetIsDisabled(value); });
    }

    // This is derived from the disabled flag, but it shares the false fallback. So a row that
    // cannot be read shows both isDisabled and isEnabled as false.
    bool UsersItemViewModel::GetIsEnabled() const
    {
        return Read(false, [](const UsersItem& row) { return !row.GetIsDisabled(); });
    }

    bool UsersItemViewModel::GetIsAdministrator() const
    {
        return Read(false, [](const UsersItem& row) { return row.GetIsAdministrator(); });
    }

    void UsersItemViewModel::SetIsAdministrator(bool value)
    {
        Write([value](UsersItem& row) { row.SetIsAdministrator(value); });
    }

    bool UsersItemViewModel::GetLimitUpload() const
    {
        return Read(false, [](const UsersItem& row) { return row.GetLimitUpload(); });
    }

    void UsersItemViewModel::SetLimitUpload(bool value)
    {
        Write([value](UsersItem& row) { row.SetLimitUpload(value); });
    }

    QString UsersItemViewModel::GetLimitUploadBitRate() const
    {
        return Read(QString(), [](const UsersItem& row) { return QString::fromStdString(row.GetLimitUploadBitRate()); });
    }

    void UsersItemViewModel::SetLimitUploadBitRate(const QString& value)
    {
        // value is captured by reference. That works because Write calls the lambda before this
        // setter returns.
        Write([&value](UsersItem& row) { row.SetLimitUploadBitRate(value.toStdString()); });
    }

    int UsersItemViewModel::GetLimitUploadUnitSelected() const
    {
        return Read(0, [](const UsersItem& row) { return static_cast<int>(row.GetLimitUploadUnitSelected()); });
    }

    void UsersItemViewModel::SetLimitUploadUnitSelected(int value)
    {
        Write([value](UsersItem& row) { row.SetLimitUploadUnitSelected(value); });
    }

    bool UsersItemViewModel::GetLimitDownload() const
    {
        return Read(false, [](const UsersItem& row) { return row.GetLimitDownload(); });
    }

    void UsersItemViewModel::SetLimitDownload(bool value)
    {
        Write([value](UsersItem& row) { row.SetLimitDownload(value); });
    }

    QString UsersItemViewModel::GetLimitDownloadBitRate() const
    {
        return Read(QString(),
                    [](const UsersItem& row) { return QString::fromStdString(row.GetLimitDownloadBitRate()); });
    }

    void UsersItemViewModel::SetLimitDownloadBitRate(const QString& value)
    {
        Write([&value](UsersItem& row) { row.SetLimitDownloadBitRate(value.toStdString()); });
    }

    int UsersItemViewModel::GetLimitDownloadUnitSelected() const
    {
        return Read(0, [](const UsersItem& row) { return static_cast<int>(row.GetLimitDownloadUnitSelected()); });
    }

    void UsersItemViewModel::SetLimitDownloadUnitSelected(int value)
    {
        Write([value](UsersItem& row) { row.SetLimitDownloadUnitSelected(value); });
    }

    bool UsersItemViewModel::GetAccountExpiryEnabled() const
    {
        return Read(false, [](const UsersItem& row) { return row.GetAccountExpiryEnabled(); });
    }

    void UsersItemViewModel::SetAccountExpiryEnabled(bool value)
    {
        Write([value](UsersItem& row) { row.SetAccountExpiryEnabled(value); });
    }

    QVariant UsersItemViewModel::GetAccountExpiry() const
    {
        // The fallback is a variant holding an empty QString, not an invalid QVariant.
        return Read(QVariant(QString()), [](const UsersItem& row) { return DateTimeToVariant(row.GetAccountExpiry()); });
    }

    void UsersItemViewModel::SetAccountExpiry(const QVariant& value)
    {
        // The conversion runs inside the lambda. A std::exception from VariantToDateTime is
        // therefore swallowed by Write, just like a refusal from the row.
        Write([&value](UsersItem& row) { row.SetAccountExpiry(VariantToDateTime(value)); });
    }

    bool UsersItemViewModel::GetIsEnabledAndNotAnAdministrator() const
    {
        return Read(false, [](const UsersItem& row) { return row.GetIsEnabledAndNotAnAdministrator(); });
    }

    void UsersItemViewModel::Deliver(const char* notificationName, std::initializer_list<OwnSignal> ownSignals)
    {
        // The signal list is copied into a local vector, which the lambda reaches by reference.
        const std::vector<OwnSignal> signalsToEmit(ownSignals);
        threadingHelper_.InvokeNoThrowConst(
            [this, &signalsToEmit] {
                for (const OwnSignal ownSignal : signalsToEmit)
                {
                    // Each entry is a pointer to one of this class's own signals, so one loop
                    // serves every notification.
                    emit(this->*ownSignal)();
                }
                // Every field change can alter the dirty state and the display name, so both are
                // always re-emitted, whatever the notification.
                emit IsDirtySignal();
                emit DisplayNameSignal();
                // rowChanged may be empty. Then no row refresh is asked for.
                if (rowChanged_)
                {
                    rowChanged_(rowIndex_);
                }
            },
            std::string("UsersItemViewModel::") + notificationName);
    }

    void UsersItemViewModel::PasswordHashChanged()
    {
        // There is no password property, so only the dirty and display-name signals and the row
        // refresh follow.
        Deliver("PasswordHashChanged", {});
    }

    void UsersItemViewModel::LockUserToDirectoryChanged()
    {
        Deliver("LockUserToDirectoryChanged", {&UsersItemViewModel::LockUserToDirectorySignal});
    }

    void UsersItemViewModel::LockUserToDirectoryShareSelectedChanged()
    {
        Deliver("LockUserToDirectoryShareSelectedChanged", {&UsersItemViewModel::LockUserToDirectoryShareSelectedSignal});
    }

    void UsersItemViewModel::ReadOnlyAccessChanged()
    {
        Deliver("ReadOnlyAccessChanged", {&UsersItemViewModel::ReadOnlyAccessSignal});
    }

    void UsersItemViewModel::IsDisabledChanged()
    {
        // isEnabled is computed from the disabled flag, so one change must refresh both
        // properties.
        Deliver("IsDisabledChanged", {&UsersItemViewModel::IsDisabledSignal, &UsersItemViewModel::IsEnabledSignal});
    }

    void UsersItemViewModel::IsAdministratorChanged()
    {
        Deliver("IsAdministratorChanged", {&UsersItemViewModel::IsAdministratorSignal});
    }

    void UsersItemViewModel::LimitUploadChanged()
    {
        Deliver("LimitUploadChanged", {&UsersItemViewModel::LimitUploadSignal});
    }

    void UsersItemViewModel::UploadLimitChanged()
    {
        // This emits no property signal of its own. Only the shared signals and the row refresh
        // happen, as with DownloadLimitChanged.
        Deliver("UploadLimitChanged", {});
    }

    void UsersItemViewModel::LimitUploadUnitSelectedChanged()
    {
        Deliver("LimitUploadUnitSelectedChanged", {&UsersItemViewModel::LimitUploadUnitSelectedSignal});
    }

    void UsersItemViewModel::LimitUploadBitRateAsStringChanged()
    {
        Deliver("LimitUploadBitRateAsStringChanged", {&UsersItemViewModel::LimitUploadBitRateSignal});
    }

    void UsersItemViewModel::LimitDownloadChanged()
    {
        Deliver("LimitDownloadChanged", {&UsersItemViewModel::LimitDownloadSignal});
    }

    void UsersItemViewModel::DownloadLimitChanged()
    {
        Deliver("DownloadLimitChanged", {});
    }

    void UsersItemViewModel::LimitDownloadBitRateAsStringChanged()
    {
        Deliver("LimitDownloadBitRateAsStringChanged", {&UsersItemViewModel::LimitDownloadBitRateSignal});
    }

    void UsersItemViewModel::LimitDownloadUnitSelectedChanged()
    {
        Deliver("LimitDownloadUnitSelectedChanged", {&UsersItemViewModel::LimitDownloadUnitSelectedSignal});
    }

    void UsersItemViewModel::AccountExpiryEnabledChanged()
    {
        Deliver("AccountExpiryEnabledChanged", {&UsersItemViewModel::AccountExpiryEnabledSignal});
    }

    void UsersItemViewModel::AccountExpiryChanged()
    {
        Deliver("AccountExpiryChanged", {&UsersItemViewModel::AccountExpirySignal});
    }

    void UsersItemViewModel::IsEnabledAndNotAnAdministratorChanged()
    {
        // The row reports this combined value itself. This object does not work it out from the
        // enabled and administrator flags.
        Deliver("IsEnabledAndNotAnAdministratorChanged", {&UsersItemViewModel::IsEnabledAndNotAnAdministratorSignal});
    }
}
