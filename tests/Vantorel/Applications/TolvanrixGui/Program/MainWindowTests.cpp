// Loads the main window as the program does, over a real root model, and tears it down with the
// program's quit handler.
#include "Vantorel/Applications/TolvanrixGui/ApplicationIdentity.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/ProgramShutdown.h"
#include "Vantorel/Applications/TolvanrixGui/QmlTypes.h"
#include "Vantorel/Applications/TolvanrixGui/Resources.h"
#include "Vantorel/Applications/TolvanrixGui/Retranslation.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/MainModel.h"
#include "Vantorel/Core/Paths.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel;
    using Vantorel::Applications::TolvanrixModel::IMainModel;
    using Vantorel::Applications::TolvanrixModel::MainModel;

    // The files this window is made of; the views it loads on demand are checked by their own tests.
    bool IsMainWindowFile(const QUrl& url)
    {
        const QString path = url.path();
        return path == "/Views/MainWindow.qml" || path.startsWith("/Views/Utilities/") ||
               path.startsWith("/Styles/") || path.startsWith("/Controls/");
    }

    // Each test gets its own engine, model and view model over a temporary data folder.
    class MainWindowTests : public ::testing::Test
    {
    protected:
        // Runs once per suite, before any window exists, because the scene graph backend must be
        // chosen before the first window is created.
        static void SetUpTestSuite()
        {
            // No OpenGL under the offscreen platform.
            QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
            Vantorel::Applications::TolvanrixGui::RegisterUiResources();
            Vantorel::Applications::TolvanrixGui::RegisterTranslationResources();
            Vantorel::Applications::TolvanrixGui::RegisterQmlTypes(QStringLiteral("Defines only"));
        }

        void SetUp() override
        {
            engine = std::make_unique<QQmlApplicationEngine>();
            // Collects QML warnings instead of letting them only be printed. OwnErrors later
            // filters them down to the main window's own files.
            QObject::connect(engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
                for (const auto& error : list)
                    errors.push_back(error);
            });
            // A real model with a fresh id, shared with the view model built from it.
            model = MainModel::Create(Pal::Guid::NewGuid());
            viewModel = std::make_unique<MainViewModel>(model);
            // Exception messages raised by the view model are recorded, and tests expect none.
            QObject::connect(viewModel.get(), &MainViewModel::exceptionMessage,
                             [this](const QString& message) { messages.push_back(message.toStdString()); });
            // Exposed under the name the QML uses, before any load.
            engine->rootContext()->setContextProperty(QStringLiteral("gl_main"), viewModel.get());
            // Links the internationalization view model to this engine, so a language change
            // retranslates loaded windows.
            Vantorel::Applications::TolvanrixGui::RetranslateOnLanguageChange(
                viewModel->GetInternationalizationViewModel(), *engine);
        }

        // What the end of the program's event loop does: the window's own quit handler, the program's,
        // then the deferred deletions, before the engine and its window go.
        void TearDown() override
        {
            // Calls releaseTabs on each root object before quitting. The call's result is ignored,
            // so roots without that method are skipped.
            for (QObject* object : engine->rootObjects())
                QMetaObject::invokeMethod(object, "releaseTabs");
            // Skipped when a test has already run the quit handler, which sets both pointers to
            // null.
            if (viewModel || model)
                Vantorel::Applications::TolvanrixGui::OnAboutToQuit(viewModel, engine->rootContext(), model);
            // Runs objects queued for deferred deletion while the engine still exists, before the
            // engine and its windows are destroyed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            engine.reset();
        }

        // Returns the collected warnings whose URL belongs to the main window, as strings for
        // readable test output.
        std::vector<std::string> OwnErrors() const
        {
            std::vector<std::string> own;
            for (const auto& error : errors)
            {
                if (IsMainWindowFile(error.url()))
                    own.push_back(error.toString().toStdString());
            }
            return own;
        }

        QQuickWindow* Load()
        {
            engine->load(QUrl(QStringLiteral("qrc:///Views/MainWindow.qml")));
            // A failed load leaves no root objects, so the caller gets null.
            if (engine->rootObjects().isEmpty())
                return nullptr;
            return qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        }

        // Declared before dataFolders, which is built from it. Members are constructed in
        // declaration order and destroyed in reverse.
        TestSupport::TemporaryFolder root;
        TestSupport::DataFolderOverride dataFolders{root};
        std::unique_ptr<QQmlApplicationEngine> engine;
        std::shared_ptr<IMainModel> model;
        std::unique_ptr<MainViewModel> viewModel;
        QList<QQmlError> errors;
        std::vector<std::string> messages;
    };

    TEST_F(MainWindowTests, TheWindowLoadsWithoutErrorsAndStartsTheModel)
    {
        QQuickWindow* window = Load();
        ASSERT_NE(nullptr, window);

        EXPECT_EQ("Vantorel", window->title().toStdString());
        EXPECT_TRUE(window->isVisible());
        // Checks the width the window opens with.
        EXPECT_EQ(1280, window->width());
        // The window asked for the initial load when it was complete: the model runs and polls.
        EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return viewModel->GetVersion() == "7.7"; }));
        // A LED state that changes over time shows the background polling is running, not just the
        // first load.
        const bool firstLed = viewModel->GetBackgroundThreadLedState();
        EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return viewModel->GetBackgroundThreadLedState() != firstLed; }));
        EXPECT_EQ(std::vector<std::string>{}, OwnErrors());
        EXPECT_EQ(std::vector<std::string>{}, messages);
    }

    TEST_F(MainWindowTests, TheQuitHandlerStopsEverythingAndSavesTheSettings)
    {
        ASSERT_NE(nullptr, Load());
        ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return viewModel->GetVersion() == "7.7"; }));
        // Removes the settings file first, so its existence afterwards proves the quit handler
        // wrote it.
        const std::filesystem::path settings(Vantorel::Core::Paths::GetSettingsFilePath());
        std::filesystem::remove(settings);

        // Takes the pointers by reference and sets them to null, as the next two checks show.
        Vantorel::Applications::TolvanrixGui::OnAboutToQuit(viewModel, engine->rootContext(), model);

        EXPECT_EQ(nullptr, viewModel);
        EXPECT_EQ(nullptr, model);
        EXPECT_TRUE(engine->rootContext()->contextProperty(QStringLiteral("gl_main")).value<QObject*>() == nullptr);
        EXPECT_TRUE(std::filesystem::exists(settings));
        // The window outlives the view model until the engine goes; its bindings cope without gl_main.
        QCoreApplication::processEvents();
        EXPECT_EQ(std::vector<std::string>{}, OwnErrors());
    }

    TEST_F(MainWindowTests, AnotherLanguageTranslatesTheOpenWindowsTexts)
    {
        QQuickWindow* window = Load();
        ASSERT_NE(nullptr, window);
        auto* hint = window->findChild<QObject*>(QStringLiteral("connectHint"));
        ASSERT_NE(nullptr, hint);
        EXPECT_EQ("Click the <b>+</b> to connect to a Vantorel", hint->property("text").toString().toStdString());
        auto& internationalization = viewModel->GetInternationalizationViewModel();

        // Checked right after the call with no event processing, so the retranslation must take
        // effect synchronously.
        internationalization.changeLanguage("fr");
        EXPECT_EQ("Cliquez sur <b>+</b> pour vous connecter à un Vantorel",
                  hint->property("text").toString().toStdString());

        internationalization.changeLanguage("en");
        EXPECT_EQ("Click the <b>+</b> to connect to a Vantorel", hint->property("text").toString().toStdString());
        EXPECT_EQ(std::vector<std::string>{}, OwnErrors());
    }

    TEST_F(MainWindowTests, AMessageIsShownInTheMessageBoxAndFurtherOnesAreDroppedWhileItIsOpen)
    {
        QQuickWindow* window = Load();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return viewModel->GetVersion() == "7.7"; }));

        // Two messages back to back: the second arrives while the first box is open, so it must be
        // dropped.
        viewModel->ShowMessageToUser("first");
        viewModel->ShowMessageToUser("second");

        auto* box = window->property("messageWindow").value<QQuickWindow*>();
        ASSERT_NE(nullptr, box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ("first", box->property("messageText").toString().toStdString());
        EXPECT_EQ("Information", box->property("captionText").toString().toStdString());
        EXPECT_EQ("Warning", box->property("imageType").toString().toStdString());
        EXPECT_EQ("OK", box->property("buttonType").toString().toStdString());

        // Closed, it destroys itself; the next message gets a fresh one, and the dropped one never shows.
        box->close();
        // Closing the box schedules its deletion. Running the deferred deletions clears
        // messageWindow.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(nullptr, window->property("messageWindow").value<QQuickWindow*>());
        // Further events must not bring up the dropped "second" message.
        QCoreApplication::processEvents();
        EXPECT_EQ(nullptr, window->property("messageWindow").value<QQuickWindow*>());
        viewModel->ShowMessageToUser("third");
        box = window->property("messageWindow").value<QQuickWindow*>();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ("third", box->property("messageText").toString().toStdString());
        box->close();
        EXPECT_EQ(std::vector<std::string>{}, OwnErrors());
    }

    TEST_F(MainWindowTests, TheAboutWindowShowsTheVersionCentredOverTheMainWindow)
    {
        QQuickWindow* window = Load();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return viewModel->GetVersion() == "7.7"; }));

        // invokeMethod returns false when the window has no such method, so a misspelled name
        // fails the test.
        ASSERT_TRUE(QMetaObject::invokeMethod(window, "raiseAboutWindow"));

        auto* about = window->property("aboutWindow").value<QQuickWindow*>();
        ASSERT_NE(nullptr, about);
        EXPECT_TRUE(about->isVisible());
        EXPECT_EQ("About Vantorel", about->title().toStdString());
        EXPECT_EQ(400, about->width());
        EXPECT_EQ(220, about->height());
        // Horizontal centring: with the 1280-wide window, about->x() equals window->x() + 440.
        EXPECT_EQ(window->x() + (window->width() - 400) / 2, about->x());
        bool versionShown = false;
        // Searches every child object for a text property equal to the version string.
        for (QObject* child : about->findChildren<QObject*>())
            versionShown = versionShown || child->property("text").toString() == "7.7";
        EXPECT_TRUE(versionShown);
        about->close();
        EXPECT_EQ(std::vector<std::string>{}, OwnErrors());
    }

    // A display name set apart from the application's name makes the platform append " — <name>" to
    // every window's title ("Transfer Limit — Vantorel"). The display name must follow the application's
    // name, which shows that none was set.
    TEST_F(MainWindowTests, TheProgramSetsNoDisplayNameThatThePlatformWouldAppendToTitles)
    {
        // Temporarily renames the application to "probe". If no display name was set, Qt reports
        // the application name as the display name. The original name is restored before
        // asserting, so a failure does not leak into later tests.
        Vantorel::Applications::TolvanrixGui::SetApplicationIdentity();
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        const QString displayed = QGuiApplication::applicationDisplayName();
        QCoreApplication::setApplicationName(name);
        EXPECT_EQ("probe", displayed.toStdString());
    }

    // The version of the program file, and the program icon in each of its sizes on every window.
    TEST_F(MainWindowTests, TheWindowCarriesTheProgramsIconAndTheProgramItsVersion)
    {
        // The identity is set before loading, so the window can take the icon from the
        // application.
        Vantorel::Applications::TolvanrixGui::SetApplicationIdentity();
        QQuickWindow* window = Load();
        ASSERT_NE(nullptr, window);

        EXPECT_EQ("Vantorel", QCoreApplication::applicationName().toStdString());
        EXPECT_EQ("Vantorel", QGuiApplication::applicationDisplayName().toStdString());
        EXPECT_EQ("7.7.0.0", QCoreApplication::applicationVersion().toStdString());
        EXPECT_EQ("vantorel", QGuiApplication::desktopFileName().toStdString());
        const QList<QSize> sizes = window->icon().availableSizes();
        // Each listed size must be among the icon's available sizes, and the 48-pixel pixmap must
        // render.
        for (int size : {16, 24, 32, 48})
            EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        EXPECT_FALSE(window->icon().pixmap(48, 48).toImage().isNull());
    }
}
