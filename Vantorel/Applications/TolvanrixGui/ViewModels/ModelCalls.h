#pragma once

#include <exception>
#include <memory>
#include <utility>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // What the call gives for the model, or the fallback when the model is gone or the call throws. The
    // exception is first handed to onFailure (where a view model that tells the user or the log about
    // failures does so).
    template <typename Model, typename Result, typename Call, typename OnFailure>
    Result ReadFromModel(const std::weak_ptr<Model>& weakModel, Result fallback, Call&& call, OnFailure&& onFailure)
    {
        const auto model = weakModel.lock();
        if (!model)
        {
            return fallback;
        }
        try
        {
            return std::forward<Call>(call)(*model);
        }
        catch (const std::exception& failure)
        {
            std::forward<OnFailure>(onFailure)(failure);
            return fallback;
        }
    }

    template <typename Model, typename Result, typename Call>
    Result ReadFromModel(const std::weak_ptr<Model>& weakModel, Result fallback, Call&& call)
    {
        return ReadFromModel(weakModel, std::move(fallback), std::forward<Call>(call), [](const std::exception&) {});
    }

    // Runs the call on the model unless it is gone; a throw goes to onFailure and no further.
    template <typename Model, typename Call, typename OnFailure>
    void WriteToModel(const std::weak_ptr<Model>& weakModel, Call&& call, OnFailure&& onFailure)
    {
        const auto model = weakModel.lock();
        if (!model)
        {
            return;
        }
        try
        {
            std::forward<Call>(call)(*model);
        }
        catch (const std::exception& failure)
        {
            std::forward<OnFailure>(onFailure)(failure);
        }
    }

    template <typename Model, typename Call>
    void WriteToModel(const std::weak_ptr<Model>& weakModel, Call&& call)
    {
        WriteToModel(weakModel, std::forward<Call>(call), [](const std::exception&) {});
    }

    // One sub-model of the model, as its getter gives it; none without a model.
    template <typename Model, typename Get>
    auto SubModel(const std::shared_ptr<Model>& model, Get get) -> decltype(((*model).*get)())
    {
        if (!model)
        {
            return nullptr;
        }
        return ((*model).*get)();
    }

    // Makes the listener the one the model tells of its changes; nothing without a model.
    template <typename Model, typename SetListener, typename Listener>
    void AttachListener(const std::shared_ptr<Model>& model, SetListener setListener, Listener* listener)
    {
        if (model)
        {
            ((*model).*setListener)(listener);
        }
    }

    // Leaves the model without a listener, unless the model is gone already.
    template <typename Model, typename SetListener>
    void DetachListener(const std::weak_ptr<Model>& weakModel, SetListener setListener)
    {
        if (const auto model = weakModel.lock())
        {
            ((*model).*setListener)(nullptr);
        }
    }
}
