#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace Pal::Logging
{
    // 1 error, 2 warning, 3 info, 4 debug; 0 is never enabled.
    using LogLevel = std::int32_t;
    constexpr LogLevel Error = 1;
    constexpr LogLevel Warning = 2;
    constexpr LogLevel Info = 3;
    constexpr LogLevel Debug = 4;

    using LogCallback = void (*)(std::int32_t level, void* context, const char* text);

    // Thread safety: every function may be called from any thread. The callback is called without a
    // lock, from whatever thread logs, possibly from several at once.

    // Installs the callback and its context; a null callback removes logging. Returns once no call
    // into the callback it replaced is under way, so the old context may then be destroyed. Must not
    // be called from within the callback.
    void SetLogCallback(LogCallback callback, void* context);
    void SetDebugLevel();
    LogLevel GlobalLevel();
    void SetGlobalLevel(LogLevel level);

    bool IsLogEnabled(LogLevel level);
    bool HasLogCallback();

    // Hands the text to the callback when the level is enabled and a callback is installed.
    void Log(LogLevel level, const std::string& text);
    // The same without the level test.
    void LogAlways(LogLevel level, const std::string& text);

    // A fresh stream with booleans printed as true/false.
    inline std::ostringstream MakeLogStream()
    {
        std::ostringstream stream;
        stream << std::boolalpha;
        return stream;
    }
}

// Composes and logs a message only when its level is enabled, so a disabled level costs
// one comparison and never evaluates its operands:
//   PAL_LOG(Pal::Logging::Info, "Opened " << path << " in " << ms << " ms");
#define PAL_LOG(level, streamExpression)                                         \
    do                                                                           \
    {                                                                            \
        const ::Pal::Logging::LogLevel palLogLevel_ = (level);                   \
        if (::Pal::Logging::IsLogEnabled(palLogLevel_))                          \
        {                                                                        \
            std::ostringstream palLogStream_ = ::Pal::Logging::MakeLogStream();  \
            palLogStream_ << streamExpression;                                   \
            ::Pal::Logging::Log(palLogLevel_, palLogStream_.str());              \
        }                                                                        \
    } while (false)
