#include "Pal/Logging/FileLogging.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Debugging.h"
#include "Pal/Text/Utf8.h"

#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include <poll.h>
#include <unistd.h>

namespace Pal::Logging
{
    // The moment after which the sinks drop records instead of writing them: never while logging
    // runs, the end of the drain limit once shutdown has begun. Lock-free: the writer threads read it.
    class DrainDeadline
    {
    public:
        void Start(std::chrono::steady_clock::duration limit)
        {
            deadline_ = (std::chrono::steady_clock::now() + limit).time_since_epoch().count();
        }

        bool Passed() const { return std::chrono::steady_clock::now().time_since_epoch().count() >= deadline_.load(); }

    private:
        std::atomic<std::chrono::steady_clock::rep> deadline_{std::numeric_limits<std::chrono::steady_clock::rep>::max()};
    };

    namespace
    {
        // Standard output written straight to its descriptor in pieces the descriptor can take without
        // blocking, so a writer waiting on a full pipe notices the shutdown deadline and gives up
        // instead of holding the exit. Nothing stays in a stdio buffer for the exit to flush.
        class StandardOutputSink final : public spdlog::sinks::base_sink<std::mutex>
        {
        public:
            explicit StandardOutputSink(std::shared_ptr<const DrainDeadline> deadline) : deadline_(std::move(deadline)) {}

        protected:
            void sink_it_(const spdlog::details::log_msg& message) override
            {
                if (deadline_->Passed())
                    return;
                spdlog::memory_buf_t formatted;
                formatter_->format(message, formatted);
                WriteAll(formatted.data(), formatted.size());
            }

            void flush_() override {}

        private:
            static constexpr int WaitSliceMilliseconds = 100;

            void WriteAll(const char* data, std::size_t count)
            {
                while (count > 0)
                {
                    pollfd descriptor{STDOUT_FILENO, POLLOUT, 0};
                    const int ready = ::poll(&descriptor, 1, WaitSliceMilliseconds);
                    if (ready < 0 && errno == EINTR)
                        continue;
                    if (ready < 0 || (descriptor.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                        return;
                    if (ready == 0)
                    {
                        if (deadline_->Passed())
                            return;
                        continue;
                    }
                    // A writable pipe takes PIPE_BUF bytes without blocking.
                    const ssize_t written = ::write(STDOUT_FILENO, data, std::min<std::size_t>(count, PIPE_BUF));
                    if (written < 0)
                    {
                        if (errno == EINTR || errno == EAGAIN)
                            continue;
                        return;
                    }
                    data += written;
                    count -= static_cast<std::size_t>(written);
                }
            }

            const std::shared_ptr<const DrainDeadline> deadline_;
        };

        // Passes records to the inner sink until the shutdown deadline has passed, then drops them.
        class DeadlineSink final : public spdlog::sinks::sink
        {
        public:
            DeadlineSink(spdlog::sink_ptr inner, std::shared_ptr<const DrainDeadline> deadline)
                : inner_(std::move(inner)), deadline_(std::move(deadline))
            {
            }

            void log(const spdlog::details::log_msg& message) override
            {
                if (!deadline_->Passed())
                    inner_->log(message);
            }

            void flush() override
            {
                if (!deadline_->Passed())
                    inner_->flush();
            }

            void set_pattern(const std::string& pattern) override { inner_->set_pattern(pattern); }

            void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override
            {
                inner_->set_formatter(std::move(formatter));
            }

        private:
            const spdlog::sink_ptr inner_;
            const std::shared_ptr<const DrainDeadline> deadline_;
        };

        // spdlog's level names are compiled in; the log files have always shown these instead,
        // with nothing between the brackets for debug records.
        class LevelNameFlag : public spdlog::custom_flag_formatter
        {
        public:
            void format(const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& destination) override
            {
                const spdlog::string_view_t name = LevelName(message.level);
                destination.append(name.data(), name.data() + name.size());
            }

            std::unique_ptr<custom_flag_formatter> clone() const override
            {
                return spdlog::details::make_unique<LevelNameFlag>();
            }

        private:
            static spdlog::string_view_t LevelName(spdlog::level::level_enum level)
            {
                switch (level)
                {
                case spdlog::level::err:
                    return "error";
                case spdlog::level::warn:
                    return "warning";
                case spdlog::level::info:
                    return "info";
                default:
                    return "";
                }
            }
        };

        std::unique_ptr<spdlog::formatter> MakeFormatter()
        {
            auto formatter = spdlog::details::make_unique<spdlog::pattern_formatter>();
            formatter->add_flag<LevelNameFlag>('l').set_pattern(LogPattern);
            return formatter;
        }

        std::shared_ptr<spdlog::details::thread_pool> MakeQueue()
        {
            return std::make_shared<spdlog::details::thread_pool>(LoggerQueueSize, 1);
        }

        std::shared_ptr<spdlog::logger> MakeLogger(const char* name, spdlog::sink_ptr sink,
                                                   const std::shared_ptr<spdlog::details::thread_pool>& queue)
        {
            // A full queue blocks the logging thread rather than losing records.
            auto logger = std::make_shared<spdlog::async_logger>(name, std::move(sink), queue,
                                                                 spdlog::async_overflow_policy::block);
            logger->set_formatter(MakeFormatter());
            // spdlog filters nothing; the facade's global level decides.
            logger->set_level(spdlog::level::trace);
            return logger;
        }

        // Asking whether a debugger is attached reads a /proc file, so the answer is kept for a second
        // rather than asked for every record.
        bool DebuggerAttached()
        {
            static std::atomic<std::int64_t> nextCheck{0};
            static std::atomic<bool> attached{false};
            const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count();
            if (now >= nextCheck.load())
            {
                attached = Pal::IsDebuggerAttached();
                nextCheck = now + 1000;
            }
            return attached;
        }

        // spdlog keeps the extension of the base name after the rotation number, so naming the file
        // "x.log.txt" gives the rotated files "x.log.1.txt" and "x.log.2.txt".
        std::string ToFileSinkName(const std::wstring& logPath)
        {
            return Pal::ToUtf8(logPath) + ".txt";
        }
    }

    std::unique_ptr<LoggerPair> InitializeFileLogging(const std::wstring& logPath)
    {
        auto pair = std::make_unique<LoggerPair>();
        CreateLogFolder(logPath);

        pair->fileQueue = MakeQueue();
        pair->standardOutputQueue = MakeQueue();
        pair->drainDeadline = std::make_shared<DrainDeadline>();

        auto fileSink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(ToFileSinkName(logPath), MaximumLogFileSize,
                                                                               RotatedLogFileCount);
        pair->fileLogger = MakeLogger(FileLoggerName, std::make_shared<DeadlineSink>(std::move(fileSink), pair->drainDeadline),
                                      pair->fileQueue);
        pair->fileLogger->flush_on(spdlog::level::trace);

        pair->standardOutputLogger = MakeLogger(StandardOutputLoggerName,
                                                std::make_shared<StandardOutputSink>(pair->drainDeadline),
                                                pair->standardOutputQueue);

        spdlog::register_logger(pair->fileLogger);
        try
        {
            spdlog::register_logger(pair->standardOutputLogger);
        }
        catch (...)
        {
            spdlog::drop(FileLoggerName);
            throw;
        }

        SetDebugLevel();
        SetLogCallback(&LoggersCallback, pair.get());
        return pair;
    }

    void CreateLogFolder(const std::wstring& logPath)
    {
        const std::wstring folder = Pal::IO::GetParentDirectory(logPath);
        if (!folder.empty())
            Pal::IO::CreateDirectories(folder);
    }

    namespace
    {
        bool IsControlCharacter(char character)
        {
            const auto byte = static_cast<unsigned char>(character);
            return byte < 0x20 || byte == 0x7F;
        }

        std::string EscapeControlCharacters(const std::string& text)
        {
            static const char* const digits = "0123456789ABCDEF";
            std::string escaped;
            escaped.reserve(text.size());
            for (const char character : text)
            {
                if (!IsControlCharacter(character))
                {
                    escaped.push_back(character);
                    continue;
                }
                const auto byte = static_cast<unsigned char>(character);
                escaped += "\\x";
                escaped.push_back(digits[byte >> 4]);
                escaped.push_back(digits[byte & 0x0F]);
            }
            return escaped;
        }
    }

    void LoggersCallback(std::int32_t level, void* context, const char* text)
    {
        if (context == nullptr)
            return;
        WriteToLoggers(*static_cast<const LoggerPair*>(context), level, text);
    }

    void WriteToLoggers(const LoggerPair& pair, LogLevel level, const char* text)
    {
        if (text == nullptr)
            return;
        const spdlog::level::level_enum loggerLevel = ToLoggerLevel(level);
        // Names from peers reach the log: a control character in one must not start a line of its
        // own nor drive a terminal, so each is written as "\xNN".
        const std::size_t length = std::strlen(text);
        std::string escaped;
        if (std::any_of(text, text + length, IsControlCharacter))
            escaped = EscapeControlCharacters(std::string(text, length));
        const spdlog::string_view_t data = escaped.empty() ? spdlog::string_view_t(text, length)
                                                           : spdlog::string_view_t(escaped.data(), escaped.size());
        // The text is data: braces and percent signs in it are never read as placeholders.
        if (pair.fileLogger)
            pair.fileLogger->log(loggerLevel, "{}", data);
        if (pair.standardOutputLogger)
            pair.standardOutputLogger->log(loggerLevel, "{}", data);
        if (DebuggerAttached())
            WriteToDebugger(text);
    }

    spdlog::level::level_enum ToLoggerLevel(LogLevel level)
    {
        switch (level)
        {
        case Error:
            return spdlog::level::err;
        case Warning:
            return spdlog::level::warn;
        case Info:
            return spdlog::level::info;
        case Debug:
            return spdlog::level::debug;
        default:
            return spdlog::level::trace;
        }
    }

    void WriteToDebugger(const char* text)
    {
        std::fputs(text, stderr);
        std::fputs("\n", stderr);
    }

    void ShutdownFileLogging(std::unique_ptr<LoggerPair> pair)
    {
        SetLogCallback(nullptr, nullptr);
        if (!pair)
            return;
        pair->drainDeadline->Start(ShutdownDrainLimit);
        for (const auto* logger : {pair->fileLogger.get(), pair->standardOutputLogger.get()})
        {
            if (logger != nullptr)
                spdlog::drop(logger->name());
        }
        // Releasing the loggers and then their queues writes what is still queued and joins the writers;
        // past the deadline the sinks drop records, so the writers end even when a write blocks.
        pair.reset();
    }
}
