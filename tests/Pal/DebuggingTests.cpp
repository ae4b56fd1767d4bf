/*
 * Tests the Pal debugging helpers: reading the tracer pid out of a process status text, detecting
 * a tracer from inside a forked child, and checking that the delay, window-moving and COM helpers
 * do nothing here.
 */
#include "Pal/ComInitializer.h"
#include "Pal/Debugging.h"

#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Debugging, TracerPidIsReadFromTheStatusText)
{
    struct Case
    {
        const char* text;
        std::int64_t pid;
    };
    // The pid is 0 when the TracerPid line is missing or not numeric, or the text is empty; a last
    // line without a newline still parses.
    const Case cases[] = {
        {"Name:\tvantorel\nState:\tS (sleeping)\nTracerPid:\t0\nUid:\t1000\n", 0},
        {"Name:\tvantorel\nTracerPid:\t4242\nUid:\t1000\n", 4242},
        {"TracerPid:\t17", 17},
        {"Name:\tvantorel\n", 0},
        {"TracerPid:\tgarbage\n", 0},
        {"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Pal::Detail::TracerPidFromStatus(c.text), c.pid);
    }
}

TEST(Debugging, ATracedProcessSeesItsDebugger)
{
    // Forked so the child can ask to be traced by this process without affecting the test process
    // itself.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        // The parent becomes the tracer; report what the child sees through its exit code.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(2);
        _exit(Pal::IsDebuggerAttached() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 2 means PTRACE_TRACEME itself failed, so the child's answer would say nothing
    // about detection.
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "tracing is not permitted here";
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(Debugging, WithoutADebuggerNothingWaits)
{
    if (Pal::IsDebuggerAttached())
        GTEST_SKIP() << "running under a debugger";
    // Would sleep for a day if it believed a debugger were attached.
    Pal::DelayForDebugger(86400);
    // Zero and negative delays must also return at once.
    Pal::DelayForDebugger(0);
    Pal::DelayForDebugger(-1);
}

TEST(Debugging, WindowAndComHelpersDoNothing)
{
    int window = 0;
    EXPECT_FALSE(Pal::MoveWindowToOtherMonitor(&window));
    EXPECT_FALSE(Pal::MoveConsoleWindowToOtherMonitor());
    EXPECT_FALSE(Pal::MoveConsoleToOtherMonitorIfDebugging());
    EXPECT_FALSE(Pal::MoveConsoleToOtherMonitorIfDebugging(&window));

    // Both constructor forms must report that nothing was initialized.
    const Pal::ComInitializer multiThreaded;
    const Pal::ComInitializer apartment(true);
    EXPECT_FALSE(multiThreaded.IsInitialized());
    EXPECT_FALSE(apartment.IsInitialized());
}
