#pragma once

#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
    // The root model's single worker in a model test: posted actions wait, in posting order, until the
    // test runs them, so that a test decides when, and whether, they run.
    class QueuedRunner : public Vantorel::Applications::TolvanrixModel::IRunTaskOnBackgroundThread
    {
    public:
        struct Posted
        {
            std::function<void()> action;
            std::string debugName;
            std::optional<int> errorCode;
        };

        // A failure that RunAllRecordingFailures caught, with the code the user would see: a user
        // error's own code, else the action's.
        struct Failure
        {
            std::string action;
            std::optional<int> code;
            std::string text;
        };

        bool IsBackgroundThreadAvailable() override { return true; }

        void RunTaskOnBackgroundThread(const std::function<void()>& action, const std::string& debugName,
                                       std::optional<int> errorCode) override
        {
            posted.push_back({action, debugName, errorCode});
            names.push_back(debugName);
            codes.push_back(errorCode);
        }

        // Runs the waiting actions in order, and those they post, each taken off the queue before it
        // runs; the first failure escapes and the actions after it stay waiting.
        void RunAll()
        {
            for (int ran = 0; ran < MaximumRuns && !posted.empty(); ++ran)
                TakeFirst().action();
        }

        // The same, but every failure is recorded and the next action runs; returns the texts of the
        // failures of this call.
        std::vector<std::string> RunAllRecordingFailures()
        {
            std::vector<std::string> texts;
            for (int ran = 0; ran < MaximumRuns && !posted.empty(); ++ran)
            {
                const Posted next = TakeFirst();
                try
                {
                    next.action();
                }
                catch (const Vantorel::Core::Types::Exceptions::UserException& e)
                {
                    failures.push_back({next.debugName, static_cast<int>(e.GetCode()), e.what()});
                    texts.push_back(e.what());
                }
                catch (const std::exception& e)
                {
                    failures.push_back({next.debugName, next.errorCode, e.what()});
                    texts.push_back(e.what());
                }
            }
            return texts;
        }

        // Runs the action posted last alone; its failure escapes.
        void RunLast()
        {
            const Posted last = std::move(posted.back());
            posted.pop_back();
            last.action();
        }

        // The actions waiting to run.
        std::vector<Posted> posted;
        // The debug names and user error codes of every action ever posted, in posting order.
        std::vector<std::string> names;
        std::vector<std::optional<int>> codes;
        std::vector<Failure> failures;

    private:
        // Bounds a run whose actions keep posting more.
        static constexpr int MaximumRuns = 100;

        Posted TakeFirst()
        {
            Posted first = std::move(posted.front());
            posted.erase(posted.begin());
            return first;
        }
    };
}
