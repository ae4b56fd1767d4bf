#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Applications::TolvanrixModel
{
    class IMainModelNotifyErrors;
    class MainModel;

    // One action posted to the root model's worker. It holds the model weakly, so an action that was
    // queued before the model went does nothing.
    struct BackgroundAction
    {
        std::weak_ptr<MainModel> model;
        std::function<void()> action;
        // The poster's name for the action; it only appears in the log when the action fails.
        std::string debugName;
        // The user error to report when the action fails with anything but a UserException.
        std::optional<int> errorCode;

        // Runs the action while the model lives. A std::exception that escapes it is reported through
        // the model's error sink; anything else is swallowed, so the worker goes on with the next action.
        void Run() const;
    };

    // Call only while a failure is being handled: a UserException reaches the sink with its own code; a
    // ReasonedFailure with its code (or errorCode) and its reason; any other std::exception with
    // errorCode (and its reason when withReason, told with the user name a failed login sent), or not at
    // all without one. Nothing without a sink.
    void ReportFailureToUser(IMainModelNotifyErrors* sink, std::optional<int> errorCode, bool withReason = false,
                             const std::optional<std::string>& loginUserName = std::nullopt);
}
