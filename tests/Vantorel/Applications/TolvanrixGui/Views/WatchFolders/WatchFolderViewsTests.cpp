/*
 * Checks the watch-folder QML views through a QML engine fixture. Each view must compile, show the
 * values it is given, hand edits back through its properties, react to Return, Enter and Escape,
 * and run without warnings. Windows are made from resource addresses, with their properties set
 * before creation completes. The tab is loaded inside an inline host window that supplies the
 * functions the tab calls on its main window. The tab tests back it with a watch-folders model
 * stored in a temporary folder, wrapped in its view model and a fake root object published as
 * gl_main, so a removal done through the tab's dialog can be checked against the model itself.
 */
#include "Vantorel/Applications/TolvanrixGui/QmlTestSupport.h"

#include "Pal/Guid.h"
#include "Pal/Time/DateTime.h"
#include "support/TemporaryFolder.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/WatchFolders/WatchFoldersViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/WatchFoldersModel.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using Vantorel::Applications::Common::FolderWatching::FolderwatcherStateItem;
using Vantorel::Applications::TolvanrixGui::ViewModels::WatchFolders::WatchFoldersViewModel;
using Vantorel::Applications::TolvanrixModel::WatchFolders::WatchFoldersModel;

// What the watch-folders tab reads of the root view model.
class FakeMainForWatchFolders : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* watchFoldersData READ GetWatchFoldersData CONSTANT)

public:
    // The pointer is not owned. In the tab fixture it points at the view model, which is declared
    // before this object and so is destroyed after it.
    explicit FakeMainForWatchFolders(QObject* watchFoldersData) : watchFoldersData_(watchFoldersData) {}
    QObject* GetWatchFoldersData() const { return watchFoldersData_; }

private:
    QObject* watchFoldersData_;
};

// Counts the emissions of a QML signal connected to it.
class SignalCounter : public QObject
{
    Q_OBJECT

public slots:
    // The connection names this slot by its string, so renaming it breaks the connect call at run
    // time rather than at compile time.
    void Count() { ++count; }

public:
    int count = 0;
};

namespace
{
    // Resource addresses used by more than one test. The new-notification editor's address is
    // local to the one test that opens it directly.
    const QString SetupWindowUrl = QStringLiteral("qrc:///Views/CenterPanel/WatchFolderSetupWindow.qml");
    const QString NotificationsWindowUrl = QStringLiteral("qrc:///Views/CenterPanel/NotificationsWindow.qml");
    const QString FiltersWindowUrl = QStringLiteral("qrc:///Views/CenterPanel/FiltersWindow.qml");
    const QString NewFilterWindowUrl = QStringLiteral("qrc:///Views/CenterPanel/NewFilterWindow.qml");

    class WatchFolderViewsTests : public GuiTests::QmlFixture
    {
    protected:
        // Records a failure but still returns null when the root object is missing or is not a
        // window, so callers assert on the result before using it.
        QQuickWindow* CreateWindow(const QString& url, const Properties& properties = {})
        {
            auto* window = qobject_cast<QQuickWindow*>(Create(url, properties));
            EXPECT_NE(nullptr, window) << url.toStdString();
            return window;
        }
    };

    FolderwatcherStateItem MakeItem(const std::string& name, const std::wstring& source)
    {
        // Every argument except the name and the source path is fixed, so the items made differ
        // only in those two.
        return FolderwatcherStateItem(name, "server1", Pal::Guid(), "bob", Pal::Guid(), source, L"", std::nullopt,
                                      false, L"Data", L"In", Pal::DateTime::FromComponents(2020, 1, 2, 3, 4, 5, 0),
                                      std::nullopt);
    }
}

TEST_F(WatchFolderViewsTests, EveryViewCompilesWithoutErrors)
{
    // Each view is compiled on its own, so a failure names its address. An empty list means no
    // load or compile errors and a ready component.
    for (const char* url : {"qrc:///Views/CenterPanel/WatchFolderSetupWindow.qml",
                            "qrc:///Views/CenterPanel/NotificationsWindow.qml",
                            "qrc:///Views/CenterPanel/NewNotificationWindow.qml",
                            "qrc:///Views/CenterPanel/FiltersWindow.qml",
                            "qrc:///Views/CenterPanel/NewFilterWindow.qml",
                            "qrc:///Views/LowerAreaTabs/WatchFoldersTab.qml"})
        EXPECT_EQ(QStringList(), CompileErrors(url)) << url;
}

TEST_F(WatchFolderViewsTests, TheSetupWindowShowsWhatItIsGivenAndTakesTheNameAndFlagBack)
{
    // The properties are set before creation completes, so the fields' initial bindings already
    // see them.
    QQuickWindow* window = CreateWindow(SetupWindowUrl, {{"watchFolderName", "Reports"},
                                                         {"sourcePath", "/home/bob/Reports"},
                                                         {"targetPath", "bob@server1/Data/In"}});
    ASSERT_NE(nullptr, window);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(QSize(600, 270), window->minimumSize());
    EXPECT_EQ(QSize(600, 270), window->maximumSize());
    EXPECT_EQ(Qt::ApplicationModal, window->modality());

    QObject* nameField = window->findChild<QObject*>("nameField");
    ASSERT_NE(nullptr, nameField);
    EXPECT_EQ("Reports", nameField->property("text").toString());
    // Editing the field must flow back to the window's watchFolderName, which is what a caller
    // reads once the dialog is confirmed.
    nameField->setProperty("text", "Monthly reports");
    EXPECT_EQ("Monthly reports", window->property("watchFolderName").toString());

    QObject* checkBox = window->findChild<QObject*>("recursiveCheckBox");
    ASSERT_NE(nullptr, checkBox);
    EXPECT_FALSE(checkBox->property("checked").toBool());
    // A click toggles the box, then reports it.
    checkBox->setProperty("checked", true);
    // The test expects isRecursive to follow the box only once the clicked signal is emitted with
    // the box already checked.
    ASSERT_TRUE(QMetaObject::invokeMethod(checkBox, "clicked"));
    EXPECT_TRUE(window->property("isRecursive").toBool());
    EXPECT_EQ(QStringList(), Warnings());
}

TEST_F(WatchFolderViewsTests, ReturnConfirmsANamedWatchFolderOnlyAndEscapeCancels)
{
    // Each case gives the text put in the name field, the key pressed, how many okButtonClicked
    // emissions follow, and whether the window is still visible afterwards. For example, "   "
    // with Enter gives 0 emissions and the window stays open, so a name of spaces only counts as
    // empty, while Escape closes the window without confirming.
    struct Case
    {
        const char* name;
        int key;
        int expectedOkClicks;
        bool staysOpen;
    };
    for (const Case& c : {Case{"Reports", Qt::Key_Return, 1, false}, Case{"Reports", Qt::Key_Enter, 1, false},
                          Case{"", Qt::Key_Return, 0, true}, Case{"   ", Qt::Key_Enter, 0, true},
                          Case{"", Qt::Key_Escape, 0, false}})
    {
        // A fresh window per case, so no state carries over. QPointer reads null once the window
        // has deleted itself, instead of dangling.
        QPointer<QQuickWindow> window = CreateWindow(SetupWindowUrl, {{"watchFolderName", "Reports"}});
        ASSERT_NE(nullptr, window);
        SignalCounter okClicks;
        // The signal is declared in QML and has no C++ member pointer, so the connection is made
        // by its signature string.
        ASSERT_TRUE(QObject::connect(window, SIGNAL(okButtonClicked()), &okClicks, SLOT(Count())));
        ASSERT_TRUE(ShowAndActivate(window));
        // This text replaces the "Reports" given at creation, so the case's name alone decides the
        // outcome.
        window->findChild<QObject*>("nameField")->setProperty("text", QString::fromLatin1(c.name));

        PressKey(window, c.key);

        EXPECT_EQ(c.expectedOkClicks, okClicks.count) << c.key << " '" << c.name << "'";
        EXPECT_EQ(c.staysOpen, window && window->isVisible()) << c.key << " '" << c.name << "'";
        if (window)
            window->close();
        // After closing, the deferred deletions are run. The window must then be gone, which shows
        // that it destroys itself when closed.
        FlushDeletes();
        EXPECT_TRUE(window.isNull()) << c.key;
    }
}

// The tab inside a stand-in for the main window, which offers what the tab calls on it.
static const QByteArray TabHostQml = R"(
import QtQuick 2.4
import QtQuick.Window 2.2
Window {
    id: mainWindow
    property bool reconnecting: false
    property var lastWindow: null
    width: 1000
    height: 400
    function activeSessionIsReconnecting() { return reconnecting; }
    function createWindowCentered(windowQml, parentWindow, properties) {
        var component = Qt.createComponent(windowQml);
        var window = component.createObject(parentWindow, properties);
        lastWindow = window;
        return window;
    }
    Loader {
        objectName: "tabLoader"
        anchors.fill: parent
        source: "LowerAreaTabs/WatchFoldersTab.qml"
    }
}
)";

class WatchFoldersTabTests : public WatchFolderViewsTests
{
protected:
    // Members are initialised in declaration order: the temporary folder first, so both model
    // files have a place, then the model, the view model and the fake root. The two items are
    // added and gl_main is published before any QML is created, so the tab's bindings find them.
    WatchFoldersTabTests()
        : model(std::make_shared<WatchFoldersModel>((folder.Path() / "common.folderwatchers").wstring(),
                                                    (folder.Path() / "user.folderwatchers").wstring())),
          viewModel(model, nullptr),
          main(&viewModel)
    {
        model->AddWatchFolder(MakeItem("first", L"/home/bob/one"));
        model->AddWatchFolder(MakeItem("second", L"/home/bob/two"));
        Engine().rootContext()->setContextProperty("gl_main", &main);
    }

    // The tab's root item, or null when the host or the tab could not be made.
    QQuickItem* CreateTab()
    {
        host = qobject_cast<QQuickWindow*>(CreateFromText(TabHostQml, "qrc:///Views/WatchFoldersTabHost.qml"));
        if (!host)
            return nullptr;
        QObject* loader = host->findChild<QObject*>("tabLoader");
        // Null when the loader is missing or has not produced its item.
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }

    // The host's createWindowCentered stores each window it makes in lastWindow. CreateTab must
    // have succeeded first, or host is null.
    QObject* LastWindow() const { return host->property("lastWindow").value<QObject*>(); }

    TestSupport::TemporaryFolder folder;
    const std::shared_ptr<WatchFoldersModel> model;
    WatchFoldersViewModel viewModel;
    FakeMainForWatchFolders main;
    QQuickWindow* host = nullptr;
};

TEST_F(WatchFoldersTabTests, TheTableShowsTheWatchFoldersAndIsDisabledWhileReconnecting)
{
    QQuickItem* tab = CreateTab();
    ASSERT_NE(nullptr, tab);
    QObject* table = tab->findChild<QObject*>("watchFoldersTable");
    ASSERT_NE(nullptr, table);
    // Two rows, one for each item the constructor added.
    EXPECT_EQ(2, table->property("rowCount").toInt());
    EXPECT_EQ(7, table->property("columnCount").toInt());
    EXPECT_TRUE(tab->isEnabled());

    // The host answers activeSessionIsReconnecting() from this property, and the tab is expected
    // to re-evaluate its enabled state when the property changes.
    host->setProperty("reconnecting", true);
    EXPECT_FALSE(tab->isEnabled());
    EXPECT_FALSE(qobject_cast<QQuickItem*>(table)->isEnabled());
    host->setProperty("reconnecting", false);
    EXPECT_TRUE(tab->isEnabled());
    EXPECT_EQ(QStringList(), Warnings());
}

TEST_F(WatchFoldersTabTests, DeletingAsksFirstAndOnlyYesRemovesTheRow)
{
    QQuickItem* tab = CreateTab();
    ASSERT_NE(nullptr, tab);

    // Row 1 is "second". askToRemove opens its message box through the host's
    // createWindowCentered, which is why LastWindow returns it.
    ASSERT_TRUE(QMetaObject::invokeMethod(tab, "askToRemove", Q_ARG(QVariant, 1)));
    QObject* messageBox = LastWindow();
    ASSERT_NE(nullptr, messageBox);
    EXPECT_EQ("Warning", messageBox->property("captionText").toString());
    EXPECT_EQ("Are you sure you want to delete this Watch Folder?", messageBox->property("messageText").toString());
    EXPECT_EQ("Warning", messageBox->property("imageType").toString());
    EXPECT_EQ("YesNo", messageBox->property("buttonType").toString());
    // Answering no must leave both watch folders in the model.
    ASSERT_TRUE(QMetaObject::invokeMethod(messageBox, "noButtonClicked"));
    EXPECT_EQ(2u, model->GetWatchFolders(nullptr).size());

    ASSERT_TRUE(QMetaObject::invokeMethod(tab, "askToRemove", Q_ARG(QVariant, 1)));
    // Yes removes row 1, which leaves "first", and the table follows the model down to one row.
    ASSERT_TRUE(QMetaObject::invokeMethod(LastWindow(), "yesButtonClicked"));
    ASSERT_EQ(1u, model->GetWatchFolders(nullptr).size());
    EXPECT_EQ("first", model->GetWatchFolders(nullptr)[0].GetName());
    EXPECT_EQ(1, tab->findChild<QObject*>("watchFoldersTable")->property("rowCount").toInt());
    EXPECT_EQ(QStringList(), Warnings());
}

TEST_F(WatchFolderViewsTests, TheNotificationAndFilterWindowsOpenTheirEditorWithItsTitle)
{
    struct Case
    {
        // A reference to the namespace-level constants, which outlive the loop.
        const QString& url;
        const char* newButtonText;
        const char* childTitle;
    };
    for (const Case& c : {Case{NotificationsWindowUrl, "New Notification", "New Notification"},
                          Case{FiltersWindowUrl, "New Filter", "New Filter"}})
    {
        QQuickWindow* window = CreateWindow(c.url);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(QSize(350, 400), window->minimumSize());

        QObject* newAction = nullptr;
        QObject* editAction = nullptr;
        for (QObject* child : window->findChildren<QObject*>())
        {
            // An object counts as an action if it has that type name or a trigger() method. Its
            // text then tells the new action apart from the edit action.
            if (child->inherits("QQuickAction1") || child->metaObject()->indexOfMethod("trigger()") >= 0)
            {
                const QString text = child->property("text").toString();
                if (text == c.newButtonText)
                    newAction = child;
                else if (text == "Edit")
                    editAction = child;
            }
        }
        ASSERT_NE(nullptr, newAction) << c.newButtonText;
        ASSERT_NE(nullptr, editAction);
        // With nothing selected, Edit starts disabled.
        EXPECT_FALSE(editAction->property("enabled").toBool());

        ASSERT_TRUE(QMetaObject::invokeMethod(newAction, "trigger"));
        QQuickWindow* child = nullptr;
        // The loop keeps the last window child found, which the test takes to be the editor just
        // opened.
        for (QQuickWindow* candidate : window->findChildren<QQuickWindow*>())
            child = candidate;
        ASSERT_NE(nullptr, child) << c.childTitle;
        EXPECT_EQ(c.childTitle, child->title());
        EXPECT_TRUE(child->isVisible());
        EXPECT_EQ(Qt::ApplicationModal, child->modality());
    }
    EXPECT_EQ(QStringList(), Warnings());
}

TEST_F(WatchFolderViewsTests, TheNotificationAndFilterWindowsCloseOnEscapeAndReturn)
{
    const QString newNotificationWindowUrl = QStringLiteral("qrc:///Views/CenterPanel/NewNotificationWindow.qml");
    for (const QString& url : {NotificationsWindowUrl, FiltersWindowUrl, newNotificationWindowUrl, NewFilterWindowUrl})
    {
        // Unlike the setup window, these windows close on Return as well as on Escape, with no
        // name to check.
        for (int key : {Qt::Key_Escape, Qt::Key_Return})
        {
            QPointer<QQuickWindow> window = CreateWindow(url);
            ASSERT_NE(nullptr, window);
            ASSERT_TRUE(ShowAndActivate(window)) << url.toStdString();

            PressKey(window, key);

            // The window may already have deleted itself, so a null pointer also counts as closed.
            EXPECT_FALSE(window && window->isVisible()) << url.toStdString() << " " << key;
            FlushDeletes();
        }
    }
    EXPECT_EQ(QStringList(), Warnings());
}

TEST_F(WatchFolderViewsTests, TheNewFilterWindowMatchesAllRulesAtFirst)
{
    QQuickWindow* window = CreateWindow(NewFilterWindowUrl);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(QSize(580, 480), window->minimumSize());

    QObject* all = window->findChild<QObject*>("matchAllRadioButton");
    QObject* any = window->findChild<QObject*>("matchAnyRadioButton");
    ASSERT_NE(nullptr, all);
    ASSERT_NE(nullptr, any);
    EXPECT_TRUE(all->property("checked").toBool());
    EXPECT_FALSE(any->property("checked").toBool());

    // The two radio buttons are exclusive: checking "any" must clear "all".
    any->setProperty("checked", true);
    EXPECT_FALSE(all->property("checked").toBool());
}

#include "WatchFolderViewsTests.moc"
