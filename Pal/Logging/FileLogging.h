#pragma once

#include "Pal/Logging/Logging.h"

#include <spdlog/common.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace spdlog
{
    class logger;
    namespace details
    {
        class thread_pool;
    }
}

namespace Pal::Logging
{
    class DrainDeadline;

    // What file logging installs as the facade's context: the rotating file logger, then the
    // standard-output logger. Each logger is asynchronous with its own queue and writer thread.
    struct LoggerPair
    {
        // The writer threads outlive the loggers that post to them, so they are declared first
        // (members are destroyed in reverse order) and drain their queues when released.
        std::shared_ptr<spdlog::details::thread_pool> fileQueue;
        std::shared_ptr<spdlog::details::thread_pool> standardOutputQueue;

        // Shared with both loggers' sinks: once shutdown has waited its limit they drop what is left.
        std::shared_ptr<DrainDeadline> drainDeadline;

        std::shared_ptr<spdlog::logger> fileLogger;
        std::shared_ptr<spdlog::logger> standardOutputLogger;
    };

    constexpr std::size_t LoggerQueueSize = 2500;
    constexpr std::size_t MaximumLogFileSize = 10485760;
    constexpr std::size_t RotatedLogFileCount = 2;
    constexpr const char* FileLoggerName = "vantorel";
    constexpr const char* StandardOutputLoggerName = "vantoreld";
    constexpr const char* LogPattern = "[%Y-%m-%d %H:%M:%S] [%l] %v";
    // How long shutdown waits for the queued records to be written.
    constexpr std::chrono::seconds ShutdownDrainLimit{5};

    // Sets up the file and standard-output loggers on logPath (".txt" is appended to it) and installs
    // them as the logging callback with the global level at debug. Throws when the log folder cannot
    // be made or the file cannot be opened. Call once; ShutdownFileLogging undoes it.
    std::unique_ptr<LoggerPair> InitializeFileLogging(const std::wstring& logPath);

    // Makes the folder of the log file, with its missing parents.
    void CreateLogFolder(const std::wstring& logPath);

    // The facade callback; context is the LoggerPair. A null context does nothing.
    void LoggersCallback(std::int32_t level, void* context, const char* text);

    void WriteToLoggers(const LoggerPair& pair, LogLevel level, const char* text);

    // 1 error, 2 warning, 3 info, anything else debug (printed with an empty level name).
    spdlog::level::level_enum ToLoggerLevel(LogLevel level);

    // The raw text and a line end, for a debugger attached to the process (its console is standard error).
    void WriteToDebugger(const char* text);

    // Removes the callback, then stops both loggers: records already queued are written for at most
    // ShutdownDrainLimit, what is still queued then is dropped, and the writer threads are joined, so a
    // standard output nobody reads never holds the exit. Log calls afterwards write nothing.
    void ShutdownFileLogging(std::unique_ptr<LoggerPair> pair);
}
