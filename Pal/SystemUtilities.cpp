/*
 * Wraps POSIX and glibc calls for process facts, error text, environment variables, heap trimming
 * and sizing, the descriptor limit, argument conversion and fixed platform names. On failure some
 * functions fall back to a default (one processor, empty text), GetUserName logs and returns empty
 * text, and the descriptor-limit function throws a RuntimeException. ReleaseFreedHeapMemory keeps
 * counters under a mutex so that concurrent callers share trim passes.
 */
#include "Pal/SystemUtilities.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"

#include <malloc.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace Pal
{
    namespace
    {
        // strerror_r comes in two shapes: the GNU one returns the text, the XSI one fills the buffer.
        [[maybe_unused]] const char* ErrorTextOf(const char* result, const char*)
        {
            return result;
        }

        // Overload resolution on strerror_r's return type picks the matching form; the XSI form
        // returns 0 on success, and any other result gives null, which the caller turns into empty
        // text.
        [[maybe_unused]] const char* ErrorTextOf(int result, const char* buffer)
        {
            return result == 0 ? buffer : nullptr;
        }

        // A template, so the narrow and wide lookups share one check.
        template <typename Text>
        void CheckVariableName(const Text& name)
        {
            if (name.empty())
                Throw("Environment variable name must not be empty");
        }
    }

    std::string GetUserName()
    {
        long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf gives -1 when it has no suggestion; 1024 bytes are used then.
        std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
        passwd entry{};
        passwd* found = nullptr;
        // Each ERANGE doubles the buffer: starting from 1024 bytes, the eighth and last attempt
        // has 131,072. If every attempt fails, the error is logged and an empty name returned.
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            const int result = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
            if (result == ERANGE)
            {
                buffer.resize(buffer.size() * 2);
                continue;
            }
            // A zero result with found left null means the effective user has no entry.
            if (result == 0 && found != nullptr && found->pw_name != nullptr)
                return found->pw_name;
            break;
        }
        PAL_LOG(Logging::Error, "GetUserName");
        return std::string();
    }

    std::int32_t GetProcessId()
    {
        return static_cast<std::int32_t>(getpid());
    }

    std::int32_t GetProcessorCount()
    {
        const long count = sysconf(_SC_NPROCESSORS_ONLN);
        // sysconf returns -1 on failure; the count then falls back to one.
        return count > 0 ? static_cast<std::int32_t>(count) : 1;
    }

    std::string GetSystemErrorMessage(std::int32_t code)
    {
        if (code == 0)
            return std::string();
        char buffer[256] = {};
        const char* text = ErrorTextOf(strerror_r(code, buffer, sizeof buffer), buffer);
        if (text == nullptr)
            return std::string();
        std::string message(text);
        // Callers append the text to their own sentence, so it carries no closing punctuation.
        while (!message.empty() &&
               (message.back() == '\n' || message.back() == '\r' || message.back() == '.' || message.back() == ' '))
            message.pop_back();
        return message;
    }

    std::string GetLastErrorMessage()
    {
        return GetSystemErrorMessage(errno);
    }

    bool GetEnvironmentVariable(const std::string& name, std::string& value)
    {
        CheckVariableName(name);
        // Cleared first, so a false result always leaves value empty.
        value.clear();
        const char* found = std::getenv(name.c_str());
        if (found == nullptr)
            return false;
        value = found;
        return true;
    }

    bool GetEnvironmentVariable(const std::wstring& name, std::wstring& value)
    {
        CheckVariableName(name);
        value.clear();
        std::string narrowValue;
        if (!GetEnvironmentVariable(ToUtf8(name), narrowValue))
            return false;
        try
        {
            // An invalid UTF-8 value makes the conversion throw std::range_error; it is caught and
            // reported as false, with value still empty.
            value = ToUtf16(narrowValue);
        }
        catch (const std::range_error&)
        {
            return false;
        }
        return true;
    }

    void ReleaseFreedHeapMemory()
    {
        // One pass over every thread's heap at a time, and none of its own for a caller whose memory a
        // pass begun after it asked gives back: many sessions that end large requests at once cost two
        // passes, not one each contending with the others for the heaps' locks.
        static std::mutex mutex;
        static std::condition_variable passEnded;
        // Guarded by mutex: passes are numbered in the order they begin, and end in that order.
        static std::uint64_t passesBegun = 0;
        static std::uint64_t passesEnded = 0;
        static bool passRunning = false;
        std::unique_lock<std::mutex> lock(mutex);
        // Waits for the first pass that begins after this call, not for one already running.
        // Example: if pass 3 is running, this caller needs pass 4; callers arriving while pass 4
        // runs need pass 5, which one of them runs while the others wait for it.
        const std::uint64_t firstPassAfterAsking = passesBegun + 1;
        while (passesEnded < firstPassAfterAsking)
        {
            if (passRunning)
            {
                passEnded.wait(lock);
                continue;
            }
            passRunning = true;
            ++passesBegun;
            // The lock is released for the trim, so other callers can register and wait instead of
            // blocking on the mutex.
            lock.unlock();
            // A padding of 0 gives back as much free memory as the allocator can.
            malloc_trim(0);
            lock.lock();
            passRunning = false;
            ++passesEnded;
            passEnded.notify_all();
        }
    }

    void MapLargeHeapBlocksAlways()
    {
        // Setting the threshold at all is what stops the allocator from moving it.
        if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(MappedHeapBlockBytes)) != 1)
            PAL_LOG(Logging::Warning, "Cannot set the heap's mapping threshold");
    }

    std::size_t HeapBlockBytes(std::size_t requested)
    {
        constexpr std::size_t SizeWord = sizeof(std::size_t);
        constexpr std::size_t Alignment = 16;
        constexpr std::size_t Smallest = 32;
        constexpr std::size_t Page = 4096;
        // A mapped block is whole pages, with two size words.
        if (requested >= MappedHeapBlockBytes)
            return (requested + 2 * SizeWord + Page - 1) / Page * Page;
        // Example: 100 bytes plus 8 is 108, which rounds up to 112; a 1-byte request rounds to 16
        // and is raised to 32.
        return std::max(Smallest, (requested + SizeWord + Alignment - 1) / Alignment * Alignment);
    }

    void RaiseOpenDescriptorLimit()
    {
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
            Throw(GetLastErrorMessage());
        // Already at the hard limit: nothing to do, and the soft limit is never lowered.
        if (limit.rlim_cur >= limit.rlim_max)
            return;
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            Throw(GetLastErrorMessage());
    }

    std::vector<std::string> ArgumentsToStrings(int argc, const char* const* argv)
    {
        std::vector<std::string> arguments;
        // A null argv gives an empty list whatever argc says; null entries become empty strings.
        if (argv == nullptr)
            return arguments;
        for (int index = 0; index < argc; ++index)
            arguments.emplace_back(argv[index] != nullptr ? argv[index] : "");
        return arguments;
    }

    std::vector<std::string> WideArgumentsToUtf8(int argc, const wchar_t* const* argv)
    {
        std::vector<std::string> arguments;
        if (argv == nullptr)
            return arguments;
        for (int index = 0; index < argc; ++index)
            arguments.push_back(argv[index] != nullptr ? ToUtf8(argv[index]) : std::string());
        return arguments;
    }

    const std::string& GetOperatingSystemName()
    {
        static const std::string name = "Linux";
        return name;
    }

    const std::string& GetArchitectureName()
    {
#if defined(__x86_64__)
        static const std::string name = "x86_64";
#elif defined(__aarch64__)
        static const std::string name = "aarch64";
#elif defined(__i386__)
        static const std::string name = "i686";
#elif defined(__arm__)
        static const std::string name = "arm";
#elif defined(__riscv) && __riscv_xlen == 64
        static const std::string name = "riscv64";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        static const std::string name = "ppc64le";
#elif defined(__s390x__)
        static const std::string name = "s390x";
#else
        static const std::string name = "unknown";
#endif
        return name;
    }

    const std::string& GetBuildConfigurationName()
    {
#ifdef NDEBUG
        static const std::string name = "Release";
#else
        static const std::string name = "Debug";
#endif
        return name;
    }

    const std::string& GetLineEnding()
    {
        // Built once on the first call and shared by every later one.
        static const std::string ending = GetLineEndingText();
        return ending;
    }

    const char* GetLineEndingText()
    {
        return "\n";
    }

    std::string GetThisComputerDisplayName()
    {
        return "This PC";
    }
}
