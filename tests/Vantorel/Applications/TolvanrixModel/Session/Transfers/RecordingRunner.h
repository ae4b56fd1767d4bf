#pragma once

#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
    // Keeps the posted background actions so that a test decides when, and whether, they run.
    class RecordingRunner : public Vantorel::Applications::TolvanrixModel::IRunTaskOnBackgroundThread
    {
    public:
        struct Posted
        {
            std::function<void()> action;
            std::string debugName;
            std::optional<int> errorCode;
        };

        bool IsBackgroundThreadAvailable() override { return true; }

        void RunTaskOnBackgroundThread(const std::function<void()>& action, const std::string& debugName,
                                       std::optional<int> errorCode) override
        {
            posted.push_back({action, debugName, errorCode});
        }

        // Runs the actions posted so far, in order, and forgets them.
        void RunAll()
        {
            std::vector<Posted> actions = std::move(posted);
            posted.clear();
            for (const Posted& item : actions)
                item.action();
        }

        std::vector<Posted> posted;
    };
}
