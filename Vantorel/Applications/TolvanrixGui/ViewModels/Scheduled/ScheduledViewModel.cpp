/*
 * Receives the model's scheduled list on any thread and hands it to the table on the GUI thread.
 * The table is announced to QML only when it actually took the list.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Scheduled/ScheduledViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledItem.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Scheduled
{
    ScheduledViewModel::ScheduledViewModel(const std::shared_ptr<IScheduledModel>& model, QObject* parent)
        : QObject(parent), items_(this), model_(model)
    {
        AttachListener(model, &IScheduledModel::SetScheduledChanged, this);
    }

    ScheduledViewModel::~ScheduledViewModel()
    {
        // The listener is cleared through the weak pointer, so a model that is already destroyed
        // is left alone.
        DetachListener(model_, &IScheduledModel::SetScheduledChanged);
    }

    void ScheduledViewModel::ScheduledChanged(const TolvanrixModel::Scheduled::ScheduledItems& items,
                                              std::int32_t changeCount)
    {
        // The work item runs before this call returns, so it may read the model's list by reference.
        threadingHelper_.InvokeNoThrowConst(
            [this, &items, changeCount] {
                // A notification that repeats the held change count resets nothing and emits no
                // signal.
                if (items_.Update(items.items, changeCount))
                {
                    emit ScheduledListSignal();
                }
            },
            "ScheduledViewModel::ScheduledChanged");
    }
}
