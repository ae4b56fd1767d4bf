/*
 * Loads the settings window QML and its general and bookmarks tabs over a SettingsViewModel on a
 * real SettingsModel, with the settings file in a temporary folder. The fixture makes the view
 * model available to QML under the name settingsData and destroys every created view before its
 * own members go. Tests act through the window's actions, invokable functions, check boxes, radio
 * buttons, message boxes and key presses, then check the model, the settings file and the QML
 * warnings logged meanwhile. Opening, cancel, apply, OK and closing are each checked against what
 * was written to and read back from the file.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Settings/SettingsViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/QmlTestSupport.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsModel.h"
#include "Vantorel/Core/Paths.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QQmlComponent>
#include <QUrl>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QVariant>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using Vantorel::Applications::TolvanrixGui::ViewModels::Settings::SettingsViewModel;
using Vantorel::Applications::TolvanrixModel::Settings::SettingsModel;

namespace
{
    const QString settingsWindowUrl = "qrc:///Views/Settings/SettingsWindow.qml";
    const QString generalTabUrl = "qrc:///Views/Settings/General/SettingsGeneralTab.qml";
    const QString bookmarksTabUrl = "qrc:///Views/Settings/Bookmarks/SettingsBookmarksTab.qml";

    struct SettingsWindowFixture : GuiTests::QmlFixture
    {
        // Registered before any view is created, since the views read the view model by this name
        // as they load.
        SettingsWindowFixture() { SetMainChild("settingsData", &viewModel); }

        // The views go before the view model they read.
        ~SettingsWindowFixture() override { DestroyCreated(); }

        void WriteSettingsFile(const std::string& content)
        {
            // The temporary stream is flushed and closed at the end of this statement, so the file
            // is complete before a window opens.
            std::ofstream(SettingsFile()) << content;
        }

        std::filesystem::path SettingsFile() const
        {
            return std::filesystem::path(Vantorel::Core::Paths::GetSettingsFilePath());
        }

        // Joins the QML warnings into one text for failure messages.
        std::string WarningText() const { return Warnings().join("\n").toStdString(); }

        TestSupport::TemporaryFolder folder;
        TestSupport::DataFolderOverride dataFolders{folder};
        // Declared after the data folder override, so the model exists only while the settings
        // path points into the temporary folder.
        std::shared_ptr<SettingsModel> model = SettingsModel::Create();
        // Built from model, so it must be declared after it.
        SettingsViewModel viewModel{model};
    };

    // Dark theme on and two bookmarks, host1 with admin and host2 with guest, so values read from
    // the file can be told apart from the model's own.
    const char* const settingsWithTwoBookmarks = R"(<data version="1.0">
    <settings>
        <general themeIsDark="1" languageCode="en" lastServer="" lastUsername=""/>
        <bookmarks>
            <bookmark server="host1" username="admin"/>
            <bookmark server="host2" username="guest"/>
        </bookmarks>
    </settings>
</data>
)";
}

TEST_F(SettingsWindowFixture, TheWindowAndItsTabsCompile)
{
    // Each view is compiled alone, so an error is pinned to the one file that has it.
    for (const QString& url : {settingsWindowUrl, generalTabUrl, bookmarksTabUrl})
        EXPECT_EQ(QStringList{}, CompileErrors(url)) << url.toStdString();
}

TEST_F(SettingsWindowFixture, OpeningReadsTheFileAndCancelUndoesWhatWasNotSaved)
{
    WriteSettingsFile(settingsWithTwoBookmarks);
    QObject* window = Create(settingsWindowUrl);
    ASSERT_NE(nullptr, window) << WarningText();
    // The model was not touched before Create, so the dark theme and the two bookmarks can only
    // come from the file read when the window opens.
    EXPECT_TRUE(model->GetGeneralModel()->GetThemeIsDark()) << "opening reads the file";
    EXPECT_EQ(2, model->GetBookmarksModel()->GetBookmarkCount());

    QObject* apply = Child(window, "applyAction");
    // Apply follows the dirty state: disabled while nothing is unsaved, enabled once the model
    // changes.
    EXPECT_FALSE(apply->property("enabled").toBool());
    model->GetGeneralModel()->SetThemeIsDark(false);
    model->GetBookmarksModel()->RemoveBookmarkAt(0);
    EXPECT_TRUE(apply->property("enabled").toBool());

    // Cancel reloads the file: the theme is dark again, the removed host1 bookmark returns, and
    // nothing is left unsaved.
    TriggerAction(window, "cancelAction");
    EXPECT_TRUE(model->GetGeneralModel()->GetThemeIsDark());
    EXPECT_EQ(2, model->GetBookmarksModel()->GetBookmarkCount()) << "the deleted bookmark is back";
    EXPECT_FALSE(apply->property("enabled").toBool());
    EXPECT_TRUE(Warnings().isEmpty()) << WarningText();
}

TEST_F(SettingsWindowFixture, OkAndApplyWriteOnlyWhenSomethingChanged)
{
    QObject* window = Create(settingsWindowUrl);
    ASSERT_NE(nullptr, window) << WarningText();

    // With nothing changed, OK writes no file at all, so the file's absence shows that no save
    // happened.
    TriggerAction(window, "okAction");
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "nothing changed, nothing written";

    model->GetGeneralModel()->SetUpperPanelDisplay(2);
    TriggerAction(window, "applyAction");
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    EXPECT_FALSE(model->IsDirty());

    // Traced: 2 was applied and saved; 0 is now set and saved by OK; 1 is then set without saving,
    // and loadAll brings back 0, which only the OK save can have written.
    model->GetGeneralModel()->SetUpperPanelDisplay(0);
    TriggerAction(window, "okAction");
    model->GetGeneralModel()->SetUpperPanelDisplay(1);
    viewModel.loadAll();
    EXPECT_EQ(0, model->GetGeneralModel()->GetUpperPanelDisplay()) << "OK saved the change";
    EXPECT_TRUE(Warnings().isEmpty()) << WarningText();
}

TEST_F(SettingsWindowFixture, SetTabSelectsTheBookmarksTab)
{
    model->GetBookmarksModel()->SetBookmarks({{"host1", "admin"}});
    QObject* window = Create(settingsWindowUrl);
    ASSERT_NE(nullptr, window) << WarningText();
    QObject* tabs = Child(window, "settingsTabs");
    // The general tab is at index 0; setTab(1) moves to the bookmarks tab.
    EXPECT_EQ(0, tabs->property("currentIndex").toInt());
    EXPECT_NE(nullptr, window->findChild<QObject*>("darkThemeCheckBox")) << "the general tab is loaded first";
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "setTab", Q_ARG(QVariant, 1)));
    EXPECT_EQ(1, tabs->property("currentIndex").toInt());
    // The table is found only once its tab is shown, and lists the one bookmark set before the
    // window opened.
    QObject* table = window->findChild<QObject*>("bookmarksTable");
    ASSERT_NE(nullptr, table) << "the bookmarks tab is loaded from its resource path";
    EXPECT_EQ(1, table->property("rowCount").toInt());
    EXPECT_TRUE(Warnings().isEmpty()) << WarningText();
}

TEST_F(SettingsWindowFixture, TheGeneralTabShowsAndWritesTheSettings)
{
    model->GetGeneralModel()->SetDontPromptForATransferName(true);
    model->GetGeneralModel()->SetUpperPanelDisplay(1);
    QObject* tab = Create(generalTabUrl);
    ASSERT_NE(nullptr, tab) << WarningText();

    // Stored layout 1 is left browser only, so that radio button is checked and the both-browsers
    // one is not; the bottom panel was never set and is expected shown.
    EXPECT_TRUE(Child(tab, "dontPromptCheckBox")->property("checked").toBool());
    EXPECT_FALSE(Child(tab, "darkThemeCheckBox")->property("checked").toBool());
    EXPECT_TRUE(Child(tab, "lowerPanelCheckBox")->property("checked").toBool());
    EXPECT_TRUE(Child(tab, "leftBrowserOnlyRadioButton")->property("checked").toBool());
    EXPECT_FALSE(Child(tab, "bothBrowsersRadioButton")->property("checked").toBool());

    QObject* darkTheme = Child(tab, "darkThemeCheckBox");
    // Setting checked alone is not relied on to write; the clicked signal is invoked as a user's
    // click would emit it, and only after that is the theme checked in the model.
    darkTheme->setProperty("checked", true);
    ASSERT_TRUE(QMetaObject::invokeMethod(darkTheme, "clicked"));
    EXPECT_TRUE(model->GetGeneralModel()->GetThemeIsDark());

    // For the radio buttons setting checked is enough: right browser only stores 2 and the left
    // radio button clears.
    Child(tab, "rightBrowserOnlyRadioButton")->setProperty("checked", true);
    EXPECT_EQ(2, model->GetGeneralModel()->GetUpperPanelDisplay());
    EXPECT_FALSE(Child(tab, "leftBrowserOnlyRadioButton")->property("checked").toBool());

    // A layout value from a hand-edited file selects none of the three.
    model->GetGeneralModel()->SetUpperPanelDisplay(7);
    // Stored 7 matches none of the layouts, so all three radio buttons clear, and showing them
    // does not rewrite the stored value.
    for (const char* name : {"leftBrowserOnlyRadioButton", "rightBrowserOnlyRadioButton", "bothBrowsersRadioButton"})
        EXPECT_FALSE(Child(tab, name)->property("checked").toBool()) << name;
    EXPECT_EQ(7, model->GetGeneralModel()->GetUpperPanelDisplay());
    EXPECT_TRUE(Warnings().isEmpty()) << WarningText();
}

TEST_F(SettingsWindowFixture, ABookmarkIsDeletedOnlyAfterYes)
{
    model->GetBookmarksModel()->SetBookmarks({{"host1", "admin"}, {"host2", "guest"}});
    QObject* tab = Create(bookmarksTabUrl);
    ASSERT_NE(nullptr, tab) << WarningText();
    QObject* table = Child(tab, "bookmarksTable");
    EXPECT_EQ(2, table->property("rowCount").toInt());

    QVariant question;
    // askToRemove takes a row, here row 1 with host2, and returns the question box it opens.
    ASSERT_TRUE(QMetaObject::invokeMethod(tab, "askToRemove", Q_RETURN_ARG(QVariant, question),
                                          Q_ARG(QVariant, 1)));
    QObject* messageBox = question.value<QObject*>();
    ASSERT_NE(nullptr, messageBox) << WarningText();
    EXPECT_EQ("Do you want to delete this bookmark?", messageBox->property("messageText").toString());
    EXPECT_EQ("YesNo", messageBox->property("buttonType").toString());
    // No leaves both bookmarks; Yes then removes row 1, leaving host1, and the table shrinks with
    // it.
    ASSERT_TRUE(QMetaObject::invokeMethod(messageBox, "noButtonClicked"));
    EXPECT_EQ(2, model->GetBookmarksModel()->GetBookmarkCount());
    ASSERT_TRUE(QMetaObject::invokeMethod(messageBox, "yesButtonClicked"));
    ASSERT_EQ(1, model->GetBookmarksModel()->GetBookmarkCount());
    EXPECT_EQ("host1", model->GetBookmarksModel()->GetBookmarks().front().server);
    EXPECT_EQ(1, table->property("rowCount").toInt());
    // The box is closed and pending events processed, so warnings from closing it are caught by
    // the check below.
    QMetaObject::invokeMethod(messageBox, "close");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Warnings().isEmpty()) << WarningText();
}

TEST_F(SettingsWindowFixture, ClosingTheWindowAnyWayReadsTheFileAgainAndDestroysIt)
{
    WriteSettingsFile(settingsWithTwoBookmarks);
    // Made the way the main window makes it, so that the window may destroy itself.
    QQmlComponent opener(&Engine());
    opener.setData("import QtQuick 2.4\n"
                   "Item { function open(url) { var w = Qt.createComponent(url).createObject(null); w.show(); return w; } }",
                   QUrl("qrc:///SettingsOpener.qml"));
    // The window is created with a null parent, so nothing in the test owns it and it may delete
    // itself; only the opener item is owned here.
    std::unique_ptr<QObject> openerItem(opener.create());
    ASSERT_NE(nullptr, openerItem) << opener.errorString().toStdString();
    QVariant opened;
    ASSERT_TRUE(QMetaObject::invokeMethod(openerItem.get(), "open", Q_RETURN_ARG(QVariant, opened),
                                          Q_ARG(QVariant, settingsWindowUrl)));
    // QPointer turns null when the window is destroyed, so the test can wait for that without
    // touching freed memory.
    QPointer<QObject> window = opened.value<QObject*>();
    ASSERT_NE(nullptr, window) << WarningText();
    ASSERT_TRUE(model->GetGeneralModel()->GetThemeIsDark());

    model->GetGeneralModel()->SetThemeIsDark(false);
    // Closing reloads the file at once, bringing back the dark theme that was switched off without
    // saving.
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "close"));
    EXPECT_TRUE(model->GetGeneralModel()->GetThemeIsDark()) << "what was not saved is undone";
    // Processing events outside a running event loop does not carry out deferred deletions, so
    // they are sent explicitly until the window is gone.
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
    EXPECT_TRUE(Warnings().isEmpty()) << WarningText();
}

TEST_F(SettingsWindowFixture, TheDeleteKeyAsksAboutTheFirstSelectedBookmark)
{
    model->GetBookmarksModel()->SetBookmarks({{"host1", "admin"}, {"host2", "guest"}, {"host3", "ops"}});
    QObject* window = Create(settingsWindowUrl);
    ASSERT_NE(nullptr, window) << WarningText();
    auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    ASSERT_NE(nullptr, quickWindow);
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "setTab", Q_ARG(QVariant, 1)));
    // Shown and activated so that a key press sent to the window reaches the focused table.
    quickWindow->show();
    quickWindow->requestActivate();
    auto* table = window->findChild<QQuickItem*>("bookmarksTable");
    ASSERT_NE(nullptr, table);
    table->forceActiveFocus();
    // Focus arrives through events, so they are processed until the table reports it.
    ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return table->hasActiveFocus(); }));

    auto pressDelete = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(quickWindow, &press);
    };
    // Question boxes are found among the window's children by their YesNo button type.
    auto questions = [&] {
        std::vector<QObject*> found;
        for (QObject* object : window->findChildren<QObject*>())
        {
            if (object->property("buttonType").toString() == "YesNo")
                found.push_back(object);
        }
        return found;
    };

    pressDelete();
    EXPECT_TRUE(questions().empty()) << "nothing selected, nothing asked";

    auto* selection = table->property("selection").value<QObject*>();
    ASSERT_NE(nullptr, selection);
    // Row 2 is selected before row 1, yet Delete asks about row 1: the first selected row is the
    // lowest one, not the earliest selected.
    ASSERT_TRUE(QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, 2), Q_ARG(QVariant, 2)));
    ASSERT_TRUE(QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, 1), Q_ARG(QVariant, 1)));
    pressDelete();
    const auto asked = questions();
    ASSERT_EQ(1u, asked.size());
    ASSERT_TRUE(QMetaObject::invokeMethod(asked.front(), "yesButtonClicked"));
    // After Yes, host1 and host3 remain, so host2 at row 1 was the one removed.
    ASSERT_EQ(2, model->GetBookmarksModel()->GetBookmarkCount());
    EXPECT_EQ("host1", model->GetBookmarksModel()->GetBookmarks()[0].server);
    EXPECT_EQ("host3", model->GetBookmarksModel()->GetBookmarks()[1].server) << "the first selected row went";
    QMetaObject::invokeMethod(asked.front(), "close");
    EXPECT_TRUE(Warnings().isEmpty()) << WarningText();
}
