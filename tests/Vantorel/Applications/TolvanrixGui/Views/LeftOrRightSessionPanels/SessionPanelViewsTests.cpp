#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/QmlTypes.h"
#include "Vantorel/Applications/TolvanrixGui/Resources.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/IMainViewModelDisplayTextChanged.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/SessionViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/SessionViewModel/FakeSessionModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Vantorel::Applications::TolvanrixGui::ViewModels::IMainViewModelDisplayTextChanged;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::SessionViewModel;
using SessionTests::FakeSessionModel;

// Q_INIT_RESOURCE declares the set's function in the namespace it is used in, so it stays outside ours.
static void InitSessionPanelResources()
{
    Q_INIT_RESOURCE(SessionPanels);
    Q_INIT_RESOURCE(Configuration);
}

namespace
{
    const QString Panels = QStringLiteral("qrc:///Views/LeftOrRightSessionPanels/");

    class NoMessages : public IMainViewModelDisplayTextChanged
    {
    public:
        void ShowExceptionToUser(const QString&) override {}
        void ShowMessageToUser(const QString&) override {}
        void ShowUserExceptionCodeToUser(int) override {}
    };

    class SessionPanelViewsTest : public testing::Test
    {
    protected:
        SessionPanelViewsTest()
        {
            static const bool registered = [] {
                Vantorel::Applications::TolvanrixGui::RegisterUiResources();
                InitSessionPanelResources();
                Vantorel::Applications::TolvanrixGui::RegisterQmlTypes(QStringLiteral("Defines only"));
                // The offscreen platform has no OpenGL; shown windows render in software.
                QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
                return true;
            }();
            (void)registered;
            QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
                for (const QQmlError& error : errors)
                    warnings << error.toString();
            });
        }

        ~SessionPanelViewsTest() override
        {
            for (const QPointer<QObject>& object : created)
                delete object.data();
            FlushDeletes();
        }

        QStringList CompileErrors(const QString& url)
        {
            QQmlComponent component(&engine, QUrl(url));
            QStringList texts;
            for (const QQmlError& error : component.errors())
                texts << error.toString();
            if (texts.isEmpty() && component.status() != QQmlComponent::Ready)
                texts << QStringLiteral("component not ready");
            return texts;
        }

        QObject* Create(const QString& url, const std::vector<std::pair<const char*, QVariant>>& properties = {})
        {
            QQmlComponent component(&engine, QUrl(url));
            QObject* object = component.beginCreate(engine.rootContext());
            if (!object)
            {
                ADD_FAILURE() << component.errorString().toStdString();
                return nullptr;
            }
            for (const auto& property : properties)
                object->setProperty(property.first, property.second);
            component.completeCreate();
            // Windows destroy themselves once closed, as they do when the main window makes them.
            if (qobject_cast<QQuickWindow*>(object))
                QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
            created.push_back(object);
            return object;
        }

        static QVariant Call(QObject* object, const char* function, const QVariant& argument = QVariant())
        {
            QVariant result;
            const bool called = argument.isValid()
                                    ? QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result),
                                                                Q_ARG(QVariant, argument))
                                    : QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result));
            EXPECT_TRUE(called) << function;
            return result;
        }

        static void FlushDeletes()
        {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        static bool ShowAndActivate(QQuickWindow* window)
        {
            window->show();
            window->requestActivate();
            return GuiTests::ProcessEventsUntil([window] { return window->isActive(); });
        }

        static void Trigger(QObject* root, const char* buttonName)
        {
            QObject* button = root->findChild<QObject*>(buttonName);
            ASSERT_NE(nullptr, button) << buttonName;
            auto* action = button->property("action").value<QObject*>();
            ASSERT_NE(nullptr, action) << buttonName;
            ASSERT_TRUE(QMetaObject::invokeMethod(action, "trigger")) << buttonName;
        }

        static bool ActionEnabled(QObject* root, const char* buttonName)
        {
            QObject* button = root->findChild<QObject*>(buttonName);
            EXPECT_NE(nullptr, button) << buttonName;
            auto* action = button ? button->property("action").value<QObject*>() : nullptr;
            return action && action->property("enabled").toBool();
        }

        static bool ItemVisible(QObject* root, const char* name)
        {
            auto* item = root->findChild<QQuickItem*>(name);
            EXPECT_NE(nullptr, item) << name;
            return item && item->isVisible();
        }

        QQmlEngine engine;
        QStringList warnings;
        std::vector<QPointer<QObject>> created;
        NoMessages messages;
    };
}

TEST_F(SessionPanelViewsTest, EveryViewCompiles)
{
    const char* const views[] = {
        "Browser.qml",
        "BrowserSelectedDetails.qml",
        "BrowserServerBar.qml",
        "BrowserShortcuts.qml",
        "BrowserTab.qml",
        "BrowserTabsCollection.qml",
        "ButtonBar.qml",
        "FileOrFolderNameWindow.qml",
        "FolderBrowserWindow.qml",
        "Configuration/ConfigurationWindow.qml",
        "Configuration/Advanced/AdvancedTab.qml",
        "Configuration/Shares/AddShareWindow.qml",
        "Configuration/Shares/SharesTab.qml",
        "Configuration/Users/NewUserWindow.qml",
        "Configuration/Users/ResetPasswordWindow.qml",
        "Configuration/Users/UsersTab.qml",
    };
    for (const char* view : views)
        EXPECT_EQ(QStringList(), CompileErrors(Panels + view)) << view;
}

TEST_F(SessionPanelViewsTest, ASessionTabShowsItsSessionAndGreysOutWhileReconnecting)
{
    auto model = std::make_shared<FakeSessionModel>();
    model->clientId = Pal::Guid::NewGuid();
    SessionViewModel session(model, &messages);

    QObject* tab = Create(Panels + "BrowserTab.qml");
    ASSERT_NE(nullptr, tab);
    QMetaObject::invokeMethod(tab, "setTheSession", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&session)));
    EXPECT_EQ(QString::fromStdString(model->clientId.ToString()), Call(tab, "getClientID").toString());
    EXPECT_TRUE(tab->property("enabled").toBool());
    EXPECT_TRUE(ItemVisible(tab, "limitsGrid"));
    EXPECT_TRUE(ItemVisible(tab, "remoteButtons"));
    EXPECT_TRUE(ItemVisible(tab, "configureButton"));
    EXPECT_FALSE(ItemVisible(tab, "transferReportButton"));

    // The rows of the folder reach the table.
    Vantorel::Applications::TolvanrixModel::Session::FileManager::FileList rows;
    rows.ReplaceRows({Vantorel::Core::Types::IO::RelativeFileInformation(L"a", true),
                      Vantorel::Core::Types::IO::RelativeFileInformation(L"b.txt", false)});
    session.GetMainBrowserViewModel().NotifyFileAndFolderListingChanged(rows);
    auto* table = tab->findChild<QQuickItem*>("fileTable");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2, table->property("rowCount").toInt());

    model->reconnecting = true;
    emit session.IsReconnectingSignal();
    EXPECT_FALSE(tab->property("enabled").toBool());
    model->reconnecting = false;
    emit session.IsReconnectingSignal();
    EXPECT_TRUE(tab->property("enabled").toBool());
    EXPECT_EQ(QStringList(), warnings);
}

TEST_F(SessionPanelViewsTest, TheLocalTabHidesTheServerButtonsAndHiddenLimitsHideTheGrid)
{
    auto model = std::make_shared<FakeSessionModel>();
    model->remote = false;
    model->showLimits = false;
    SessionViewModel session(model, &messages);
    QObject* tab = Create(Panels + "BrowserTab.qml");
    ASSERT_NE(nullptr, tab);
    QMetaObject::invokeMethod(tab, "setTheSession", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&session)));
    EXPECT_FALSE(ItemVisible(tab, "remoteButtons"));
    EXPECT_FALSE(ItemVisible(tab, "limitsGrid"));
    EXPECT_EQ(QStringList(), warnings);
}

TEST_F(SessionPanelViewsTest, AddressButtonsCarryTheRelativeFolderOfTheirLevel)
{
    QObject* bar = Create(Panels + "ButtonBar.qml");
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ((QStringList{"", "a", "a/b"}),
              Call(bar, "relativeFolders", QStringList{"Projects", "a", "b"}).toStringList());
    EXPECT_EQ(QStringList{""}, Call(bar, "relativeFolders", QStringList{"Projects"}).toStringList());

    Call(bar, "showDirectory", QStringList{"Projects", "a", "b"});
    Call(bar, "showDirectory", QStringList{"Data", "x"});
    FlushDeletes();
    QStringList folders;
    for (QQuickItem* item : bar->findChildren<QQuickItem*>())
    {
        const QVariant folder = item->property("relativeFolder");
        if (folder.isValid() && item->isVisible())
            folders << item->property("text").toString() + "=" + folder.toString();
    }
    folders.sort();
    EXPECT_EQ((QStringList{"Data=", "x=x"}), folders);
    EXPECT_EQ(QStringList(), warnings);
}

TEST_F(SessionPanelViewsTest, TheNameWindowPreselectsTheNameBeforeItsFirstPeriod)
{
    struct Case
    {
        const char* name;
        const char* selected;
    };
    const Case cases[] = {{"report.final.txt", "report"}, {"folder", "folder"}, {".hidden", ""}};
    for (const Case& c : cases)
    {
        auto* window = qobject_cast<QQuickWindow*>(
            Create(Panels + "FileOrFolderNameWindow.qml", {{"nameTextFieldText", QString(c.name)}}));
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(ShowAndActivate(window));
        QObject* field = window->findChild<QObject*>("nameTextField");
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(QString(c.name), field->property("text").toString());
        EXPECT_TRUE(GuiTests::ProcessEventsUntil([field] { return field->property("activeFocus").toBool(); }));
        EXPECT_EQ(QString(c.selected), field->property("selectedText").toString()) << c.name;
        window->close();
        FlushDeletes();
    }
}

TEST_F(SessionPanelViewsTest, TheConfigurationWindowLoadsSavesOnlyWhenDirtyAndReloadsOnClose)
{
    auto model = std::make_shared<FakeSessionModel>();
    SessionViewModel session(model, &messages);
    auto& configuration = *model->configuration;

    QPointer<QObject> window =
        Create(Panels + "Configuration/ConfigurationWindow.qml", {{"session", QVariant::fromValue<QObject*>(&session)}});
    ASSERT_NE(nullptr, window.data());
    ASSERT_TRUE(ShowAndActivate(qobject_cast<QQuickWindow*>(window.data())));
    EXPECT_EQ(std::vector<std::string>{"LoadAsync true"}, configuration.calls);
    EXPECT_FALSE(ActionEnabled(window, "Apply"));

    configuration.sharesDirty = true;
    session.GetConfigurationViewModel().IsDirtyChanged();
    EXPECT_TRUE(ActionEnabled(window, "Apply"));
    Trigger(window, "Apply");
    EXPECT_EQ((std::vector<std::string>{"LoadAsync true", "SaveAsync", "LoadAsync false"}), configuration.calls);
    configuration.sharesDirty = false;
    session.GetConfigurationViewModel().IsDirtyChanged();
    EXPECT_FALSE(ActionEnabled(window, "Apply"));

    configuration.calls.clear();
    Trigger(window, "OK");
    FlushDeletes();
    // A clean copy sends nothing; closing reloads it.
    EXPECT_EQ(std::vector<std::string>{"LoadAsync false"}, configuration.calls);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(QStringList(), warnings);
}

TEST_F(SessionPanelViewsTest, TheUsersTabFollowsTheSelectedUserAndWritesClicksBack)
{
    auto model = std::make_shared<FakeSessionModel>();
    SessionViewModel session(model, &messages);
    auto& users = *model->configuration->users;

    QObject* window =
        Create(Panels + "Configuration/ConfigurationWindow.qml", {{"session", QVariant::fromValue<QObject*>(&session)}});
    ASSERT_NE(nullptr, window);
    QObject* tabs = window->findChild<QObject*>("configurationTabs");
    ASSERT_NE(nullptr, tabs);
    tabs->setProperty("currentIndex", 1);
    EXPECT_FALSE(ItemVisible(window, "selectedUserColumn"));

    users.AddRow("admin", true);
    users.AddRow("bob");
    users.Announce();
    users.Select(1);
    EXPECT_TRUE(ItemVisible(window, "selectedUserColumn"));
    QObject* readOnly = window->findChild<QObject*>("readOnlyCheckBox");
    ASSERT_NE(nullptr, readOnly);
    EXPECT_FALSE(readOnly->property("checked").toBool());

    users.rows[1]->SetReadOnlyAccess(true);
    EXPECT_TRUE(readOnly->property("checked").toBool());

    // A click toggles the box itself and then writes the new state to the user.
    readOnly->setProperty("checked", false);
    QMetaObject::invokeMethod(readOnly, "clicked");
    EXPECT_FALSE(users.rows[1]->GetReadOnlyAccess());

    // The box still follows the model after the click.
    users.rows[1]->SetReadOnlyAccess(true);
    EXPECT_TRUE(readOnly->property("checked").toBool());

    // The only administrator may not lose the right to administer.
    users.Select(0);
    QObject* table = window->findChild<QObject*>("usersTable");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(0, table->property("currentRow").toInt());
    EXPECT_FALSE(ItemVisible(window, "disableAccountCheckBox"));
    EXPECT_EQ(QStringList(), warnings);
}
