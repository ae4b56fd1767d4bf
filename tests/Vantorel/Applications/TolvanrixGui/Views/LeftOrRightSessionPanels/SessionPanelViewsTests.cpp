#include "Vantorel/Applications/TolvanrixGui/QmlTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/QmlTypes.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/IMainViewModelDisplayTextChanged.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/SessionViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/FakeSessionModel.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QEvent>
#include <QFont>
#include <QFontInfo>
#include <QQmlPropertyMap>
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

#include <functional>
#include <memory>
#include <vector>

using Vantorel::Applications::TolvanrixGui::ViewModels::IMainViewModelDisplayTextChanged;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::SessionViewModel;
using GuiTests::FakeSessionModel;

namespace
{
    // Base URL for the panel views; subfolder paths such as Configuration/ConfigurationWindow.qml
    // are appended to it.
    const QString Panels = QStringLiteral("qrc:///Views/LeftOrRightSessionPanels/");

    // Message sink with empty bodies, handed to each SessionViewModel so that anything the view
    // model shows the user is dropped.
    class NoMessages : public IMainViewModelDisplayTextChanged
    {
    public:
        void ShowExceptionToUser(const QString&) override {}
        void ShowMessageToUser(const QString&) override {}
        void ShowUserExceptionCodeToUser(int) override {}
    };

    class SessionPanelViewsTest : public GuiTests::QmlFixture
    {
    protected:
        SessionPanelViewsTest()
        {
            // The function-local static makes RegisterQmlTypes run only on the first fixture
            // construction in the process; later tests reuse the registration. The void cast only
            // silences the unused-variable warning.
            static const bool registered = [] {
                Vantorel::Applications::TolvanrixGui::RegisterQmlTypes(QStringLiteral("Defines only"));
                return true;
            }();
            (void)registered;
        }

        // A fixture member, so it outlives the SessionViewModel objects that test bodies create as
        // locals and point at it.
        NoMessages messages;
    };
}

TEST_F(SessionPanelViewsTest, EveryViewCompiles)
{
    // Every panel view, including the configuration subfolders, must compile.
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
        EXPECT_EQ("", CompileErrors(Panels + view).join("\n").toStdString()) << view;
}

TEST_F(SessionPanelViewsTest, ASessionTabShowsItsSessionAndGreysOutWhileReconnecting)
{
    auto model = std::make_shared<FakeSessionModel>();
    // A fresh id, so the check on getClientID can only pass if the tab really reads it from this
    // session.
    model->clientId = Pal::Guid::NewGuid();
    SessionViewModel session(model, &messages);

    QObject* tab = Create(Panels + "BrowserTab.qml");
    ASSERT_NE(nullptr, tab);
    // setTheSession takes a QVariant, so the view model is wrapped as a QObject pointer.
    QMetaObject::invokeMethod(tab, "setTheSession", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&session)));
    EXPECT_EQ(QString::fromStdString(model->clientId.ToString()), Call(tab, "getClientID").toString());
    EXPECT_TRUE(tab->property("enabled").toBool());
    EXPECT_TRUE(IsVisible(tab, "limitsGrid"));
    EXPECT_TRUE(IsVisible(tab, "remoteButtons"));
    EXPECT_TRUE(IsVisible(tab, "configureButton"));
    EXPECT_FALSE(IsVisible(tab, "transferReportButton"));

    // The rows of the folder reach the table.
    Vantorel::Applications::TolvanrixModel::Session::FileManager::FileList rows;
    rows.ReplaceRows({Vantorel::Core::Types::IO::RelativeFileInformation(L"a", true),
                      Vantorel::Core::Types::IO::RelativeFileInformation(L"b.txt", false)});
    // Two rows go in, and the table's rowCount must then be 2, which shows the listing reaches the
    // view.
    session.GetMainBrowserViewModel().NotifyFileAndFolderListingChanged(rows);
    auto* table = tab->findChild<QQuickItem*>("fileTable");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2, table->property("rowCount").toInt());

    // The fake's flag is read only when IsReconnectingSignal is emitted, so each change is
    // followed by the signal, and both directions are checked.
    model->reconnecting = true;
    emit session.IsReconnectingSignal();
    EXPECT_FALSE(tab->property("enabled").toBool());
    model->reconnecting = false;
    emit session.IsReconnectingSignal();
    EXPECT_TRUE(tab->property("enabled").toBool());
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

// The three faces share one family name under fontconfig; what is drawn is read back from the font
// system, the face each text really gets.
TEST_F(SessionPanelViewsTest, EachTextDrawsTheFaceItsStyleNames)
{
    // No clientId is set here; this test cares only about fonts.
    auto model = std::make_shared<FakeSessionModel>();
    SessionViewModel session(model, &messages);
    QObject* tab = Create(Panels + "BrowserTab.qml");
    ASSERT_NE(nullptr, tab);
    QMetaObject::invokeMethod(tab, "setTheSession", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&session)));
    QObject* bar = Create(Panels + "ButtonBar.qml");
    ASSERT_NE(nullptr, bar);
    // Builds the address-bar buttons for Projects and Reports, so a "Reports" button exists to be
    // found.
    Call(bar, "showDirectory", QStringList{"Projects", "Reports"});
    // A property map stands in for the folder browser view model, giving the details view an item
    // type and the extension text "pdf" to show.
    QQmlPropertyMap selected;
    selected.insert("currentlySelectedItemType", 1);
    selected.insert("currentlySelectedFileExtensionMessage", "pdf");
    QObject* details = Create(Panels + "BrowserSelectedDetails.qml");
    ASSERT_NE(nullptr, details);
    Call(details, "setTheFolderBrowserViewModel", QVariant::fromValue<QObject*>(&selected));

    // The first visible text item below the root that shows the text.
    const auto findText = [](QObject* root, const QString& text) -> QQuickItem* {
        for (QQuickItem* item : root->findChildren<QQuickItem*>())
        {
            if (item->inherits("QQuickText") && item->isVisible() && item->property("text").toString() == text)
                return item;
        }
        return nullptr;
    };
    struct Case
    {
        QObject* root;
        const char* text;
        const char* face;
    };
    const Case cases[] = {
        {tab, "Linux", "Semibold"},         // the server's operating system
        {tab, "(7.7 UDP)", "Semibold"},     // its version and data channel
        {tab, "Upload Limit", "Black"},     // the limits' labels
        {tab, "Download Limit", "Black"},
        {bar, "Reports", "Semibold"},       // an address-bar button
        {details, "pdf", "Semibold"},       // the extension on the file icon
        {tab, "Configure", "Semibold"},     // a white button's bold text
    };
    for (const Case& c : cases)
    {
        QQuickItem* text = findText(c.root, c.text);
        ASSERT_NE(nullptr, text) << c.text;
        // QFontInfo reports the font the font system actually matched, not the one requested, so a
        // wrongly resolved face fails here.
        const QFontInfo drawn(text->property("font").value<QFont>());
        EXPECT_EQ("Source Sans Pro", drawn.family().toStdString()) << c.text;
        EXPECT_EQ(c.face, drawn.styleName().toStdString()) << c.text;
    }
}

TEST_F(SessionPanelViewsTest, TheLocalTabHidesTheServerButtonsAndHiddenLimitsHideTheGrid)
{
    auto model = std::make_shared<FakeSessionModel>();
    // A local session with hidden limits must hide both the server buttons and the limits grid.
    model->remote = false;
    model->showLimits = false;
    SessionViewModel session(model, &messages);
    QObject* tab = Create(Panels + "BrowserTab.qml");
    ASSERT_NE(nullptr, tab);
    QMetaObject::invokeMethod(tab, "setTheSession", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&session)));
    EXPECT_FALSE(IsVisible(tab, "remoteButtons"));
    EXPECT_FALSE(IsVisible(tab, "limitsGrid"));
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(SessionPanelViewsTest, AddressButtonsCarryTheRelativeFolderOfTheirLevel)
{
    QObject* bar = Create(Panels + "ButtonBar.qml");
    ASSERT_NE(nullptr, bar);
    // The root level gets "" and each later level joins the names after the first with "/":
    // Projects, a, b gives "", "a", "a/b"; a single name gives just "".
    EXPECT_EQ((QStringList{"", "a", "a/b"}),
              Call(bar, "relativeFolders", QStringList{"Projects", "a", "b"}).toStringList());
    EXPECT_EQ(QStringList{""}, Call(bar, "relativeFolders", QStringList{"Projects"}).toStringList());

    // The second call replaces the first; FlushDeletes disposes of the old buttons, so
    // findChildren sees only Data and x.
    Call(bar, "showDirectory", QStringList{"Projects", "a", "b"});
    Call(bar, "showDirectory", QStringList{"Data", "x"});
    FlushDeletes();
    QStringList folders;
    for (QQuickItem* item : bar->findChildren<QQuickItem*>())
    {
        const QVariant folder = item->property("relativeFolder");
        // Only visible items that have a relativeFolder property count; sorting removes any
        // reliance on child order.
        if (folder.isValid() && item->isVisible())
            folders << item->property("text").toString() + "=" + folder.toString();
    }
    folders.sort();
    EXPECT_EQ((QStringList{"Data=", "x=x"}), folders);
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(SessionPanelViewsTest, TheNameWindowPreselectsTheNameBeforeItsFirstPeriod)
{
    struct Case
    {
        const char* name;
        const char* selected;
    };
    // The part before the first period is selected; with no period the whole name is selected, and
    // a leading period leaves nothing selected.
    const Case cases[] = {{"report.final.txt", "report"}, {"folder", "folder"}, {".hidden", ""}};
    for (const Case& c : cases)
    {
        auto* window = qobject_cast<QQuickWindow*>(
            Create(Panels + "FileOrFolderNameWindow.qml", {{"nameTextFieldText", QString(c.name)}}));
        ASSERT_NE(nullptr, window);
        // The window must be shown and active so the field can take focus; the selection is read
        // only after activeFocus arrives.
        ASSERT_TRUE(ShowAndActivate(window));
        QObject* field = window->findChild<QObject*>("nameTextField");
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(QString(c.name), field->property("text").toString());
        EXPECT_TRUE(GuiTests::ProcessEventsUntil([field] { return field->property("activeFocus").toBool(); }));
        EXPECT_EQ(QString(c.selected), field->property("selectedText").toString()) << c.name;
        // Closing and flushing removes each case's window before the next case creates another.
        window->close();
        FlushDeletes();
    }
}

TEST_F(SessionPanelViewsTest, TheConfigurationWindowLoadsSavesOnlyWhenDirtyAndReloadsOnClose)
{
    auto model = std::make_shared<FakeSessionModel>();
    SessionViewModel session(model, &messages);
    auto& configuration = *model->configuration;

    // A QPointer, so window.isNull() can show that OK really destroyed the window.
    QPointer<QObject> window =
        Create(Panels + "Configuration/ConfigurationWindow.qml", {{"session", QVariant::fromValue<QObject*>(&session)}});
    ASSERT_NE(nullptr, window.data());
    ASSERT_TRUE(ShowAndActivate(qobject_cast<QQuickWindow*>(window.data())));
    // The fake records each call as a string; showing the window must record exactly one load and
    // nothing else.
    EXPECT_EQ(std::vector<std::string>{"LoadAsync true"}, configuration.calls);
    EXPECT_FALSE(IsActionEnabled(window, "Apply"));

    // Apply is re-evaluated only when IsDirtyChanged fires, so the flag change is always followed
    // by the signal.
    configuration.sharesDirty = true;
    session.GetConfigurationViewModel().IsDirtyChanged();
    EXPECT_TRUE(IsActionEnabled(window, "Apply"));
    // A dirty configuration is saved, and the save is recorded after the initial load.
    TriggerButton(window, "Apply");
    EXPECT_EQ((std::vector<std::string>{"LoadAsync true", "SaveAsync"}), configuration.calls);
    configuration.sharesDirty = false;
    session.GetConfigurationViewModel().IsDirtyChanged();
    EXPECT_FALSE(IsActionEnabled(window, "Apply"));

    // Clearing the record isolates what OK does: no save for a clean copy, one load, and the
    // window destroyed once deletions are flushed.
    configuration.calls.clear();
    TriggerButton(window, "OK");
    FlushDeletes();
    // A clean copy sends nothing; closing reloads it.
    EXPECT_EQ(std::vector<std::string>{"LoadAsync false"}, configuration.calls);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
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
    // Switches to index 1 while no user exists yet; with nothing selected, the selected-user
    // column is hidden.
    tabs->setProperty("currentIndex", 1);
    EXPECT_FALSE(IsVisible(window, "selectedUserColumn"));

    // Announce publishes the rows to the view, and Select(1) picks bob, which makes the column
    // visible with his read-only flag unchecked.
    users.AddRow("admin", true);
    users.AddRow("bob");
    users.Announce();
    users.Select(1);
    EXPECT_TRUE(IsVisible(window, "selectedUserColumn"));
    QObject* readOnly = window->findChild<QObject*>("readOnlyCheckBox");
    ASSERT_NE(nullptr, readOnly);
    EXPECT_FALSE(readOnly->property("checked").toBool());

    // A change made in the model must reach the checkbox without any action in the view.
    users.rows[1]->SetReadOnlyAccess(true);
    EXPECT_TRUE(readOnly->property("checked").toBool());

    // A click toggles the box itself and then writes the new state to the user.
    readOnly->setProperty("checked", false);
    // Setting checked before emitting clicked follows the order of a real click, so the handler
    // writes the box's new state.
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
    EXPECT_FALSE(IsVisible(window, "disableAccountCheckBox"));
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

// A stand-in for the main window: it opens windows the way the main window does and keeps them all.
static const QByteArray HostQml = R"(
import QtQuick 2.4
import QtQuick.Window 2.2
Window {
    id: mainWindow
    property var windows: []
    width: 1000
    height: 700
    function createWindowCentered(windowQml, parentWindow, properties) {
        var component = Qt.createComponent(windowQml);
        if (component.status === Component.Error) {
            console.log("Cannot load: " + component.errorString());
            return null;
        }
        var window = properties !== undefined && properties !== null
                ? component.createObject(parentWindow, properties)
                : component.createObject(parentWindow);
        var all = windows;
        all.push(window);
        windows = all;
        return window;
    }
    function windowCount() { return windows.length; }
    function windowAt(index) { return windows[index]; }
    function openConfiguration(session) {
        var window = createWindowCentered(
                    "qrc:///Views/LeftOrRightSessionPanels/Configuration/ConfigurationWindow.qml", mainWindow,
                    { "session": session });
        window.show();
        return window;
    }
}
)";

namespace
{
    // Opens the configuration window through HostQml's openConfiguration, as the main window
    // would, so popups created from the tabs land in the host's windows list.
    class ConfigurationTabsTest : public SessionPanelViewsTest
    {
    protected:
        // model is declared before session, so the view model is built on an existing fake;
        // messages belongs to the base class, which is constructed first.
        ConfigurationTabsTest() : model(std::make_shared<FakeSessionModel>()), session(model, &messages)
        {
            host = CreateFromText(HostQml, "qrc:///Views/SessionPanelsHost.qml");
            // If the host fails to build, configurationWindow stays null and each test's first
            // ASSERT stops it.
            if (!host)
                return;
            QVariant window;
            QMetaObject::invokeMethod(host, "openConfiguration", Q_RETURN_ARG(QVariant, window),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(&session)));
            // configurationWindow is a QPointer, so it becomes null if the window is destroyed.
            configurationWindow = window.value<QObject*>();
        }

        ~ConfigurationTabsTest() override
        {
            // Closed windows destroy themselves.
            for (int index = 0; index < WindowCount(); ++index)
            {
                // Every window the host kept, popups included, is closed; entries that come back
                // null are skipped. FlushDeletes then removes them before session and model are
                // destroyed.
                if (QObject* window = WindowAt(index))
                    QMetaObject::invokeMethod(window, "close");
            }
            FlushDeletes();
        }

        // Returns 0 without a host, so the destructor's loop does nothing in that case.
        int WindowCount() { return host ? Call(host, "windowCount").toInt() : 0; }
        QObject* WindowAt(int index) { return Call(host, "windowAt", index).value<QObject*>(); }
        // The most recently created window, which is the popup opened by the call just before.
        QObject* LastWindow() { return WindowAt(WindowCount() - 1); }

        QObject* Tab(const char* name)
        {
            QObject* tab = configurationWindow ? configurationWindow->findChild<QObject*>(name) : nullptr;
            // EXPECT rather than ASSERT because a helper that returns a value cannot use ASSERT;
            // the caller's ASSERT on the result stops the test.
            EXPECT_NE(nullptr, tab) << name;
            return tab;
        }

        std::shared_ptr<FakeSessionModel> model;
        SessionViewModel session;
        QObject* host = nullptr;
        QPointer<QObject> configurationWindow;
    };

    Vantorel::Core::Common::Channel::ChannelType ChannelTypeUdt() { return Vantorel::Core::Common::Channel::ChannelType::Udt; }
    Vantorel::Core::Common::Channel::ChannelType ChannelTypeTcp() { return Vantorel::Core::Common::Channel::ChannelType::Tcp; }

    // A share with no parent callbacks, a path under /srv and empty trailing fields;
    // Share(L"data") has the path L"/srv/data", which the edit test expects to see.
    Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::SharesItem Share(const std::wstring& name)
    {
        return {std::weak_ptr<Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::ISharesItemParentCallbacks>(),
                name, L"/srv/" + name, false, ""};
    }
}

TEST_F(ConfigurationTabsTest, AShareThatLockedUsersDependOnIsKept)
{
    ASSERT_NE(nullptr, configurationWindow.data());
    session.GetConfigurationViewModel().GetSharesViewModel().SharesChanged({Share(L"home"), Share(L"data")}, 1);
    auto& shares = *model->configuration->shares;
    // Removing row 0 must open an Error popup whose message ends with this list of users, and no
    // call may reach the fake.
    shares.dependentUsers = "'alice', 'bob'";
    QObject* tab = Tab("sharesTab");
    ASSERT_NE(nullptr, tab);
    // Windows are counted before the removals, so each popup is expected to add exactly one
    // window.
    const int before = WindowCount();

    QMetaObject::invokeMethod(tab, "removeShare", Q_ARG(QVariant, 0));
    ASSERT_EQ(before + 1, WindowCount());
    QObject* error = LastWindow();
    EXPECT_EQ("Error", error->property("captionText").toString());
    EXPECT_TRUE(error->property("messageText").toString().endsWith("\n'alice', 'bob'"));
    EXPECT_EQ("OK", error->property("buttonType").toString());
    EXPECT_TRUE(shares.calls.empty());

    QMetaObject::invokeMethod(tab, "removeShare", Q_ARG(QVariant, 1));
    ASSERT_EQ(before + 2, WindowCount());
    QObject* question = LastWindow();
    EXPECT_EQ("Warning", question->property("captionText").toString());
    EXPECT_EQ("YesNo", question->property("buttonType").toString());
    EXPECT_TRUE(shares.calls.empty());
    // Only the Yes answer removes the share, recorded with the index that was asked about.
    QMetaObject::invokeMethod(question, "yesButtonClicked");
    EXPECT_EQ(std::vector<std::string>{"RemoveShareAt 1"}, shares.calls);
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(ConfigurationTabsTest, EditingAShareFillsTheWindowFromTheTableRow)
{
    ASSERT_NE(nullptr, configurationWindow.data());
    session.GetConfigurationViewModel().GetSharesViewModel().SharesChanged({Share(L"home"), Share(L"data")}, 1);
    // Row 1 is "data", so the edit window must open with that share's name and path and with the
    // alternative folder-only browser injected.
    QMetaObject::invokeMethod(Tab("sharesTab"), "editShare", Q_ARG(QVariant, 1));
    QObject* window = LastWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ("data", window->property("nameValue").toString());
    EXPECT_EQ("/srv/data", window->property("pathValue").toString());
    EXPECT_EQ(&session.GetAltFolderOnlyBrowserViewModel(), window->property("injectedFolderBrowser").value<QObject*>());
    // The window's answer is forwarded to the fake as an edit of row 1 with the new name and path.
    QMetaObject::invokeMethod(window, "okButtonClicked", Q_ARG(QString, "renamed"), Q_ARG(QString, "/srv/new"));
    EXPECT_EQ(std::vector<std::string>{"EditShare 1 renamed /srv/new"}, model->configuration->shares->calls);
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(ConfigurationTabsTest, TheSelectedUserKeepsItsHighlightWhenTheListIsRebuilt)
{
    ASSERT_NE(nullptr, configurationWindow.data());
    auto& users = *model->configuration->users;
    users.AddRow("admin", true);
    users.AddRow("bob");
    users.Announce();
    users.Select(1);
    QObject* table = configurationWindow->findChild<QObject*>("usersTable");
    ASSERT_NE(nullptr, table);
    auto* selection = table->property("selection").value<QObject*>();
    ASSERT_NE(nullptr, selection);
    // Asks the table's selection model whether it contains the row, because the highlight lives on
    // the QML side.
    const auto highlighted = [selection](int row) {
        QVariant contains;
        QMetaObject::invokeMethod(selection, "contains", Q_RETURN_ARG(QVariant, contains), Q_ARG(QVariant, row));
        return contains.toBool();
    };
    // The highlight may arrive only after events are processed, so the test waits for it instead
    // of reading it once.
    ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return highlighted(1); }));

    // What Apply does: the list comes again with the same user selected.
    users.Announce();
    users.Select(1);

    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return highlighted(1); }));
    EXPECT_EQ(1, table->property("currentRow").toInt());
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(ConfigurationTabsTest, TheLastAdministratorCannotBeRemovedAndANewUserIsSelected)
{
    ASSERT_NE(nullptr, configurationWindow.data());
    auto& users = *model->configuration->users;
    users.AddRow("admin", true);
    users.AddRow("bob");
    users.Announce();
    QObject* tab = Tab("usersTab");
    ASSERT_NE(nullptr, tab);
    const int before = WindowCount();

    // Row 0 is the only administrator, so removal is refused with an Error popup and both rows
    // stay.
    QMetaObject::invokeMethod(tab, "removeUser", Q_ARG(QVariant, 0));
    ASSERT_EQ(before + 1, WindowCount());
    EXPECT_EQ("Error", LastWindow()->property("captionText").toString());
    EXPECT_EQ("Cannot remove the last administrative user account.", LastWindow()->property("messageText").toString());
    EXPECT_EQ(2u, users.rows.size());

    QMetaObject::invokeMethod(tab, "newUser");
    QObject* newUser = LastWindow();
    ASSERT_NE(nullptr, newUser);
    EXPECT_EQ("New User", newUser->property("title").toString());
    // Accepting the new-user window adds carol as row 2 and selects her in both the fake and the
    // table.
    QMetaObject::invokeMethod(newUser, "okButtonClicked", Q_ARG(QString, "carol"), Q_ARG(QString, "pw"));
    EXPECT_EQ(2, users.selected);
    QObject* table = configurationWindow->findChild<QObject*>("usersTable");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2, table->property("currentRow").toInt());

    // A refused name changes nothing.
    QMetaObject::invokeMethod(tab, "newUser");
    // The second newUser call opened a new window, which LastWindow returns; answering it with the
    // same name again is refused.
    QMetaObject::invokeMethod(LastWindow(), "okButtonClicked", Q_ARG(QString, "carol"), Q_ARG(QString, "pw"));
    EXPECT_EQ(3u, users.rows.size());
    EXPECT_EQ(2, users.selected);

    // Removing bob at row 1 goes through a YesNo question; after Yes, two rows remain and the
    // selection moves to row 0.
    QMetaObject::invokeMethod(tab, "removeUser", Q_ARG(QVariant, 1));
    QObject* question = LastWindow();
    EXPECT_EQ("YesNo", question->property("buttonType").toString());
    QMetaObject::invokeMethod(question, "yesButtonClicked");
    EXPECT_EQ(2u, users.rows.size());
    EXPECT_EQ(0, users.selected);
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(SessionPanelViewsTest, SmallWindowsOfferOkOnlyForCompleteInput)
{
    QObject* share = Create(Panels + "Configuration/Shares/AddShareWindow.qml");
    ASSERT_NE(nullptr, share);
    QObject* path = share->findChild<QObject*>("pathTextField");
    QObject* name = share->findChild<QObject*>("nameTextField");
    ASSERT_NE(nullptr, path);
    ASSERT_NE(nullptr, name);
    // OK stays disabled until both the path and the name are filled, in either order.
    EXPECT_FALSE(IsActionEnabled(share, "OK"));
    path->setProperty("text", "/srv/data");
    EXPECT_FALSE(IsActionEnabled(share, "OK"));
    name->setProperty("text", "data");
    EXPECT_TRUE(IsActionEnabled(share, "OK"));

    // Any path a Linux server may hold is kept as typed; only control characters are refused.
    struct PathCase
    {
        const char* text;
        bool acceptable;
    };
    // Spaces, Cyrillic letters, punctuation and backslashes are accepted; a tab or a newline makes
    // the input unacceptable. In every case the text must stay as typed, with nothing stripped.
    for (const PathCase& pathCase : {PathCase{"/srv/my share.v2", true}, PathCase{"/home/anna/Фото (2026)+#1", true},
                                     PathCase{"C:\\Data", true}, PathCase{"/srv/a\tb", false},
                                     PathCase{"/srv/a\nb", false}})
    {
        path->setProperty("text", QString::fromUtf8(pathCase.text));
        EXPECT_EQ(pathCase.acceptable, path->property("acceptableInput").toBool()) << pathCase.text;
        EXPECT_EQ(QString::fromUtf8(pathCase.text), path->property("text").toString()) << pathCase.text;
    }

    // Both password windows must enable OK only for a non-empty password that the verify field
    // repeats exactly.
    for (const char* view : {"Configuration/Users/NewUserWindow.qml", "Configuration/Users/ResetPasswordWindow.qml"})
    {
        QObject* window = Create(Panels + view);
        ASSERT_NE(nullptr, window);
        QObject* password = window->findChild<QObject*>("passwordTextField");
        QObject* verify = window->findChild<QObject*>("verifyPasswordTextField");
        ASSERT_NE(nullptr, password);
        ASSERT_NE(nullptr, verify);
        EXPECT_FALSE(IsActionEnabled(window, "OK")) << view;
        password->setProperty("text", "secret");
        EXPECT_FALSE(IsActionEnabled(window, "OK")) << view;
        // "secreT" differs from "secret" only in case, and is refused, so the comparison is
        // case-sensitive.
        verify->setProperty("text", "secreT");
        EXPECT_FALSE(IsActionEnabled(window, "OK")) << view;
        verify->setProperty("text", "secret");
        EXPECT_TRUE(IsActionEnabled(window, "OK")) << view;
        // The login's own rule: its six blanks are refused, a no-break space is not.
        for (const PathCase& passwordCase : {PathCase{"sec ret", false}, PathCase{"secret\t", false},
                                             PathCase{"sec\rret", false}, PathCase{"sec\u00a0ret", true}})
        {
            // Both fields get the same text, so only the character rule decides whether OK is
            // enabled.
            password->setProperty("text", QString::fromUtf8(passwordCase.text));
            verify->setProperty("text", QString::fromUtf8(passwordCase.text));
            EXPECT_EQ(passwordCase.acceptable, IsActionEnabled(window, "OK")) << view << " " << passwordCase.text;
        }
    }
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(SessionPanelViewsTest, TheTableSendsItsSelectionButNotOneThatCameFromTheModel)
{
    auto model = std::make_shared<FakeSessionModel>();
    SessionViewModel session(model, &messages);
    QObject* tab = Create(Panels + "BrowserTab.qml");
    ASSERT_NE(nullptr, tab);
    QMetaObject::invokeMethod(tab, "setTheSession", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&session)));
    Vantorel::Applications::TolvanrixModel::Session::FileManager::FileList rows;
    rows.ReplaceRows({Vantorel::Core::Types::IO::RelativeFileInformation(L"a", true),
                      Vantorel::Core::Types::IO::RelativeFileInformation(L"b", false),
                      Vantorel::Core::Types::IO::RelativeFileInformation(L"c", false)});
    session.GetMainBrowserViewModel().NotifyFileAndFolderListingChanged(rows);

    auto& files = *model->mainFiles;
    files.calls.clear();
    // A selection that comes from the model must reach the tab, and the fake must record no call,
    // so the selection is not echoed back.
    session.GetMainBrowserViewModel().NotifySelectedFilesOrFoldersChanged({0, 2});
    EXPECT_EQ(2, Call(tab, "getSelectedFilesAndFolderCount").toInt());
    EXPECT_EQ((QVariantList{0, 2}), Call(tab, "getSelectedFilesAndFolders").toList());
    EXPECT_TRUE(files.calls.empty()) << "the model's own selection went back to it";

    QObject* table = tab->findChild<QObject*>("fileTable");
    ASSERT_NE(nullptr, table);
    auto* selection = table->property("selection").value<QObject*>();
    ASSERT_NE(nullptr, selection);
    // Adding row 1 in the table to the model's 0 and 2 must send the full selection {0, 1, 2} to
    // the model.
    QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, 1), Q_ARG(QVariant, QVariant()));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), files.lastSelection);

    // A new mount point clears the table's selection, which the model hears of too.
    session.GetMainBrowserViewModel().NotifySelectedMountPointChanged(std::nullopt, 0);
    EXPECT_EQ(0, Call(tab, "getSelectedFilesAndFolderCount").toInt());
    EXPECT_TRUE(files.lastSelection.empty());
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

// Every column of a shown file table draws its rows' values.
TEST_F(SessionPanelViewsTest, TheFileTableDrawsEveryColumnOfItsRows)
{
    static const QByteArray qml = R"(
import QtQuick 2.4
import QtQuick.Window 2.2
import "LeftOrRightSessionPanels" as Panels
Window {
    width: 800
    height: 400
    visible: true
    Panels.BrowserTab { objectName: "tab"; anchors.fill: parent }
}
)";
    auto model = std::make_shared<FakeSessionModel>();
    SessionViewModel session(model, &messages);
    auto* window = qobject_cast<QQuickWindow*>(CreateFromText(qml, "qrc:///Views/FileTableHost.qml"));
    ASSERT_NE(nullptr, window);
    QObject* tab = window->findChild<QObject*>("tab");
    ASSERT_NE(nullptr, tab);
    QMetaObject::invokeMethod(tab, "setTheSession", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&session)));
    Vantorel::Applications::TolvanrixModel::Session::FileManager::FileList rows;
    // One file, report.txt, with a size of 2048 that is expected to show as "2.0 KB" and a date in
    // 2021.
    rows.ReplaceRows({Vantorel::Core::Types::IO::RelativeFileInformation(
        L"report.txt", 2048, 0, Pal::UtcDateTime::FromDate(2021, 3, 4), false)});
    session.GetMainBrowserViewModel().NotifyFileAndFolderListingChanged(rows);
    ASSERT_TRUE(ShowAndActivate(window));
    QCoreApplication::processEvents();

    auto* table = tab->findChild<QQuickItem*>("fileTable");
    ASSERT_NE(nullptr, table);
    // Walks the visual tree through childItems and recurses; std::function lets the lambda call
    // itself.
    std::function<void(QQuickItem*, QStringList&)> collect = [&collect](QQuickItem* item, QStringList& texts) {
        for (QQuickItem* child : item->childItems())
        {
            if (child->inherits("QQuickText") && child->isVisible())
                texts << child->property("text").toString();
            collect(child, texts);
        }
    };
    QStringList texts;
    // Delegates can appear only after later event passes, so the texts are collected again until
    // the file name shows up.
    GuiTests::ProcessEventsUntil([&] {
        texts.clear();
        collect(table, texts);
        return texts.contains("report.txt");
    });
    const std::string shown = texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("report.txt")) << shown;
    EXPECT_TRUE(texts.contains("2.0 KB")) << shown;
    // The date's form follows the display conversions; its year shows in any of them.
    EXPECT_EQ(1, texts.filter("21").size()) << shown;
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(SessionPanelViewsTest, TheTabsCollectionColoursItsTabsByTheirSessions)
{
    // addSession creates a BrowserTab inside a new tab, activates the tab so its item exists,
    // passes the session in, and returns the tab count.
    static const QByteArray qml = R"(
import QtQuick 2.4
import QtQuick.Window 2.2
import "LeftOrRightSessionPanels" as Panels
Window {
    width: 800
    height: 600
    visible: true
    property alias collection: tabs
    Panels.BrowserTabsCollection { id: tabs; objectName: "tabs"; anchors.fill: parent }
    function addSession(session, name) {
        var component = Qt.createComponent("qrc:///Views/LeftOrRightSessionPanels/BrowserTab.qml");
        var tab = tabs.addTab(name, component);
        tab.active = true;
        tab.item.setTheSession(session);
        return tabs.count;
    }
}
)";
    auto local = std::make_shared<FakeSessionModel>();
    local->remote = false;
    auto remote = std::make_shared<FakeSessionModel>();
    remote->clientId = Pal::Guid::NewGuid();
    SessionViewModel localSession(local, &messages);
    SessionViewModel remoteSession(remote, &messages);

    QObject* window = CreateFromText(qml, "qrc:///Views/TabsHost.qml");
    ASSERT_NE(nullptr, window);
    QObject* tabs = window->findChild<QObject*>("tabs");
    ASSERT_NE(nullptr, tabs);
    QVariant count;
    QMetaObject::invokeMethod(window, "addSession", Q_RETURN_ARG(QVariant, count),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(&localSession)), Q_ARG(QVariant, "Local"));
    QMetaObject::invokeMethod(window, "addSession", Q_RETURN_ARG(QVariant, count),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(&remoteSession)), Q_ARG(QVariant, "Server"));
    EXPECT_EQ(2, count.toInt());
    QVariant session;
    // _sessionAt maps a tab index back to its session: index 1 must give the remote session and
    // index 0 the local one.
    QMetaObject::invokeMethod(tabs, "_sessionAt", Q_RETURN_ARG(QVariant, session), Q_ARG(QVariant, 1));
    EXPECT_EQ(&remoteSession, session.value<QObject*>());
    QMetaObject::invokeMethod(tabs, "_sessionAt", Q_RETURN_ARG(QVariant, session), Q_ARG(QVariant, 0));
    EXPECT_EQ(&localSession, session.value<QObject*>());
    // Pending events are processed so any warnings raised by deferred bindings are captured before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(ConfigurationTabsTest, ShowingAUserLeavesItUnchangedAndAPickedExpiryDayIsWritten)
{
    ASSERT_NE(nullptr, configurationWindow.data());
    auto& users = *model->configuration->users;
    users.AddRow("admin", true);
    users.AddRow("bob");
    users.Announce();
    users.Select(1);
    // A window opened while a user is already selected, as when the window is opened a second time.
    QVariant opened;
    // A second configuration window, opened while bob is already selected, must pick up the
    // existing selection.
    QMetaObject::invokeMethod(host, "openConfiguration", Q_RETURN_ARG(QVariant, opened),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(&session)));
    QObject* secondWindow = opened.value<QObject*>();
    ASSERT_NE(nullptr, secondWindow);
    QObject* tabs = secondWindow->findChild<QObject*>("configurationTabs");
    ASSERT_NE(nullptr, tabs);
    tabs->setProperty("currentIndex", 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A precondition taken from the fake: bob's expiry is enabled, so the date picker applies to
    // him.
    ASSERT_TRUE(users.rows[1]->GetAccountExpiryEnabled());
    // Showing a user, and selecting him again, must not mark him as changed.
    EXPECT_FALSE(users.rows[1]->IsDirty());
    users.Select(0);
    users.Select(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(users.rows[1]->IsDirty());

    QObject* picker = secondWindow->findChild<QObject*>("accountExpiryDatePicker");
    ASSERT_NE(nullptr, picker);
    // Midday on the chosen day; only the date part is compared below.
    picker->setProperty("currentDate", QDateTime(QDate(2031, 7, 9), QTime(12, 0)));
    // Picking a day marks the user dirty, possibly after event processing, and the view model's
    // selectedUser must then report that date.
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&users] { return users.rows[1]->IsDirty(); }));
    const auto expiry = users.rows[1]->GetAccountExpiry();
    ASSERT_TRUE(expiry.has_value());
    EXPECT_EQ(QDate(2031, 7, 9), session.GetConfigurationViewModel().GetUsersViewModel().property("selectedUser")
                                     .value<QObject*>()->property("accountExpiry").toDateTime().date());
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}

TEST_F(ConfigurationTabsTest, TheAdvancedTabChoosesOnePreferenceAndFollowsTheModel)
{
    ASSERT_NE(nullptr, configurationWindow.data());
    auto& advanced = *model->configuration->advanced;
    QObject* udp = configurationWindow->findChild<QObject*>("udpRadioButton");
    QObject* tcp = configurationWindow->findChild<QObject*>("tcpRadioButton");
    QObject* none = configurationWindow->findChild<QObject*>("noneRadioButton");
    ASSERT_NE(nullptr, udp);
    ASSERT_NE(nullptr, tcp);
    ASSERT_NE(nullptr, none);
    // With no preference loaded, "none" starts checked and the UDP option is enabled.
    EXPECT_TRUE(none->property("checked").toBool());
    EXPECT_TRUE(udp->property("enabled").toBool());

    // A click checks the button itself, then tells the view model.
    udp->setProperty("checked", true);
    // As with the checkbox, checked is set before clicked to follow a real click; the view model
    // must then hold Udt, and "none" must be unchecked.
    QMetaObject::invokeMethod(udp, "clicked");
    EXPECT_EQ(ChannelTypeUdt(), advanced.preference);
    EXPECT_FALSE(none->property("checked").toBool());

    // A load that brings another preference moves the buttons, clicked or not.
    advanced.SetDataChannelProtocolPreference(ChannelTypeTcp());
    EXPECT_TRUE(tcp->property("checked").toBool());
    EXPECT_FALSE(udp->property("checked").toBool());

    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join("\n").toStdString();
}
