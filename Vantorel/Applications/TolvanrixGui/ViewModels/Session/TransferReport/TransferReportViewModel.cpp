/*
 * Connects a transfer report model to QML. The constructor registers this object as the model's
 * listener and the destructor removes it. Property reads and writes go straight to the model
 * through ReadFromModel and WriteToModel, with fallbacks. The model's change callbacks are handed
 * to the GUI thread through threadingHelper_, where the two row lists are refreshed and the
 * matching signals emitted. The properties hold no values of their own; each signal only tells QML
 * to read the model again.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    using TolvanrixModel::Session::TransferReport::ITransferReportModel;
    using TolvanrixModel::Session::TransferReport::TransferReportItem;

    namespace
    {
        // What a date property reads when it cannot be read.
        QVariant NoDate()
        {
            // An empty string rather than an invalid QVariant, so a failed date read shows as
            // empty text in QML.
            return QVariant(QString());
        }
    }

    // threadingHelper_ is parented to this object, which lets SessionViewModel::Shutdown find it
    // as a direct child. The listener is attached last, after every member it uses exists.
    TransferReportViewModel::TransferReportViewModel(std::shared_ptr<ITransferReportModel> model, QObject* parent)
        : QObject(parent), threadingHelper_(this), transferReportList_(this), filteredUsers_(nullptr), model_(model)
    {
        AttachListener(model, &ITransferReportModel::SetTransferReportChanged, this);
    }

    // Detached before the members are destroyed, so no callback reaches half-destroyed lists.
    TransferReportViewModel::~TransferReportViewModel()
    {
        DetachListener(model_, &ITransferReportModel::SetTransferReportChanged);
    }

    QObject* TransferReportViewModel::GetTransferReportList()
    {
        return &transferReportList_;
    }

    QObject* TransferReportViewModel::GetFilteredUsers()
    {
        return &filteredUsers_;
    }

    // Returns 0 when the model is gone or cannot answer.
    int TransferReportViewModel::GetFilteredUserSelected() const
    {
        return ReadFromModel(model_, 0, [&](auto& model) -> int {
            return model.GetFilteredUserSelected();
        });
    }

    // Writes only. In this file the selection signals are emitted only in
    // FilteredUserSelectedChanged.
    void TransferReportViewModel::SetFilteredUserSelected(int index)
    {
        WriteToModel(model_, [&](auto& model) {
            model.SetFilteredUserSelected(index);
        });
    }

    QString TransferReportViewModel::GetFilteredUserSelectedAsString() const
    {
        // Throws before the first load, or after the filter shrank the list below the selection.
        return ReadFromModel(model_, QString(), [](auto& model) -> QString {
            const std::string name = model.GetFilteredUserSelectedAsString();
            // An empty name is shown as the all-users text, matching the empty row of the user
            // list.
            return name.empty() ? TransferReportUsersViewModel::AllUsersText() : QString::fromStdString(name);
        });
    }

    QString TransferReportViewModel::GetFilter() const
    {
        return ReadFromModel(model_, QString(), [&](auto& model) -> QString {
            return QString::fromStdString(model.GetFilter());
        });
    }

    void TransferReportViewModel::SetFilter(const QString& filter)
    {
        WriteToModel(model_, [&](auto& model) {
            // toStdString produces UTF-8, so that is what the model receives.
            model.SetFilter(filter.toStdString());
        });
    }

    QVariant TransferReportViewModel::GetFromDate() const
    {
        return ReadFromModel(model_, NoDate(), [&](auto& model) -> QVariant {
            return LocalDateToVariant(model.GetFromDate());
        });
    }

    void TransferReportViewModel::SetFromDate(const QVariant& date)
    {
        WriteToModel(model_, [&](auto& model) {
            model.SetFromDate(VariantToLocalDate(date));
        });
    }

    QVariant TransferReportViewModel::GetToDate() const
    {
        return ReadFromModel(model_, NoDate(), [&](auto& model) -> QVariant {
            return LocalDateToVariant(model.GetToDate());
        });
    }

    void TransferReportViewModel::SetToDate(const QVariant& date)
    {
        WriteToModel(model_, [&](auto& model) {
            model.SetToDate(VariantToLocalDate(date));
        });
    }

    QVariant TransferReportViewModel::GetMaximumDate() const
    {
        return ReadFromModel(model_, NoDate(), [&](auto& model) -> QVariant {
            return LocalDateToVariant(model.GetMaximumDate());
        });
    }

    void TransferReportViewModel::loadAll(bool selectFirstRowAfterLoad)
    {
        WriteToModel(model_, [&](auto& model) {
            model.LoadTransferReportAsync(selectFirstRowAfterLoad);
        });
    }

    void TransferReportViewModel::TransferReportChanged(const std::vector<TransferReportItem>& rows, int changeCount)
    {
        // The rows are read while the notifying thread waits for this work item.
        threadingHelper_.InvokeNoThrowConst(
            [this, &rows, changeCount] {
                // The signal goes out only when the list was reset, so a notification with an
                // unchanged counter leaves QML alone.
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
                // The names are captured by reference, like the rows above, and rely on the
                // notifying thread waiting. They are set before the signals so that QML reading on
                // them sees the new rows.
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
        // The new index is ignored: both signals make QML call the getters, which read the index
        // and its name from the model.
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit FilteredUserSelectedSignal();
                emit FilteredUserSelectedAsStringSignal();
            },
            "TransferReportViewModel::FilteredUserSelectedChanged");
    }

    void TransferReportViewModel::FromDateChanged(const std::optional<Pal::LocalDateTime>&)
    {
        // As with the selection, the date argument is unused and QML re-reads the date through
        // GetFromDate.
        threadingHelper_.InvokeNoThrowConst([this] { emit FromDateSignal(); },
                                            "TransferReportViewModel::FromDateChanged");
    }

    void TransferReportViewModel::ToDateChanged(const std::optional<Pal::LocalDateTime>&)
    {
        // Same pattern for the end date.
        threadingHelper_.InvokeNoThrowConst([this] { emit ToDateSignal(); }, "TransferReportViewModel::ToDateChanged");
    }

    void TransferReportViewModel::MaximumDateChanged(const Pal::LocalDateTime&)
    {
        // And for the maximum date.
        threadingHelper_.InvokeNoThrowConst([this] { emit MaximumDateSignal(); },
                                            "TransferReportViewModel::MaximumDateChanged");
    }
}
