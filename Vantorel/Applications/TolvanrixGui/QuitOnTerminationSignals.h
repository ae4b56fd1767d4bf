#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui
{
    // Turns SIGTERM, SIGINT and SIGHUP (the session ending, a service manager, Ctrl+C in a terminal) into
    // an orderly quit of the event loop, so that the quit handler saves the settings and stops the model
    // as when the main window closes. The handler only writes to a pipe; the GUI thread reads it. One
    // instance at a time; the signals' previous handling comes back when it is destroyed.
    class QuitOnTerminationSignals : public QObject
    {
        Q_OBJECT

    public:
        QuitOnTerminationSignals();
        ~QuitOnTerminationSignals() override;

        QuitOnTerminationSignals(const QuitOnTerminationSignals&) = delete;
        QuitOnTerminationSignals& operator=(const QuitOnTerminationSignals&) = delete;

    private:
        void OnSignalArrived();

        std::unique_ptr<QSocketNotifier> notifier_;
    };
}
