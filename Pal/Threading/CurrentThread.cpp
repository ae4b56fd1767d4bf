#include "Pal/Threading/CurrentThread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Pal::Threading
{
    namespace
    {
        // The kernel's limit for a thread name, without the terminating null.
        constexpr std::size_t MaximumNameLength = 15;

        bool IsUtf8Continuation(char c)
        {
            return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        }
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
        std::string shortName = name;
        if (shortName.size() > MaximumNameLength)
        {
            std::size_t length = MaximumNameLength;
            // Never leave half a UTF-8 character at the end.
            while (length > 0 && IsUtf8Continuation(shortName[length]))
                --length;
            shortName.resize(length);
        }
        // Naming is an aid only; a refusal is not an error of the caller.
        pthread_setname_np(pthread_self(), shortName.c_str());
    }

    std::uint32_t GetCurrentThreadId()
    {
        return static_cast<std::uint32_t>(syscall(SYS_gettid));
    }
}
