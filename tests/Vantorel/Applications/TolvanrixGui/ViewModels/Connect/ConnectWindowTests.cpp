#include "Vantorel/Applications/TolvanrixGui/ViewModels/Connect/ConnectViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/QmlViewTestSupport.h"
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
using Vantorel::Applications::TolvanrixModel::Connect::BookmarksItem;
using Vantorel::Applications::TolvanrixModel::Connect::ConnectModel;
using Vantorel::Applications::TolvanrixModel::Connect::IConnectParentCallbacks;
using Vantorel::Core::Common::Channel::ChannelType;

// The resource sets are registered by hand: the tests link the library without its static initialisers.
static void RegisterConnectWindowResources()
{
    Q_INIT_RESOURCE(UserInterface);
    Q_INIT_RESOURCE(Connect);
    Q_INIT_RESOURCE(Settings);
}

namespace
{
    const QString connectWindowUrl = "qrc:///Views/Connect/ConnectWindow.qml";

    class RecordingParent : public IConnectParentCallbacks
    {
    public:
        const std::vector<BookmarksItem>& GetBookmarks(std::int32_t*) override { return bookmarks; }
        std::string GetLastServer() override { return lastServer; }
        std::string GetLastUsername() override { return lastUsername; }
        void SetLastServerAndUsername(const std::string& server, const std::string& username) override
        {
            lastServer = server;
            lastUsername = username;
        }
        void ConnectToServer(const std::string& server, const std::string&, const std::string&,
                             const std::optional<ChannelType>&, bool, bool, const std::optional<std::int32_t>&,
                             const std::optional<std::int32_t>&) override
        {
            connectedTo.push_back(server);
        }

        std::vector<BookmarksItem> bookmarks;
        std::string lastServer;
        std::string lastUsername;
        std::vector<std::string> connectedTo;
    };

    struct ConnectWindowFixture : testing::Test
    {
        ConnectWindowFixture()
        {
            RegisterConnectWindowResources();
            // The offscreen platform has no OpenGL for the windows a test shows; the backend is chosen
            // once, before the first window.
            static const bool softwareBackend = [] {
                QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
                return true;
            }();
            (void)softwareBackend;
            model->SetParentCallbacks(parent);
        }

        std::unique_ptr<QObject> CreateWindow()
        {
            auto window = harness.Create(connectWindowUrl,
                                         {{"injectedConnectWindowViewModel", QVariant::fromValue<QObject*>(&viewModel)}});
            EXPECT_NE(nullptr, window) << harness.Warnings().join("\n").toStdString();
            return window;
        }

        QObject* Child(QObject* window, const char* name)
        {
            QObject* child = window->findChild<QObject*>(name);
            EXPECT_NE(nullptr, child) << name;
            return child;
        }

        void Trigger(QObject* window, const char* actionName)
        {
            QObject* action = Child(window, actionName);
            ASSERT_NE(nullptr, action);
            ASSERT_TRUE(QMetaObject::invokeMethod(action, "trigger")) << actionName;
        }

        std::string NoWarnings() const { return harness.Warnings().join("\n").toStdString(); }
        std::string Warnings() const { return NoWarnings(); }

        GuiTests::QmlViewHarness harness;
        std::shared_ptr<RecordingParent> parent = std::make_shared<RecordingParent>();
        std::shared_ptr<ConnectModel> model = std::make_shared<ConnectModel>();
        ConnectViewModel viewModel{model, nullptr};
    };
}

TEST_F(ConnectWindowFixture, TheWindowCompiles)
{
    EXPECT_EQ(QStringList{}, harness.CompileErrors(connectWindowUrl));
}

TEST_F(ConnectWindowFixture, TheHeightIsTheSumOfTheVisibleSections)
{
    auto window = CreateWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(400, window->property("width").toInt());
    EXPECT_EQ(307, window->property("height").toInt());
    EXPECT_EQ(307, window->property("maximumHeight").toInt());

    viewModel.setProperty("simulatedIO", true);
    EXPECT_EQ(307 + 56, window->property("height").toInt());
    EXPECT_TRUE(Child(window.get(), "simulatedIOWarning")->property("visible").toBool());

    Trigger(window.get(), "showAdvancedOptionsAction");
    EXPECT_EQ(196 + 57 + 230 + 56, window->property("height").toInt());
    EXPECT_TRUE(model->GetShowAdvancedOptions());

    viewModel.setProperty("simulatedIO", false);
    Trigger(window.get(), "hideAdvancedOptionsAction");
    EXPECT_EQ(307, window->property("height").toInt());
    EXPECT_FALSE(model->GetShowAdvancedOptions());
    EXPECT_TRUE(harness.Warnings().isEmpty()) << NoWarnings();
}

TEST_F(ConnectWindowFixture, FieldsWriteTheModelAndConnectIsEnabledOnlyWhenAllThreeAreFilled)
{
    auto window = CreateWindow();
    ASSERT_NE(nullptr, window);
    QObject* connectAction = Child(window.get(), "connectAction");
    EXPECT_FALSE(connectAction->property("enabled").toBool());

    Child(window.get(), "serverField")->setProperty("text", "host1");
    Child(window.get(), "usernameField")->setProperty("text", "admin");
    EXPECT_FALSE(connectAction->property("enabled").toBool());
    Trigger(window.get(), "connectAction");
    EXPECT_TRUE(parent->connectedTo.empty()) << "Connect does nothing while disabled";

    Child(window.get(), "passwordField")->setProperty("text", "secret");
    EXPECT_EQ("host1", model->GetServer());
    EXPECT_EQ("admin", model->GetUsername());
    EXPECT_EQ("secret", model->GetPassword());
    EXPECT_TRUE(connectAction->property("enabled").toBool());

    Trigger(window.get(), "connectAction");
    EXPECT_EQ(std::vector<std::string>{"host1"}, parent->connectedTo);
    EXPECT_TRUE(harness.Warnings().isEmpty()) << NoWarnings();
}

TEST_F(ConnectWindowFixture, TheServerFieldAcceptsHostNamesAndAddressesOnly)
{
    auto window = CreateWindow();
    ASSERT_NE(nullptr, window);
    QObject* server = Child(window.get(), "serverField");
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
    auto window = CreateWindow();
    ASSERT_NE(nullptr, window);

    viewModel.initialize(false);
    QObject* combo = Child(window.get(), "bookmarkCombo");
    EXPECT_EQ(3, combo->property("count").toInt());
    EXPECT_EQ(2, combo->property("currentIndex").toInt());
    EXPECT_EQ("host2", Child(window.get(), "serverField")->property("text").toString());
    EXPECT_EQ("guest", Child(window.get(), "usernameField")->property("text").toString());

    Child(window.get(), "passwordField")->setProperty("text", "secret");
    combo->setProperty("currentIndex", 1);
    EXPECT_EQ(1, model->GetBookmarkSelected());
    EXPECT_EQ("host1", Child(window.get(), "serverField")->property("text").toString());
    EXPECT_EQ("admin", Child(window.get(), "usernameField")->property("text").toString());
    EXPECT_EQ("", Child(window.get(), "passwordField")->property("text").toString());
    EXPECT_EQ("", model->GetPassword());

    combo->setProperty("currentIndex", 0);
    EXPECT_EQ("", model->GetServer());
    EXPECT_EQ("", model->GetUsername());
    EXPECT_TRUE(harness.Warnings().isEmpty()) << NoWarnings();
}

TEST_F(ConnectWindowFixture, TheAdvancedChoicesWriteTheModelAndTheCheckBoxesStartFromIt)
{
    model->SetSimulatedIO(true);
    model->SetAddToBookmarks(true);
    auto window = CreateWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(Child(window.get(), "simulatedIOCheckBox")->property("checked").toBool());
    EXPECT_TRUE(Child(window.get(), "addToBookmarksCheckBox")->property("checked").toBool());
    EXPECT_EQ(307 + 56, window->property("height").toInt()) << "the warning shows again on a new opening";

    EXPECT_TRUE(Child(window.get(), "autoRadioButton")->property("checked").toBool());
    Child(window.get(), "udpRadioButton")->setProperty("checked", true);
    EXPECT_EQ(ChannelType::Udt, model->GetDataChannelProtocolPreference());
    EXPECT_FALSE(Child(window.get(), "autoRadioButton")->property("checked").toBool());
    Child(window.get(), "tcpRadioButton")->setProperty("checked", true);
    EXPECT_EQ(ChannelType::Tcp, model->GetDataChannelProtocolPreference());

    QObject* bufferSizes = Child(window.get(), "bufferSizeCombo");
    EXPECT_EQ(4, bufferSizes->property("count").toInt());
    bufferSizes->setProperty("currentIndex", 3);
    EXPECT_EQ(3, model->GetBufferSizeSelected());

    Child(window.get(), "simulatedIOCheckBox")->setProperty("checked", false);
    EXPECT_FALSE(model->GetSimulatedIO());
    EXPECT_EQ(307, window->property("height").toInt());
    EXPECT_TRUE(harness.Warnings().isEmpty()) << NoWarnings();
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
    QQmlComponent mainComponent(&harness.Engine());
    mainComponent.setData(fakeMainWindowQml, QUrl("qrc:///FakeMainWindow.qml"));
    std::unique_ptr<QObject> mainWindow(mainComponent.create());
    ASSERT_NE(nullptr, mainWindow) << mainComponent.errorString().toStdString();
    harness.Engine().rootContext()->setContextProperty("mainWindow", mainWindow.get());

    parent->bookmarks = {{"host1", "admin"}, {"host2", "guest"}, {"host3", "ops"}};
    auto window = CreateWindow();
    ASSERT_NE(nullptr, window);
    viewModel.initialize(false);
    QObject* combo = Child(window.get(), "bookmarkCombo");
    combo->setProperty("currentIndex", 3);
    ASSERT_EQ("host3", model->GetServer());

    Trigger(window.get(), "manageBookmarksAction");
    auto* settingsWindow = mainWindow->property("settingsWindow").value<QObject*>();
    ASSERT_NE(nullptr, settingsWindow) << Warnings();
    EXPECT_EQ(1, settingsWindow->findChild<QObject*>("settingsTabs")->property("currentIndex").toInt())
        << "the settings open on their bookmarks";

    // The user deletes the first bookmark there and closes the window.
    parent->bookmarks.erase(parent->bookmarks.begin());
    ASSERT_TRUE(QMetaObject::invokeMethod(settingsWindow, "close"));
    EXPECT_EQ(3, combo->property("count").toInt()) << "the list is read again";
    EXPECT_EQ("host3", model->GetServer()) << "reading the list again leaves the form as it was";

    // A row chosen now applies the bookmark it shows.
    combo->setProperty("currentIndex", 1);
    EXPECT_EQ("host2", model->GetServer());
    EXPECT_EQ("guest", model->GetUsername());
    EXPECT_TRUE(harness.Warnings().isEmpty()) << Warnings();
}
