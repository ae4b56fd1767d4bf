#pragma once

#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/ITransferReportModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportItems.h"
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportUsers.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Vantorel::Engine
{
    class IRemoteAdministration;
}

namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport
{
    // The transfer report of one session: the rows with their date range and the user names with the
    // filter, each in its own object, forwarded to the view model. The report is read in one background
    // action through the session's client; of the client only its administration is used.
    class TransferReportModel : public ITransferReportModel,
                                public ITransferReportUsersParentCallbacks,
                                public ITransferReportItemsParentCallbacks,
                                public std::enable_shared_from_this<TransferReportModel>
    {
    public:
        // The local wall clock to the second; replaceable for tests.
        using Clock = std::function<Pal::LocalDateTime()>;

        TransferReportModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                            std::shared_ptr<Engine::IRemoteAdministration> client, Clock clock);
        TransferReportModel(const TransferReportModel&) = delete;
        TransferReportModel& operator=(const TransferReportModel&) = delete;

        // Made shared, with the rows and the users reporting to it. Without a clock the local wall
        // clock is used. "Invalid state." when the default date range leaves the valid range.
        static std::shared_ptr<TransferReportModel> Create(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                                           std::shared_ptr<Engine::IRemoteAdministration> client,
                                                           Clock clock = Clock());

        void SetParentCallbacks(std::weak_ptr<ITransferReportParentCallbacks> parent);

        void SetTransferReportChanged(ITransferReportChanged* listener) override;
        void AddTransferReportItem(const TransferReportItem& row) override;
        void ClearTransferReportItems() override;
        void LoadTransferReportAsync(bool selectFirstRowAfterLoad) override;
        std::vector<TransferReportItem> GetTransferReportItems() const override;
        std::vector<std::string> GetFilteredUsers() const override;
        int GetFilteredUserSelected() const override;
        void SetFilteredUserSelected(int index) override;
        std::string GetFilteredUserSelectedAsString() const override;
        std::string GetFilter() const override;
        void SetFilter(const std::string& filter) override;
        std::optional<Pal::LocalDateTime> GetFromDate() const override;
        void SetFromDate(const std::optional<Pal::LocalDateTime>& date) override;
        std::optional<Pal::LocalDateTime> GetToDate() const override;
        void SetToDate(const std::optional<Pal::LocalDateTime>& date) override;
        Pal::LocalDateTime GetMaximumDate() const override;

        // ITransferReportUsersParentCallbacks
        void UsersChanged() override;
        void FilteredUsersChanged() override;
        void FilteredUserSelectedChanged() override;
        void FilterChanged() override;

        // ITransferReportItemsParentCallbacks
        void FromDateChanged() override;
        void ToDateChanged() override;

    private:
        static constexpr const char* LoadActionName = "LoadTransferReportAsync";
        static constexpr int LoadErrorCode = 41; // "Cannot get the transfer report from the remote server."

        // The load's work, on the model's worker.
        void Load();
        void ReportRows();

        std::weak_ptr<ITransferReportParentCallbacks> parent_;
        // Set on the GUI thread, read by the load on the worker.
        std::atomic<ITransferReportChanged*> listener_{nullptr};
        const std::weak_ptr<IRunTaskOnBackgroundThread> runner_;
        const std::shared_ptr<Engine::IRemoteAdministration> client_;
        const Clock clock_;
        const std::shared_ptr<TransferReportItems> items_;
        const std::shared_ptr<TransferReportUsers> users_;
    };
}
