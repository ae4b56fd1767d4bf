#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/Activity/ActivityItemViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Activity/IActivityModel.h"

#include <QObject>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Activity
{
    // The server activity of the activity tab: one row per session connected to the server of the
    // active remote session.
    class ActivityViewModel : public QObject, public TolvanrixModel::Activity::IActivityChanged
    {
        Q_OBJECT

        Q_PROPERTY(QObject* activityList READ GetActivityList NOTIFY ActivityListSignal)

    public:
        ActivityViewModel(std::shared_ptr<TolvanrixModel::Activity::IActivityModel> model, QObject* parent = nullptr);
        ~ActivityViewModel() override;

        ActivityViewModel(const ActivityViewModel&) = delete;
        ActivityViewModel& operator=(const ActivityViewModel&) = delete;

        // Blocked by the root view model when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        QObject* GetActivityList();

        // IActivityChanged: called on the model's worker; waits until the GUI thread has taken it.
        void ActivityChanged(const std::vector<TolvanrixModel::Activity::ActivityItem>& entries,
                             int changeCount) override;

    signals:
        void ActivityListSignal();

    private:
        QObjectThreadingHelper threadingHelper_;
        ActivityItemViewModel activityList_;
        std::weak_ptr<TolvanrixModel::Activity::IActivityModel> model_;
    };
}
