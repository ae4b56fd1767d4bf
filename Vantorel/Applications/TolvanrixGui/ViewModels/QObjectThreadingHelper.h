#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/IInvokeable.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // Carries the model's notifications onto the GUI thread. Created on the GUI thread; a work item
    // handed over on that thread runs at once, one handed over on any other thread is queued to the GUI
    // thread's event loop while the caller waits for it. A work item that throws is logged and never
    // reaches the caller. Once blocked, work items are dropped and callers no longer wait; blocking is
    // for the program's shutdown and cannot be undone.
    class QObjectThreadingHelper : public QObject, public IInvokeable
    {
        Q_OBJECT

    public:
        explicit QObjectThreadingHelper(QObject* parent = nullptr);
        ~QObjectThreadingHelper() override;

        QObjectThreadingHelper(const QObjectThreadingHelper&) = delete;
        QObjectThreadingHelper& operator=(const QObjectThreadingHelper&) = delete;

        void InvokeNoThrowConst(const std::function<void()>& toRun,
                                const std::string& debugOnlyCallingMethodName) override;
        void InvokeNoThrow(std::function<void()>& toRun, const std::string& debugOnlyCallingMethodName) override;

        // Drops every later work item, from any thread, without running it.
        void Block();
        bool IsBlocked() const { return dropWorkItems_.load(); }

    signals:
        void InvokeNoThrowSignal(std::function<void()>& toRun, std::string debugOnlyCallingMethodName);
        void InvokeNoThrowConstSignal(std::function<void()> toRun, std::string debugOnlyCallingMethodName);

    protected slots:
        void InvokeNoThrowSlot(std::function<void()>& toRun, std::string debugOnlyCallingMethodName);
        void InvokeNoThrowConstSlot(std::function<void()> toRun, std::string debugOnlyCallingMethodName);

    private:
        bool IsGuiThread() const { return std::this_thread::get_id() == guiThreadId_; }
        void RunNoThrow(const std::function<void()>& toRun, const std::string& debugOnlyCallingMethodName) const;

        const std::thread::id guiThreadId_;
        std::atomic<bool> dropWorkItems_;
    };
}
