/*
 * Detects a debugger by reading the TracerPid line of /proc/self/status, where a nonzero value
 * means a tracer is attached. The startup delay is built on that test. The monitor-moving calls
 * have no behaviour here and always return false.
 */
#include "Pal/Debugging.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace Pal
{
    namespace Detail
    {
        std::int64_t TracerPidFromStatus(const std::string& statusText)
        {
            std::istringstream lines(statusText);
            std::string line;
            const std::string key = "TracerPid:";
            while (std::getline(lines, line))
            {
                // Only a line that starts with the key counts, and the first such line decides the
                // result.
                if (line.compare(0, key.size(), key) != 0)
                    continue;
                std::istringstream value(line.substr(key.size()));
                std::int64_t pid = 0;
                // The >> operator skips whitespace after the colon, so "TracerPid:\t1234" gives
                // 1234, while a non-number gives 0.
                if (value >> pid)
                    return pid;
                return 0;
            }
            return 0;
        }
    }

    bool IsDebuggerAttached()
    {
        std::ifstream status("/proc/self/status");
        // An unreadable status file is taken to mean that no debugger is attached.
        if (!status)
            return false;
        std::ostringstream text;
        text << status.rdbuf();
        return Detail::TracerPidFromStatus(text.str()) != 0;
    }

    void DelayForDebugger(std::int64_t seconds)
    {
        if (!IsDebuggerAttached())
            return;
        std::cout << "Deliberate delay for debugger: " << seconds << " seconds" << std::endl;
        // Zero or negative seconds only print the message.
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }

    bool MoveWindowToOtherMonitor(WindowHandle)
    {
        return false;
    }

    bool MoveConsoleWindowToOtherMonitor()
    {
        return false;
    }

    bool MoveConsoleToOtherMonitorIfDebugging()
    {
        return false;
    }

    bool MoveConsoleToOtherMonitorIfDebugging(WindowHandle)
    {
        return false;
    }
}
