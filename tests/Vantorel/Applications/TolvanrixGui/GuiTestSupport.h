#pragma once

#include "Pal/Logging/Logging.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace GuiTests
{
    // One QGuiApplication for the whole test program (the tests run with the offscreen platform).
    // Register it once per test program: static auto* env = GuiTests::RegisterGuiApplication();
    // The application is kept until the process ends: the platform plugin's screens are only reachable
    // through it, and tearing it down leaves them behind as leaks of Qt's own.
    class GuiApplicationEnvironment : public testing::Environment
    {
    public:
        void SetUp() override
        {
            static int argc = 1;
            static char name[] = "vantorel_gui_tests";
            static char* argv[] = {name, nullptr};
            // Deliberately never destroyed (see above).
            static QGuiApplication* const application = std::make_unique<QGuiApplication>(argc, argv).release();
            (void)application;
        }
    };

    inline testing::Environment* RegisterGuiApplication()
    {
        return testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);
    }

    // Runs the GUI thread's event loop until the condition holds; false when it still does not after
    // a generous bound, so that a fault fails the test instead of hanging it.
    inline bool ProcessEventsUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Waits until the flag is set, without running the GUI thread's event loop (as when the program joins
    // a model's worker); false when it is still not set after a generous bound.
    inline bool WaitWithoutEvents(const std::atomic<bool>& flag)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!flag && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return flag;
    }

    // Collects every log record while it lives, at every level.
    class LogCapture
    {
    public:
        LogCapture() : previousLevel_(Pal::Logging::GlobalLevel())
        {
            Pal::Logging::SetGlobalLevel(Pal::Logging::Debug);
            Pal::Logging::SetLogCallback(&LogCapture::Collect, this);
        }

        ~LogCapture()
        {
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            Pal::Logging::SetGlobalLevel(previousLevel_);
        }

        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        std::vector<std::pair<Pal::Logging::LogLevel, std::string>> Records() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return records_;
        }

        bool Contains(Pal::Logging::LogLevel level, const std::string& text) const
        {
            for (const auto& record : Records())
            {
                if (record.first == level && record.second == text)
                    return true;
            }
            return false;
        }

        std::vector<std::string> TextsStartingWith(const std::string& prefix) const
        {
            std::vector<std::string> texts;
            for (const auto& record : Records())
            {
                if (record.second.compare(0, prefix.size(), prefix) == 0)
                    texts.push_back(record.second);
            }
            return texts;
        }

    private:
        static void Collect(std::int32_t level, void* context, const char* text)
        {
            auto* self = static_cast<LogCapture*>(context);
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->records_.emplace_back(level, text);
        }

        Pal::Logging::LogLevel previousLevel_;
        mutable std::mutex mutex_;
        std::vector<std::pair<Pal::Logging::LogLevel, std::string>> records_;
    };
}
