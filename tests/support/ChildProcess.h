#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace TlsTests
{
    // A program started from the test with its standard input and output (error merged) on pipes.
    // Every wait is bounded; destroying it kills the program if it still runs and reaps it.
    class ChildProcess
    {
    public:
        explicit ChildProcess(const std::vector<std::string>& arguments);
        ~ChildProcess();
        ChildProcess(const ChildProcess&) = delete;
        ChildProcess& operator=(const ChildProcess&) = delete;

        void WriteInput(const std::string& text);
        void CloseInput();

        // Reads output until it contains the text or the time runs out; true when found.
        bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
        // Everything read from the output so far.
        const std::string& Output() const { return output; }

        // Sends the signal to the program while it runs.
        void SendSignal(int signal);
        // The exit code once the program ends within the time, reading its output meanwhile.
        std::optional<int> WaitForExit(std::chrono::milliseconds limit);

    private:
        // Reads what arrives within the time: the byte count, 0 for nothing, -1 at the end of the output.
        int ReadSome(std::chrono::milliseconds limit);
        void Kill();

        pid_t pid = -1;
        int inputDescriptor = -1;
        int outputDescriptor = -1;
        bool outputEnded = false;
        std::optional<int> exitCode;
        std::string output;
    };

    // Runs the program to its end within the time and returns its exit code (-1 when it did not end)
    // and its output.
    int RunProgram(const std::vector<std::string>& arguments, std::string& output,
                   std::chrono::milliseconds limit = std::chrono::seconds(60));
}
