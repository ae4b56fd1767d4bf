/*
 * Tests setting and reading the current thread's name and id. Each naming check runs on a fresh
 * std::thread and reads the name back with pthread_getname_np from inside that thread. The checks
 * cover names cut to the system limit without splitting a UTF-8 character, null or empty names
 * that leave an earlier name in place, and an id that matches the kernel's gettid value and
 * differs between threads.
 */
#include "Pal/Threading/CurrentThread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace
{
    // Names a fresh thread and reports the name the system kept.
    std::string NameKeptFor(const std::string& name)
    {
        std::string kept;
        // SetThreadName acts on the calling thread, so the name is set and read on the worker;
        // join orders the worker's write to kept before the return reads it.
        std::thread worker([&] {
            Pal::Threading::SetThreadName(name);
            char buffer[64] = {};
            // If the name cannot be read, kept stays empty and the comparison in the caller fails.
            if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) == 0)
                kept = buffer;
        });
        worker.join();
        return kept;
    }
}

TEST(CurrentThread, NamesTheCallingThread)
{
    struct Case
    {
        std::string name;
        std::string kept;
    };
    // The last case is 14 bytes plus the two-byte é, 16 in all; a plain cut at 15 would keep the
    // lone lead byte 0xC3, so both bytes of é are dropped and 14 remain.
    const Case cases[] = {
        {"UDP: GCollect", "UDP: GCollect"},
        {"123456789012345", "123456789012345"},
        // Longer names are cut to the system's 15 bytes...
        {"UDP: SendQueueWorker", "UDP: SendQueueW"},
        // ...without splitting a UTF-8 character (é is two bytes at positions 14 and 15).
        {"12345678901234\xc3\xa9", "12345678901234"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameKeptFor(c.name), c.kept);
    }
}

TEST(CurrentThread, NullOrEmptyNamesChangeNothing)
{
    std::string kept;
    std::thread worker([&] {
        Pal::Threading::SetThreadName("Worker");
        // The cast selects the const char* form of SetThreadName for a null argument.
        Pal::Threading::SetThreadName(static_cast<const char*>(nullptr));
        Pal::Threading::SetThreadName("");
        char buffer[64] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        kept = buffer;
    });
    worker.join();
    EXPECT_EQ(kept, "Worker");
}

TEST(CurrentThread, IdIsTheKernelThreadId)
{
    // syscall(SYS_gettid) returns the Linux kernel thread id, cast to the 32-bit type
    // GetCurrentThreadId returns.
    EXPECT_EQ(Pal::Threading::GetCurrentThreadId(), static_cast<std::uint32_t>(syscall(SYS_gettid)));
    std::uint32_t other = 0;
    std::thread worker([&] { other = Pal::Threading::GetCurrentThreadId(); });
    worker.join();
    EXPECT_NE(other, Pal::Threading::GetCurrentThreadId());
    // other starts at zero, so a nonzero value also shows that the worker wrote its own id.
    EXPECT_NE(other, 0u);
}
