#pragma once

#include <cstdint>
#include <string>

namespace Pal
{
    // True while a tracer (a debugger) is attached to the process.
    bool IsDebuggerAttached();

    // When a debugger is attached, announces on standard output and sleeps the given seconds,
    // giving the developer time to set breakpoints; otherwise returns at once.
    void DelayForDebugger(std::int64_t seconds);

    // Moving a window or console to another monitor while debugging is a Windows convenience;
    // here these do nothing and report false.
    using WindowHandle = void*;
    bool MoveWindowToOtherMonitor(WindowHandle window);
    bool MoveConsoleWindowToOtherMonitor();
    bool MoveConsoleToOtherMonitorIfDebugging();
    bool MoveConsoleToOtherMonitorIfDebugging(WindowHandle window);

    namespace Detail
    {
        // The TracerPid field of a /proc/<pid>/status text; 0 when absent or unreadable.
        std::int64_t TracerPidFromStatus(const std::string& statusText);
    }
}
