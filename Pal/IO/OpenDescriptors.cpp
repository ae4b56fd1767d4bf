/*
 * Tells whether a file is open through any descriptor other than the given one.
 * HasOtherOpenDescriptors asks for a write lease first; only when that probe gives no answer does
 * it fall back to the scan. The scan matches the device and inode of every descriptor listed under
 * /proc/<pid>/fd against the given file's.
 */
#include "Pal/IO/Detail/PosixHandles.h"
#include "Pal/IO/OpenDescriptors.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        using Detail::DirectoryStream;

        // A decimal number made only of digits, or -1.
        long ParseNumber(const char* text)
        {
            // Without this check strtol would read an empty name as 0, with end already at the
            // terminator.
            if (*text == '\0')
                return -1;
            // "self" in /proc stops at 's' and "-1" parses negative, so both give -1 and are
            // skipped by the callers.
            char* end = nullptr;
            const long value = std::strtol(text, &end, 10);
            return (*end == '\0' && value >= 0) ? value : -1;
        }
    }

    std::optional<bool> HasOtherOpenDescriptorsByLease(int descriptor)
    {
        // Another process opening the file while the lease is held makes the kernel signal the
        // holder. SIGIO would end this process; SIGURG is ignored unless someone handles it.
        if (::fcntl(descriptor, F_SETSIG, SIGURG) != 0)
            return std::nullopt;

        // Stays empty when the lease fails with an error other than EAGAIN or EBUSY, which sends
        // HasOtherOpenDescriptors to the scan.
        std::optional<bool> answer;
        if (::fcntl(descriptor, F_SETLEASE, F_WRLCK) == 0)
        {
            ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
            answer = false;
        }
        else if (errno == EAGAIN || errno == EBUSY)
        {
            answer = true;
        }
        ::fcntl(descriptor, F_SETSIG, 0);
        return answer;
    }

    bool HasOtherOpenDescriptorsByScan(int descriptor)
    {
        // When the given descriptor cannot be stat'd, the answer is false, not open elsewhere.
        struct stat own{};
        if (::fstat(descriptor, &own) != 0)
            return false;

        const long self = static_cast<long>(::getpid());
        DirectoryStream processes("/proc");
        if (!processes.IsOpen())
            return false;
        while (const char* processName = processes.NextName())
        {
            const long pid = ParseNumber(processName);
            if (pid < 0)
                continue;
            // A process whose fd folder cannot be opened (gone, or not permitted) is passed over
            // unseen.
            DirectoryStream descriptors("/proc/" + std::string(processName) + "/fd");
            if (!descriptors.IsOpen())
                continue;
            while (const char* descriptorName = descriptors.NextName())
            {
                const long number = ParseNumber(descriptorName);
                // In this process the given descriptor and the one DirectoryStream holds on this
                // fd folder are not counted as others.
                if (number < 0 || (pid == self && (number == descriptor || number == descriptors.Descriptor())))
                    continue;
                struct stat other{};
                // Flags 0 follow the /proc link, so the device and inode compared are those of the
                // open file itself.
                if (::fstatat(descriptors.Descriptor(), descriptorName, &other, 0) == 0 &&
                    other.st_dev == own.st_dev && other.st_ino == own.st_ino)
                    return true;
            }
        }
        return false;
    }

    bool HasOtherOpenDescriptors(int descriptor)
    {
        if (const auto byLease = HasOtherOpenDescriptorsByLease(descriptor))
            return *byLease;
        return HasOtherOpenDescriptorsByScan(descriptor);
    }
}
