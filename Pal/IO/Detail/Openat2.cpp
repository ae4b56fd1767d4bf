/*
 * Calls openat2 directly through syscall, retrying up to eight times on EINTR or EAGAIN.
 */
#include "Pal/IO/Detail/Openat2.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Pal::IO::Detail
{
    int OpenAt2(int folder, const char* path, std::uint64_t flags, std::uint64_t mode, std::uint64_t resolve)
    {
        constexpr int MaxKernelRetries = 8;
        open_how how{};
        how.flags = flags | O_CLOEXEC;
        how.mode = mode;
        how.resolve = resolve;
        for (int attempt = 0; attempt < MaxKernelRetries; ++attempt)
        {
            const long descriptor = ::syscall(SYS_openat2, folder, path, &how, sizeof(how));
            if (descriptor >= 0)
                return static_cast<int>(descriptor);
            if (errno != EINTR && errno != EAGAIN)
                return -1;
        }
        // After eight failed tries the caller sees EAGAIN, even when the last try was interrupted.
        errno = EAGAIN;
        return -1;
    }
}
