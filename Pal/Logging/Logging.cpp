#include "Pal/Logging/Logging.h"

#include <atomic>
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

        std::mutex sinkMutex;
        Sink sink;
        std::atomic<bool> hasCallback{false};

        Sink CurrentSink()
        {
            std::lock_guard<std::mutex> lock(sinkMutex);
            return sink;
        }
    }

    void SetLogCallback(LogCallback callback, void* context)
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        sink.callback = callback;
        sink.context = callback == nullptr ? nullptr : context;
        hasCallback = callback != nullptr;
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
        const Sink current = CurrentSink();
        if (current.callback != nullptr)
            current.callback(level, current.context, text.c_str());
    }
}
