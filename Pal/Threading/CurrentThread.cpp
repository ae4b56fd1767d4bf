#include "Pal/Threading/CurrentThread.h"

#include "Pal/Text/Utf8.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Pal::Threading
{
    namespace
    {
        // The kernel's limit for a thread name, without the terminating null.
        constexpr std::size_t MaximumNameLength = 15;
    }

    void SetThreadName(const char* name)
    {
        if (name == nullptr || *name == '\0')
            return;
        SetThreadName(std::string(name));
    }

    void SetThreadName(const std::string& name)
    {
        if (name.empty())
            return;
        const std::string shortName = CutUtf8(name, MaximumNameLength);
        // Naming is an aid only; a refusal is not an error of the caller.
        pthread_setname_np(pthread_self(), shortName.c_str());
    }

    std::uint32_t GetCurrentThreadId()
    {
        return static_cast<std::uint32_t>(syscall(SYS_gettid));
    }
}
