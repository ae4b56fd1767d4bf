#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModel.h"

#include <QQmlContext>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui
{
    // The quit handler, run on the GUI thread when the event loop ends. Stops the view models from
    // waiting for the GUI thread, detaches QML, stops and shuts down the model, and destroys the view
    // model and then (with the last reference) the model, so that every model thread has ended before
    // the event loop returns. Resets both of main's pointers.
    void OnAboutToQuit(std::unique_ptr<ViewModels::MainViewModel>& viewModel, QQmlContext* rootContext,
                       std::shared_ptr<TolvanrixModel::IMainModel>& model);
}
