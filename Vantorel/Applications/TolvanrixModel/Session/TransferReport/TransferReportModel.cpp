/*
 * Joins the report rows and dates with the user list and filter into the model the report window
 * uses. Getters and setters pass through to the two parts, and each change callback from a part
 * comes back here as a listener call carrying the current value. Only Create makes this model the
 * parent of both parts; without that, their changes reach no listener. A load is posted to the
 * runner, reads the report and the user accounts through the client, and feeds both parts.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportModel.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Engine/IRemoteAdministration.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport
{
    namespace
    {
        constexpr std::int64_t SecondsPerDay = 86400;
    }

    TransferReportModel::TransferReportModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                             std::shared_ptr<Engine::IRemoteAdministration> client, Clock clock)
        : runner_(std::move(runner)),
          client_(std::move(client)),
          clock_(clock ? std::move(clock) : Clock([]() { return Pal::LocalDateTime::Now(); })),
          items_(std::make_shared<TransferReportItems>(clock_())),
          users_(std::make_shared<TransferReportUsers>())
    {
    }

    std::shared_ptr<TransferReportModel> TransferReportModel::Create(
        std::weak_ptr<IRunTaskOnBackgroundThread> runner, std::shared_ptr<Engine::IRemoteAdministration> client,
        Clock clock)
    {
        auto model = std::make_shared<TransferReportModel>(std::move(runner), std::move(client), std::move(clock));
        // The parts hold the model weakly, so it must already be owned by a shared_ptr, and no
        // ownership cycle forms.
        model->items_->SetParentCallbacks(std::weak_ptr<ITransferReportItemsParentCallbacks>(model));
        model->users_->SetParentCallbacks(std::weak_ptr<ITransferReportUsersParentCallbacks>(model));
        return model;
    }

    void TransferReportModel::SetParentCallbacks(std::weak_ptr<ITransferReportParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void TransferReportModel::SetTransferReportChanged(ITransferReportChanged* listener)
    {
        // Not owned; every notice calls it directly, so it must be detached with null before it is
        // destroyed.
        listener_ = listener;
    }

    void TransferReportModel::AddTransferReportItem(const TransferReportItem& row)
    {
        items_->Add(row);
        // Each row change sends the whole row list with its counter, not just the new row.
        ReportRows();
    }

    void TransferReportModel::ClearTransferReportItems()
    {
        items_->Clear();
        ReportRows();
    }

    void TransferReportModel::LoadTransferReportAsync(bool selectFirstRowAfterLoad)
    {
        // The window selects the first row itself once the rows arrive.
        static_cast<void>(selectFirstRowAfterLoad);
        // The task reaches the model only through a weak pointer, so a pending load does not keep
        // it alive; the action name and error code go to the runner.
        PostToModel(runner_, weak_from_this(), [](TransferReportModel& self) { self.Load(); }, LoadActionName,
                    LoadErrorCode);
    }

    std::vector<TransferReportItem> TransferReportModel::GetTransferReportItems() const
    {
        return items_->GetRows(nullptr);
    }

    std::vector<std::string> TransferReportModel::GetFilteredUsers() const
    {
        return users_->GetFilteredUsers();
    }

    int TransferReportModel::GetFilteredUserSelected() const
    {
        return users_->GetFilteredUserSelected();
    }

    void TransferReportModel::SetFilteredUserSelected(int index)
    {
        users_->SetFilteredUserSelected(index);
    }

    std::string TransferReportModel::GetFilteredUserSelectedAsString() const
    {
        return users_->GetFilteredUserSelectedAsString();
    }

    std::string TransferReportModel::GetFilter() const
    {
        return users_->GetFilter();
    }

    void TransferReportModel::SetFilter(const std::string& filter)
    {
        users_->SetFilter(filter);
    }

    std::optional<Pal::LocalDateTime> TransferReportModel::GetFromDate() const
    {
        return items_->GetFromDate();
    }

    void TransferReportModel::SetFromDate(const std::optional<Pal::LocalDateTime>& date)
    {
        items_->SetFromDate(date);
    }

    std::optional<Pal::LocalDateTime> TransferReportModel::GetToDate() const
    {
        return items_->GetToDate();
    }

    void TransferReportModel::SetToDate(const std::optional<Pal::LocalDateTime>& date)
    {
        items_->SetToDate(date);
    }

    Pal::LocalDateTime TransferReportModel::GetMaximumDate() const
    {
        // Taken from the clock at each call, so it moves with time: at 14:00 on day 40 it is 14:00
        // on day 41, the same as the initial to date.
        return clock_() + SecondsPerDay;
    }

    void TransferReportModel::UsersChanged()
    {
        if (ITransferReportChanged* const listener = listener_)
            listener->UsersChanged(users_->GetUsers());
    }

    void TransferReportModel::FilteredUsersChanged()
    {
        if (ITransferReportChanged* const listener = listener_)
            listener->FilteredUsersChanged(users_->GetFilteredUsers());
    }

    void TransferReportModel::FilteredUserSelectedChanged()
    {
        if (ITransferReportChanged* const listener = listener_)
            listener->FilteredUserSelectedChanged(users_->GetFilteredUserSelected());
    }

    void TransferReportModel::FilterChanged()
    {
        if (ITransferReportChanged* const listener = listener_)
            listener->FilterChanged(users_->GetFilter());
    }

    void TransferReportModel::FromDateChanged()
    {
        if (ITransferReportChanged* const listener = listener_)
        {
            listener->FromDateChanged(items_->GetFromDate());
            // The maximum date is sent with every date change, because the clock may have moved
            // since the pickers last got it.
            listener->MaximumDateChanged(GetMaximumDate());
        }
    }

    void TransferReportModel::ToDateChanged()
    {
        if (ITransferReportChanged* const listener = listener_)
        {
            listener->ToDateChanged(items_->GetToDate());
            listener->MaximumDateChanged(GetMaximumDate());
        }
    }

    void TransferReportModel::Load()
    {
        // A report that cannot be read (no connection, no rights, a range the client refuses) is
        // reported by the runner: a user error with its own code, anything else as "Cannot get the
        // transfer report from the remote server.". The old rows go, so that they are not taken for
        // the report of the dates now chosen.
        try
        {
            // Without a client the load ends at once and leaves rows and users unchanged.
            if (!client_)
                return;
            // An absent date goes out as the default date, which the client treats as not specified.
            const Pal::LocalDateTime from = items_->GetFromDate().value_or(Pal::LocalDateTime());
            const Pal::LocalDateTime to = items_->GetToDate().value_or(Pal::LocalDateTime());
            // Both reads come before any change, so if the account read fails, the report just
            // read is dropped as well.
            const std::vector<TransferReportItem> report = client_->GetUserReportLogInformation(from, to);
            const std::vector<Core::Common::User::UserAccountData> accounts = client_->GetUserAccountData();

            // The rows are reported even when Replace found them equal; the counter is then the
            // one sent last time.
            items_->Replace(report);
            ReportRows();

            std::vector<std::string> names;
            names.reserve(accounts.size());
            for (const auto& account : accounts)
                names.push_back(account.GetUserName());
            // Users are set after the rows, and only when both reads succeeded.
            users_->SetUsers(names);
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Cannot load the transfer report: " << e.what());
            items_->Clear();
            ReportRows();
            // Rethrown so the runner reports the error, after the cleared rows were sent to the
            // listener.
            throw;
        }
    }

    void TransferReportModel::ReportRows()
    {
        // Read once, so the null check and the call use the same pointer.
        ITransferReportChanged* const listener = listener_;
        if (listener == nullptr)
            return;
        int counter = 0;
        // The rows are copied under the parts' mutex, and the listener is called with no lock
        // held, so it may read the model back.
        const std::vector<TransferReportItem> rows = items_->GetRows(&counter);
        listener->TransferReportChanged(rows, counter);
    }
}
