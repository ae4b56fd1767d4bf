/*
 * Feeds two history tables, completed and failed transfers, from one history model. The
 * constructor registers this object with the model through SetHistoryChanged, and the destructor
 * removes it with the same setter. Each HistoryChanged call splits the entries by status and
 * updates both tables on the GUI thread. The two clear commands go the other way, asking the model
 * to drop the entries of one status.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/History/HistoryViewModel.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::History
{
    using TolvanrixModel::Session::History::HistoryItem;
    using TolvanrixModel::Session::History::IHistoryModel;
    namespace HistoryStatus = TolvanrixModel::Session::History::HistoryStatus;

    namespace
    {
        // Copies the entries that have the given status, keeping their order; when nothing
        // matches, the result is an empty vector.
        std::vector<HistoryItem> WithStatus(const std::vector<HistoryItem>& entries, std::int32_t status)
        {
            std::vector<HistoryItem> selected;
            for (const auto& entry : entries)
            {
                if (entry.status == status)
                {
                    selected.push_back(entry);
                }
            }
            return selected;
        }
    }

    HistoryViewModel::HistoryViewModel(std::shared_ptr<IHistoryModel> model, QObject* parent)
        : QObject(parent),
          threadingHelper_(this),
          successfulHistoryList_(this),
          failedHistoryList_(this),
          model_(model)
    {
        AttachListener(model, &IHistoryModel::SetHistoryChanged, this);
    }

    HistoryViewModel::~HistoryViewModel()
    {
        DetachListener(model_, &IHistoryModel::SetHistoryChanged);
    }

    QObject* HistoryViewModel::GetSuccessfulHistoryList()
    {
        return &successfulHistoryList_;
    }

    QObject* HistoryViewModel::GetFailedHistoryList()
    {
        return &failedHistoryList_;
    }

    void HistoryViewModel::clearSuccessfulHistoryList()
    {
        WriteToModel(
            model_,
            [this](auto& model) {
                model.ClearHistoryWithStatus(HistoryStatus::Completed);
                // The signal is emitted inside the write lambda, so it follows only a clear that
                // returned; a clear that throws ends in the log line instead.
                emit SuccessfulHistoryListSignal();
            },
            [](const std::exception& e) {
                // Failures are only logged, at Info level, and nothing is shown to the user.
                PAL_LOG(Pal::Logging::Info, "Clear successful history list failure: " << e.what());
            });
    }

    void HistoryViewModel::clearFailedHistoryList()
    {
        WriteToModel(
            model_,
            [this](auto& model) {
                model.ClearHistoryWithStatus(HistoryStatus::Failed);
                emit FailedHistoryListSignal();
            },
            [](const std::exception& e) {
                PAL_LOG(Pal::Logging::Info, "Clear failed history list failure: " << e.what());
            });
    }

    void HistoryViewModel::HistoryChanged(const std::vector<HistoryItem>& entries, int changeCount)
    {
        // The entries are read while the notifying thread waits for this work item.
        threadingHelper_.InvokeNoThrowConst(
            [this, &entries, changeCount] {
                // Both tables get the same changeCount. If the model reports count 7 twice, the
                // second call leaves both lists as they are and emits nothing.
                if (successfulHistoryList_.Update(WithStatus(entries, HistoryStatus::Completed), changeCount))
                {
                    emit SuccessfulHistoryListSignal();
                }
                // Canceled entries match neither status, so they appear in neither table.
                if (failedHistoryList_.Update(WithStatus(entries, HistoryStatus::Failed), changeCount))
                {
                    emit FailedHistoryListSignal();
                }
            },
            "HistoryViewModel::HistoryChanged");
    }
}
