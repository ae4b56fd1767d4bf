/*
 * Starts a program with posix_spawnp and lets a test feed its standard input, read its standard
 * output and error from one shared pipe, and wait on it with deadlines. ReadSome is the only place
 * output is collected. WaitForOutput and WaitForExit call it in loops bounded by a steady-clock
 * deadline, so the output buffer grows only while the test waits. Once the program is reaped, its
 * status is cached in exitCode, and SendSignal and Kill check that cache so they never act on a
 * reaped pid. The destructor closes input, kills and reaps a program still running, then closes
 * the output pipe.
 */
#include "support/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The spawned program inherits the test's environment as it is at spawn time, including any
// variable an override has set.
extern char** environ;

namespace TlsTests
{
    namespace
    {
        using Clock = std::chrono::steady_clock;

        int RemainingMilliseconds(Clock::time_point deadline)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // A passed deadline gives 0, never a negative poll timeout, which would wait forever.
            // A remainder under one millisecond also truncates to 0 and so counts as expired.
            return left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }

        void ClosePipe(int pipe[2])
        {
            for (int i = 0; i < 2; ++i)
                if (pipe[i] >= 0)
                    close(pipe[i]);
        }
    }

    ChildProcess::ChildProcess(const std::vector<std::string>& arguments)
    {
        int input[2] = {-1, -1};
        int outputPipe[2] = {-1, -1};
        // Both pipes are close-on-exec so the parent's ends never reach the program, while the
        // dup2 actions give the child descriptors 0, 1 and 2 without that flag.
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(outputPipe, O_CLOEXEC) != 0)
        {
            ClosePipe(input);
            throw std::runtime_error("Cannot create the pipes of a child process");
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDERR_FILENO);

        // The pointers borrow the strings in arguments, which outlive the spawn call, and the
        // trailing null ends the list as exec requires.
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);

        const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes the child's ends so that reading sees the end of output once every
        // holder of the write end has closed it.
        close(input[0]);
        close(outputPipe[1]);
        inputDescriptor = input[1];
        outputDescriptor = outputPipe[0];
        // The parent ends are closed here because a constructor that throws never reaches the
        // destructor.
        if (result != 0)
        {
            pid = -1;
            close(inputDescriptor);
            close(outputDescriptor);
            throw std::runtime_error("Cannot start " + arguments.front());
        }
    }

    ChildProcess::~ChildProcess()
    {
        CloseInput();
        Kill();
        if (outputDescriptor >= 0)
            close(outputDescriptor);
    }

    void ChildProcess::WriteInput(const std::string& text)
    {
        std::size_t written = 0;
        // The loop continues because write may take only part of the text; after CloseInput it
        // writes nothing and returns.
        while (written < text.size() && inputDescriptor >= 0)
        {
            const ssize_t count = write(inputDescriptor, text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                throw std::runtime_error("Cannot write to a child process");
            written += static_cast<std::size_t>(count);
        }
    }

    void ChildProcess::CloseInput()
    {
        if (inputDescriptor >= 0)
            close(inputDescriptor);
        inputDescriptor = -1;
    }

    int ChildProcess::ReadSome(std::chrono::milliseconds limit)
    {
        if (outputEnded)
            return -1;
        // When the program closes its output, poll wakes with POLLHUP and the read below returns
        // 0.
        pollfd entry = {outputDescriptor, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(limit.count())) <= 0)
            return 0;
        char buffer[4096];
        const ssize_t count = read(outputDescriptor, buffer, sizeof(buffer));
        if (count > 0)
        {
            output.append(buffer, static_cast<std::size_t>(count));
            return static_cast<int>(count);
        }
        if (count < 0 && errno == EINTR)
            return 0;
        // Zero bytes or a non-interrupt error ends reading for good, and later calls return -1
        // without polling.
        outputEnded = true;
        return -1;
    }

    bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds limit)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        // The search covers the whole collected output, so text split across two reads, or read by
        // an earlier call, is still found.
        while (output.find(text) == std::string::npos)
        {
            const int left = RemainingMilliseconds(deadline);
            // On time up or end of output the text is checked once more, since the last read may
            // have completed it.
            if (left == 0 || ReadSome(std::chrono::milliseconds(left)) < 0)
                return output.find(text) != std::string::npos;
        }
        return true;
    }

    std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        while (!exitCode)
        {
            int status = 0;
            // With WNOHANG the call returns 0 while the program runs, so the loop keeps its own
            // deadline instead of blocking.
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
            {
                // A normal exit gives its status, and death by a signal gives 128 plus the signal
                // number, e.g. SIGTERM (15) gives 143.
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            const int left = RemainingMilliseconds(deadline);
            if (left == 0)
                break;
            // Keeps the pipe drained so the program never blocks on a full output.
            if (ReadSome(std::chrono::milliseconds(std::min(left, 50))) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 10)));
        }
        // What the program wrote before it ended.
        while (exitCode && ReadSome(std::chrono::milliseconds(0)) > 0)
        {
        }
        // Later calls return the cached code without calling waitpid again.
        return exitCode;
    }

    void ChildProcess::SendSignal(int signal)
    {
        // After reaping, the pid may belong to another process, so a known exit code stops the
        // signal.
        if (pid > 0 && !exitCode)
            kill(pid, signal);
    }

    void ChildProcess::Kill()
    {
        if (pid <= 0 || exitCode)
            return;
        // SIGKILL cannot be caught, so the blocking waitpid below returns once the program dies;
        // 137 is recorded without reading the status.
        kill(pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        exitCode = 128 + SIGKILL;
    }

    int RunProgram(const std::vector<std::string>& arguments, std::string& output, std::chrono::milliseconds limit)
    {
        ChildProcess process(arguments);
        // Closing input lets a program that reads standard input see its end instead of waiting
        // for more.
        process.CloseInput();
        const std::optional<int> code = process.WaitForExit(limit);
        output = process.Output();
        // When -1 is returned, the process destructor kills and reaps the program as RunProgram
        // returns.
        return code ? *code : -1;
    }
}
