#include "Vantorel/Applications/TolvanrixGui/ProgramShutdown.h"

#include "Pal/Logging/Logging.h"

#include <QCoreApplication>

#include <exception>
#include <functional>

namespace Vantorel::Applications::TolvanrixGui
{
    namespace
    {
        // Every step runs even when an earlier one failed: a step left out could leave a model thread
        // waiting for the GUI thread, and nothing may escape into the event loop.
        void RunStep(const char* name, const std::function<void()>& step)
        {
            try
            {
                step();
            }
            catch (const std::exception& e)
            {
                PAL_LOG(Pal::Logging::Info, "Failure while quitting (" << name << "): " << e.what());
            }
        }
    }

    void OnAboutToQuit(std::unique_ptr<ViewModels::MainViewModel>& viewModel, QQmlContext* rootContext,
                       std::shared_ptr<TolvanrixModel::IMainModel>& model)
    {
        // First, so that a model thread delivering a notification no longer waits for this thread,
        // which is about to wait for the model's worker.
        RunStep("view models", [&] {
            if (viewModel)
                viewModel->Shutdown();
        });
        RunStep("QML", [&] {
            if (rootContext)
                rootContext->setContextProperty(QStringLiteral("gl_main"), static_cast<QObject*>(nullptr));
        });
        RunStep("polling", [&] {
            if (model)
                model->StopBackgroundPolling();
        });
        // Deliveries posted before the block arrive now and are dropped, which releases their senders.
        RunStep("posted events", [] { QCoreApplication::sendPostedEvents(); });
        RunStep("model", [&] {
            if (model)
                model->Shutdown();
        });
        RunStep("view model", [&] { viewModel.reset(); });
        RunStep("model release", [&] { model.reset(); });
    }
}
