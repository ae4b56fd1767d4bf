/*
 * Runs work items on the GUI thread for objects that are notified from other threads. A call on
 * the GUI thread runs the item directly. A call from elsewhere emits a signal that a blocking
 * queued connection wires to a slot of this same object, so the item runs in the GUI event loop
 * while the caller waits. Both routes end in RunNoThrow, which checks the drop flag again and logs
 * a std::exception instead of passing it on. Block sets that flag and blocks the signals, after
 * which calls return without running anything.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"

#include "Pal/Logging/Logging.h"

#include <QMetaType>

#include <exception>
#include <mutex>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    namespace
    {
        // Queued connections need std::function<void()> registered as a meta type. Every helper's
        // constructor calls this, and call_once keeps it to a single registration.
        void RegisterWorkItemMetaTypes()
        {
            static std::once_flag once;
            std::call_once(once, [] { qRegisterMetaType<std::function<void()>>("std::function<void()>"); });
        }
    }

    // The creating thread's id is taken as the GUI thread, and the object's thread affinity is
    // that thread too, so the queued slots run there.
    QObjectThreadingHelper::QObjectThreadingHelper(QObject* parent)
        : QObject(parent), guiThreadId_(std::this_thread::get_id()), dropWorkItems_(false)
    {
        RegisterWorkItemMetaTypes();
        // A blocking queued connection hands the emitter's own arguments to the slot and keeps the
        // emitter waiting until the slot has returned, so nothing is copied.
        connect(this, &QObjectThreadingHelper::InvokeNoThrowSignal, this, &QObjectThreadingHelper::InvokeNoThrowSlot,
                Qt::BlockingQueuedConnection);
        connect(this, &QObjectThreadingHelper::InvokeNoThrowConstSignal, this,
                &QObjectThreadingHelper::InvokeNoThrowConstSlot, Qt::BlockingQueuedConnection);
    }

    QObjectThreadingHelper::~QObjectThreadingHelper()
    {
        disconnect(this, &QObjectThreadingHelper::InvokeNoThrowSignal, this,
                   &QObjectThreadingHelper::InvokeNoThrowSlot);
        disconnect(this, &QObjectThreadingHelper::InvokeNoThrowConstSignal, this,
                   &QObjectThreadingHelper::InvokeNoThrowConstSlot);
    }

    void QObjectThreadingHelper::InvokeNoThrowConst(const std::function<void()>& toRun,
                                                    const std::string& debugOnlyCallingMethodName)
    {
        if (dropWorkItems_.load())
        {
            return;
        }
        // Running directly here is needed, because a blocking queued emit to an object living on
        // the calling thread would wait on itself.
        if (IsGuiThread())
        {
            InvokeNoThrowConstSlot(toRun, debugOnlyCallingMethodName);
            return;
        }
        // Returns at once when the signals are blocked.
        emit InvokeNoThrowConstSignal(toRun, debugOnlyCallingMethodName);
    }

    void QObjectThreadingHelper::InvokeNoThrow(std::function<void()>& toRun,
                                               const std::string& debugOnlyCallingMethodName)
    {
        if (dropWorkItems_.load())
        {
            return;
        }
        if (IsGuiThread())
        {
            InvokeNoThrowSlot(toRun, debugOnlyCallingMethodName);
            return;
        }
        emit InvokeNoThrowSignal(toRun, debugOnlyCallingMethodName);
    }

    void QObjectThreadingHelper::Block()
    {
        blockSignals(true);
        dropWorkItems_.store(true);
    }

    void QObjectThreadingHelper::InvokeNoThrowSlot(std::function<void()>& toRun,
                                                   std::string debugOnlyCallingMethodName)
    {
        // Both slots share RunNoThrow, so the drop check and the logging apply to the queued route
        // as they do to the direct one.
        RunNoThrow(toRun, debugOnlyCallingMethodName);
    }

    void QObjectThreadingHelper::InvokeNoThrowConstSlot(std::function<void()> toRun,
                                                        std::string debugOnlyCallingMethodName)
    {
        RunNoThrow(toRun, debugOnlyCallingMethodName);
    }

    void QObjectThreadingHelper::RunNoThrow(const std::function<void()>& toRun,
                                            const std::string& debugOnlyCallingMethodName) const
    {
        // A work item queued before Block still arrives; it is dropped here.
        if (dropWorkItems_.load())
        {
            return;
        }
        try
        {
            toRun();
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Failure invoking " << debugOnlyCallingMethodName << "," << e.what());
        }
    }
}
