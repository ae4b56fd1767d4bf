#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Pal
{
    // The name of the user the process runs as, in UTF-8; empty (and logged) when it cannot be found.
    std::string GetUserName();
    std::int32_t GetProcessId();
    std::int32_t GetProcessorCount();

    // The system's text for an errno value, without a trailing full stop or line end; empty for 0.
    std::string GetSystemErrorMessage(std::int32_t code);
    // The text of the calling thread's errno.
    std::string GetLastErrorMessage();

    // Reads an environment variable. The value is cleared first; false when the variable is unset
    // (or, for the wide form, when its value is not valid UTF-8). An empty name throws.
    bool GetEnvironmentVariable(const std::string& name, std::string& value);
    bool GetEnvironmentVariable(const std::wstring& name, std::wstring& value);

    // Gives the whole free pages of the heap back to the system. The allocator keeps what a large
    // piece of work freed (a parsed document of megabytes) for later use; a long-running process
    // that will not need it soon calls this after such work, so that it does not hold the pages.
    // Thread-safe: callers at the same time share passes (each returns once a pass begun after it
    // called has ended).
    void ReleaseFreedHeapMemory();

    // Every heap block of MappedHeapBlockBytes or more is mapped on its own and unmapped when freed.
    // The allocator otherwise raises that threshold to the largest such block freed so far, and then
    // carves the next megabytes of transient documents and lists out of the per-thread heaps, where
    // they stay resident long after they are freed. For a long-running process with many threads;
    // call once at its start, before other threads run.
    void MapLargeHeapBlocksAlways();
    constexpr std::size_t MappedHeapBlockBytes = 128 * 1024;
    // What the heap takes for an allocation of that many bytes, for a record that counts what it holds:
    // glibc's 64-bit chunks, the size word added and rounded up to 16 bytes, 32 at least; whole pages
    // for a block of MappedHeapBlockBytes or more, which may be mapped on its own.
    std::size_t HeapBlockBytes(std::size_t requested);

    // Raises the soft limit of the descriptors this process may hold open to its hard limit; never
    // lowers it. For a server, whose pending connections, sessions, transfers and files all hold
    // descriptors beyond what a service gets by default (1,024 under systemd). Throws a
    // RuntimeException with the system's text when the limit cannot be read or set.
    void RaiseOpenDescriptorLimit();

    std::vector<std::string> ArgumentsToStrings(int argc, const char* const* argv);
    std::vector<std::string> WideArgumentsToUtf8(int argc, const wchar_t* const* argv);

    // Fixed names of the platform the program was built for.
    const std::string& GetOperatingSystemName();
    const std::string& GetArchitectureName();
    const std::string& GetBuildConfigurationName();
    const std::string& GetLineEnding();
    const char* GetLineEndingText();
    std::string GetThisComputerDisplayName();
}
