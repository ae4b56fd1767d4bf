#include "Pal/Logging/FileLogging.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Vantorel/Applications/TolvanrixGui/ApplicationIdentity.h"
#include "Vantorel/Applications/TolvanrixGui/ProgramShutdown.h"
#include "Vantorel/Applications/TolvanrixGui/QmlTypes.h"
#include "Vantorel/Applications/TolvanrixGui/QuitOnTerminationSignals.h"
#include "Vantorel/Applications/TolvanrixGui/Resources.h"
#include "Vantorel/Applications/TolvanrixGui/Retranslation.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/MainModel.h"
#include "Vantorel/Core/Paths.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>

#include <clocale>
#include <exception>
#include <iostream>
#include <memory>

namespace
{
    // Logs "Stopped" however the scope of the event loop is left.
    class StoppedLogger
    {
    public:
        StoppedLogger() = default;
        ~StoppedLogger() { PAL_LOG(Pal::Logging::Info, "Stopped"); }
        StoppedLogger(const StoppedLogger&) = delete;
        StoppedLogger& operator=(const StoppedLogger&) = delete;
    };

    int RunProgram(int argc, char* argv[])
    {
        using namespace Vantorel::Applications;

        // Before Qt exists, so that nothing depends on the linker having kept them.
        TolvanrixGui::RegisterUiResources();
        TolvanrixGui::RegisterTranslationResources();

        QGuiApplication application(argc, argv);
        // Qt sets the user's locale; numbers in files and on the wire must not follow it.
        std::setlocale(LC_NUMERIC, "C");
        TolvanrixGui::SetApplicationIdentity();
        QQmlApplicationEngine engine;
        TolvanrixGui::RegisterQmlTypes(QStringLiteral("Defines only"));

        std::shared_ptr<TolvanrixModel::IMainModel> model =
            TolvanrixModel::MainModel::Create(Vantorel::Core::Paths::GetClientApplicationID());
        auto viewModel = std::make_unique<TolvanrixGui::ViewModels::MainViewModel>(model);
        engine.rootContext()->setContextProperty(QStringLiteral("gl_main"), viewModel.get());
        TolvanrixGui::RetranslateOnLanguageChange(viewModel->GetInternationalizationViewModel(), engine);
        engine.load(QUrl(QStringLiteral("qrc:///Views/MainWindow.qml")));
        if (engine.rootObjects().isEmpty())
        {
            // Without a window nobody could ever end the event loop.
            PAL_LOG(Pal::Logging::Info, "Cannot load the main window.");
            engine.rootContext()->setContextProperty(QStringLiteral("gl_main"), static_cast<QObject*>(nullptr));
            return 1;
        }

        QObject::connect(
            &application, &QCoreApplication::aboutToQuit, &application,
            [&] { TolvanrixGui::OnAboutToQuit(viewModel, engine.rootContext(), model); }, Qt::DirectConnection);
        const TolvanrixGui::QuitOnTerminationSignals quitOnSignals;

        const StoppedLogger stoppedLogger;
        PAL_LOG(Pal::Logging::Info, "Starting");
        const int exitCode = application.exec();
        if (viewModel)
            engine.rootContext()->setContextProperty(QStringLiteral("gl_main"), static_cast<QObject*>(nullptr));
        return exitCode;
    }
}

// The desktop program. Takes no options of its own; Qt gets the arguments unchanged.
int main(int argc, char* argv[])
{
    const Pal::Network::NetworkInitializer network;
    // Without its log the program does not start: every later failure would go unrecorded.
    std::unique_ptr<Pal::Logging::LoggerPair> loggers;
    try
    {
        loggers = Pal::Logging::InitializeFileLogging(Vantorel::Core::Paths::GetLogFilePath());
    }
    catch (const std::exception& e)
    {
        std::cerr << "Cannot set up the log: " << e.what() << std::endl;
        return 1;
    }

    int exitCode = 1;
    try
    {
        exitCode = RunProgram(argc, argv);
    }
    catch (const std::exception& e)
    {
        PAL_LOG(Pal::Logging::Info, e.what());
    }
    catch (...)
    {
        PAL_LOG(Pal::Logging::Info, "Unexpected fatal error.");
    }

    Pal::Logging::ShutdownFileLogging(std::move(loggers));
    return exitCode;
}
