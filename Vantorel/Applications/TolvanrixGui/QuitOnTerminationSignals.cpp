/*
 * Turns termination signals into an event-loop quit using a self-pipe. The signal handler writes
 * the signal number as one byte into a non-blocking pipe. A QSocketNotifier on the read end wakes
 * the GUI thread, which drains the pipe and quits. The pipe and the saved previous actions live at
 * file scope because the handler cannot reach an instance. The constructor installs them and the
 * destructor restores them, so only one instance may exist at a time.
 */
#include "Vantorel/Applications/TolvanrixGui/QuitOnTerminationSignals.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"

#include <QCoreApplication>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace Vantorel::Applications::TolvanrixGui
{
    namespace
    {
        constexpr std::array<int, 3> quitSignals = {SIGTERM, SIGINT, SIGHUP};

        // Read end [0] and write end [1]; -1 while no instance exists.
        int signalPipe[2] = {-1, -1};
        // Indexed like quitSignals, so the destructor puts back each signal's own previous action.
        struct sigaction previousActions[quitSignals.size()];

        extern "C" void WriteSignalToPipe(int signalNumber)
        {
            // write may change errno while the interrupted code is still using it. Restoring errno
            // hides the handler from that code.
            const int savedErrno = errno;
            const unsigned char byte = static_cast<unsigned char>(signalNumber);
            // Async-signal-safe; a full pipe already holds a pending quit.
            [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
            errno = savedErrno;
        }
    }

    QuitOnTerminationSignals::QuitOnTerminationSignals()
    {
        // A second instance would overwrite the first one's pipe and saved actions.
        if (signalPipe[0] != -1)
            throw Pal::RuntimeException("Termination signals are already handled.");
        // Non-blocking, so the handler never stalls on a full pipe and the drain loop stops once
        // the pipe is empty.
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw Pal::RuntimeException("Cannot create the termination signal pipe.");
        // The reader is set up before the handlers are installed, so no byte is written without a
        // notifier to see it.
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitOnTerminationSignals::OnSignalArrived);

        struct sigaction action = {};
        action.sa_handler = &WriteSignalToPipe;
        sigemptyset(&action.sa_mask);
        // SA_RESTART makes system calls interrupted by one of these signals resume instead of
        // failing with EINTR.
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < quitSignals.size(); ++i)
            ::sigaction(quitSignals[i], &action, &previousActions[i]);
    }

    QuitOnTerminationSignals::~QuitOnTerminationSignals()
    {
        // The handlers are restored before the pipe is closed, so a late signal never writes to a
        // closed descriptor.
        for (std::size_t i = 0; i < quitSignals.size(); ++i)
            ::sigaction(quitSignals[i], &previousActions[i], nullptr);
        notifier_.reset();
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }

    void QuitOnTerminationSignals::OnSignalArrived()
    {
        unsigned char byte = 0;
        bool any = false;
        // Drains every pending byte. byte ends as the last signal's number, so SIGINT followed by
        // SIGTERM logs SIGTERM.
        while (::read(signalPipe[0], &byte, 1) == 1)
            any = true;
        if (!any)
            return;
        PAL_LOG(Pal::Logging::Info, "Quitting on signal " << static_cast<int>(byte) << ".");
        QCoreApplication::quit();
    }
}
