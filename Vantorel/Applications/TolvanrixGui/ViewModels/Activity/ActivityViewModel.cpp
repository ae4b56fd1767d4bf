/*
 * Applies the activity model's change notifications to the activity list on the GUI thread. It
 * registers as the model's listener when constructed and detaches when destroyed. Each
 * notification runs through the threading helper, which the root view model can block at shutdown.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Activity/ActivityViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Activity
{
    using TolvanrixModel::Activity::ActivityItem;
    using TolvanrixModel::Activity::IActivityModel;

    ActivityViewModel::ActivityViewModel(std::shared_ptr<IActivityModel> model, QObject* parent)
        : QObject(parent), threadingHelper_(this), activityList_(this), model_(model)
    {
        AttachListener(model, &IActivityModel::SetActivityChanged, this);
    }

    ActivityViewModel::~ActivityViewModel()
    {
        DetachListener(model_, &IActivityModel::SetActivityChanged);
    }

    QObject* ActivityViewModel::GetActivityList()
    {
        return &activityList_;
    }

    void ActivityViewModel::ActivityChanged(const std::vector<ActivityItem>& entries, int changeCount)
    {
        // The entries are read while the notifying thread waits for this work item.
        threadingHelper_.InvokeNoThrowConst(
            [this, &entries, changeCount] {
                // The list property's signal fires only when rows were added or removed. Rows that
                // only changed were reported through dataChanged.
                if (activityList_.Update(entries, changeCount))
                {
                    emit ActivityListSignal();
                }
            },
            "ActivityViewModel::ActivityChanged");
    }
}
