/*
 * Builds fake system file trees and checks that GetUsableMemoryBytes returns the smaller of the
 * machine's total memory and the limits found for the process's control groups. Each case writes a
 * meminfo file, the process's group list, and limit files under a temporary root. That root's path
 * is then passed in place of the real filesystem root.
 */
#include "Pal/SystemMemory.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // One gibibyte, 2^30 bytes.
    constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

    TEST(SystemMemoryTest, TheSmallestOfTheMachinesMemoryAndEveryMemoryGroupAboveTheProcess)
    {
        struct Case
        {
            std::string name;
            std::vector<std::pair<std::string, std::string>> files;
            std::uint64_t expected;
        };
        // 25165824 kB times 1024 is 25769803776 bytes, which is 24 × 2^30, so a case with no
        // tighter limit expects 24 GiB.
        const std::string meminfo = "MemTotal:       25165824 kB\nMemFree:        1000 kB\n"; // 24 GiB
        const std::string noLimitV1 = "9223372036854771712\n";
        // In the v2 cases, the limit files are looked up from the process's own group upward
        // toward the mount, and "max" imposes no limit. For example, "/a/b" with "max" at b and
        // 4294967296 at a yields 4 GiB.
        const std::vector<Case> cases{
            {"no group", {{"proc/meminfo", meminfo}, {"proc/self/cgroup", "0::/\n"}}, 24 * GiB},
            // Debian 12: control group v2, a service's group below the mount.
            {"v2 group",
             {{"proc/meminfo", meminfo},
              {"proc/self/cgroup", "0::/system.slice/vantoreld.service\n"},
              {"sys/fs/cgroup/system.slice/vantoreld.service/memory.max", "2147483648\n"},
              {"sys/fs/cgroup/system.slice/memory.max", "max\n"}},
             2 * GiB},
            // A parent group's limit holds for its children too.
            {"v2 parent",
             {{"proc/meminfo", meminfo},
              {"proc/self/cgroup", "0::/a/b\n"},
              {"sys/fs/cgroup/a/b/memory.max", "max\n"},
              {"sys/fs/cgroup/a/memory.max", "4294967296\n"}},
             4 * GiB},
            // A container sees its own group at the mount.
            {"v2 container",
             {{"proc/meminfo", meminfo}, {"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/memory.max", "3221225472\n"}},
             3 * GiB},
            // Control group v1: the memory controller's hierarchy; "unlimited" is a huge number.
            {"v1 group",
             {{"proc/meminfo", meminfo},
              {"proc/self/cgroup", "5:devices:/\n4:memory:/jobs/one\n0::/\n"},
              {"sys/fs/cgroup/memory/memory.limit_in_bytes", noLimitV1},
              {"sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "1073741824\n"}},
             GiB},
            {"v1 unlimited",
             {{"proc/meminfo", meminfo},
              {"proc/self/cgroup", "4:memory,cpu:/jobs/one\n"},
              {"sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", noLimitV1}},
             24 * GiB},
            // A group larger than the machine does not raise it.
            {"group above the machine",
             {{"proc/meminfo", meminfo}, {"proc/self/cgroup", "0::/big\n"}, {"sys/fs/cgroup/big/memory.max", "68719476736\n"}},
             24 * GiB},
        };
        // A fresh temporary folder for each case keeps one case's files from being read by the
        // next.
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            TestSupport::TemporaryFolder root;
            for (const auto& [path, content] : test.files)
                root.WriteFile(path, content);
            EXPECT_EQ(test.expected, Pal::GetUsableMemoryBytes(root.NarrowPath()));
        }
        // With no root given, the real system is read; only a positive result can be checked
        // there.
        EXPECT_GT(Pal::GetUsableMemoryBytes(), 0u);
    }
}
