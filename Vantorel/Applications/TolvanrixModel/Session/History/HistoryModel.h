#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/History/IHistoryModel.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::History
{
    // The history of one session. Entries are added on the model's worker and cleared from the GUI
    // thread, so a mutex guards them; the parent and the listener are always called outside it, with
    // a copy of the entries, because the GUI side may call back into the model while it handles them.
    class HistoryModel : public IHistoryModel
    {
    public:
        HistoryModel() = default;
        HistoryModel(const HistoryModel&) = delete;
        HistoryModel& operator=(const HistoryModel&) = delete;

        void SetParentCallbacks(std::weak_ptr<IHistoryParentCallbacks> parent);

        void SetHistoryChanged(IHistoryChanged* listener) override;
        void AddHistoryItem(const HistoryItem& item) override;
        void ClearHistoryWithStatus(std::int32_t status) override;
        void ClearHistory() override;
        std::vector<HistoryItem> GetHistory(int* changeCount) const override;

    private:
        struct Entries
        {
            std::vector<HistoryItem> items;
            int changeCounter = 0;
        };

        // Tells the parent, then the listener (when set) with this snapshot of the entries.
        void ReportChange(std::unique_lock<std::mutex>& lock);

        mutable std::mutex mutex_;
        std::weak_ptr<IHistoryParentCallbacks> parent_;
        IHistoryChanged* listener_ = nullptr;
        Entries entries_;
    };
}
