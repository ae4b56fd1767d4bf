#include "Pal/Logging/Logging.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Pal::Logging
{
    namespace
    {
        std::atomic<LogLevel> globalLevel{Info};

        // The callback and its context change together; a reader must never see one without the other.
        struct Sink
        {
            LogCallback callback = nullptr;
            void* context = nullptr;
        };

        // The callback runs without the lock, so that a slow sink never holds up other threads'
        // records and a callback may log itself. A replacement therefore waits until every call
        // into the sink it replaces has returned: once SetLogCallback returns, the old context
        // (file logging's loggers) may be destroyed. Calls are counted per generation of the
        // sink; only the current and the one just retired can have calls under way.
        std::mutex sinkMutex;
        std::condition_variable retiredCallsEnded;
        Sink sink;
        std::uint64_t generation = 0;
        int callsOnCurrent = 0;
        int callsOnRetired = 0;
        std::atomic<bool> hasCallback{false};
    }

    void SetLogCallback(LogCallback callback, void* context)
    {
        std::unique_lock<std::mutex> lock(sinkMutex);
        // A replacement still waiting for its own retired calls finishes first.
        retiredCallsEnded.wait(lock, [] { return callsOnRetired == 0; });
        sink.callback = callback;
        sink.context = callback == nullptr ? nullptr : context;
        hasCallback = callback != nullptr;
        ++generation;
        callsOnRetired = callsOnCurrent;
        callsOnCurrent = 0;
        retiredCallsEnded.wait(lock, [] { return callsOnRetired == 0; });
        // Another replacement may be waiting to begin.
        retiredCallsEnded.notify_all();
    }

    void SetDebugLevel()
    {
        globalLevel = Debug;
    }

    LogLevel GlobalLevel()
    {
        return globalLevel;
    }

    void SetGlobalLevel(LogLevel level)
    {
        globalLevel = level;
    }

    bool IsLogEnabled(LogLevel level)
    {
        return level != 0 && level <= globalLevel;
    }

    bool HasLogCallback()
    {
        return hasCallback;
    }

    void Log(LogLevel level, const std::string& text)
    {
        if (IsLogEnabled(level))
            LogAlways(level, text);
    }

    void LogAlways(LogLevel level, const std::string& text)
    {
        if (!hasCallback)
            return;
        Sink current;
        std::uint64_t callGeneration = 0;
        {
            std::lock_guard<std::mutex> lock(sinkMutex);
            if (sink.callback == nullptr)
                return;
            current = sink;
            callGeneration = generation;
            ++callsOnCurrent;
        }
        struct CallEnd
        {
            std::uint64_t callGeneration;
            ~CallEnd()
            {
                std::lock_guard<std::mutex> lock(sinkMutex);
                if (callGeneration == generation)
                {
                    --callsOnCurrent;
                }
                else if (--callsOnRetired == 0)
                {
                    retiredCallsEnded.notify_all();
                }
            }
        } end{callGeneration};
        current.callback(level, current.context, text.c_str());
    }
}
