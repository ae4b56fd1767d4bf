#pragma once

#include <cstdint>
#include <string>

namespace Pal
{
    // The memory this process may use: the machine's, or the limit of its memory group (control
    // group v2 "memory.max", v1 "memory.limit_in_bytes", of the process's own group or any group
    // above it) where that is smaller.
    std::uint64_t GetUsableMemoryBytes();
    // The same, with every file read beneath root ("/proc/meminfo", "/proc/self/cgroup" and the
    // files under "/sys/fs/cgroup"); for tests.
    std::uint64_t GetUsableMemoryBytes(const std::string& root);
}
