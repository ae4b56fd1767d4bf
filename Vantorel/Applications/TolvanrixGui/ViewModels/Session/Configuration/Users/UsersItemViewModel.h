/*
 * Declares the view model for one user row. Its properties mirror the UsersItem fields, and each
 * READ or WRITE forwards to the row. isEnabled and provideDisabledCheckbox are computed here from
 * the row's values. There is one IUsersItemChanged override for each notification the row sends,
 * and each maps to signals through the private Deliver. The row pointer, row index and refresh
 * callback are fixed at construction.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersItem.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users
{
    // One user row of the users tab, with a property for every value the right column edits. A write
    // the row refuses (a limit text without a number) leaves the row as it was.
    class UsersItemViewModel : public QObject, public TolvanrixModel::Session::Configuration::Users::IUsersItemChanged
    {
        Q_OBJECT

        Q_PROPERTY(QString name READ GetName NOTIFY NameSignal)
        Q_PROPERTY(QString displayName READ GetDisplayName NOTIFY DisplayNameSignal)
        Q_PROPERTY(bool isDirty READ GetIsDirty NOTIFY IsDirtySignal)
        Q_PROPERTY(bool provideDisabledCheckbox READ GetProvideDisabledCheckbox NOTIFY ProvideDisabledCheckboxSignal)
        Q_PROPERTY(bool lockUserToDirectory READ GetLockUserToDirectory WRITE SetLockUserToDirectory
                       NOTIFY LockUserToDirectorySignal)
        Q_PROPERTY(int lockUserToDirectoryShareSelected READ GetLockUserToDirectoryShareSelected
                       WRITE SetLockUserToDirectoryShareSelected NOTIFY LockUserToDirectoryShareSelectedSignal)
        Q_PROPERTY(bool readOnlyAccess READ GetReadOnlyAccess WRITE SetReadOnlyAccess NOTIFY ReadOnlyAccessSignal)
        Q_PROPERTY(bool isDisabled READ GetIsDisabled WRITE SetIsDisabled NOTIFY IsDisabledSignal)
        Q_PROPERTY(bool isEnabled READ GetIsEnabled NOTIFY IsEnabledSignal)
        Q_PROPERTY(bool isAdministrator READ GetIsAdministrator WRITE SetIsAdministrator NOTIFY IsAdministratorSignal)
        Q_PROPERTY(bool limitUpload READ GetLimitUpload WRITE SetLimitUpload NOTIFY LimitUploadSignal)
        Q_PROPERTY(QString limitUploadBitRate READ GetLimitUploadBitRate WRITE SetLimitUploadBitRate
                       NOTIFY LimitUploadBitRateSignal)
        Q_PROPERTY(int limitUploadUnitSelected READ GetLimitUploadUnitSelected WRITE SetLimitUploadUnitSelected
                       NOTIFY LimitUploadUnitSelectedSignal)
        Q_PROPERTY(bool limitDownload READ GetLimitDownload WRITE SetLimitDownload NOTIFY LimitDownloadSignal)
        Q_PROPERTY(QString limitDownloadBitRate READ GetLimitDownloadBitRate WRITE SetLimitDownloadBitRate
                       NOTIFY LimitDownloadBitRateSignal)
        Q_PROPERTY(int limitDownloadUnitSelected READ GetLimitDownloadUnitSelected WRITE SetLimitDownloadUnitSelected
                       NOTIFY LimitDownloadUnitSelectedSignal)
        Q_PROPERTY(bool accountExpiryEnabled READ GetAccountExpiryEnabled WRITE SetAccountExpiryEnabled
                       NOTIFY AccountExpiryEnabledSignal)
        Q_PROPERTY(QVariant accountExpiry READ GetAccountExpiry WRITE SetAccountExpiry NOTIFY AccountExpirySignal)
        Q_PROPERTY(bool isEnabledAndNotAnAdministrator READ GetIsEnabledAndNotAnAdministrator
                       NOTIFY IsEnabledAndNotAnAdministratorSignal)

    public:
        using UsersItem = TolvanrixModel::Session::Configuration::Users::UsersItem;

        // rowChanged makes the list report a change of the row at rowIndex.
        UsersItemViewModel(std::shared_ptr<UsersItem> row, int rowIndex, std::function<void(int)> rowChanged,
                           QObject* parent = nullptr);
        // Detaches from the row, if there is one, so the row no longer calls back into this
        // object.
        ~UsersItemViewModel() override;

        UsersItemViewModel(const UsersItemViewModel&) = delete;
        UsersItemViewModel& operator=(const UsersItemViewModel&) = delete;

        // The list that owns this object can block this helper to stop notification delivery.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }
        // This is the index given at construction, and the same one passed to rowChanged.
        int GetRowIndex() const { return rowIndex_; }

        QString GetName() const;
        QString GetDisplayName() const;
        bool GetIsDirty() const;
        bool GetProvideDisabledCheckbox() const;
        bool GetLockUserToDirectory() const;
        void SetLockUserToDirectory(bool value);
        int GetLockUserToDirectoryShareSelected() const;
        void SetLockUserToDirectoryShareSelected(int value);
        bool GetReadOnlyAccess() const;
        void SetReadOnlyAccess(bool value);
        bool GetIsDisabled() const;
        void SetIsDisabled(bool value);
        // This is read-only and is the negation of the row's disabled flag.
        bool GetIsEnabled() const;
        bool GetIsAdministrator() const;
        void SetIsAdministrator(bool value);
        bool GetLimitUpload() const;
        void SetLimitUpload(bool value);
        // This is the text of the limit. The row may refuse text it cannot use, and then the old
        // value stays.
        QString GetLimitUploadBitRate() const;
        void SetLimitUploadBitRate(const QString& value);
        int GetLimitUploadUnitSelected() const;
        void SetLimitUploadUnitSelected(int value);
        bool GetLimitDownload() const;
        void SetLimitDownload(bool value);
        QString GetLimitDownloadBitRate() const;
        void SetLimitDownloadBitRate(const QString& value);
        int GetLimitDownloadUnitSelected() const;
        void SetLimitDownloadUnitSelected(int value);
        bool GetAccountExpiryEnabled() const;
        void SetAccountExpiryEnabled(bool value);
        // The expiry goes through a QVariant so that the conversion helpers can turn it to and
        // from the row's date-time type.
        QVariant GetAccountExpiry() const;
        void SetAccountExpiry(const QVariant& value);
        bool GetIsEnabledAndNotAnAdministrator() const;

        // IUsersItemChanged
        void PasswordHashChanged() override;
        // Each override pairs with the property of the same stem, except where a notification has
        // no property of its own.
        void LockUserToDirectoryChanged() override;
        void LockUserToDirectoryShareSelectedChanged() override;
        void ReadOnlyAccessChanged() override;
        void IsDisabledChanged() override;
        void IsAdministratorChanged() override;
        void LimitUploadChanged() override;
        // UploadLimitChanged and DownloadLimitChanged have no matching property signal.
        void UploadLimitChanged() override;
        void LimitUploadUnitSelectedChanged() override;
        void LimitUploadBitRateAsStringChanged() override;
        void LimitDownloadChanged() override;
        void DownloadLimitChanged() override;
        void LimitDownloadBitRateAsStringChanged() override;
        void LimitDownloadUnitSelectedChanged() override;
        void AccountExpiryEnabledChanged() override;
        void AccountExpiryChanged() override;
        void IsEnabledAndNotAnAdministratorChanged() override;

    signals:
        // Several signals can come out of one notification. IsDisabledChanged, for example, emits
        // both IsDisabledSignal and IsEnabledSignal.
        void NameSignal();
        void DisplayNameSignal();
        void IsDirtySignal();
        void ProvideDisabledCheckboxSignal();
        void LockUserToDirectorySignal();
        void LockUserToDirectoryShareSelectedSignal();
        void ReadOnlyAccessSignal();
        void IsDisabledSignal();
        void IsEnabledSignal();
        void IsAdministratorSignal();
        void LimitUploadSignal();
        void LimitUploadBitRateSignal();
        void LimitUploadUnitSelectedSignal();
        void LimitDownloadSignal();
        void LimitDownloadBitRateSignal();
        void LimitDownloadUnitSelectedSignal();
        void AccountExpiryEnabledSignal();
        void AccountExpirySignal();
        void IsEnabledAndNotAnAdministratorSignal();

    private:
        using OwnSignal = void (UsersItemViewModel::*)();

        // Emits the notification's own signals, then the dirty state and the display name, and has
        // the table refresh the row.
        void Deliver(const char* notificationName, std::initializer_list<OwnSignal> ownSignals);
        // Returns fallback when there is no row or the reader throws a std::exception.
        template <typename T, typename Reader>
        T Read(T fallback, Reader read) const;
        // Does nothing when there is no row, and swallows a std::exception from the writer.
        template <typename Writer>
        void Write(Writer write);

        QObjectThreadingHelper threadingHelper_;
        // The pointer is const, so the row registered in the constructor is the same one detached
        // in the destructor.
        const std::shared_ptr<UsersItem> row_;
        const int rowIndex_;
        // This may be empty. Deliver checks it before calling.
        const std::function<void(int)> rowChanged_;
    };
}
