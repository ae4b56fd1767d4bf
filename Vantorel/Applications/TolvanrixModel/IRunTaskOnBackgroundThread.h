#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Applications::TolvanrixModel
{
    // Runs the model's work that needs the engine or the network on the root model's single
    // "MainModel" worker, one action at a time in posting order. The root model implements it; the
    // sub-models hold it weakly and post nothing once it is gone.
    class IRunTaskOnBackgroundThread
    {
    public:
        virtual ~IRunTaskOnBackgroundThread() = default;

        // The model is started and its task service still accepts work.
        virtual bool IsBackgroundThreadAvailable() = 0;

        // Posts a copy of the action and returns at once; dropped silently while the model is not
        // started. A failure of the action is reported to the user as a user error: a UserException
        // with its own code, any other std::exception with errorCode (nothing without one).
        virtual void RunTaskOnBackgroundThread(const std::function<void()>& action, const std::string& debugName,
                                               std::optional<int> errorCode) = 0;
    };

    // The body of a background action: it captures the model weakly and does nothing once the model
    // is gone by the time the worker reaches it.
    template <typename Model, typename Body>
    std::function<void()> WhileModelLives(std::weak_ptr<Model> model, Body body)
    {
        return [model = std::move(model), body = std::move(body)]() {
            if (const std::shared_ptr<Model> locked = model.lock())
                body(*locked);
        };
    }

    // Posts work on a sub-model through the weakly held runner, the model held as above. False when
    // the runner is gone and nothing was posted.
    template <typename Model, typename Work>
    bool PostToModel(const std::weak_ptr<IRunTaskOnBackgroundThread>& runner, std::weak_ptr<Model> model, Work work,
                     const std::string& debugName, std::optional<int> errorCode)
    {
        const std::shared_ptr<IRunTaskOnBackgroundThread> locked = runner.lock();
        if (!locked)
            return false;
        locked->RunTaskOnBackgroundThread(WhileModelLives(std::move(model), std::move(work)), debugName, errorCode);
        return true;
    }
}
