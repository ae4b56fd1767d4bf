/*
 * Finds the memory the process may use by starting from the machine's total and lowering it to
 * every control-group memory limit that applies. It reads the limit files at the top of the v2 and
 * v1 mounts, then, for each line of /proc/self/cgroup, the files of the named group and of every
 * group above it. A file that is missing, unreadable, "max", zero, not a number or at least 2^60
 * counts as no limit. Every path is prefixed by root, so a test can supply its own tree.
 */
#include "Pal/SystemMemory.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace Pal
{
    namespace
    {
        // Beyond this a group's limit stands for "none" (control group v1 writes 2^63 rounded down to
        // a page).
        constexpr std::uint64_t NoLimitFrom = std::uint64_t{1} << 60;

        // Only the file's first whitespace-separated word is read.
        std::optional<std::uint64_t> ReadLimit(const std::string& path)
        {
            std::ifstream file(path);
            std::string text;
            if (!file || !(file >> text) || text == "max")
                return std::nullopt;
            std::uint64_t value = 0;
            std::istringstream number(text);
            if (!(number >> value) || value == 0 || value >= NoLimitFrom)
                return std::nullopt;
            return value;
        }

        // Takes MemTotal from meminfo, in kibibytes: "MemTotal: 16384 kB" gives 16,777,216 bytes.
        // The sysconf fallback (physical pages times page size) is used only without a root, so a
        // test tree lacking meminfo yields no total.
        std::optional<std::uint64_t> ReadMachineMemory(const std::string& root)
        {
            std::ifstream meminfo(root + "/proc/meminfo");
            std::string line;
            while (std::getline(meminfo, line))
            {
                if (line.rfind("MemTotal:", 0) != 0)
                    continue;
                // Skips the nine characters of "MemTotal:".
                std::istringstream fields(line.substr(9));
                std::uint64_t kib = 0;
                if (fields >> kib && kib > 0)
                    return kib * 1024;
            }
            if (!root.empty())
                return std::nullopt;
            const long pages = sysconf(_SC_PHYS_PAGES);
            const long pageSize = sysconf(_SC_PAGESIZE);
            if (pages <= 0 || pageSize <= 0)
                return std::nullopt;
            return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
        }

        // The smallest limit of the group at path below the hierarchy's mount and of every group above.
        void LowerToGroupLimits(const std::string& mount, std::string groupPath, const char* file,
                                std::uint64_t& usable)
        {
            // Walks up one path component at a time: "/a/b" reads mount/a/b/file, then
            // mount/a/file, then mount//file, and stops once the path is empty.
            for (;;)
            {
                if (const std::optional<std::uint64_t> limit = ReadLimit(mount + groupPath + "/" + file))
                    usable = std::min(usable, *limit);
                if (groupPath.empty() || groupPath == "/")
                    return;
                const std::size_t slash = groupPath.find_last_of('/');
                groupPath = slash == std::string::npos ? std::string() : groupPath.substr(0, slash);
            }
        }
    }

    std::uint64_t GetUsableMemoryBytes()
    {
        return GetUsableMemoryBytes(std::string());
    }

    std::uint64_t GetUsableMemoryBytes(const std::string& root)
    {
        // Without a machine total, the largest 64-bit value stands in until a group limit lowers
        // it.
        std::uint64_t usable = ReadMachineMemory(root).value_or(std::numeric_limits<std::uint64_t>::max());
        const std::string cgroups = root + "/sys/fs/cgroup";
        // A process in a container sees its own group as the root of the hierarchy: the mount's own
        // files count too.
        LowerToGroupLimits(cgroups, std::string(), "memory.max", usable);
        LowerToGroupLimits(cgroups + "/memory", std::string(), "memory.limit_in_bytes", usable);
        std::ifstream membership(root + "/proc/self/cgroup");
        std::string line;
        while (std::getline(membership, line))
        {
            // "hierarchy:controllers:path"; v2 has hierarchy 0 and no controllers.
            const std::size_t first = line.find(':');
            // A line with fewer than two colons leaves second at npos and is skipped.
            const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second == std::string::npos)
                continue;
            const std::string controllers = line.substr(first + 1, second - first - 1);
            // Everything after the second colon is the path, colons included.
            const std::string path = line.substr(second + 1);
            if (controllers.empty())
                LowerToGroupLimits(cgroups, path, "memory.max", usable);
            else
            {
                std::istringstream names(controllers);
                std::string name;
                // v1 lists controllers separated by commas, as in "cpu,cpuacct"; only a list
                // naming memory is followed into the memory hierarchy.
                while (std::getline(names, name, ','))
                {
                    if (name == "memory")
                        LowerToGroupLimits(cgroups + "/memory", path, "memory.limit_in_bytes", usable);
                }
            }
        }
        // With no meminfo and no group limits, this is the 64-bit maximum.
        return usable;
    }
}
