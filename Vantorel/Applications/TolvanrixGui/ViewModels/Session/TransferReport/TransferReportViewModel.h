#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportItemsViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportUsersViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/ITransferReportModel.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    // One session's transfer report for the transfer report window: the rows of the period, the
    // period itself with its latest date, the user filter, the filtered user names and the selected
    // user. Values are read from the model when QML asks.
    class TransferReportViewModel : public QObject,
                                    public TolvanrixModel::Session::TransferReport::ITransferReportChanged
    {
        Q_OBJECT

        Q_PROPERTY(QObject* transferReportList READ GetTransferReportList NOTIFY TransferReportListSignal)
        Q_PROPERTY(QObject* filteredUsers READ GetFilteredUsers NOTIFY FilteredUsersSignal)
        Q_PROPERTY(int filteredUserSelected READ GetFilteredUserSelected WRITE SetFilteredUserSelected NOTIFY
                       FilteredUserSelectedSignal)
        Q_PROPERTY(QString filteredUserSelectedAsString READ GetFilteredUserSelectedAsString NOTIFY
                       FilteredUserSelectedAsStringSignal)
        Q_PROPERTY(QString filter READ GetFilter WRITE SetFilter NOTIFY FilterSignal)
        Q_PROPERTY(QVariant fromDate READ GetFromDate WRITE SetFromDate NOTIFY FromDateSignal)
        Q_PROPERTY(QVariant toDate READ GetToDate WRITE SetToDate NOTIFY ToDateSignal)
        Q_PROPERTY(QVariant maximumDate READ GetMaximumDate NOTIFY MaximumDateSignal)

    public:
        TransferReportViewModel(std::shared_ptr<TolvanrixModel::Session::TransferReport::ITransferReportModel> model,
                                QObject* parent = nullptr);
        ~TransferReportViewModel() override;

        TransferReportViewModel(const TransferReportViewModel&) = delete;
        TransferReportViewModel& operator=(const TransferReportViewModel&) = delete;

        // Blocked by the session view model when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        QObject* GetTransferReportList();
        QObject* GetFilteredUsers();
        int GetFilteredUserSelected() const;
        void SetFilteredUserSelected(int index);
        QString GetFilteredUserSelectedAsString() const;
        QString GetFilter() const;
        void SetFilter(const QString& filter);
        QVariant GetFromDate() const;
        void SetFromDate(const QVariant& date);
        QVariant GetToDate() const;
        void SetToDate(const QVariant& date);
        QVariant GetMaximumDate() const;

        // Fetches the report of the period and the server's user names in the background.
        Q_INVOKABLE void loadAll(bool selectFirstRowAfterLoad);

        // ITransferReportChanged: the load reports on the model's worker, the setters on the GUI thread.
        void TransferReportChanged(
            const std::vector<TolvanrixModel::Session::TransferReport::TransferReportItem>& rows,
            int changeCount) override;
        void UsersChanged(const std::vector<std::string>& users) override;
        void FilteredUsersChanged(const std::vector<std::string>& filteredUsers) override;
        void FilterChanged(const std::string& filter) override;
        void FilteredUserSelectedChanged(int index) override;
        void FromDateChanged(const std::optional<Pal::LocalDateTime>& date) override;
        void ToDateChanged(const std::optional<Pal::LocalDateTime>& date) override;
        void MaximumDateChanged(const Pal::LocalDateTime& date) override;

    signals:
        void TransferReportListSignal();
        void FilteredUsersSignal();
        void FilteredUserSelectedSignal();
        void FilterSignal();
        void FilteredUserSelectedAsStringSignal();
        void FromDateSignal();
        void ToDateSignal();
        void MaximumDateSignal();

    private:
        QObjectThreadingHelper threadingHelper_;
        TransferReportItemsViewModel transferReportList_;
        TransferReportUsersViewModel filteredUsers_;
        std::weak_ptr<TolvanrixModel::Session::TransferReport::ITransferReportModel> model_;
    };
}
