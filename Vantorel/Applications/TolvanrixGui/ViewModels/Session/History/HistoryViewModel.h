#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/History/HistoryItemViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/IHistoryModel.h"

#include <QObject>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::History
{
    // One session's ended transfers as two tables, the completed and the failed ones; canceled
    // transfers appear in neither. Either table can be cleared from QML.
    class HistoryViewModel : public QObject, public TolvanrixModel::Session::History::IHistoryChanged
    {
        Q_OBJECT

        Q_PROPERTY(QObject* successfulHistoryList READ GetSuccessfulHistoryList NOTIFY SuccessfulHistoryListSignal)
        Q_PROPERTY(QObject* failedHistoryList READ GetFailedHistoryList NOTIFY FailedHistoryListSignal)

    public:
        HistoryViewModel(std::shared_ptr<TolvanrixModel::Session::History::IHistoryModel> model,
                         QObject* parent = nullptr);
        ~HistoryViewModel() override;

        HistoryViewModel(const HistoryViewModel&) = delete;
        HistoryViewModel& operator=(const HistoryViewModel&) = delete;

        // Blocked by the session view model when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        QObject* GetSuccessfulHistoryList();
        QObject* GetFailedHistoryList();

        Q_INVOKABLE void clearSuccessfulHistoryList();
        Q_INVOKABLE void clearFailedHistoryList();

        // IHistoryChanged: called on the model's worker when a transfer ends and on the GUI thread when
        // a table is cleared.
        void HistoryChanged(const std::vector<TolvanrixModel::Session::History::HistoryItem>& entries,
                            int changeCount) override;

    signals:
        void SuccessfulHistoryListSignal();
        void FailedHistoryListSignal();

    private:
        QObjectThreadingHelper threadingHelper_;
        HistoryItemViewModel successfulHistoryList_;
        HistoryItemViewModel failedHistoryList_;
        std::weak_ptr<TolvanrixModel::Session::History::IHistoryModel> model_;
    };
}
