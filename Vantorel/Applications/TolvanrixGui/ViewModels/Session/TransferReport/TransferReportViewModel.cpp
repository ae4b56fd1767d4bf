#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"

#include <exception>
#include <stdexcept>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    using TolvanrixModel::Session::TransferReport::ITransferReportModel;
    using TolvanrixModel::Session::TransferReport::TransferReportItem;

    namespace
    {
        // What a date property reads when it cannot be read.
        QVariant NoDate()
        {
            return QVariant(QString());
        }
    }

    TransferReportViewModel::TransferReportViewModel(std::shared_ptr<ITransferReportModel> model, QObject* parent)
        : QObject(parent), threadingHelper_(this), transferReportList_(this), filteredUsers_(nullptr), model_(model)
    {
        if (model)
        {
            model->SetTransferReportChanged(this);
        }
    }

    TransferReportViewModel::~TransferReportViewModel()
    {
        if (const auto model = model_.lock())
        {
            model->SetTransferReportChanged(nullptr);
        }
    }

    QObject* TransferReportViewModel::GetTransferReportList()
    {
        return &transferReportList_;
    }

    QObject* TransferReportViewModel::GetFilteredUsers()
    {
        return &filteredUsers_;
    }

    int TransferReportViewModel::GetFilteredUserSelected() const
    {
        try
        {
            if (const auto model = model_.lock())
            {
                return model->GetFilteredUserSelected();
            }
        }
        catch (const std::exception&)
        {
        }
        return 0;
    }

    void TransferReportViewModel::SetFilteredUserSelected(int index)
    {
        try
        {
            if (const auto model = model_.lock())
            {
                model->SetFilteredUserSelected(index);
            }
        }
        catch (const std::exception&)
        {
        }
    }

    QString TransferReportViewModel::GetFilteredUserSelectedAsString() const
    {
        try
        {
            if (const auto model = model_.lock())
            {
                const std::string name = model->GetFilteredUserSelectedAsString();
                return name.empty() ? TransferReportUsersViewModel::AllUsersText() : QString::fromStdString(name);
            }
        }
        catch (const std::exception&)
        {
            // Before the first load, or after the filter shrank the list below the selection.
        }
        return QString();
    }

    QString TransferReportViewModel::GetFilter() const
    {
        try
        {
            if (const auto model = model_.lock())
            {
                return QString::fromStdString(model->GetFilter());
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    void TransferReportViewModel::SetFilter(const QString& filter)
    {
        try
        {
            if (const auto model = model_.lock())
            {
                model->SetFilter(filter.toStdString());
            }
        }
        catch (const std::exception&)
        {
        }
    }

    QVariant TransferReportViewModel::GetFromDate() const
    {
        try
        {
            if (const auto model = model_.lock())
            {
                return LocalDateToVariant(model->GetFromDate());
            }
        }
        catch (const std::exception&)
        {
        }
        return NoDate();
    }

    void TransferReportViewModel::SetFromDate(const QVariant& date)
    {
        try
        {
            if (const auto model = model_.lock())
            {
                model->SetFromDate(VariantToLocalDate(date));
            }
        }
        catch (const std::exception&)
        {
        }
    }

    QVariant TransferReportViewModel::GetToDate() const
    {
        try
        {
            if (const auto model = model_.lock())
            {
                return LocalDateToVariant(model->GetToDate());
            }
        }
        catch (const std::exception&)
        {
        }
        return NoDate();
    }

    void TransferReportViewModel::SetToDate(const QVariant& date)
    {
        try
        {
            if (const auto model = model_.lock())
            {
                model->SetToDate(VariantToLocalDate(date));
            }
        }
        catch (const std::exception&)
        {
        }
    }

    QVariant TransferReportViewModel::GetMaximumDate() const
    {
        try
        {
            if (const auto model = model_.lock())
            {
                return LocalDateToVariant(model->GetMaximumDate());
            }
        }
        catch (const std::exception&)
        {
        }
        return NoDate();
    }

    void TransferReportViewModel::loadAll(bool selectFirstRowAfterLoad)
    {
        try
        {
            if (const auto model = model_.lock())
            {
                model->LoadTransferReportAsync(selectFirstRowAfterLoad);
            }
        }
        catch (const std::exception&)
        {
        }
    }

    void TransferReportViewModel::TransferReportChanged(const std::vector<TransferReportItem>& rows, int changeCount)
    {
        // The rows are read while the notifying thread waits for this work item.
        threadingHelper_.InvokeNoThrowConst(
            [this, &rows, changeCount] {
                if (transferReportList_.Update(rows, changeCount))
                {
                    emit TransferReportListSignal();
                }
            },
            "TransferReportViewModel::TransferReportChanged");
    }

    void TransferReportViewModel::UsersChanged(const std::vector<std::string>&)
    {
        // The table shows only the filtered names, which arrive through FilteredUsersChanged.
    }

    void TransferReportViewModel::FilteredUsersChanged(const std::vector<std::string>& filteredUsers)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this, &filteredUsers] {
                filteredUsers_.SetNames(filteredUsers);
                emit FilteredUsersSignal();
                // The selected index may now name another user, or none (the first load turns the
                // empty heading into "All Users").
                emit FilteredUserSelectedAsStringSignal();
            },
            "TransferReportViewModel::FilteredUsersChanged");
    }

    void TransferReportViewModel::FilterChanged(const std::string&)
    {
        // The filter changes only through this view model's own setter, whose text QML already shows.
    }

    void TransferReportViewModel::FilteredUserSelectedChanged(int)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit FilteredUserSelectedSignal();
                emit FilteredUserSelectedAsStringSignal();
            },
            "TransferReportViewModel::FilteredUserSelectedChanged");
    }

    void TransferReportViewModel::FromDateChanged(const std::optional<Pal::LocalDateTime>&)
    {
        threadingHelper_.InvokeNoThrowConst([this] { emit FromDateSignal(); },
                                            "TransferReportViewModel::FromDateChanged");
    }

    void TransferReportViewModel::ToDateChanged(const std::optional<Pal::LocalDateTime>&)
    {
        threadingHelper_.InvokeNoThrowConst([this] { emit ToDateSignal(); }, "TransferReportViewModel::ToDateChanged");
    }

    void TransferReportViewModel::MaximumDateChanged(const Pal::LocalDateTime&)
    {
        threadingHelper_.InvokeNoThrowConst([this] { emit MaximumDateSignal(); },
                                            "TransferReportViewModel::MaximumDateChanged");
    }
}
