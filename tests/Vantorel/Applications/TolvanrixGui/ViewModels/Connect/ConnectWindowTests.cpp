/*
 * Loads the ConnectWindow QML from its resource URL against a real ConnectViewModel and
 * ConnectModel, with a FakeConnectParent supplying bookmarks and receiving connect requests. Tests
 * drive the window as a user would, by setting text, checked and currentIndex on controls found by
 * object name and by triggering named actions, then check the model, the parent and the window's
 * height. Most tests end by asserting that the QML engine printed no warnings. The last test
 * supplies a minimal QML main window so that managing bookmarks can open a settings window and
 * react to its closing.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Connect/ConnectViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/QmlTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Connect/FakeConnectParent.h"
#include "Vantorel/Applications/TolvanrixModel/Connect/ConnectModel.h"

#include <QMetaObject>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using Vantorel::Applications::TolvanrixGui::ViewModels::Connect::ConnectViewModel;
using Vantorel::Applications::TolvanrixModel::Connect::ConnectModel;
using Vantorel::Core::Common::Channel::ChannelType;

namespace
{
    const QString connectWindowUrl = "qrc:///Views/Connect/ConnectWindow.qml";

    struct ConnectWindowFixture : GuiTests::QmlFixture
    {
        // The parent is set before any window or initialize call reads bookmarks or last values.
        ConnectWindowFixture() { model->SetParentCallbacks(parent); }

        // The views go before the view model they read.
        ~ConnectWindowFixture() override { DestroyCreated(); }

        // The view model reaches the QML as the initial property injectedConnectWindowViewModel;
        // on failure the message lists the engine's warnings.
        QObject* CreateWindow()
        {
            QObject* window = Create(connectWindowUrl, {{"injectedConnectWindowViewModel",
                                                         QVariant::fromValue<QObject*>(&viewModel)}});
            EXPECT_NE(nullptr, window) << NoWarnings();
            return window;
        }

        // Joins the engine warnings into one string for failure messages; it is empty when the
        // load printed nothing.
        std::string NoWarnings() const { return Warnings().join("\n").toStdString(); }

        std::shared_ptr<GuiTests::FakeConnectParent> parent = std::make_shared<GuiTests::FakeConnectParent>();
        std::shared_ptr<ConnectModel> model = std::make_shared<ConnectModel>();
        // The destructor body runs before members are destroyed, so DestroyCreated removes the
        // views while viewModel still exists. Its second argument, the display in the view model
        // tests, is null here.
        ConnectViewModel viewModel{model, nullptr};
    };
}

TEST_F(ConnectWindowFixture, TheWindowCompiles)
{
    EXPECT_EQ(QStringList{}, CompileErrors(connectWindowUrl));
}

TEST_F(ConnectWindowFixture, TheHeightIsTheSumOfTheVisibleSections)
{
    QObject* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    // The window starts 400 wide and 307 high, with the maximum height equal to the height.
    EXPECT_EQ(400, window->property("width").toInt());
    EXPECT_EQ(307, window->property("height").toInt());
    EXPECT_EQ(307, window->property("maximumHeight").toInt());

    // Turning on simulated IO shows the warning and adds 56, giving 363.
    viewModel.setProperty("simulatedIO", true);
    EXPECT_EQ(307 + 56, window->property("height").toInt());
    EXPECT_TRUE(Child(window, "simulatedIOWarning")->property("visible").toBool());

    TriggerAction(window, "showAdvancedOptionsAction");
    // With advanced options shown and the warning still on, four sections add up: 196 + 57 + 230 +
    // 56 = 539.
    EXPECT_EQ(196 + 57 + 230 + 56, window->property("height").toInt());
    EXPECT_TRUE(model->GetShowAdvancedOptions());

    // The warning goes off before hiding, so the height returns to exactly the starting 307.
    viewModel.setProperty("simulatedIO", false);
    TriggerAction(window, "hideAdvancedOptionsAction");
    EXPECT_EQ(307, window->property("height").toInt());
    EXPECT_FALSE(model->GetShowAdvancedOptions());
    EXPECT_TRUE(Warnings().isEmpty()) << NoWarnings();
}

TEST_F(ConnectWindowFixture, FieldsWriteTheModelAndConnectIsEnabledOnlyWhenAllThreeAreFilled)
{
    QObject* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    QObject* connectAction = Child(window, "connectAction");
    EXPECT_FALSE(connectAction->property("enabled").toBool());

    Child(window, "serverField")->setProperty("text", "host1");
    Child(window, "usernameField")->setProperty("text", "admin");
    EXPECT_FALSE(connectAction->property("enabled").toBool());
    // Triggering the action while it is disabled must not reach the parent.
    TriggerAction(window, "connectAction");
    EXPECT_TRUE(parent->requests.empty()) << "Connect does nothing while disabled";

    Child(window, "passwordField")->setProperty("text", "secret");
    // Text typed into the fields reaches the model with no further step.
    EXPECT_EQ("host1", model->GetServer());
    EXPECT_EQ("admin", model->GetUsername());
    EXPECT_EQ("secret", model->GetPassword());
    EXPECT_TRUE(connectAction->property("enabled").toBool());

    TriggerAction(window, "connectAction");
    EXPECT_EQ(std::vector<std::string>{"host1"}, parent->ConnectedServers());
    EXPECT_TRUE(Warnings().isEmpty()) << NoWarnings();
}

TEST_F(ConnectWindowFixture, TheServerFieldAcceptsHostNamesAndAddressesOnly)
{
    QObject* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    QObject* server = Child(window, "serverField");
    // Accepted: letters, digits, dotted names and hyphens inside a label. Rejected: underscores,
    // spaces, a hyphen at either end, and an empty label between two dots.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"host1", true},     {"files.example.com", true}, {"10.0.0.1", true},  {"my-host", true},
        {"my_host", false},  {"two words", false},        {"-host", false},    {"host-", false},
        {"a..b", false},
    };
    for (const auto& [text, acceptable] : cases)
    {
        server->setProperty("text", text);
        EXPECT_EQ(acceptable, server->property("acceptableInput").toBool()) << text;
    }
}

TEST_F(ConnectWindowFixture, InitializingAfterCreationShowsTheLastServerAndABookmarkChoiceEmptiesThePassword)
{
    parent->bookmarks = {{"host1", "admin"}, {"host2", "guest"}};
    parent->lastServer = "host2";
    parent->lastUsername = "guest";
    // The window exists before initialize, so the later initialize must update controls that are
    // already bound.
    QObject* window = CreateWindow();
    ASSERT_NE(nullptr, window);

    viewModel.initialize(false);
    QObject* combo = Child(window, "bookmarkCombo");
    // Three rows: the empty row plus two bookmarks; row 2 is host2, matching the last server.
    EXPECT_EQ(3, combo->property("count").toInt());
    EXPECT_EQ(2, combo->property("currentIndex").toInt());
    EXPECT_EQ("host2", Child(window, "serverField")->property("text").toString());
    EXPECT_EQ("guest", Child(window, "usernameField")->property("text").toString());

    Child(window, "passwordField")->setProperty("text", "secret");
    // A combo change writes the row to the model, which fills server and username and empties the
    // password in both the field and the model.
    combo->setProperty("currentIndex", 1);
    EXPECT_EQ(1, model->GetBookmarkSelected());
    EXPECT_EQ("host1", Child(window, "serverField")->property("text").toString());
    EXPECT_EQ("admin", Child(window, "usernameField")->property("text").toString());
    EXPECT_EQ("", Child(window, "passwordField")->property("text").toString());
    EXPECT_EQ("", model->GetPassword());

    combo->setProperty("currentIndex", 0);
    EXPECT_EQ("", model->GetServer());
    EXPECT_EQ("", model->GetUsername());
    EXPECT_TRUE(Warnings().isEmpty()) << NoWarnings();
}

TEST_F(ConnectWindowFixture, TheAdvancedChoicesWriteTheModelAndTheCheckBoxesStartFromIt)
{
    // Set on the model before the window exists, so the check boxes must take their first state
    // from it.
    model->SetSimulatedIO(true);
    model->SetAddToBookmarks(true);
    QObject* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(Child(window, "simulatedIOCheckBox")->property("checked").toBool());
    EXPECT_TRUE(Child(window, "addToBookmarksCheckBox")->property("checked").toBool());
    EXPECT_EQ(307 + 56, window->property("height").toInt()) << "the warning shows again on a new opening";

    EXPECT_TRUE(Child(window, "autoRadioButton")->property("checked").toBool());
    // Checking one radio button unchecks automatic, and the model's preference follows the button
    // checked last.
    Child(window, "udpRadioButton")->setProperty("checked", true);
    EXPECT_EQ(ChannelType::Udt, model->GetDataChannelProtocolPreference());
    EXPECT_FALSE(Child(window, "autoRadioButton")->property("checked").toBool());
    Child(window, "tcpRadioButton")->setProperty("checked", true);
    EXPECT_EQ(ChannelType::Tcp, model->GetDataChannelProtocolPreference());

    QObject* bufferSizes = Child(window, "bufferSizeCombo");
    EXPECT_EQ(4, bufferSizes->property("count").toInt());
    bufferSizes->setProperty("currentIndex", 3);
    EXPECT_EQ(3, model->GetBufferSizeSelected());

    Child(window, "simulatedIOCheckBox")->setProperty("checked", false);
    EXPECT_FALSE(model->GetSimulatedIO());
    // Unchecking simulated IO hides the warning, so the height falls back to 307.
    EXPECT_EQ(307, window->property("height").toInt());
    EXPECT_TRUE(Warnings().isEmpty()) << NoWarnings();
}

namespace
{
    // What the connect window uses of the main window: its window factory and where it keeps the settings window.
    const char* const fakeMainWindowQml = R"(
import QtQuick 2.4
import QtQuick.Window 2.2
Window {
    property var settingsWindow: null
    function createWindowCentered(windowQml, parentWindow, properties) {
        return Qt.createComponent(windowQml).createObject(parentWindow);
    }
}
)";
}

TEST_F(ConnectWindowFixture, ManagedBookmarksAreOfferedAgainWhenTheSettingsWindowCloses)
{
    // Built on the fixture's engine and exposed as mainWindow, the fake supplies the window
    // factory and settingsWindow slot the connect window uses.
    QQmlComponent mainComponent(&Engine());
    mainComponent.setData(fakeMainWindowQml, QUrl("qrc:///FakeMainWindow.qml"));
    std::unique_ptr<QObject> mainWindow(mainComponent.create());
    ASSERT_NE(nullptr, mainWindow) << mainComponent.errorString().toStdString();
    Engine().rootContext()->setContextProperty("mainWindow", mainWindow.get());

    parent->bookmarks = {{"host1", "admin"}, {"host2", "guest"}, {"host3", "ops"}};
    QObject* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    viewModel.initialize(false);
    QObject* combo = Child(window, "bookmarkCombo");
    combo->setProperty("currentIndex", 3);
    ASSERT_EQ("host3", model->GetServer());

    TriggerAction(window, "manageBookmarksAction");
    // The settings window is read back from the main window's property; it stays null if the
    // action stored none.
    auto* settingsWindow = mainWindow->property("settingsWindow").value<QObject*>();
    ASSERT_NE(nullptr, settingsWindow) << NoWarnings();
    EXPECT_EQ(1, settingsWindow->findChild<QObject*>("settingsTabs")->property("currentIndex").toInt())
        << "the settings open on their bookmarks";

    // The user deletes the first bookmark there and closes the window.
    parent->bookmarks.erase(parent->bookmarks.begin());
    ASSERT_TRUE(QMetaObject::invokeMethod(settingsWindow, "close"));
    // After the erase the list is the empty row, host2 and host3, still three rows, while host3
    // stays in the form.
    EXPECT_EQ(3, combo->property("count").toInt()) << "the list is read again";
    EXPECT_EQ("host3", model->GetServer()) << "reading the list again leaves the form as it was";

    // A row chosen now applies the bookmark it shows.
    combo->setProperty("currentIndex", 1);
    // Row 1 now means host2: rows index the list read when the settings window closed, not the one
    // shown before.
    EXPECT_EQ("host2", model->GetServer());
    EXPECT_EQ("guest", model->GetUsername());
    EXPECT_TRUE(Warnings().isEmpty()) << NoWarnings();
}
