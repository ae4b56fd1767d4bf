/*
 * Declares the view model that QML reads the scheduled transfers from. It has one object property,
 * the table, whose notify signal fires when the table has taken a new list.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Scheduled/ScheduledItemViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/IScheduledModel.h"

#include <QObject>

#include <cstdint>
#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Scheduled
{
    // The list of scheduled transfers, published for QML; empty until the model reports a list.
    class ScheduledViewModel : public QObject, public TolvanrixModel::Scheduled::IScheduledChanged
    {
        Q_OBJECT
        Q_PROPERTY(QObject* scheduledList READ GetScheduledList NOTIFY ScheduledListSignal)

    public:
        using IScheduledModel = TolvanrixModel::Scheduled::IScheduledModel;

        ScheduledViewModel(const std::shared_ptr<IScheduledModel>& model, QObject* parent);
        ~ScheduledViewModel() override;

        ScheduledViewModel(const ScheduledViewModel&) = delete;
        ScheduledViewModel& operator=(const ScheduledViewModel&) = delete;

        // The pointer is to a member, so it stays valid as long as this view model does.
        QObject* GetScheduledList() { return &items_; }

        // The main view model blocks it when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // IScheduledChanged
        void ScheduledChanged(const TolvanrixModel::Scheduled::ScheduledItems& items,
                              std::int32_t changeCount) override;

    signals:
        void ScheduledListSignal();

    private:
        // Declared first, it is built with this object as its QObject parent. As a member it is
        // destroyed before the QObject base and leaves the parent's children then, so it is not
        // deleted twice.
        ScheduledItemViewModel items_;
        QObjectThreadingHelper threadingHelper_;
        std::weak_ptr<IScheduledModel> model_;
    };
}
